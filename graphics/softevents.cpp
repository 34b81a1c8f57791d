// The soft display's event queue and its run loop: what the user does
// (injected by the tests, read from the file DZEVENTS names, or queued by
// the display that shows the windows) waits in the queue until the engine
// waits, and each event taken becomes the messages of the stacks under the
// pointer or with the keyboard.
#include "graphics/softdisplay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "interpreter/globalprops.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/processes.h"
#include "platform/sysservices.h"

namespace {
// Keysyms the keyboard gives a text character for.
struct KeyText {
  uint32_t keysym;
  char text;
};
const KeyText keytexts[] = {
    {0xff08, 8}, {0xff09, 9},    {0xff0d, 13},   {0xff1b, 27},   {0xffff, 127},
    {0xff8d, 3}, {0xff51, 0x1c}, {0xff53, 0x1d}, {0xff52, 0x1e}, {0xff54, 0x1f},
};

// Modifier keys by keysym: holding one sets its bit.
struct ModifierKey {
  uint32_t keysym;
  uint16_t bit;
};
const ModifierKey modifierkeys[] = {
    {0xffe1, MS_SHIFT},   {0xffe2, MS_SHIFT},   {0xffe3, MS_CONTROL},
    {0xffe4, MS_CONTROL}, {0xffe7, MS_COMMAND}, {0xffe8, MS_COMMAND},
    {0xffe9, MS_OPTION},  {0xffea, MS_OPTION},
};
const uint32_t CAPS_LOCK = 0xffe5;
}  // namespace

// ---- Pointer and keyboard --------------------------------------------------------------

void DzSoftDisplay::querymouse(int16_t &x, int16_t &y) {
  x = pointerx;
  y = pointery;
}

uint16_t DzSoftDisplay::querymodifiers() { return modifiers; }

bool DzSoftDisplay::modifierkey(uint32_t keysym) {
  if (keysym == CAPS_LOCK)
    return true;
  for (const ModifierKey &m : modifierkeys)
    if (m.keysym == keysym)
      return true;
  return false;
}

// The modifiers an event carries, with those of the modifier keys held and
// the caps lock.
uint16_t DzSoftDisplay::heldmodifier(uint32_t keysym) const {
  for (const ModifierKey &m : modifierkeys)
    if (m.keysym == keysym)
      return m.bit;
  return 0;
}

void DzSoftDisplay::setmodifiers(uint16_t carried) {
  modifiers = carried;
  for (uint32_t k : keysdown)
    modifiers |= heldmodifier(k);
  if (capslock)
    modifiers |= MS_CAPSLOCK;
  Dzmodifierstate = modifiers;
}

void DzSoftDisplay::setmouse(int16_t x, int16_t y) {
  pointerx = x;
  pointery = y;
}

bool DzSoftDisplay::getmousebutton(uint16_t button) {
  if (button == 0)
    return Dzbuttonstate != 0;
  return button <= 16 && (Dzbuttonstate & (1u << (button - 1))) != 0;
}

// A press and its release waiting in the queue count as a click, and both
// are taken, with the pointer moves before the press (the pointer is
// where the press was; nobody hears those moves); a press alone stays.
bool DzSoftDisplay::getmouseclick(uint16_t button) {
  auto down = std::find_if(
      events.begin(), events.end(),
      [](const DzSoftEvent &e) { return e.kind == DzSoftEvent::DOWN; });
  if (down == events.end())
    return false;
  auto up = std::find_if(down + 1, events.end(), [](const DzSoftEvent &e) {
    return e.kind == DzSoftEvent::UP;
  });
  if (up == events.end())
    return false;
  for (auto it = events.begin(); it != down; ++it)
    if (it->kind == DzSoftEvent::MOVE) {
      pointerx = it->x;
      pointery = it->y;
    }
  if (!mousedownpending) {
    mousewindow = windowat(pointerx, pointery);
    Dzmousestack = Dzdispatcher != nullptr && mousewindow != nullptr
                       ? Dzdispatcher->findstackwindow(mousewindow)
                       : nullptr;
  }
  if (mousewindow != nullptr) {
    Dzmousex = (int16_t)(pointerx - mousewindow->rect.x);
    Dzmousey = (int16_t)(pointery - mousewindow->rect.y);
  }
  Dzclickstack = Dzmousestack;
  Dzclickx = Dzmousex;
  Dzclicky = Dzmousey;
  setmodifiers(up->modifiers);
  Dzbuttonstate = 0;
  // Indices, not iterators: erasing from a deque moves the others.
  size_t downat = (size_t)(down - events.begin());
  events.erase(up);
  events.erase(events.begin() + (ptrdiff_t)downat);
  auto last = events.begin() + (ptrdiff_t)downat;
  events.erase(std::remove_if(events.begin(), last,
                              [](const DzSoftEvent &e) {
                                return e.kind == DzSoftEvent::MOVE;
                              }),
               last);
  return true;
}

void DzSoftDisplay::getkeysdown(DzValueHolder &holder) {
  std::string text;
  for (uint32_t k : keysdown) {
    if (!text.empty())
      text += ',';
    text += std::to_string(k);
  }
  holder.copystring(text.data(), (uint32_t)text.size());
}

// Event kinds of discardevents: 1 mouse, 2 keys; 0 every kind.
void DzSoftDisplay::discardevents(uint16_t kind) {
  for (auto it = events.begin(); it != events.end();) {
    bool mouse = it->kind == DzSoftEvent::DOWN || it->kind == DzSoftEvent::UP;
    bool key = it->kind == DzSoftEvent::KEY_DOWN ||
               it->kind == DzSoftEvent::KEY_UP;
    bool drop = kind == 0 || (kind == 1 && mouse) || (kind == 2 && key);
    it = drop ? events.erase(it) : it + 1;
  }
}

// ---- Injected events ------------------------------------------------------------------

void DzSoftDisplay::injectmove(int16_t x, int16_t y) {
  DzSoftEvent e;
  e.kind = DzSoftEvent::MOVE;
  e.x = x;
  e.y = y;
  events.push_back(e);
}

// An event of the kind with its button, key and modifiers.
static DzSoftEvent inputevent(DzSoftEvent::Kind kind, uint16_t button,
                              uint32_t key, uint16_t mods) {
  DzSoftEvent e;
  e.kind = kind;
  e.button = button;
  e.key = key;
  e.modifiers = mods;
  return e;
}

void DzSoftDisplay::injectpause(uint32_t milliseconds) {
  events.push_back(inputevent(DzSoftEvent::PAUSE, 0, milliseconds, 0));
}

void DzSoftDisplay::injectbutton(uint16_t button, bool down, uint16_t mods) {
  events.push_back(
      inputevent(down ? DzSoftEvent::DOWN : DzSoftEvent::UP, button, 0, mods));
}

void DzSoftDisplay::injectclick(int16_t x, int16_t y, uint16_t button,
                                uint16_t mods) {
  injectmove(x, y);
  injectbutton(button, true, mods);
  injectbutton(button, false, mods);
}

void DzSoftDisplay::injectwheel(bool down, bool horizontal, uint16_t mods) {
  events.push_back(inputevent(DzSoftEvent::WHEEL, horizontal ? 1 : 0,
                              down ? 0xff1c : 0xff1d, mods));
}

void DzSoftDisplay::injectkey(uint32_t keysym, bool down, uint16_t mods) {
  DzSoftEvent e = inputevent(down ? DzSoftEvent::KEY_DOWN : DzSoftEvent::KEY_UP,
                             0, keysym, mods);
  if (keysym < 256) {
    char c = (char)keysym;
    // A control letter types its control character and reports the
    // capital letter as its key.
    if ((mods & MS_CONTROL) &&
        ((c >= '@' && c <= '_') || (c >= 'a' && c <= 'z'))) {
      c = (char)(c & 0x1f);
      e.key = (uint32_t)c + 0x40;
    }
    e.text.assign(1, c);
  } else {
    for (const KeyText &kt : keytexts)
      if (kt.keysym == keysym)
        e.text.assign(1, kt.text);
  }
  // A running script's abort test looks at the queue only while this may
  // be waiting in it.
  if (down && (mods & MS_COMMAND) && e.text == ".")
    Dzpollwanted = true;
  events.push_back(e);
}

void DzSoftDisplay::injecttext(const char *text) {
  for (const char *p = text; *p != '\0'; p++) {
    uint32_t k = (unsigned char)*p;
    if (k == '\n' || k == '\r')
      k = 0xff0d;
    else if (k == '\t')
      k = 0xff09;
    uint16_t mods = (*p >= 'A' && *p <= 'Z') ? MS_SHIFT : 0;
    injectkey(k, true, mods);
    injectkey(k, false, mods);
  }
}

// Queues the event for the window when it is one of the display's.
void DzSoftDisplay::queuewindowevent(DzDrawable *window, DzSoftEvent &e) {
  DzSoftDrawable *w = lookup(window);
  if (w == nullptr)
    return;
  e.window = w->id;
  events.push_back(e);
}

void DzSoftDisplay::injectreshape(DzDrawable *window, const DzRect &rect) {
  DzSoftEvent e = inputevent(DzSoftEvent::RESHAPE, 0, 0, 0);
  e.x = rect.x;
  e.y = rect.y;
  e.width = rect.width;
  e.height = rect.height;
  queuewindowevent(window, e);
}

void DzSoftDisplay::injectclose(DzDrawable *window) {
  DzSoftEvent e = inputevent(DzSoftEvent::CLOSE, 0, 0, 0);
  queuewindowevent(window, e);
}

void DzSoftDisplay::injecticonify(DzDrawable *window, bool iconic) {
  DzSoftEvent e = inputevent(DzSoftEvent::ICONIFY, iconic ? 1 : 0, 0, 0);
  queuewindowevent(window, e);
}

// ---- Waiting and dispatching -------------------------------------------------------------

DzSoftDrawable *DzSoftDisplay::windowat(int16_t x, int16_t y) {
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    DzSoftDrawable *w = *it;
    // A tooltip's window lets the pointer through.
    if (w->mode == STACK_MODE_TOOLTIP)
      continue;
    if (w->shown && !w->iconic && x >= w->rect.x && y >= w->rect.y &&
        x < w->rect.x + w->rect.width && y < w->rect.y + w->rect.height)
      return w;
  }
  return nullptr;
}

// The pointer moved to (x, y) on the screen: leaving and entering windows,
// and the move in the window under it.
void DzSoftDisplay::trackmouse(int16_t x, int16_t y) {
  pointerx = x;
  pointery = y;
  if (Dzdispatcher == nullptr)
    return;
  if (!mousedownpending) {
    DzSoftDrawable *w = windowat(x, y);
    if (w != mousewindow) {
      if (mousewindow != nullptr && Dzmousestack != nullptr)
        Dzdispatcher->wmunfocus(mousewindow);
      mousewindow = w;
      Dzmousestack = Dzdispatcher->findstackwindow(w);
      if (Dzmousestack != nullptr)
        Dzdispatcher->wmenter(w);
    }
  }
  if (mousewindow == nullptr || Dzmousestack == nullptr)
    return;
  Dzmousex = (int16_t)(x - mousewindow->rect.x);
  Dzmousey = (int16_t)(y - mousewindow->rect.y);
  Dzdispatcher->wmfocus(mousewindow, Dzmousex, Dzmousey);
}

// The stacks hear of the keyboard focus moving between windows (opened,
// closed, raised or clicked) as a window manager would tell them: the one
// that lost it first.
void DzSoftDisplay::syncfocus() {
  if (activewindow == focuswindow || Dzdispatcher == nullptr)
    return;
  DzSoftDrawable *old = focuswindow;
  focuswindow = activewindow;
  if (old != nullptr)
    Dzdispatcher->wkunfocus(old);
  if (focuswindow != nullptr && focuswindow == activewindow)
    Dzdispatcher->wkfocus(focuswindow);
}

// The window of a window event: the one it names, or without one the
// topmost shown window, collapsed or not.
DzSoftDrawable *DzSoftDisplay::eventwindow(const DzSoftEvent &e) {
  if (e.window != 0)
    return findwindow(e.window);
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->shown)
      return *it;
  return nullptr;
}

// Command-period among the waiting keys: with allowInterrupts the running
// handler is aborted, otherwise only the interrupt is noted. The key is
// taken; other events stay for the next wait.
bool DzSoftDisplay::checkabort() {
  if (Dzsignalinterrupt)
    return true;
  if (!Dzpollwanted)
    return false;
  for (auto it = events.begin(); it != events.end(); ++it) {
    if (it->kind != DzSoftEvent::KEY_DOWN || it->text != "." ||
        !(it->modifiers & MS_COMMAND))
      continue;
    events.erase(it);
    if (Dzallowinterrupts)
      return true;
    Dzinterrupt = true;
    return false;
  }
  Dzpollwanted = false;
  return false;
}

// A press of a mouse button over a window raises it; a press soon after a
// release, near it, is a double click, a third one a plain press again;
// the engine's own drag may start from a single press.
void DzSoftDisplay::pressbutton(const DzSoftEvent &e, double now) {
  setmodifiers(e.modifiers);
  if (mousewindow == nullptr || Dzmousestack == nullptr)
    return;
  if (activewindow != mousewindow) {
    raisewindow(mousewindow);
    syncfocus();
  }
  uint16_t button = e.button;
  Dzbuttonstate |= (uint16_t)(1u << ((button - 1) & 15));
  mousedownpending = true;
  downbutton = button;
  bool near = abs(pointerx - lastclickx) < Dzdoubleclickdelta &&
              abs(pointery - lastclicky) < Dzdoubleclickdelta;
  if ((now - lastup) * 1000.0 < Dzdoubleclickinterval && near) {
    if (doubleclickpending) {
      // A third click is a plain press; a fourth starts afresh.
      doubleclickpending = false;
      tripleclick = 1;
      Dzdispatcher->wmdown(mousewindow, button);
      tripleclick = 0;
      lastclickx = lastclicky = -32768;
    } else {
      doubleclickpending = true;
      Dzdispatcher->wdoubledown(mousewindow, button);
    }
    return;
  }
  Dzclickx = Dzmousex;
  Dzclicky = Dzmousey;
  Dzclickstack = Dzmousestack;
  doubleclickpending = false;
  Dzdispatcher->wmfocus(mousewindow, Dzmousex, Dzmousey);
  owndrag = false;
  Dzdispatcher->wmdown(mousewindow, button);
  if (owndrag && mousewindow != nullptr)
    dodragdrop(mousewindow);
  lastclickx = pointerx;
  lastclicky = pointery;
}

// The release of the button whose press a window heard.
void DzSoftDisplay::releasebutton(const DzSoftEvent &e, double now) {
  setmodifiers(e.modifiers);
  Dzbuttonstate &= (uint16_t) ~(1u << ((e.button - 1) & 15));
  if (!mousedownpending)
    return;
  mousedownpending = false;
  lastup = now;
  if (mousewindow == nullptr)
    return;
  if (doubleclickpending)
    Dzdispatcher->wdoubleup(mousewindow, downbutton);
  else
    Dzdispatcher->wmup(mousewindow, downbutton);
  // The pointer may have left the window while the button was held.
  trackmouse(pointerx, pointery);
}

// A key going down or up: the keys held and the modifiers follow it; the
// active window (else the front one) hears it unless it is a modifier key.
void DzSoftDisplay::takekey(const DzSoftEvent &e) {
  bool down = e.kind == DzSoftEvent::KEY_DOWN;
  if (down) {
    if (e.key == CAPS_LOCK && keysdown.count(e.key) == 0)
      capslock = !capslock;
    keysdown.insert(e.key);
  } else {
    keysdown.erase(e.key);
  }
  setmodifiers(e.modifiers);
  // Modifier keys change the state only; no window hears them.
  if (e.text.empty() && modifierkey(e.key))
    return;
  DzSoftDrawable *w = activewindow != nullptr ? activewindow : frontwindow();
  if (w == nullptr)
    return;
  if (down)
    Dzdispatcher->wkdown(w, e.text.c_str(), e.key);
  else
    Dzdispatcher->wkup(w, e.text.c_str(), e.key);
}

// The wheel turns what is under the pointer, focused or not; turned
// sideways it holds shift while the control hears it.
void DzSoftDisplay::turnwheel(const DzSoftEvent &e) {
  setmodifiers(e.button != 0 ? (uint16_t)(e.modifiers | MS_SHIFT)
                             : e.modifiers);
  DzCard *card = Dzmousestack != nullptr ? Dzmousestack->getcurcard() : nullptr;
  if (DzControl *c = card != nullptr ? card->getmousecontrol() : nullptr)
    c->keydown("", e.key);
  setmodifiers(e.modifiers);
}

// Takes the oldest event; a scripted event's time is the script's clock,
// which its pauses move on.
void DzSoftDisplay::dispatchevent() {
  DzSoftEvent e = std::move(events.front());
  events.pop_front();
  if (Dzdispatcher == nullptr)
    return;
  double now = sys_time();
  if (e.scripted) {
    if (scriptclock == 0)
      scriptclock = now;
    now = scriptclock;
  }
  switch (e.kind) {
  case DzSoftEvent::MOVE:
    trackmouse(e.x, e.y);
    break;
  case DzSoftEvent::DRAG:
    outsidedrag(e);
    break;
  case DzSoftEvent::PAUSE:
    holduntil = sys_time() + e.key / 1000.0;
    if (e.scripted)
      scriptclock += e.key / 1000.0;
    break;
  case DzSoftEvent::DOWN:
    pressbutton(e, now);
    break;
  case DzSoftEvent::UP:
    releasebutton(e, now);
    break;
  case DzSoftEvent::KEY_DOWN:
  case DzSoftEvent::KEY_UP:
    takekey(e);
    break;
  case DzSoftEvent::WHEEL:
    turnwheel(e);
    break;
  case DzSoftEvent::RESHAPE:
    if (DzSoftDrawable *w = eventwindow(e)) {
      setwindowrect(w, DzRect{e.x, e.y, e.width, e.height});
      Dzdispatcher->wreshape(w);
    }
    break;
  case DzSoftEvent::CLOSE:
    if (DzSoftDrawable *w = eventwindow(e))
      Dzdispatcher->wclose(w);
    break;
  case DzSoftEvent::SUSPEND:
    suspend(e.button != 0);
    break;
  case DzSoftEvent::PREEDIT:
    Dzfieldtextservice->compose(DzSlice(e.text.data(), (uint32_t)e.text.size()),
                                e.key);
    break;
  case DzSoftEvent::ICONIFY:
    if (DzSoftDrawable *w = eventwindow(e)) {
      if (e.button != 0)
        iconifywindow(w);
      else
        uniconifywindow(w);
    }
    break;
  }
}

void DzSoftDisplay::refreshwindows() {
  if (Dzstaletitles && Dzstacks != nullptr)
    Dzstacks->refreshtitles();
  if (Dzdirtywindows && Dzstacks != nullptr)
    Dzstacks->redrawall();
}

// The caret's blink only bounds the wait: it keeps nothing running.
void DzSoftDisplay::boundwait(double now, double &next) {
  double blink = Dzfieldtextservice->blink(now);
  if (blink >= 0)
    next = std::min(next, blink);
}

// The events are taken one per pass while dispatching: a wait that does
// not dispatch leaves them queued for a later one.
bool DzSoftDisplay::takeinput(double &now, double &next, bool dispatch) {
  if (!dispatch)
    return false;
  syncfocus();
  bool handled = false;
  if (eventready(now)) {
    dispatchevent();
    handled = true;
    now = sys_time();
  }
  // Events held back by a pause wait for its end.
  if (!events.empty() && holduntil > now)
    next = std::min(next, holduntil);
  return handled;
}

bool DzSoftDisplay::inputready(double now, bool dispatch) {
  return dispatch && eventready(now);
}

// ---- Events read from a file ---------------------------------------------------------------

// The keysym of a key word: one character stands for itself, a number is
// the keysym, and a few names.
static bool keysymof(const std::string &word, uint32_t &keysym) {
  static const struct {
    const char *name;
    uint32_t keysym;
  } names[] = {{"return", 0xff0d},    {"tab", 0xff09},     {"escape", 0xff1b},
               {"backspace", 0xff08}, {"delete", 0xffff},  {"enter", 0xff8d},
               {"left", 0xff51},      {"up", 0xff52},      {"right", 0xff53},
               {"down", 0xff54},      {"space", 32},       {"shift", 0xffe1},
               {"control", 0xffe3},   {"command", 0xffe7}, {"option", 0xffe9},
               {"capslock", 0xffe5}};
  if (word.size() == 1) {
    keysym = (unsigned char)word[0];
    return true;
  }
  for (const auto &n : names)
    if (strcasecmp(word.c_str(), n.name) == 0) {
      keysym = n.keysym;
      return true;
    }
  char *end = nullptr;
  unsigned long v = strtoul(word.c_str(), &end, 0);
  if (end == word.c_str() || *end != '\0' || v == 0 || v > 0xffffff)
    return false;
  keysym = (uint32_t)v;
  return true;
}

// Modifier words after a key: shift, command, option, control.
static bool modifiersof(std::istringstream &in, uint16_t &mods) {
  std::string word;
  while (in >> word) {
    if (strcasecmp(word.c_str(), "shift") == 0)
      mods |= MS_SHIFT;
    else if (strcasecmp(word.c_str(), "command") == 0)
      mods |= MS_COMMAND;
    else if (strcasecmp(word.c_str(), "option") == 0)
      mods |= MS_OPTION;
    else if (strcasecmp(word.c_str(), "control") == 0)
      mods |= MS_CONTROL;
    else if (strcasecmp(word.c_str(), "capslock") == 0)
      mods |= MS_CAPSLOCK;
    else
      return false;
  }
  return true;
}

// The pointer's lines: "move X Y", "click X Y [BUTTON]", "press [BUTTON]",
// "release [BUTTON]", "wheel up|down|left|right" and "wait MILLISECONDS";
// false for a bad line.
bool DzSoftDisplay::readpointerevent(const std::string &verb,
                                     std::istringstream &in) {
  int x = 0, y = 0, button = 1;
  if (verb == "move") {
    if (!(in >> x >> y))
      return false;
    injectmove((int16_t)x, (int16_t)y);
  } else if (verb == "click") {
    bool ok = bool(in >> x >> y);
    if (ok && !(in >> button))
      button = 1;
    if (!ok || button < 1 || button > 3)
      return false;
    injectclick((int16_t)x, (int16_t)y, (uint16_t)button);
  } else if (verb == "press" || verb == "release") {
    if (!(in >> button))
      button = 1;
    if (button < 1 || button > 3)
      return false;
    injectbutton((uint16_t)button, verb == "press");
  } else if (verb == "wheel") {
    std::string way;
    in >> way;
    if (way != "up" && way != "down" && way != "left" && way != "right")
      return false;
    injectwheel(way == "down" || way == "right",
                way == "left" || way == "right");
  } else {  // wait
    if (!(in >> x) || x < 0 || x > 600000)
      return false;
    injectpause((uint32_t)x);
  }
  return true;
}

// The keyboard's lines: "key KEY [MODIFIERS]" (down and up),
// "keydown|keyup KEY [MODIFIERS]", "type TEXT", "compose TEXT" (what an
// input method fixes: text without a key) and "preedit CARET TEXT" (what
// an input method is composing, the caret before character CARET; no text
// ends the composition); false for a bad line.
bool DzSoftDisplay::readkeyevent(const std::string &verb,
                                 std::istringstream &in) {
  if (verb == "key" || verb == "keydown" || verb == "keyup") {
    std::string word;
    uint32_t keysym = 0;
    uint16_t mods = 0;
    if (!(in >> word) || !keysymof(word, keysym) || !modifiersof(in, mods))
      return false;
    if (verb != "keyup")
      injectkey(keysym, true, mods);
    if (verb != "keydown")
      injectkey(keysym, false, mods);
    return true;
  }
  if (verb == "type") {
    std::string text;
    std::getline(in >> std::ws, text);
    injecttext(text.c_str());
    return true;
  }
  DzSoftEvent e;
  if (verb == "compose") {
    e.kind = DzSoftEvent::KEY_DOWN;
    std::getline(in >> std::ws, e.text);
    events.push_back(e);
    return true;
  }
  e.kind = DzSoftEvent::PREEDIT;  // preedit
  bool ok = static_cast<bool>(in >> e.key);
  std::getline(in >> std::ws, e.text);
  if (ok)
    events.push_back(e);
  return ok;
}

// The window's lines: "reshape X Y WIDTH HEIGHT", "suspend", "resume",
// "close", "iconify" and "uniconify"; false for a bad line.
bool DzSoftDisplay::readwindowevent(const std::string &verb,
                                    std::istringstream &in) {
  DzSoftEvent e;
  if (verb == "reshape") {
    int x = 0, y = 0, w = 0, h = 0;
    if (!(in >> x >> y >> w >> h) || w <= 0 || h <= 0 || w > 32767 || h > 32767)
      return false;
    e.kind = DzSoftEvent::RESHAPE;
    e.x = (int16_t)x;
    e.y = (int16_t)y;
    e.width = (uint16_t)w;
    e.height = (uint16_t)h;
  } else if (verb == "suspend" || verb == "resume") {
    e.kind = DzSoftEvent::SUSPEND;
    e.button = verb == "suspend" ? 1 : 0;
  } else {  // close, iconify, uniconify
    e.kind = verb == "close" ? DzSoftEvent::CLOSE : DzSoftEvent::ICONIFY;
    e.button = verb == "iconify" ? 1 : 0;
  }
  events.push_back(e);
  return true;
}

// Queues the events of a file, a line each; blank lines and lines starting
// with "#" are passed over. Stops at the first bad line, with the error.
bool DzSoftDisplay::readevents(const char *path, std::string &error) {
  static const char *const pointerverbs[] = {"move",    "click", "press",
                                             "release", "wheel", "wait"};
  static const char *const keyverbs[] = {"key",  "keydown", "keyup",
                                         "type", "compose", "preedit"};
  static const char *const windowverbs[] = {"reshape", "suspend", "resume",
                                            "close",   "iconify", "uniconify"};
  auto among = [](const std::string &verb, const char *const(&verbs)[6]) {
    for (const char *v : verbs)
      if (verb == v)
        return true;
    return false;
  };
  std::ifstream file(path);
  if (!file) {
    error = std::string("can't open events file ") + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    number++;
    std::istringstream in(line);
    std::string verb;
    if (!(in >> verb) || verb[0] == '#')
      continue;
    bool ok = false;
    if (among(verb, pointerverbs))
      ok = readpointerevent(verb, in);
    else if (among(verb, keyverbs))
      ok = readkeyevent(verb, in);
    else if (among(verb, windowverbs))
      ok = readwindowevent(verb, in);
    if (!ok) {
      error = std::string("bad event at line ") + std::to_string(number) +
              " of " + path;
      return false;
    }
  }
  return true;
}
