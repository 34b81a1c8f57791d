// The player: a control that plays a movie (a file or a URL) in a
// rectangle of a card, and the temporary players the play command makes
// to play a video clip or a movie file.
//
// The class, its construction, events and stack-file record are in
// controls/player.cpp, its property rows in controls/playerprops.cpp, the
// playing itself (opening the movie, times, callbacks, the list of open
// movies and its idle service) in controls/movie.cpp over the GStreamer
// pipelines of controls/gstreamer.h, the picture and the controller bar
// (drawn by the engine, with its clicks and keys) in
// controls/moviedraw.cpp. Movie times are in units of 1/600 second (the
// timeScale).
#ifndef DZ_CONTROLS_PLAYER_H
#define DZ_CONTROLS_PLAYER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/control.h"
#include "platform/globaltable.h"

struct DzDrawable;
class DzPipeline;
class DzPropLink;

class DzPlayer : public DzControl {
public:
  // The player's bits of the flags word (saved).
  enum : uint32_t {
    F_ALWAYS_BUFFER = 0x8000,
    F_DONT_REFRESH = 0x10000,
    F_SHOW_CONTROLLER = 0x20000,
    F_SHOW_BADGE = 0x40000,
    F_LOOPING = 0x80000,
    F_PLAY_SELECTION = 0x100000,
    F_SHOW_SELECTION = 0x200000,
  };
  // Run-time states of the player (never saved).
  enum : uint32_t {
    CS_MOVIE_OPEN = 0x10000,
    CS_PAUSED = 0x20000,
    CS_CLOSING = 0x40000,
  };
  enum : uint32_t { NO_TIME = 0xFFFFFFFF };
  // Movie time units per second.
  enum : int32_t { TIME_SCALE = 600 };

  DzPlayer();
  // The control part, fileName, callbacks, playRate, the times and
  // playLoudness; no movie, not temporary, scale 1.
  DzPlayer(const DzPlayer &src);
  ~DzPlayer() override;
  DzPlayer &operator=(const DzPlayer &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  void open() override;
  void close() override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  bool mousemove(int16_t x, int16_t y) override;
  bool keydown(const char *string, uint32_t key) override;
  void timer(const char *message, DzParameter *params) override;
  void draw(DzDrawContext *dc, const DzRect &dirty) override;
  DzControl *clone(bool attach, uint16_t placement) override;
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

  // Makes the player one of the play command's: its name, the file it
  // plays (and whether the file is its own, deleted with it).
  void settemporary(const char *name, const std::string &file, bool deletefile);
  bool istemporary() const { return temporary; }

  // ---- Playing (controls/movie.cpp) ----
  // Opens the movie (paused); true when it is open. False, with the
  // reason in the result, when it cannot be opened; false without a
  // reason while the player is not open or GStreamer is missing.
  bool prepare();
  // Opens the movie when needed and plays it.
  bool play();
  // Pauses (true) or resumes (false) an open movie.
  bool playpause(bool pause);
  // Steps one frame (a tenth of a second) forward or back.
  void playstep(bool forward);
  // Closes the movie: "playStopped" when it stopped before its end; a
  // temporary player is deleted. False when no movie was open.
  bool playstop();
  bool ispaused() const;
  uint32_t getduration();
  uint32_t getcurrenttime();
  void setcurrenttime(uint32_t t);
  void setplayrate();
  void setloudness();
  void setselection();
  // The callbacks property changed: its entries are made again.
  void installcallbacks();
  // The idle service of a playing movie (every few milliseconds): its
  // end, its loop, its callbacks.
  void tick();
  // The engine's output volume changed: every open movie follows it.
  static void outputvolumechanged();
  // Shows or hides the controller bar: the rect grows or shrinks by its
  // height, and the old and new areas are redrawn.
  void showcontroller(bool on);

  // ---- The picture and the controller (controls/moviedraw.cpp) ----
  // The movie's area: the rect inside the border; the controller's bar
  // takes its bottom 16 pixels while it shows.
  DzRect movierect() const;
  DzRect controllerrect() const;
  // The badge in the picture's bottom left corner while showBadge is set
  // and the controller hidden; empty otherwise.
  DzRect badgerect() const;
  // Draws the frame due and the controller bar.
  void drawmovie(DzDrawContext *dc, const DzRect &dirty);
  // Takes the movie's new frame, if there is one, and redraws its area.
  void refreshframe();
  // Forgets the frame (the movie closed).
  void freeframe();
  // A press at x, y goes to the controller: its button plays or pauses,
  // its slider moves the movie there (and follows the pointer until the
  // release). True when it was on the bar.
  bool clickcontroller(int16_t x, int16_t y);
  // A key goes to the controller: space plays or pauses, the arrows step.
  void keycontroller(uint32_t key);

  // The first open temporary player named (or numbered by id) so, or the
  // first temporary one when name is empty.
  static DzPlayer *findplaying(const std::string &name, bool byid);
  // The names of the open temporary players, one per line.
  static std::string playingnames();
  // At the engine's end: the temporary players still playing go (their
  // cards are gone already).
  static void deletetemporary();

  std::unique_ptr<char[]> filename;
  std::unique_ptr<char[]> callbacks;
  double scale = 1.0;
  double playrate = 1.0;
  uint32_t starttime = NO_TIME;
  uint32_t endtime = NO_TIME;
  uint16_t moviewidth = 0;
  uint16_t movieheight = 0;
  uint16_t playloudness = 100;
  int32_t lasttime = 0;

private:
  friend struct DzPlayerProps;
  struct Callback {
    int32_t time;
    std::string message;
    std::string parameter;
    bool fired;
  };
  void closemovie(bool &early);
  void deletetempfile();
  void computerect();
  void rearmcallbacks();
  void firecallbacks(int32_t from, int32_t to);
  void ended();

  bool temporary = false;
  bool deletefile = false;
  std::unique_ptr<DzPipeline> movie;
  std::vector<Callback> entries;
  int32_t lastpolled = 0;  // the time the callbacks were last checked at

  // The frame shown: its pixels as the movie gave them, and a pixmap of
  // them fitted to the movie's area (made again when either changes).
  std::vector<uint32_t> framepixels;
  int framewidth = 0;
  int frameheight = 0;
  DzDrawable *framepixmap = nullptr;
  DzRect pixmaprect = {0, 0, 0, 0};
  bool framechanged = false;
  bool sliding = false;       // the pointer drags the controller's slider
  bool badgeclicked = false;  // a press on the badge asks for the bar
  // Moves the movie to the time under x on the slider.
  void slideto(int16_t x);
};

// The kind's property rows (controls/playerprops.cpp).
const DzPropLink *player_proplink();

// Whether a player's file name names a local file (a path or a "file:"
// URL) rather than a movie on the network (controls/movie.cpp).
bool player_islocalfile(const char *name);

// The movies' table holds only file-private rows (the open movies).
DZ_GLOBALS_DECLARE(movie, DZ_GLOBALS_NONE)

#endif
