/*
 * Shows a modal message or question in a window drawn through the soft display and waits for the
 * answer. The service object at the end passes requests to run(), which wraps the message, lays
 * out entry and buttons, opens the window and loops: the host's pump hands events to the dialog,
 * which records a choice or marks itself stale, and the loop redraws. The dialog is a local of
 * run(), so the host holds its pointer only while the loop runs. A negative choice returns false
 * and leaves the caller's text and reply unchanged.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/softdisplay.h"
#include "objects/app.h"
#include "objects/display.h"
#include "objects/fonts.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/macroman.h"
#include "platform/processes.h"

// Xlib last: its macros (None, Bool, Status ...) stay out of the engine's
// headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "x11/x11dialogs.h"

// The call of libX11 a dialog makes, bound when the first one runs (the
// display that shows it has opened the library already).
// clang-format off
#define DZ_XDIALOG_ENTRIES(X) X(XLookupString)
// clang-format on

namespace xg {
DZ_XDIALOG_ENTRIES(DZ_LIBRARY_POINTER)

static bool loaded() {
  // The static makes the binding run once, on the first call, and keeps the result, so a failure
  // is not tried again either.
  static const bool ok = DZ_BIND_LIBRARY(DZ_XDIALOG_ENTRIES, "libX11.so.6");
  return ok;
}
}  // namespace xg

namespace {
const uint16_t DIALOG_WIDTH = 380;
const int16_t MARGIN = 16, LINE = 18, BUTTON_HEIGHT = 26, SCROLLER_WIDTH = 8;
// The screen's height the dialog leaves free, and the least it is given.
const int32_t SCREEN_ROOM = 80, LEAST_HEIGHT = 160;

DzColor rgb(uint16_t r, uint16_t g, uint16_t b) {
  DzColor c;
  // A factor of 257 repeats the byte in both halves of the 16-bit channel, so 0xEC gives 0xECEC
  // and 255 gives 65535; pixel packs the same bytes as 0xRRGGBB.
  c.red = (uint16_t)(r * 257);
  c.green = (uint16_t)(g * 257);
  c.blue = (uint16_t)(b * 257);
  c.pixel = (uint32_t)(r << 16 | g << 8 | b);
  c.flags = DZ_COLOR_RGB;
  return c;
}

// Null before the dispatcher exists; the callers then measure nothing, so each paragraph stays one
// line and the buttons take a fixed width.
DzFont *dialogfont() {
  if (Dzdispatcher == nullptr)
    return nullptr;
  uint16_t size = 13;
  return Dzdispatcher->loadfont(DzSlice::fromcstr("DejaVu Sans"), size, 0x55);
}

// The message cut into lines at line ends and, where a line is wider than
// the width, between words: each line takes words while they fit (a word
// wider than the width alone on its line). Each width measured is about
// one line's, so a long message costs its length.
std::vector<std::string> wraplines(const std::string &message, DzFont *font,
                                   int32_t width) {
  std::vector<std::string> lines;
  auto fits = [&](size_t from, size_t to) {
    return font_textwidth(font, message.data() + from, (uint32_t)(to - from)) <=
           width;
  };
  size_t start = 0;
  // The <= lets an empty message, or the end after a final line feed, give one empty line, so the
  // result is never empty.
  while (start <= message.size()) {
    size_t end = message.find('\n', start);
    if (end == std::string::npos)
      end = message.size();
    auto space = [&](size_t from) {
      const void *at = from < end
                           ? memchr(message.data() + from, ' ', end - from)
                           : nullptr;
      return at != nullptr ? (size_t)((const char *)at - message.data())
                           : std::string::npos;
    };
    size_t from = start;
    while (font != nullptr && from < end) {
      // The last space before which the words fit, or end when all do.
      size_t cut = std::string::npos;
      // If "one two" fits but "one two three" does not, cut moves from 3 to 7 and the third try
      // stops the search; the line is "one two" and the next starts at 8, past the space.
      for (size_t next = space(from);; next = space(next + 1)) {
        size_t stop = next == std::string::npos ? end : next;
        if (!fits(from, stop))
          break;
        cut = stop;
        if (next == std::string::npos)
          break;
      }
      if (cut == end)
        break;
      // Not even the first word fits: it is taken whole up to its space, or, with no space left,
      // the rest goes out as one overlong line below.
      if (cut == std::string::npos)
        cut = space(from);
      if (cut == std::string::npos)
        break;
      lines.push_back(message.substr(from, cut - from));
      from = cut + 1;
    }
    lines.push_back(message.substr(from, end - from));
    if (end == message.size())
      break;
    start = end + 1;
  }
  return lines;
}

// The title of a dialog given none: the default stack's name, else the
// engine's own (its program name without the folders).
std::string dialogtitle(const std::string &given) {
  if (!given.empty())
    return given;
  if (Dzdefaultstack != nullptr && Dzdefaultstack->getname() != nullptr &&
      *Dzdefaultstack->getname() != '\0')
    return Dzdefaultstack->getname();
  const char *slash = strrchr(Dzcommandname, '/');
  return slash != nullptr ? slash + 1 : Dzcommandname;
}
}  // namespace

void DzX11Dialog::scroll(long by) {
  // With 100 lines and 20 shown, top ranges from 0 to 80. run() keeps shown no larger than the
  // line count, so the subtraction cannot wrap. Callers may overshoot, as Home and End do.
  long last = (long)(lines.size() - shown);
  long at = std::max(0L, std::min(last, (long)top + by));
  if ((size_t)at != top) {
    top = (size_t)at;
    stale = true;
  }
}

// Paints the whole window into its surface from the current state, then flushes it. Without a
// drawing context it returns with stale as it was, so a pending redraw is tried again on the
// loop's next turn.
void DzX11Dialog::draw() {
  DzSoftDisplay &display = host.softdisplay();
  DzSoftDrawable *w = window;
  DzFont *font = dialogfont();
  DzDrawContext *c = display.createcontext(w, false);
  if (c == nullptr)
    return;
  DzRect all{0, 0, (uint16_t)w->width, (uint16_t)w->height};
  c->setforeground(rgb(0xec, 0xec, 0xec));
  c->fillrect(all);
  c->setfont(nullptr, 0, 0, font);
  c->setforeground(rgb(0, 0, 0));
  int16_t y = MARGIN + 13;
  for (size_t i = top; i < top + shown && i < lines.size(); i++) {
    const std::string &line = lines[i];
    c->drawtext(MARGIN, y, line.data(), (uint16_t)line.size(), font, false);
    y = (int16_t)(y + LINE);
  }
  if (scroller.width != 0) {
    // The track, and the thumb where the lines shown lie in the message.
    const DzRect &t = scroller;
    c->setforeground(rgb(0xd8, 0xd8, 0xd8));
    c->fillrect(t);
    size_t count = lines.size();
    // With 100 lines, 20 shown and a 360-pixel track the thumb is 360 * 20 / 100 = 72 high. At top
    // 80 it starts 288 * 80 / 80 = 288 down and so ends exactly at the track's foot. The least
    // height of 12 keeps it visible in a very long message.
    uint16_t length = (uint16_t)std::max<size_t>(12, (size_t)t.height * shown /
                                                         count);
    int16_t at = (int16_t)(t.y + (size_t)(t.height - length) * top /
                                     std::max<size_t>(1, count - shown));
    c->setforeground(rgb(0x90, 0x90, 0x90));
    c->fillrect(DzRect{t.x, at, t.width, length});
  }
  if (entry) {
    c->setforeground(rgb(255, 255, 255));
    c->fillrect(field);
    c->setforeground(rgb(0x70, 0x70, 0x70));
    c->drawrect(field);
    // One star stands for each byte, and the selection and caret are measured on the stars, so
    // they match what is seen.
    std::string visible = hidden ? std::string(text.size(), '*') : text;
    int32_t width = font != nullptr ? font_textwidth(font, visible.data(),
                                                     (uint32_t)visible.size())
                                    : 0;
    int16_t x = (int16_t)(field.x + 5);
    if (selected && width > 0) {
      c->setforeground(rgb(0xb4, 0xd5, 0xfe));
      c->fillrect(DzRect{x, (int16_t)(field.y + 3), (uint16_t)width,
                         (uint16_t)(field.height - 6)});
    }
    c->setforeground(rgb(0, 0, 0));
    c->drawtext(x, (int16_t)(field.y + 17), visible.data(),
                (uint16_t)visible.size(), font, false);
    if (!selected) {
      int32_t caret = x + width;
      c->drawline((int16_t)caret, (int16_t)(field.y + 4), (int16_t)caret,
                  (int16_t)(field.y + field.height - 5));
    }
  }
  for (size_t i = 0; i < buttons.size(); i++) {
    const DzRect &r = places[i];
    bool isdefault = i + 1 == buttons.size();
    c->setforeground(isdefault ? rgb(0xd4, 0xe4, 0xfa) : rgb(0xfa, 0xfa, 0xfa));
    c->fillrect(r);
    c->setforeground(isdefault ? rgb(0x30, 0x60, 0xb0) : rgb(0x80, 0x80, 0x80));
    c->setlineatts(isdefault ? 2 : 1, 0, 0, 0);
    c->drawrect(r);
    c->setlineatts(1, 0, 0, 0);
    const std::string &label = buttons[i];
    int32_t width = font != nullptr ? font_textwidth(font, label.data(),
                                                     (uint32_t)label.size())
                                    : 0;
    c->setforeground(rgb(0, 0, 0));
    c->drawtext((int16_t)(r.x + (r.width - width) / 2), (int16_t)(r.y + 18),
                label.data(), (uint16_t)label.size(), font, false);
  }
  display.freecontext(c);
  display.flushwindow(w);
  stale = false;
}

// Apart from Expose and MapNotify it only changes state: chosen ends the loop in run(), and stale
// has that loop draw again, so several keys read in one pump cost one redraw.
void DzX11Dialog::event(XEvent &e) {
  auto inside = [](const DzRect &r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  };
  // One line of the old page stays in view: 20 shown lines move by 19, and a single shown line
  // still moves by 1.
  long page = std::max(1L, (long)shown - 1);
  switch (e.type) {
  case Expose:
    // The surface still holds the last drawing, so the exposed part is copied and nothing is drawn
    // anew.
    host.showarea(window, e.xexpose.x, e.xexpose.y, e.xexpose.width,
                  e.xexpose.height);
    break;
  case MapNotify:
    // X refuses the input focus to a window that is not viewable, so this waits for the mapping.
    host.focuswindow(window);
    break;
  case ClientMessage:
    if (host.isclosebox(e.xclient))
      chosen = -1;
    break;
  case ButtonPress:
    // The wheel scrolls the message; a click in the scroll bar pages it
    // towards the click; a click in the entry ends its selection.
    if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
      scroll(e.xbutton.button == Button4 ? -3 : 3);
    } else if (e.xbutton.button == Button1 && scroller.width != 0 &&
               inside(scroller, e.xbutton.x, e.xbutton.y)) {
      long at = (long)(e.xbutton.y - scroller.y) * (long)lines.size() /
                scroller.height;
      scroll(at < (long)top ? -page : page);
    } else if (selected && inside(field, e.xbutton.x, e.xbutton.y)) {
      selected = false;
      stale = true;
    }
    break;
  case ButtonRelease:
    if (e.xbutton.button != Button1)
      break;
    for (size_t i = 0; i < places.size(); i++)
      if (inside(places[i], e.xbutton.x, e.xbutton.y))
        chosen = (int)i;
    break;
  case KeyPress: {
    char buffer[32];
    KeySym keysym = 0;
    xg::XLookupString(&e.xkey, buffer, sizeof buffer, &keysym, nullptr);
    if (keysym == XK_Return || keysym == XK_KP_Enter) {
      chosen = (int)buttons.size() - 1;
    } else if (keysym == XK_Escape) {
      chosen = -1;
    } else if (keysym == XK_Up || keysym == XK_Down) {
      scroll(keysym == XK_Up ? -1 : 1);
    } else if (keysym == XK_Prior || keysym == XK_Next) {
      scroll(keysym == XK_Prior ? -page : page);
    } else if (keysym == XK_Home || keysym == XK_End) {
      scroll(keysym == XK_Home ? -(long)lines.size() : (long)lines.size());
    } else if (entry && keysym == XK_BackSpace) {
      if (selected)
        text.clear();
      else if (!text.empty())
        text.pop_back();
      selected = false;
      stale = true;
    } else if (entry && keysym >= 0x20 && keysym <= 0xff && keysym != 0x7f &&
               !(e.xkey.state & ControlMask)) {
      // Keysyms in this range equal their Latin-1 codes, so no table is needed. 0xE9 is spelled as
      // UTF-8 C3 A9 for the conversion to Mac Roman; below 0x80 the code is the byte itself and
      // latin goes unused.
      char latin[3] = {(char)(0xc0 | (keysym >> 6)),
                       (char)(0x80 | (keysym & 0x3f)), 0};
      if (selected)
        text.clear();
      selected = false;
      text += keysym < 0x80 ? std::string(1, (char)keysym)
                            : sys_utf8tomacroman(latin);
      stale = true;
    } else if (selected && (keysym == XK_Left || keysym == XK_Right)) {
      selected = false;
      stale = true;
    }
    break;
  }
  default:
    break;
  }
}

bool DzX11Dialog::run(DzX11DialogHost &host, const std::string &title,
                      const std::string &message,
                      std::vector<std::string> buttons, bool entry, bool hidden,
                      std::string &text, std::string &reply) {
  if (host.currentdialog() != nullptr || !host.connected() || !xg::loaded())
    return false;
  DzSoftDisplay &display = host.softdisplay();
  if (buttons.empty())
    buttons.push_back("OK");
  // What the scripts changed before asking is shown first.
  if (Dzdirtywindows && Dzstacks != nullptr)
    Dzstacks->redrawall();
  DzFont *font = dialogfont();
  DzX11Dialog d(host);
  d.buttons = buttons;
  d.entry = entry;
  d.hidden = hidden;
  d.text = text;
  d.selected = entry && !text.empty();
  // The message takes what the screen leaves beside the entry and the
  // buttons; one longer than that scrolls, a bar beside it.
  int32_t below = 8 + (entry ? 24 + 12 : 0) + BUTTON_HEIGHT + MARGIN;
  int32_t most = std::max<int32_t>(LEAST_HEIGHT,
                                   display.getheight() - SCREEN_ROOM);
  // On a screen 800 high most is 720; with an entry below is 86, so (720 - 16 - 86) / 18 gives 34
  // lines. At least one line is always allowed.
  size_t fits = (size_t)std::max<int32_t>(1, (most - MARGIN - below) / LINE);
  int32_t textwidth = DIALOG_WIDTH - 2 * MARGIN;
  d.lines = wraplines(message, font, textwidth);
  if (d.lines.size() > fits) {
    // The bar takes 8 pixels and a gap of 6, so the message is wrapped again at 334 instead of
    // 348, which cannot need fewer lines.
    d.lines = wraplines(message, font, textwidth - SCROLLER_WIDTH - 6);
    d.scroller = DzRect{(int16_t)(DIALOG_WIDTH - MARGIN - SCROLLER_WIDTH),
                        MARGIN, (uint16_t)SCROLLER_WIDTH,
                        (uint16_t)(fits * LINE)};
  }
  d.shown = std::min(d.lines.size(), fits);
  // Three lines and an entry: the field is at 16 + 54 + 8 = 78, the buttons at 78 + 36 = 114 and
  // the window is 114 + 26 + 16 = 156 high.
  int16_t y = (int16_t)(MARGIN + d.shown * LINE + 8);
  if (entry) {
    d.field = DzRect{MARGIN, y, (uint16_t)(DIALOG_WIDTH - 2 * MARGIN), 24};
    y = (int16_t)(y + 24 + 12);
  }
  // The buttons from the right edge, the default last (rightmost).
  int16_t right = (int16_t)(DIALOG_WIDTH - MARGIN);
  d.places.resize(buttons.size());
  for (size_t i = buttons.size(); i-- > 0;) {
    int32_t width = font != nullptr
                        ? font_textwidth(font, buttons[i].data(),
                                         (uint32_t)buttons[i].size())
                        : 40;
    // A label 40 wide gives 64, raised to 72; the first button placed then starts at 364 - 72 =
    // 292 and the next ends at 284.
    uint16_t w = (uint16_t)std::max<int32_t>(72, width + 24);
    right = (int16_t)(right - w);
    d.places[i] = DzRect{right, y, w, BUTTON_HEIGHT};
    right = (int16_t)(right - 8);
  }
  uint16_t height = (uint16_t)(y + BUTTON_HEIGHT + MARGIN);
  DzRect rect{(int16_t)((display.getwidth() - DIALOG_WIDTH) / 2),
              (int16_t)std::max(0, (display.getheight() - height) / 3),
              DIALOG_WIDTH, height};
  DzDrawable *record = display.createwindow(rect, STACK_MODE_MODAL,
                                            dialogtitle(title).c_str());
  d.window = display.lookup(record);
  if (d.window == nullptr)
    return false;
  // Set before the window opens, so that its first events, the mapping among them, can reach the
  // dialog.
  host.setdialog(&d);
  display.openwindow(record, false);
  d.draw();
  while (d.chosen == -2 && host.connected() && !Dzquit) {
    // The short wait lets the loop notice a quit or a window to redraw even when no events come.
    host.pumpevents(0.25);
    // A termination request is answered here as in any wait: the scripts
    // may keep the engine running, or it ends.
    sys_dispatchtermination();
    if (Dzdirtywindows && Dzstacks != nullptr)
      Dzstacks->redrawall();
    if (d.stale)
      d.draw();
  }
  // The host must let go of d before this function returns, or it would keep a pointer to a dead
  // object.
  host.setdialog(nullptr);
  display.destroywindow(record);
  // Still -2 when a quit or a lost connection ended the loop, which counts as cancelled.
  if (d.chosen < 0)
    return false;
  reply = buttons[(size_t)d.chosen];
  text = d.text;
  return true;
}

namespace {
// The dialogs of a run with an X display and no terminal.
class DzX11Dialogs : public DzDialogService {
public:
  bool answer(const std::string &kind, const std::string &title,
              const std::string &message,
              const std::vector<std::string> &buttons,
              std::string &reply) override {
    // The cast gives null when the screen is no dialog host, and the request then fails.
    auto *host = dynamic_cast<DzX11DialogHost *>(Dzscreen);
    std::string none;
    return host != nullptr && DzX11Dialog::run(*host, title, message, buttons,
                                               false, false, none, reply);
  }
  bool ask(const std::string &kind, const std::string &title,
           const std::string &question, const std::string &initial, bool hidden,
           std::string &reply) override {
    auto *host = dynamic_cast<DzX11DialogHost *>(Dzscreen);
    // Works on a copy, so reply changes only after OK; Escape, the close box and the Cancel button
    // leave it alone.
    std::string text = initial, button;
    if (host == nullptr ||
        !DzX11Dialog::run(*host, title, question, {"Cancel", "OK"}, true,
                          hidden, text, button) ||
        button != "OK")
      return false;
    reply = text;
    return true;
  }
};
DzX11Dialogs x11dialogs;
}  // namespace

void x11dialogs_install() { Dzwindowdialogservice.install(&x11dialogs); }
