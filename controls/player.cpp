// The player control: construction and copy, opening and closing, its
// pointer events, drawing and stack-file record.
#include "controls/player.h"

#include <cmath>
#include <cstring>

#include "controls/gstreamer.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "objects/drawcontext.h"
#include "objects/stack.h"
#include "objects/stacktags.h"

namespace {

char *copytext(const char *s) {
  if (s == nullptr)
    return nullptr;
  size_t n = strlen(s);
  char *c = new char[n + 1];
  memcpy(c, s, n + 1);
  return c;
}

}  // namespace

DzPlayer::DzPlayer() {
  flags |= F_TRAVERSAL_ON;
  rect.width = 128;
  rect.height = 128;
}

DzPlayer::DzPlayer(const DzPlayer &src)
    : DzControl(src), filename(copytext(src.filename.get())),
      callbacks(copytext(src.callbacks.get())), playrate(src.playrate),
      starttime(src.starttime), endtime(src.endtime),
      playloudness(src.playloudness), lasttime(src.lasttime) {}

DzPlayer::~DzPlayer() {
  if (movie != nullptr) {
    bool early;
    closemovie(early);
  }
  freeframe();
  deletetempfile();
}

uint16_t DzPlayer::gettype() const { return CT_PLAYER; }

const char *DzPlayer::gettypestring() const { return "player"; }

DzControl *DzPlayer::clone(bool attach, uint16_t placement) {
  DzPlayer *copy = new DzPlayer(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}

void DzPlayer::settemporary(const char *newname, const std::string &file,
                            bool ownsfile) {
  setname(newname);
  filename.reset(copytext(file.c_str()));
  deletefile = ownsfile;
  temporary = true;
}

void DzPlayer::open() {
  DzControl::open();
  if ((flags & F_ALWAYS_BUFFER) && movie == nullptr)
    prepare();
}

void DzPlayer::close() {
  DzControl::close();
  if (opened == 0 && !temporary) {
    state |= CS_CLOSING;
    playstop();
    state &= ~CS_CLOSING;
  }
}

// A press with the browse tool goes to the controller first; the pointer
// tool pauses the movie while it moves or sizes the player.
bool DzPlayer::mousedown(uint16_t which) {
  if (state & CS_MENU_OPEN)
    return DzControl::mousedown(which);
  if ((state & CS_MFOCUSED) || (flags & F_DISABLED))
    return false;
  // A press gives the keys to a player that takes them.
  if ((flags & F_TRAVERSAL_ON) && !(state & CS_KFOCUSED))
    if (DzStack *stack = getstack())
      stack->setfocus(this);
  uint16_t tool = gettool();
  if ((which == 1 && tool == T_BROWSE) || which == 2 || which == 3)
    clickcontroller(mx, my);
  bool handled = DzControl::mousedown(which);
  if (handled && which == 1 && tool == T_POINTER)
    playpause(true);
  return handled;
}

// A release after a press on the badge shows the controller: the player
// grows by the bar.
bool DzPlayer::mouseup(uint16_t which) {
  sliding = false;
  if (badgeclicked && which == 1 && (state & CS_MFOCUSED) &&
      gettool() == T_BROWSE && (flags & F_SHOW_BADGE) &&
      !(flags & F_SHOW_CONTROLLER)) {
    flags |= F_SHOW_CONTROLLER;
    DzRect r = rect;
    r.height = (uint16_t)(r.height + 16);
    setrect(r);
    redrawrect(rect, false);
  }
  badgeclicked = false;
  return DzControl::mouseup(which);
}

// While the button that went down on the slider is held, the movie
// follows the pointer.
bool DzPlayer::mousemove(int16_t x, int16_t y) {
  if (!(flags & F_VISIBLE) && !Dzshowinvisibles)
    return false;
  if ((flags & F_DISABLED) && gettool() == T_BROWSE)
    return false;
  bool handled = DzControl::mousemove(x, y);
  if (sliding && (state & CS_MFOCUSED))
    slideto(x);
  return handled;
}

// The scripts' key messages first; a key they leave goes to the
// controller, and the player reports it not handled.
bool DzPlayer::keydown(const char *string, uint32_t key) {
  if (!(state & CS_NO_MESSAGES) && DzObject::keydown(string, key))
    return true;
  if (movie != nullptr)
    keycontroller(key);
  return false;
}

// "playStopped" and "playPaused" from the movie's end mark it paused; a
// temporary player that reached its end goes away without a message.
void DzPlayer::timer(const char *message, DzParameter *params) {
  if (strcmp(message, "internal2") == 0) {
    tick();
    return;
  }
  if (strcmp(message, "playStopped") == 0 ||
      strcmp(message, "playPaused") == 0) {
    state |= CS_PAUSED;
    if (temporary && strcmp(message, "playStopped") == 0) {
      playstop();
      return;
    }
  }
  DzControl::timer(message, params);
}

// The movie's picture and controller bar, then the border.
void DzPlayer::draw(DzDrawContext *dc, const DzRect &dirty) {
  dc->setopacity((uint8_t)(255 * blendlevel / 100));
  dc->setfunction(ink);
  dc->beginlayer(ink != 3);
  if (!(state & CS_CLOSING) && movie == nullptr && filename != nullptr)
    prepare();
  drawmovie(dc, dirty);
  DzRect r = rect;
  if (flags & F_SHOW_BORDER) {
    if (flags & F_3D)
      draw3dborder(dc, r, 2, borderwidth);
    else
      drawborder(dc, r, borderwidth);
  }
  if (state & CS_SELECTED)
    drawselected(dc);
  dc->endlayer();
}

// ---- Stack-file record -----------------------------------------------------

namespace {

// playRate / 10 scaled to the signed 32-bit range, truncated and clamped.
int32_t ratetorecord(double rate) {
  double v = std::trunc(rate / 10.0 * 2147483647.0);
  if (!(v > -2147483648.0))
    return v != v ? 0 : INT32_MIN;
  if (v > 2147483647.0)
    return INT32_MAX;
  return (int32_t)v;
}

}  // namespace

DzIOStatus DzPlayer::loadrecord(DzStream *stream, const char *version) {
  DzRecordReader r(stream);
  r.read([&](DzStream *s) { return load(s, version); });
  uint32_t rate = 0;
  r.readcstring(filename, 2)
      .readuint32(starttime)
      .readuint32(endtime)
      .readuint32(rate)
      .readcstring(callbacks, 2);
  if (!r.ok())
    return r.status();
  playrate = (int32_t)rate * 10.0 / 2147483647.0;
  return r.read([this](DzStream *s) { return loadpropsets(s); }).status();
}

DzIOStatus DzPlayer::saverecord(DzStream *stream) {
  if (temporary)
    return savepropsets(stream);
  DzRecordWriter w(stream);
  w.writeuint8(TAG_PLAYER)
      .write([this](DzStream *s) { return save(s); })
      .writecstring(filename.get(), 2)
      .writeuint32(starttime)
      .writeuint32(endtime)
      .writeuint32((uint32_t)ratetorecord(playrate))
      .writecstring(callbacks.get(), 2);
  return w.write([this](DzStream *s) { return savepropsets(s); }).status();
}
