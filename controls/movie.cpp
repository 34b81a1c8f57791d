// The player's movie: opening it through a GStreamer pipeline, playing,
// pausing, stepping and stopping, its times and selection, the callbacks
// property, and the list of open movies with the idle service that polls
// them (ends, loops, callbacks).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "controls/audioclip.h"
#include "controls/gstreamer.h"
#include "controls/player.h"
#include "interpreter/handlerlist.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/files.h"

// openmovies: the open movies, newest first (each leaves the list as its
// player closes it).
#define MOVIE_PRIVATE(V, O, K) V(std::vector<DzPlayer *>, openmovies, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(movie, DZ_GLOBALS_NONE, MOVIE_PRIVATE, nullptr)

namespace {

// The idle service's message; every open movie gets it while it plays.
const char MOVIE_TICK[] = "internal2";
constexpr int32_t TICK_MS = 20;

int32_t tounits(int64_t ns) {
  if (ns <= 0)
    return 0;
  return (int32_t)std::min<int64_t>(ns * DzPlayer::TIME_SCALE / 1000000000,
                                    INT32_MAX);
}
int64_t tons(uint32_t units) {
  return (int64_t)units * 1000000000 / DzPlayer::TIME_SCALE;
}

char *newtext(const std::string &s) {
  char *c = new char[s.size() + 1];
  memcpy(c, s.c_str(), s.size() + 1);
  return c;
}

// Queues a message for the object, due now, with one parameter or none.
void post(DzObject *o, const char *message, const std::string *param) {
  Dzscreen->postmessage(o, newtext(message),
                        param != nullptr ? newtext(*param) : nullptr, nullptr);
}

bool isurl(const char *f) {
  return strncmp(f, "http:", 5) == 0 || strncmp(f, "ftp:", 4) == 0 ||
         strncmp(f, "file:", 5) == 0 || strncmp(f, "rtsp:", 5) == 0;
}

}  // namespace

bool player_islocalfile(const char *name) {
  return !isurl(name) || strncmp(name, "file:", 5) == 0;
}

bool DzPlayer::prepare() {
  if (movie != nullptr || filename == nullptr)
    return true;
  if (opened == 0 && !temporary)
    return false;
  if (!gst_available())
    return false;
  std::string path = filename.get();
  // Secure mode opens no local file but the engine's own temporary ones.
  if (Dzsecuremode && !temporary && player_islocalfile(path.c_str())) {
    handlerlist_setresult("could not open movie file");
    return false;
  }
  std::unique_ptr<DzPipeline> p(new DzPipeline);
  std::string error;
  if (isurl(path.c_str()) && path.compare(0, 5, "file:") != 0) {
    // A movie on the network: GStreamer reads it as it plays.
    if (!p->openuri(path, error)) {
      deletetempfile();
      handlerlist_setresult(error == "not available"
                                ? "could not create movie reference"
                                : error);
      return false;
    }
  } else {
    if (isurl(path.c_str()))
      path.erase(0, path.compare(0, 7, "file://") == 0 ? 7 : 5);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      deletetempfile();
      handlerlist_setresult("could not open movie file");
      return false;
    }
    if (!p->openfile(path, error)) {
      deletetempfile();
      handlerlist_setresult(error);
      return false;
    }
  }
  movie = std::move(p);
  moviewidth = (uint16_t)movie->width;
  movieheight = (uint16_t)movie->height;
  computerect();
  state |= CS_MOVIE_OPEN | CS_PAUSED;
  openmovies.insert(openmovies.begin(), this);
  setloudness();
  if (lasttime > 0 || (flags & F_PLAY_SELECTION))
    setcurrenttime((uint32_t)lasttime);
  lastpolled = lasttime;
  installcallbacks();
  handlerlist_setresult("");
  return true;
}

// The natural size (times scale) centred on the old rect, unless the
// location is locked; a movie without a picture gets a bar's height.
void DzPlayer::computerect() {
  if (flags & F_LOCK_LOCATION)
    return;
  DzRect r = rect;
  uint16_t border = (flags & F_SHOW_BORDER) ? borderwidth : 0;
  if (movieheight != 0) {
    int32_t w = (int32_t)(moviewidth * scale);
    int32_t h = (int32_t)(movieheight * scale);
    if (flags & F_SHOW_CONTROLLER)
      h += 16;
    r.x = (int16_t)(rect.x + rect.width / 2 - w / 2 - border);
    r.y = (int16_t)(rect.y + rect.height / 2 - h / 2 - border);
    r.width = (uint16_t)(w + 2 * border);
    r.height = (uint16_t)(h + 2 * border);
  } else {
    r.height = 16;
  }
  setrect(r);
}

bool DzPlayer::play() {
  if (!prepare() || movie == nullptr)
    return false;
  playpause(false);
  return true;
}

bool DzPlayer::playpause(bool pause) {
  if (movie == nullptr)
    return false;
  if (((state & CS_PAUSED) != 0) == pause)
    return true;
  bool ok;
  if (pause) {
    ok = movie->pause();
    if (ok)
      post(this, "playPaused", nullptr);
  } else {
    // A movie at its end starts again from the start of what it plays.
    int64_t d = movie->duration();
    uint32_t end = (flags & F_PLAY_SELECTION) && endtime != NO_TIME
                       ? endtime
                       : (uint32_t)tounits(d);
    if (getcurrenttime() >= end && end != 0)
      setcurrenttime(
          (flags & F_PLAY_SELECTION) && starttime != NO_TIME ? starttime : 0);
    rearmcallbacks();
    ok = movie->play();
    if (ok) {
      post(this, "playStarted", nullptr);
      Dzscreen->delaymessage(this, MOVIE_TICK, TICK_MS);
    }
  }
  if (ok) {
    state ^= CS_PAUSED;
    redrawrect(controllerrect(), false);
  }
  return ok;
}

void DzPlayer::playstep(bool forward) {
  if (movie == nullptr)
    return;
  playpause(true);
  int32_t t = (int32_t)getcurrenttime() + (forward ? 60 : -60);
  setcurrenttime((uint32_t)std::max(t, 0));
}

bool DzPlayer::playstop() {
  moviewidth = movieheight = 0;
  if (movie == nullptr)
    return false;
  state &= ~(CS_MOVIE_OPEN | CS_PAUSED);
  bool early = true;
  closemovie(early);
  lasttime = 0;
  deletetempfile();
  bool refresh = !(flags & F_DONT_REFRESH);
  std::string myname = name != nullptr ? name.get() : "";
  if (temporary) {
    DzCard *card = getcard(0);
    if (early && card != nullptr)
      card->messagewithstring("playStopped", DzSlice::fromcstr(myname.c_str()));
    Dzscreen->cancelmessageobject(this, nullptr);
    appendto(Dzpendingdeletes);
  } else if (early) {
    messagewithstring("playStopped", DzSlice::fromcstr(myname.c_str()));
  }
  if (refresh && Dzstacks != nullptr)
    Dzstacks->redrawall();
  return true;
}

// Whether the movie stopped before its end; the pipeline goes, and the
// player leaves the open movies.
void DzPlayer::closemovie(bool &early) {
  openmovies.erase(std::remove(openmovies.begin(), openmovies.end(), this),
                   openmovies.end());
  Dzscreen->cancelmessageobject(this, MOVIE_TICK);
  int64_t d = movie->duration();
  int64_t p = movie->position();
  early = d < 0 || p < 0 || tounits(p) < tounits(d);
  movie->close();
  movie.reset();
  entries.clear();
  freeframe();
}

void DzPlayer::deletetempfile() {
  if (deletefile && filename != nullptr) {
    unlink(filename.get());
    filename.reset();
    deletefile = false;
  }
}

bool DzPlayer::ispaused() const {
  return movie == nullptr || !movie->playing();
}

uint32_t DzPlayer::getduration() {
  if (movie == nullptr)
    return 0;
  return (uint32_t)tounits(movie->duration());
}

uint32_t DzPlayer::getcurrenttime() {
  if (movie == nullptr)
    return (uint32_t)lasttime;
  int64_t p = movie->position();
  return p < 0 ? (uint32_t)lasttime : (uint32_t)tounits(p);
}

void DzPlayer::setcurrenttime(uint32_t t) {
  lasttime = (int32_t)t;
  if (movie == nullptr)
    return;
  int64_t stop = -1;
  if ((flags & F_PLAY_SELECTION) && endtime != NO_TIME && endtime > t)
    stop = tons(endtime);
  movie->seek(tons(t), stop, playrate > 0 ? playrate : 1.0);
  lastpolled = (int32_t)t;
  refreshframe();
  redrawrect(controllerrect(), false);
}

void DzPlayer::setplayrate() {
  if (movie != nullptr && playrate != 0.0)
    setcurrenttime(getcurrenttime());
  if (playrate == 0.0) {
    if (movie != nullptr)
      movie->pause();
    state |= CS_PAUSED;
  } else if (movie != nullptr && movie->playing()) {
    state &= ~CS_PAUSED;
  }
}

// The player's loudness times the engine's output volume.
void DzPlayer::setloudness() {
  if (movie != nullptr)
    movie->setvolume(playloudness / 100.0 * audio_outputlevel());
}

void DzPlayer::outputvolumechanged() {
  for (DzPlayer *p : openmovies)
    p->setloudness();
}

void DzPlayer::showcontroller(bool on) {
  DzRect old = rect, r = rect;
  bool nopicture = movie != nullptr && !movie->hasvideo;
  if (on)
    r.height = nopicture ? 16 : (uint16_t)(r.height + 16);
  else
    r.height = nopicture ? 16 : r.height > 16 ? (uint16_t)(r.height - 16) : 0;
  setrect(r);
  redrawrect(util_union_rects(old, rect), !on);
}

// The selection bounds what plays when playSelection is set: the movie
// jumps into it and ends at its end.
void DzPlayer::setselection() {
  if (movie == nullptr || !(flags & F_PLAY_SELECTION))
    return;
  uint32_t t = getcurrenttime();
  if (starttime != NO_TIME && (t < starttime || t >= endtime))
    t = starttime;
  setcurrenttime(t);
}

// One entry per line "time,message[ parameter]"; a line without a comma
// ends the list. Nothing is made while no movie is open.
void DzPlayer::installcallbacks() {
  entries.clear();
  if (callbacks == nullptr || movie == nullptr)
    return;
  const char *p = callbacks.get();
  while (*p != '\0') {
    const char *end = strchr(p, '\n');
    std::string line = end != nullptr ? std::string(p, end) : std::string(p);
    p = end != nullptr ? end + 1 : p + line.size();
    if (line.empty())
      continue;
    size_t comma = line.find(',');
    if (comma == std::string::npos)
      return;
    Callback c;
    std::string timetext = line.substr(0, comma);
    c.time = (int32_t)strtol(timetext.c_str(), nullptr, 10);
    size_t m = comma + 1;
    while (m < line.size() && (line[m] == ' ' || line[m] == '\t'))
      m++;
    size_t e = m;
    while (e < line.size() && line[e] != ' ' && line[e] != '\t')
      e++;
    c.message = line.substr(m, e - m);
    c.parameter = e < line.size() ? line.substr(e + 1) : timetext;
    c.fired = false;
    entries.push_back(c);
  }
}

void DzPlayer::rearmcallbacks() {
  for (Callback &c : entries)
    c.fired = false;
}

// The callbacks whose time the movie passed while playing from one poll to
// the next; a jump (a set currentTime) moves lastpolled and fires nothing.
void DzPlayer::firecallbacks(int32_t from, int32_t to) {
  for (Callback &c : entries)
    if (!c.fired && c.time > from && c.time <= to) {
      c.fired = true;
      post(this, c.message.c_str(), &c.parameter);
    }
}

// The end of the movie (or of its selection): looping players start
// again, others pause and hear "playStopped".
void DzPlayer::ended() {
  if (flags & F_LOOPING) {
    uint32_t start = (flags & F_PLAY_SELECTION) && starttime != NO_TIME
                         ? starttime
                         : 0;
    setcurrenttime(start);
    rearmcallbacks();
    return;
  }
  movie->pause();
  redrawrect(controllerrect(), false);
  post(this, "playStopped", nullptr);
}

void DzPlayer::tick() {
  if (movie == nullptr || !movie->playing())
    return;
  std::string error;
  DzPipeline::Event ev = movie->poll(error);
  int32_t now = (int32_t)getcurrenttime();
  if (ev == DzPipeline::EV_END)
    now = std::max(now, (int32_t)getduration());
  firecallbacks(lastpolled, now);
  lastpolled = now;
  refreshframe();
  DzRect bar = controllerrect();
  if (bar.width != 0)
    redrawrect(bar, false);
  if (ev != DzPipeline::EV_NONE)
    ended();
  if (movie != nullptr && movie->playing())
    Dzscreen->delaymessage(this, MOVIE_TICK, TICK_MS);
}

DzPlayer *DzPlayer::findplaying(const std::string &which, bool byid) {
  for (DzPlayer *p : openmovies) {
    if (!p->temporary)
      continue;
    if (which.empty())
      return p;
    if (byid) {
      if (p->id == (uint32_t)atol(which.c_str()))
        return p;
    } else if (p->name != nullptr &&
               strcasecmp(p->name.get(), which.c_str()) == 0) {
      return p;
    }
  }
  return nullptr;
}

void DzPlayer::deletetemporary() {
  std::vector<DzPlayer *> list(openmovies);
  for (DzPlayer *p : list)
    if (p->temporary) {
      p->setparent(nullptr);
      delete p;
    }
}

std::string DzPlayer::playingnames() {
  std::string names;
  for (DzPlayer *p : openmovies)
    if (p->temporary) {
      if (!names.empty())
        names += '\n';
      names += p->name != nullptr ? p->name.get() : "";
    }
  return names;
}
