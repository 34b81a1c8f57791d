// The modal dialogs of a run with an X display (answer and ask): a window
// of the engine's own drawing with the message, an entry field for ask and
// a row of buttons. They run on the X11 display through DzX11DialogHost,
// as the drag and drop runs through DzXdndHost.
#ifndef DZ_X11_X11DIALOGS_H
#define DZ_X11_X11DIALOGS_H

#include <string>
#include <vector>

#include "interpreter/types.h"

#include <X11/Xlib.h>

class DzSoftDisplay;
struct DzSoftDrawable;
class DzX11Dialog;

// What a dialog needs of the display that shows it.
class DzX11DialogHost {
public:
  virtual ~DzX11DialogHost() = default;
  // The soft display the dialog's window belongs to (created, drawn and
  // destroyed through it).
  virtual DzSoftDisplay &softdisplay() = 0;
  // Whether the connection to the server is still open.
  virtual bool connected() const = 0;
  // Reads and handles what the server sends within the seconds (the
  // dialog's own window's events go to the dialog); false when nothing
  // came.
  virtual bool pumpevents(double seconds) = 0;
  // Copies the part of the window's surface into its X window.
  virtual void showarea(DzSoftDrawable *w, int x, int y, int width,
                        int height) = 0;
  // Gives the window the keyboard.
  virtual void focuswindow(DzSoftDrawable *w) = 0;
  // Whether the message is the window manager's close box.
  virtual bool isclosebox(const XClientMessageEvent &m) const = 0;
  // The dialog that takes its window's events while it runs (none when
  // none runs).
  virtual DzX11Dialog *currentdialog() const = 0;
  virtual void setdialog(DzX11Dialog *dialog) = 0;
};

class DzX11Dialog {
public:
  // Shows a dialog on the host and waits for its answer: the message, an
  // entry field when entry is set (its text starts as text, selected so
  // that typing replaces it, and is what the user typed; hidden shows it
  // as bullets) and a row of buttons, the last the default. Return chooses
  // the default, Escape or the close box cancels. A message taller than
  // the screen allows scrolls (wheel, arrow and page keys) above buttons
  // that stay in the window. The title is the stack's or the engine's name
  // when none is given. The stacks' windows are redrawn while it runs, and
  // a termination request is answered. False when cancelled (or another
  // dialog runs), else reply is the button's text.
  static bool run(DzX11DialogHost &host, const std::string &title,
                  const std::string &message, std::vector<std::string> buttons,
                  bool entry, bool hidden, std::string &text,
                  std::string &reply);

  // The dialog's window, and what happens in it while the dialog runs.
  DzSoftDrawable *getwindow() const { return window; }
  void event(XEvent &e);

private:
  explicit DzX11Dialog(DzX11DialogHost &host) : host(host) {}
  // Scrolls the message by the lines (negative: back).
  void scroll(long by);
  void draw();

  DzX11DialogHost &host;
  DzSoftDrawable *window = nullptr;
  std::vector<std::string> lines;  // of the message, wrapped
  size_t top = 0;                  // the first line shown
  size_t shown = 0;                // how many lines the window shows
  DzRect scroller;  // the scroll bar of a long message, width 0 for none
  std::vector<std::string> buttons;
  std::vector<DzRect> places;  // of the buttons
  DzRect field;                // of the entry, width 0 for none
  bool entry = false, hidden = false;
  bool selected = false;  // the entry's whole text, until a key or click
  std::string text;
  int chosen = -2;     // -2 running, -1 cancelled, else the button
  bool stale = false;  // to be drawn again
};

// Makes the answer and ask of a windowed run the X11 display's dialogs.
void x11dialogs_install();

#endif
