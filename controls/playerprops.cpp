// The player's properties: its movie file, times and selection, rate and
// loudness, flags, callbacks, and what it reports of the open movie.
// Properties of panoramas (nodes, hot spots, pan, tilt, zoom) answer as
// for a movie that has none. The other codes go to the control's and the
// object's rows.
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "controls/gstreamer.h"
#include "controls/player.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/objectprops.h"
#include "platform/files.h"

// open's refusal in secure mode.
enum : uint16_t { EE_PLAYER_FILE_SECURE = 369 };

// DzPlayer names this struct as a friend, which lets the track rows read its private movie
// pointer. A getter here returns true; a setter returns false when it refuses the value. Most
// setters store the field first and then call the player's method of the same purpose, which takes
// no argument and so has to find the new value in the object.
struct DzPlayerProps {
  using Call = DzObjectPropCall<DzPlayer>;

  // A slice carries its length and need not end in a zero, so the copy adds one. It is made with
  // new[] because a unique_ptr<char[]> takes it over.
  static char *copy(DzSlice s) {
    char *c = new char[s.len + 1];
    memcpy(c, s.ptr, s.len);
    c[s.len] = '\0';
    return c;
  }
  // Redraws an open, visible player (its card's whole area with card).
  static void redraw(DzPlayer &p, bool card) {
    // A closed or hidden player has nothing on the screen to refresh.
    if (p.opened == 0 || !(p.flags & F_VISIBLE))
      return;
    DzCard *c = card ? p.getcard(0) : nullptr;
    // Without a card the player still redraws its own area.
    if (c != nullptr)
      c->redraw();
    else
      p.redraw();
  }
  static bool number(DzValueHolder &vh, double &d) {
    // The finite check turns away text that parses as infinity or NaN, so playRate cannot hold
    // such a value. Use d only after true.
    if (!util_text_to_real(objectprops_text(vh), d, false) || !std::isfinite(d))
      return objectprops_error(EE_OBJECT_NOT_NUMBER, &vh);
    return true;
  }

  static bool getloudness(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.playloudness);
    return true;
  }
  static bool setloudness(Call &c, DzValueHolder &vh) {
    uint16_t v;
    if (!objectprops_uint16(vh, v))
      return false;
    // Too loud a value is lowered rather than refused: 250 is kept as 100.
    c.object.playloudness = v > 100 ? 100 : v;
    c.object.setloudness();
    return true;
  }
  static bool getfilename(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.object.filename.get());
    return true;
  }
  // The same name in other letter case changes nothing; another stops the
  // old movie and opens the new one when the player is on a card.
  // In secure mode only a movie on the network: a local file is refused
  // as open refuses it.
  static bool setfilename(Call &c, DzValueHolder &vh) {
    DzPlayer &p = c.object;
    DzSlice text = objectprops_text(vh);
    // The check comes before any change, so a refusal leaves the present movie and its name as
    // they were. Empty text passes even in secure mode, as it only clears the name. The string is
    // built to give the call a terminated name.
    if (Dzsecuremode && text.len != 0 &&
        player_islocalfile(std::string(text.ptr, text.len).c_str())) {
      Dzexecerrors.addexecerror(EE_PLAYER_FILE_SECURE, 0, 0);
      return false;
    }
    // The lengths are compared first, so strncasecmp sees two whole names and not a shared
    // beginning: "Intro.mov" matches "intro.mov", but "intro" does not. A match returns early and
    // a playing movie goes on undisturbed.
    if (p.filename != nullptr && strlen(p.filename.get()) == text.len &&
        strncasecmp(p.filename.get(), text.ptr, text.len) == 0)
      return true;
    // The order matters: the old movie stops while its own name is still set, then the name and
    // the times go, then the new name is stored for prepare to open.
    p.playstop();
    p.filename.reset();
    // A selection made in the old movie means nothing in the next one.
    p.starttime = p.endtime = DzPlayer::NO_TIME;
    if (text.len != 0)
      p.filename.reset(copy(text));
    // The result is not looked at: the name stays set even when its movie does not open, and the
    // property counts as set.
    p.prepare();
    redraw(p, true);
    return true;
  }
  static bool getcallbacks(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, c.object.callbacks.get());
    return true;
  }
  static bool setcallbacks(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    // Empty text is kept as a null pointer, not as an empty string.
    c.object.callbacks.reset(text.len != 0 ? copy(text) : nullptr);
    // The entries are made from the text, so this has to follow its replacement.
    c.object.installcallbacks();
    return true;
  }
  static bool getcurrenttime(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.getcurrenttime());
    return true;
  }
  static bool setcurrenttime(Call &c, DzValueHolder &vh) {
    uint32_t t;
    if (!objectprops_uint32(vh, t))
      return false;
    c.object.setcurrenttime(t);
    return true;
  }
  static bool getduration(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.getduration());
    return true;
  }
  static bool gettimescale(Call &c, DzValueHolder &vh) {
    // A script that divides a time by the time scale must allow for 0, the answer without
    // GStreamer.
    vh.setnumber(gst_available() ? DzPlayer::TIME_SCALE : 0);
    return true;
  }
  static bool getplayrate(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.playrate);
    return true;
  }
  static bool setplayrate(Call &c, DzValueHolder &vh) {
    double d;
    if (!number(vh, d))
      return false;
    // Zero and negative rates pass this point; only text that is no finite number is refused.
    c.object.playrate = d;
    c.object.setplayrate();
    return true;
  }
  static bool setlooping(Call &c, DzValueHolder &vh) {
    bool changed;
    return objectprops_flag(vh, c.object.flags, DzPlayer::F_LOOPING, changed);
  }
  static bool setbadge(Call &c, DzValueHolder &vh) {
    // While alwaysBuffer is set the badge setting is ignored without an error, and the flag keeps
    // its value.
    if (c.object.flags & DzPlayer::F_ALWAYS_BUFFER)
      return true;
    bool changed;
    return objectprops_flag(vh, c.object.flags, DzPlayer::F_SHOW_BADGE,
                            changed);
  }
  // The bar takes room of its own: the rect grows or shrinks by it.
  static bool setshowcontroller(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.flags, DzPlayer::F_SHOW_CONTROLLER,
                          changed))
      return false;
    // Only a real change gets through. showcontroller moves the rect by the height of the bar, so
    // setting true twice must not grow it twice. Without GStreamer the flag changes but the rect
    // stays.
    if (changed && gst_available())
      c.object.showcontroller((c.object.flags & DzPlayer::F_SHOW_CONTROLLER) !=
                              0);
    return true;
  }
  static bool setplayselection(Call &c, DzValueHolder &vh) {
    bool changed;
    if (!objectprops_flag(vh, c.object.flags, DzPlayer::F_PLAY_SELECTION,
                          changed))
      return false;
    if (changed)
      c.object.setselection();
    return true;
  }
  // Sets one end of the selection and keeps two rules: either both times are set or neither is,
  // and the start is not after the end. The end just set wins and the other one follows it. With
  // 1200 to 6000 selected, a start of 9000 gives 9000 to 9000, and an end of 300 gives 300 to 300.
  static bool settimes(Call &c, DzValueHolder &vh, bool start) {
    DzPlayer &p = c.object;
    DzSlice text = objectprops_text(vh);
    // Empty text clears both ends, whichever property was set, since one end alone is not a state
    // the player keeps.
    if (text.len == 0) {
      p.starttime = p.endtime = DzPlayer::NO_TIME;
      return true;
    }
    uint32_t t;
    if (!objectprops_uint32(vh, t))
      return false;
    if (start) {
      p.starttime = t;
      // A start without an end selects up to the end of the movie. Should the duration be less
      // than the start, the next test raises the end to the start.
      if (p.endtime == DzPlayer::NO_TIME)
        p.endtime = p.getduration();
      if (p.starttime > p.endtime)
        p.endtime = p.starttime;
    } else {
      p.endtime = t;
      // An end without a start selects from the beginning.
      if (p.starttime == DzPlayer::NO_TIME)
        p.starttime = 0;
      if (p.starttime > p.endtime)
        p.starttime = p.endtime;
    }
    p.setselection();
    return true;
  }
  // The mark for no time reads as empty, so a script does not meet 4294967295.
  static bool gettime(DzValueHolder &vh, uint32_t t) {
    if (t == DzPlayer::NO_TIME)
      objectprops_empty(vh);
    else
      vh.setnumber(t);
    return true;
  }
  static bool getstarttime(Call &c, DzValueHolder &vh) {
    return gettime(vh, c.object.starttime);
  }
  static bool getendtime(Call &c, DzValueHolder &vh) {
    return gettime(vh, c.object.endtime);
  }
  static bool setstarttime(Call &c, DzValueHolder &vh) {
    return settimes(c, vh, true);
  }
  static bool setendtime(Call &c, DzValueHolder &vh) {
    return settimes(c, vh, false);
  }
  static bool getpaused(Call &c, DzValueHolder &vh) {
    objectprops_setboolean(vh, c.object.ispaused());
    return true;
  }
  static bool setpaused(Call &c, DzValueHolder &vh) {
    DzSlice text = objectprops_text(vh);
    // Only the word true, in any letter case, pauses; other text resumes and raises no error. The
    // property counts as set whether or not a movie was open to obey.
    c.object.playpause(text.len == 4 && strncasecmp(text.ptr, "true", 4) == 0);
    return true;
  }
  static bool getzero(Call &c, DzValueHolder &vh) {
    vh.setnumber(0);
    return true;
  }
  static bool getzeroreal(Call &c, DzValueHolder &vh) {
    objectprops_setcstring(vh, "0.0");
    return true;
  }
  // A controller id names a controller the engine made; it makes none
  // that a script could name, so every value is refused (after the stop).
  static bool setcontroller(Call &c, DzValueHolder &vh) {
    c.object.playstop();
    return objectprops_error(EE_OBJECT_NOT_NUMBER, &vh);
  }
  // Accepted and kept nowhere: a movie here has no panorama.
  static bool setnumberignored(Call &c, DzValueHolder &vh) {
    // The value still has to be a number, so a misspelt one is reported although a good one has no
    // effect.
    double d;
    return number(vh, d);
  }
  static bool gettrackcount(Call &c, DzValueHolder &vh) {
    // The count is at most 2, one picture and one sound track, and 0 while no movie is open.
    const DzPipeline *m = c.object.movie.get();
    vh.setnumber(m == nullptr ? 0
                              : (m->hasvideo ? 1 : 0) + (m->hasaudio ? 1 : 0));
    return true;
  }
  // "id,kind,offset,duration" per track: the picture first, then the
  // sound.
  static bool gettracks(Call &c, DzValueHolder &vh) {
    std::string text;
    const DzPipeline *m = c.object.movie.get();
    if (m != nullptr) {
      std::string d = std::to_string(c.object.getduration());
      // Ids run without gaps, so a movie with sound alone has its sound as track 1. With both
      // kinds and a duration of 6000 the text is "1,video,0,6000" and, on the next line,
      // "2,audio,0,6000".
      int id = 1;
      if (m->hasvideo)
        text += std::to_string(id++) + ",video,0," + d;
      if (m->hasaudio)
        text += (text.empty() ? "" : "\n") + std::to_string(id) + ",audio,0," +
                d;
    }
    vh.copystring(text.data(), (uint32_t)text.size());
    return true;
  }
  static bool getenabledtracks(Call &c, DzValueHolder &vh) {
    const DzPipeline *m = c.object.movie.get();
    int n = m == nullptr ? 0 : (m->hasvideo ? 1 : 0) + (m->hasaudio ? 1 : 0);
    // The ids are those gettracks gives, counted from 1, one per line.
    std::string text = n == 0 ? "" : n == 1 ? "1" : "1\n2";
    vh.copystring(text.data(), (uint32_t)text.size());
    return true;
  }
  static bool setenabledtracks(Call &c, DzValueHolder &vh) {
    const DzPipeline *m = c.object.movie.get();
    if (m == nullptr)
      return true;
    // Ids are valid from 1 to n, the numbering of gettracks.
    int n = (m->hasvideo ? 1 : 0) + (m->hasaudio ? 1 : 0);
    DzSlice text = objectprops_text(vh);
    std::string all(text.ptr, text.len);
    size_t start = 0;
    // The test is <= so that the last line is read even without a line break after it. Then start
    // becomes size + 1 and the loop ends. Empty lines are skipped, so empty text passes.
    while (start <= all.size()) {
      size_t end = all.find('\n', start);
      if (end == std::string::npos)
        end = all.size();
      std::string line = all.substr(start, end - start);
      if (!line.empty()) {
        // strtol reads leading digits and gives 0 for a line without any, which the range test
        // then refuses.
        long id = strtol(line.c_str(), nullptr, 10);
        if (id < 1 || id > n)
          return objectprops_error(EE_OBJECT_NOT_NUMBER, &vh);
      }
      start = end + 1;
    }
    redraw(c.object, true);
    return true;
  }
  static bool getmediatypes(Call &c, DzValueHolder &vh) {
    const DzPipeline *m = c.object.movie.get();
    std::string text;
    if (m != nullptr) {
      // The picture comes first, as in gettracks: "video,audio" when the movie has both.
      if (m->hasvideo)
        text = "video";
      if (m->hasaudio)
        text += text.empty() ? "audio" : ",audio";
    }
    vh.copystring(text.data(), (uint32_t)text.size());
    return true;
  }
  static bool getformattedwidth(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.moviewidth);
    return true;
  }
  static bool getformattedheight(Call &c, DzValueHolder &vh) {
    vh.setnumber(c.object.movieheight);
    return true;
  }
  // Hiding a player stops its movie.
  static bool setvisible(Call &c, DzValueHolder &vh) {
    // Serves both the visible and the invisible row. Comparing the flags before and after the
    // inherited setter avoids having to know which sense the value had, and hiding an already
    // hidden player does not stop anything.
    uint32_t before = c.object.flags;
    if (!objectprops_passset(c, vh))
      return false;
    if (before != c.object.flags && !(c.object.flags & F_VISIBLE))
      c.object.playstop();
    return true;
  }
};

namespace {

using Props = DzPlayerProps;
using Row = DzObjectPropRow<DzPlayer>;

#define DZ_FLAG(code, bit) DZ_OBJECT_FLAG_ROW(DzPlayer, code, bit, PF_REDRAW)
// The setter of such a row hands the value on to the inherited rows instead of handling it here.
#define DZ_GETONLY(code, getter)                                               \
  { code, getter, objectprops_passset<DzPlayer>, 0 }

// PF_REDRAW marks the rows whose change shows in the picture. A row with 0 leaves any redraw to
// its setter, as setfilename does for itself.
const Row playerrows[] = {
    {P_PLAYLOUDNESS, Props::getloudness, Props::setloudness, 0},
    {P_FILENAME, Props::getfilename, Props::setfilename, 0},
    DZ_FLAG(P_ALWAYSBUFFER, DzPlayer::F_ALWAYS_BUFFER),
    DZ_FLAG(P_DONTREFRESH, DzPlayer::F_DONT_REFRESH),
    {P_CALLBACKS, Props::getcallbacks, Props::setcallbacks, 0},
    {P_CURRENTTIME, Props::getcurrenttime, Props::setcurrenttime, 0},
    DZ_GETONLY(P_DURATION, Props::getduration),
    {P_LOOPING, objectprops_getflag<DzPlayer, DzPlayer::F_LOOPING>,
     Props::setlooping, 0},
    {P_PLAYRATE, Props::getplayrate, Props::setplayrate, 0},
    {P_SHOWBADGE, objectprops_getflag<DzPlayer, DzPlayer::F_SHOW_BADGE>,
     Props::setbadge, PF_REDRAW},
    {P_SHOWCONTROLLER,
     objectprops_getflag<DzPlayer, DzPlayer::F_SHOW_CONTROLLER>,
     Props::setshowcontroller, 0},
    {P_STARTTIME, Props::getstarttime, Props::setstarttime, 0},
    {P_ENDTIME, Props::getendtime, Props::setendtime, 0},
    DZ_GETONLY(P_TIMESCALE, Props::gettimescale),
    {P_PLAYSELECTION, objectprops_getflag<DzPlayer, DzPlayer::F_PLAY_SELECTION>,
     Props::setplayselection, PF_REDRAW},
    DZ_FLAG(P_SHOWSELECTION, DzPlayer::F_SHOW_SELECTION),
    {P_PAUSED, Props::getpaused, Props::setpaused, 0},
    {P_MOVIECONTROLLERID, Props::getzero, Props::setcontroller, 0},
    DZ_GETONLY(P_TRACKCOUNT, Props::gettrackcount),
    DZ_GETONLY(P_TRACKS, Props::gettracks),
    {P_ENABLEDTRACKS, Props::getenabledtracks, Props::setenabledtracks, 0},
    DZ_GETONLY(P_MEDIATYPES, Props::getmediatypes),
    {P_CURRENTNODE, Props::getzero, Props::setnumberignored, 0},
    DZ_GETONLY(P_NODES, nullptr),
    {P_ZOOM, Props::getzeroreal, Props::setnumberignored, 0},
    {P_TILT, Props::getzeroreal, Props::setnumberignored, 0},
    {P_PAN, Props::getzeroreal, Props::setnumberignored, 0},
    DZ_GETONLY(P_CONSTRAINTS, nullptr),
    DZ_GETONLY(P_HOTSPOTS, nullptr),
    DZ_GETONLY(P_FORMATTEDWIDTH, Props::getformattedwidth),
    DZ_GETONLY(P_FORMATTEDHEIGHT, Props::getformattedheight),
    {P_VISIBLE, objectprops_passget<DzPlayer>, Props::setvisible, 0},
    {P_INVISIBLE, objectprops_passget<DzPlayer>, Props::setvisible, 0},
};

#undef DZ_FLAG
#undef DZ_GETONLY

}  // namespace

// The link is built on the first call and lives until the program ends, so the registry may keep
// the pointer. Codes without a row above go on to the control's link.
const DzPropLink *player_proplink() {
  static const DzObjectPropLink<DzPlayer> link(
      playerrows, control_proplink(),
      "altId,alwaysBuffer,borderWidth,callbacks,cantSelect,colors,"
      "currentTime,disabled,dontRefresh,endTime,fileName,id,layer,lockLoc,"
      "looping,name,patterns,playLoudness,playRate,playSelection,rect,"
      "showBadge,showBorder,showController,showFocusBorder,showSelection,"
      "startTime,threeD,toolTip,traversalOn,visible");
  return &link;
}
