#include "x11/x11display.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <langinfo.h>
#include <map>
#include <memory>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

#include "graphics/softdisplay.h"
#include "images/decodedimage.h"
#include "images/image.h"
#include "interpreter/charsets.h"
#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/app.h"
#include "objects/clipboard.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/object.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "platform/libraries.h"
#include "platform/macroman.h"
#include "platform/processes.h"
#include "platform/sysservices.h"

// Xlib last: its macros (None, Bool, Status ...) stay out of the engine's
// headers.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include "x11/urilist.h"
#include "x11/x11dialogs.h"
#include "x11/x11dnd.h"

// libX11 and libXext are opened only by a run that shows windows: a script
// run never maps them. Their entry points are called through these
// pointers, bound at once.
// clang-format off
#define DZ_XLIB_ENTRIES(X) \
  X(XOpenDisplay) X(XCloseDisplay) X(XDisplayString) X(XConnectionNumber) \
  X(XCreateWindow) X(XDestroyWindow) X(XMapRaised) X(XUnmapWindow) \
  X(XMoveResizeWindow) X(XRaiseWindow) X(XIconifyWindow) X(XStoreName) \
  X(XChangeProperty) X(XDeleteProperty) X(XInternAtom) X(XSetWMProtocols) \
  X(XSetWMNormalHints) X(XSetClassHint) X(XPending) X(XNextEvent) X(XFlush) \
  X(XSync) X(XCreateGC) X(XFreeGC) X(XPutImage) X(XCreateImage) \
  X(XLookupString) X(XBell) X(XSetSelectionOwner) X(XGetSelectionOwner) \
  X(XConvertSelection) X(XGetWindowProperty) X(XSendEvent) X(XFree) \
  X(XCreateFontCursor) X(XDefineCursor) X(XFreeCursor) \
  X(XCreateBitmapFromData) X(XCreatePixmapCursor) X(XFreePixmap) \
  X(XTranslateCoordinates) X(XSetInputFocus) X(XSetErrorHandler) X(XGetInputFocus) \
  X(XMaxRequestSize) X(XQueryPointer) X(XWarpPointer) X(XCheckTypedWindowEvent) \
  X(XMatchVisualInfo) X(XSelectInput) X(XSetTransientForHint) \
  X(XSetLocaleModifiers) X(XOpenIM) X(XCloseIM) X(XCreateIC) X(XDestroyIC) \
  X(XSetICFocus) X(XUnsetICFocus) X(Xutf8LookupString) X(XFilterEvent) \
  X(XGetIMValues) X(XRefreshKeyboardMapping) X(XVaCreateNestedList) \
  X(XGetKeyboardMapping) X(XGetGeometry) X(XGetWindowAttributes) \
  X(XSupportsLocale)
#define DZ_XEXT_ENTRIES(X) \
  X(XShmQueryExtension) X(XShmCreateImage) X(XShmAttach) X(XShmDetach) \
  X(XShmPutImage) X(XShapeQueryExtension) X(XShapeCombineRectangles) \
  X(XShapeCombineMask)
#define DZ_XINERAMA_ENTRIES(X) X(XineramaIsActive) X(XineramaQueryScreens)
#define DZ_X11XCB_ENTRIES(X) X(XGetXCBConnection)
#define DZ_XCB_ENTRIES(X) X(xcb_get_setup)
// clang-format on

namespace xl {
DZ_XLIB_ENTRIES(DZ_LIBRARY_POINTER)
DZ_XEXT_ENTRIES(DZ_LIBRARY_POINTER)
DZ_XINERAMA_ENTRIES(DZ_LIBRARY_POINTER)
DZ_X11XCB_ENTRIES(DZ_LIBRARY_POINTER)
DZ_XCB_ENTRIES(DZ_LIBRARY_POINTER)

static bool loaded() {
  static const bool ok = DZ_BIND_LIBRARY(DZ_XLIB_ENTRIES, "libX11.so.6");
  return ok;
}

// Shared-memory images: without libXext the images go over the connection.
static bool extloaded() {
  static const bool ok = DZ_BIND_LIBRARY(DZ_XEXT_ENTRIES, "libXext.so.6");
  return ok;
}

// The screens of several monitors: without libXinerama, one screen.
static bool xineramaloaded() {
  static const bool ok = DZ_BIND_LIBRARY(DZ_XINERAMA_ENTRIES,
                                         "libXinerama.so.1");
  return ok;
}

// The connection's setup (the server's mask of resource ids): without
// the libraries, the transfers are counted by window.
static bool xcbloaded() {
  static const bool ok = DZ_BIND_LIBRARY(DZ_X11XCB_ENTRIES,
                                         "libX11-xcb.so.1") &&
                         DZ_BIND_LIBRARY(DZ_XCB_ENTRIES, "libxcb.so.1");
  return ok;
}

}  // namespace xl

// A connection opened to see whether the run can have windows and not yet
// handed to a display: closed by a reset.
static void closeconnection(Display *&connection) {
  if (connection != nullptr)
    xl::XCloseDisplay(connection);
}

// requesterrors: the errors of requests that race with the other clients
// (a window gone, a focus refused), counted, never fatal. A count that
// only goes up, compared before and after a request: kept by resets.
// serverconnection: the connection the display maker opened, until it
// makes the display that takes it; serverasked: whether it tried to
// open one since the last display was made (a failure is told once).
#define X11DISPLAY_PRIVATE(V, O, K)                                            \
  K(int, requesterrors, 0)                                                     \
  O(Display *, serverconnection, nullptr, closeconnection)                     \
  V(bool, serverasked, false)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(x11display, DZ_GLOBALS_NONE, X11DISPLAY_PRIVATE,
                               nullptr)

namespace xl {
static int noteerror(Display *, XErrorEvent *) {
  requesterrors++;
  return 0;
}
}  // namespace xl

namespace {

// The names of the atoms the display uses, in the order of the Atom enum.
const char *const atomnames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "CLIPBOARD",
    "TARGETS",
    "UTF8_STRING",
    "TEXT",
    "DZ_SELECTION",
    "_NET_WM_NAME",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "text/plain;charset=utf-8",
    "_NET_WM_PID",
    "INCR",
    "_MOTIF_WM_HINTS",
    "_NET_WM_WINDOW_OPACITY",
    "image/png",
};
enum AtomIndex {
  A_WM_PROTOCOLS,
  A_WM_DELETE_WINDOW,
  A_CLIPBOARD,
  A_TARGETS,
  A_UTF8_STRING,
  A_TEXT,
  A_DZ_SELECTION,
  A_NET_WM_NAME,
  A_NET_WM_WINDOW_TYPE,
  A_TYPE_NORMAL,
  A_TYPE_DIALOG,
  A_TYPE_UTILITY,
  A_TYPE_POPUP_MENU,
  A_TYPE_TOOLTIP,
  A_TEXT_PLAIN_UTF8,
  A_NET_WM_PID,
  A_INCR,
  A_MOTIF_WM_HINTS,
  A_NET_WM_WINDOW_OPACITY,
  A_IMAGE_PNG,
  A_COUNT
};

// The clipboard format of plain text (the engine's own 8-bit text).
const uint16_t TEXT_FORMAT = CB_TEXT;

// The X side of one window of the soft display.
struct XWin {
  Window id = 0;
  // Rectangles the engine asked the server for whose notices are still due:
  // a notice matching one is the engine's own change, not the user's.
  std::deque<DzRect> asked;
  // The shared-memory image the surface is copied through, its size.
  XImage *shmimage = nullptr;
  XShmSegmentInfo shm = {};
  bool focuswanted = false;  // take the keyboard once it is shown
  XIC ic = nullptr;          // its input context, none without a method
  // The stack's dress last given to the window, and whether it has one.
  struct Dress {
    bool explicitdecorations = false;
    uint16_t decorations = 0;
    bool resizable = true;
    uint16_t minwidth = 0, minheight = 0, maxwidth = 0, maxheight = 0;
    uint32_t shapeid = 0;
    uint32_t alpha = 255;  // opacity, 0 to 255
    int32_t mode = 0;
    bool operator==(const Dress &o) const {
      return explicitdecorations == o.explicitdecorations &&
             decorations == o.decorations && resizable == o.resizable &&
             minwidth == o.minwidth && minheight == o.minheight &&
             maxwidth == o.maxwidth && maxheight == o.maxheight &&
             shapeid == o.shapeid && alpha == o.alpha && mode == o.mode;
    }
  } dress;
  bool dressed = false;
  Window transientfor = 0;
};

class DzX11Display : public DzSoftDisplay,
                     public DzXdndHost,
                     public DzX11DialogHost {
public:
  explicit DzX11Display(Display *connection) : dpy(connection) {
    takesinputonabort = true;
  }
  ~DzX11Display() override;

  bool open() override;
  bool close(bool force) override;
  const char *getdisplayname() override { return name.c_str(); }

  DzDrawable *createwindow(const DzRect &rect, uint16_t mode,
                           const char *title) override;
  void setwindowrect(DzDrawable *window, const DzRect &rect) override;
  void openwindow(DzDrawable *window, bool floating) override;
  void closewindow(DzDrawable *window) override;
  void destroywindow(DzDrawable *&window) override;
  void raisewindow(DzDrawable *window) override;
  void iconifywindow(DzDrawable *window) override;
  void uniconifywindow(DzDrawable *window) override;
  void setwindowtitle(DzDrawable *window, const char *title) override;
  void flushwindow(DzDrawable *window) override;
  void beep() override;
  void setcursor(DzDrawable *window, DzCursor cursor) override;
  ::Cursor makeimagecursor(const Cursor &soft);
  void setmouse(int16_t x, int16_t y) override;

  uint32_t getscreens(const DzScreenRec *&screens) override;
  uint16_t getbestclipboardformat(uint16_t selection) override;
  bool hasclipboardformat(uint16_t selection, uint16_t format) override;
  bool getclipboarddata(char *&data, uint32_t &length, DzDrawable *window,
                        uint16_t selection, uint16_t format) override;
  bool writeclipboarddata(uint16_t format, DzSlice data, bool drag) override;
  bool takeselection(DzObject *object, uint16_t selection, bool drag,
                     char *data) override;
  void releaseselection(DzDrawable *window, uint16_t selection) override;

  bool checkabort() override;

  // Drag and drop with the other clients.
  bool ownswindow(Window id) override { return softwindow(id) != nullptr; }
  void queuedrag(int16_t x, int16_t y, uint16_t phase, uint32_t drag) override {
    injectdrag(x, y, phase, drag);
  }
  bool pumpevents(double seconds) override;
  void serveselection(const XSelectionRequestEvent &request,
                      const DzSelectionOffer &offer) override;

  // The dialogs run in windows of this display.
  DzSoftDisplay &softdisplay() override { return *this; }
  bool connected() const override { return dpy != nullptr; }
  void showarea(DzSoftDrawable *w, int x, int y, int width,
                int height) override {
    show(w, x, y, width, height);
  }
  void focuswindow(DzSoftDrawable *w) override;
  bool isclosebox(const XClientMessageEvent &m) const override;
  DzX11Dialog *currentdialog() const override { return dialog; }
  void setdialog(DzX11Dialog *d) override { dialog = d; }

protected:
  bool pollevents(double span) override;
  bool nextdragevent(DzSoftEvent &e) override;
  void dragmoved(int16_t x, int16_t y) override;
  bool droppedoutside() override { return dnd.drop(); }
  // Every window is seen: each redraw is drawn and shown.
  bool deferspaint() const override { return false; }
  void dragcancelled() override { dnd.cancel(); }
  void outsidedragresult(const DzSoftEvent &e, bool accepted) override {
    dnd.result(e.key, e.button, accepted);
  }

private:
  XWin *xwin(DzSoftDrawable *w);
  // Gives the window what its stack asks of the window manager and the
  // server: decorations, size limits, opacity, shape, the window it is
  // attached to (sheets and drawers). Only what changed is sent again.
  void dresswindow(DzSoftDrawable *w);
  void setdecorations(XWin &x);
  void setopacity(XWin &x);
  void settransient(XWin &x, DzStack *stack);
  void setsizehints(XWin &x, const DzRect &rect);
  void shapewindow(XWin &x, DzStack *stack, uint32_t shapeid);
  DzSoftDrawable *softwindow(Window id);
  // Copies the part of the window's surface into its X window.
  void show(DzSoftDrawable *w, int32_t x, int32_t y, int32_t width,
            int32_t height);
  void freeshm(XWin &x);
  // Reads every event the server sent and queues what it means; true when
  // there were any.
  bool takeevents();
  void translate(XEvent &e);
  // translate's steps, one per kind of event (beside it).
  bool serverevent(XEvent &e);
  bool dialogholds(DzSoftDrawable *w, XEvent &e);
  void configured(DzSoftDrawable *w, XWin *x, const XConfigureEvent &c);
  void buttonevent(DzSoftDrawable *w, const XButtonEvent &e);
  void keyevent(DzSoftDrawable *w, XWin *x, const XKeyEvent &e);
  bool lookupkey(XWin *x, const XKeyEvent &e, char *buffer, int size,
                 KeySym &keysym, int &n, std::string &utf8);
  void spellkey(const XKeyEvent &e, KeySym keysym, const char *buffer, int n,
                const std::string &utf8);
  void notemapping(const XMappingEvent &e);
  bool sentkeysym(const XKeyEvent &e, KeySym &keysym);
  void answerselection(const XSelectionRequestEvent &request);
  bool sendtext(const XSelectionRequestEvent &request, Atom property, Atom type,
                std::shared_ptr<const std::string> bytes);
  size_t transferpiece();
  // True when the requestor could start no transfer in pieces into the
  // property: all are taken by other requestors or properties, or its
  // client holds as many as one may.
  bool transfersfull(Window requestor, Atom property);
  // The client that made the window (the window itself when the server's
  // mask of resource ids is unknown).
  Window clientof(Window w) const {
    return resourcemask != 0 ? w & ~resourcemask : w;
  }
  // Whether the window is one of the engine's own: the hidden window, a
  // stack's, or any other this connection made.
  bool ourwindow(Window w);
  // Adds the events a transfer in pieces needs to those the display
  // selects on another client's window, keeping the mask it had for when
  // the last transfer ends; false when the window is gone.
  bool listento(Window w);
  // A window left without a transfer selects again what it did before.
  void unlisten(Window w);
  // True when the requestor's window no longer exists (one round trip):
  // a client that asked and left gets nothing converted for it.
  bool requestorgone(const XSelectionRequestEvent &request);
  // The window's size as the server has it (one round trip); false when
  // the server gives none.
  bool windowsize(Window window, unsigned &width, unsigned &height);
  void continuetransfer(Window requestor, Atom property);
  // Ends the transfers the test picks, and stops listening to a requestor
  // left without one.
  template <class Pick> void droptransfers(Pick pick);
  // Ends the transfers whose requestor went quiet.
  void expiretransfers();
  // Takes the next event of the type for the hidden window: a
  // SelectionNotify of the selection, or a new value of the property;
  // false when none came within the seconds, or once a termination
  // request or an interrupt arrived.
  bool waitevent(int type, Atom atom, XEvent &e, double seconds);
  // Reads and deletes a property of the hidden window (8-bit data only).
  bool takeproperty(Atom property, Atom &type, int &format, std::string &bytes);
  // The text of a selection another client owns, in the engine's
  // characters with LF line ends; false when no text came.
  // With utf8, also the text as the client gave it, in UTF-8.
  bool readselection(Atom selection, std::string &out,
                     std::string *utf8 = nullptr);
  // The bytes of a selection another client owns converted to the target
  // (in pieces when the owner sends them so), and their type; false when
  // the owner cannot convert it or the transfer fails.
  bool readtarget(Atom selection, Atom target, std::string &bytes, Atom &type);
  // Fetches the text of the CLIPBOARD from the client that owns it into
  // the soft clipboard (emptied when no client owns it); nothing while
  // this display owns it.
  void fetchclipboard();
  void ownclipboard();
  bool selectedtext(std::string &text);
  void syncprimary();
  void ownprimary();
  static uint16_t modifiersof(unsigned state);
  uint16_t heldmodifier(uint32_t keysym) const override;
  // The input method's composition shown in the focused field (on the
  // spot): what it composes and where its caret is, each change queued as
  // the field's new composition.
  static int preeditstart(XIC ic, XPointer self, XPointer);
  static int preeditdone(XIC ic, XPointer self, XPointer);
  static int preeditdraw(XIC ic, XPointer self, XPointer data);
  static int preeditcaret(XIC ic, XPointer self, XPointer data);
  void queuepreedit();
  XIC createic(Window id);
  std::u32string preedit;
  uint32_t preeditat = 0;  // its caret, in characters

  DzX11Dialog *dialog = nullptr;  // the dialog that runs, none

  Display *dpy;
  std::string name;
  int screennumber = 0;
  Window root = 0;
  Visual *visual = nullptr;
  int depth = 24;
  GC gc = nullptr;
  Atom atoms[A_COUNT] = {};
  bool useshm = false;
  bool useshape = false;
  // The input method, none: keys are looked up plainly. With onthespot
  // its compositions show in the field, else the method shows them (or
  // has none).
  XIM im = nullptr;
  bool onthespot = false;
  // The keysyms (plain and shifted) that keys whose mapping changed last
  // had, read when the change was heard: the mapping key events were sent
  // with, which Xlib's own table (read again only at the next lookup) may
  // have lost since.
  std::map<unsigned, std::pair<KeySym, KeySym>> sentkeys;
  // What the press of each key held down sent (its keysym, the key and
  // text it went in with): the release sends the same, whatever the
  // mapping has become since. A key of 0 is a press that sent text alone.
  struct HeldKey {
    KeySym keysym;
    uint32_t key;
    std::string text;
  };
  std::map<unsigned, HeldKey> heldkeys;
  std::vector<DzScreenRec> screenlist;  // built at the first call
  std::map<uint32_t, XWin> windows;     // by the soft window's id
  // The hidden window that owns the selection and receives its transfers.
  Window utility = 0;
  bool ownsclipboard = false;
  bool ownsprimary = false;
  // The selection last made PRIMARY (compared only, never followed).
  const DzObject *primaryfield = nullptr;
  uint32_t primarystart = 0, primaryend = 0;
  // Texts going out in pieces, one per requestor and property. Transfers
  // of the same bytes share one copy; there are at most MAXTRANSFERS at a
  // time (a request beyond them is declined), and a transfer ends when its
  // requestor's window goes or it stays quiet for TRANSFERQUIET seconds.
  struct Transfer {
    Window requestor = 0;
    Atom property = 0, type = 0;
    std::shared_ptr<const std::string> bytes;
    size_t sent = 0;
    double lastactive = 0;
  };
  // One client holds at most MAXPERCLIENT of them, so that one that never
  // reads leaves the others room.
  static constexpr size_t MAXTRANSFERS = 16, MAXPERCLIENT = 4;
  static constexpr double TRANSFERQUIET = 30.0;
  std::vector<Transfer> transfers;
  // The requestors' windows of the transfers, each with the events the
  // display selected on it before.
  std::map<Window, long> listening;
  unsigned long resourcemask = 0;  // the server's, 0 unknown
  // The clipboard's picture as a PNG file, encoded at the first request
  // and shared by every one after while the clipboard holds that picture.
  const DzObject *pngof = nullptr;
  std::shared_ptr<const std::string> png;
  void forgetpng() {
    pngof = nullptr;
    png.reset();
  }
  // The application's hold on the keyboard: the engine's window that has
  // the input focus (0 none), whether one lost it since the last look, and
  // whether the engine is suspended (another client has it).
  Window focused = 0;
  bool focuslost = false;
  bool suspended = false;
  void trackfocus(const XFocusChangeEvent &e);
  void checkfocus();
  Window fetchedfrom = 0;  // the owner the clipboard's text came from
  double fetchedat = 0;    // and when
  ::Cursor xcursor = 0;
  DzCursor shapeshown = nullptr;
  DzXdnd dnd{*this};
};

DzX11Display::~DzX11Display() { close(true); }

bool DzX11Display::open() {
  DzSoftDisplay::open();
  xl::XSetErrorHandler(xl::noteerror);
  name = xl::XDisplayString(dpy);
  screennumber = DefaultScreen(dpy);
  root = RootWindow(dpy, screennumber);
  XVisualInfo info;
  if (xl::XMatchVisualInfo(dpy, screennumber, 24, TrueColor, &info)) {
    visual = info.visual;
    depth = 24;
  }
  if (getenv("DZSCREEN") == nullptr)
    setscreensize((uint16_t)DisplayWidth(dpy, screennumber),
                  (uint16_t)DisplayHeight(dpy, screennumber));
  for (int i = 0; i < A_COUNT; i++)
    atoms[i] = xl::XInternAtom(dpy, atomnames[i], False);
  gc = xl::XCreateGC(dpy, root, 0, nullptr);
  useshm = xl::extloaded() && xl::XShmQueryExtension(dpy) &&
           getenv("DZNOSHM") == nullptr;
  int shapeevent = 0, shapeerror = 0;
  useshape = xl::extloaded() &&
             xl::XShapeQueryExtension(dpy, &shapeevent, &shapeerror);
  // Xlib hears of changes to the keyboard's mapping only once it has read
  // it: a first key whose mapping changed before it was read would be
  // looked up in the mapping of later.
  XKeyEvent first = {};
  first.type = KeyPress;
  first.display = dpy;
  first.keycode = 255;
  KeySym ignored = NoSymbol;
  char ignoredtext[8];
  xl::XLookupString(&first, ignoredtext, sizeof ignoredtext, &ignored, nullptr);
  // The input method XMODIFIERS names, else the library's own (dead keys
  // and the compose key); without one, keys are looked up plainly. The
  // methods speak the characters of the locale: a UTF-8 one (the user's
  // when it is, else C.UTF-8) so that every character can come; the
  // engine's own text conversions never read it.
  if (getenv("DZNOXIM") == nullptr) {
    const char *codeset = setlocale(LC_CTYPE, "") != nullptr
                              ? nl_langinfo(CODESET)
                              : nullptr;
    if (codeset == nullptr || strcmp(codeset, "UTF-8") != 0 ||
        !xl::XSupportsLocale())
      if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr || !xl::XSupportsLocale())
        setlocale(LC_CTYPE, "C");
  }
  if (getenv("DZNOXIM") == nullptr && xl::XSetLocaleModifiers("") != nullptr) {
    im = xl::XOpenIM(dpy, nullptr, nullptr, nullptr);
    XIMStyles *styles = nullptr;
    bool plain = false;
    if (im != nullptr &&
        xl::XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) == nullptr &&
        styles != nullptr) {
      for (unsigned short i = 0; i < styles->count_styles; i++) {
        XIMStyle style = styles->supported_styles[i];
        if (style == (XIMPreeditNothing | XIMStatusNothing))
          plain = true;
        if (style == (XIMPreeditCallbacks | XIMStatusNothing))
          onthespot = getenv("DZNOPREEDIT") == nullptr;
      }
    }
    if (styles != nullptr)
      xl::XFree(styles);
    if (im != nullptr && !plain && !onthespot) {
      xl::XCloseIM(im);
      im = nullptr;
    }
  }
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;
  utility = xl::XCreateWindow(dpy, root, -10, -10, 1, 1, 0, CopyFromParent,
                              InputOnly, CopyFromParent,
                              CWOverrideRedirect | CWEventMask, &attributes);
  dnd.open(dpy, root, utility);
  if (xl::xcbloaded())
    if (const xcb_setup_t *setup = xl::xcb_get_setup(
            xl::XGetXCBConnection(dpy)))
      resourcemask = setup->resource_id_mask;
  xl::XFlush(dpy);
  return true;
}

bool DzX11Display::close(bool force) {
  if (dpy == nullptr)
    return true;
  for (auto &entry : windows) {
    freeshm(entry.second);
    if (entry.second.ic != nullptr)
      xl::XDestroyIC(entry.second.ic);
    xl::XDestroyWindow(dpy, entry.second.id);
  }
  windows.clear();
  if (im != nullptr)
    xl::XCloseIM(im);
  im = nullptr;
  if (xcursor != 0)
    xl::XFreeCursor(dpy, xcursor);
  if (utility != 0)
    xl::XDestroyWindow(dpy, utility);
  transfers.clear();
  listening.clear();
  forgetpng();
  if (gc != nullptr)
    xl::XFreeGC(dpy, gc);
  dnd.close();
  xl::XCloseDisplay(dpy);
  dpy = nullptr;
  return true;
}

XWin *DzX11Display::xwin(DzSoftDrawable *w) {
  if (w == nullptr)
    return nullptr;
  auto it = windows.find(w->id);
  return it != windows.end() ? &it->second : nullptr;
}

DzSoftDrawable *DzX11Display::softwindow(Window id) {
  for (auto &entry : windows)
    if (entry.second.id == id)
      return findwindow(entry.first);
  return nullptr;
}

// ---- Windows ---------------------------------------------------------------

DzDrawable *DzX11Display::createwindow(const DzRect &rect, uint16_t mode,
                                       const char *title) {
  DzDrawable *record = DzSoftDisplay::createwindow(rect, mode, title);
  DzSoftDrawable *w = lookup(record);
  if (w == nullptr)
    return record;
  XSetWindowAttributes attributes = {};
  unsigned long mask = CWBackPixmap | CWBitGravity | CWEventMask;
  attributes.background_pixmap = None;
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | KeyPressMask | KeyReleaseMask |
                          StructureNotifyMask | FocusChangeMask |
                          EnterWindowMask | LeaveWindowMask;
  // Menus and tips are the engine's own: the window manager leaves them be.
  bool popup = mode >= STACK_MODE_PULLDOWN && mode != 13 &&
               mode != STACK_MODE_MODAL_PLACED && mode != STACK_MODE_OWN;
  if (popup) {
    attributes.override_redirect = True;
    mask |= CWOverrideRedirect;
  }
  if (visual != nullptr) {
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(dpy, screennumber);
    mask |= CWBorderPixel;
  }
  XWin x;
  x.id = xl::XCreateWindow(
      dpy, root, rect.x, rect.y, (unsigned)std::max<int>(rect.width, 1),
      (unsigned)std::max<int>(rect.height, 1), 0,
      visual != nullptr ? depth : CopyFromParent, InputOutput,
      visual != nullptr ? visual : CopyFromParent, mask, &attributes);
  Atom protocols[] = {atoms[A_WM_DELETE_WINDOW]};
  xl::XSetWMProtocols(dpy, x.id, protocols, 1);
  if (im != nullptr && !popup)
    x.ic = createic(x.id);
  // The window goes where the stack says, not where the manager would
  // put it: its content (StaticGravity), so that the frame a manager adds
  // does not move the stack's rect by its width on every open.
  XSizeHints hints = {};
  hints.flags = USPosition | USSize | PPosition | PSize | PWinGravity;
  hints.win_gravity = StaticGravity;
  hints.x = rect.x;
  hints.y = rect.y;
  hints.width = rect.width;
  hints.height = rect.height;
  xl::XSetWMNormalHints(dpy, x.id, &hints);
  char resname[] = "dz", resclass[] = "Dz";
  XClassHint classhint = {resname, resclass};
  xl::XSetClassHint(dpy, x.id, &classhint);
  Atom type = atoms[A_TYPE_NORMAL];
  if (mode == STACK_MODE_PALETTE)
    type = atoms[A_TYPE_UTILITY];
  else if (mode == STACK_MODE_MODAL || mode == STACK_MODE_SHEET ||
           mode == STACK_MODE_MODAL_PLACED)
    type = atoms[A_TYPE_DIALOG];
  else if (mode == STACK_MODE_TOOLTIP)
    type = atoms[A_TYPE_TOOLTIP];
  else if (popup)
    type = atoms[A_TYPE_POPUP_MENU];
  xl::XChangeProperty(dpy, x.id, atoms[A_NET_WM_WINDOW_TYPE], XA_ATOM, 32,
                      PropModeReplace, (unsigned char *)&type, 1);
  long pid = (long)getpid();
  xl::XChangeProperty(dpy, x.id, atoms[A_NET_WM_PID], XA_CARDINAL, 32,
                      PropModeReplace, (unsigned char *)&pid, 1);
  dnd.makeaware(x.id);
  windows[w->id] = std::move(x);
  setwindowtitle(w, w->title.c_str());
  return record;
}

// The method filters the key events the window already hears. On the spot
// when the method composes so, else (or when it refuses) plainly.
XIC DzX11Display::createic(Window id) {
  if (onthespot) {
    XICCallback start = {(XPointer)this, preeditstart};
    XICCallback done = {(XPointer)this, preeditdone};
    XICCallback draw = {(XPointer)this, preeditdraw};
    XICCallback caret = {(XPointer)this, preeditcaret};
    XVaNestedList attributes = xl::XVaCreateNestedList(
        0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
        XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret, nullptr);
    XIC ic = xl::XCreateIC(im, XNInputStyle,
                           XIMPreeditCallbacks | XIMStatusNothing,
                           XNClientWindow, id, XNFocusWindow, id,
                           XNPreeditAttributes, attributes, nullptr);
    if (attributes != nullptr)
      xl::XFree(attributes);
    if (ic != nullptr)
      return ic;
  }
  return xl::XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                       XNClientWindow, id, XNFocusWindow, id, nullptr);
}

namespace {
// The text of a change of the composition as characters: wide characters
// (UCS-4 here), else the locale's bytes (UTF-8), Latin-1 where they are not
// UTF-8.
std::u32string preedittext(const XIMText *text) {
  std::u32string out;
  if (text == nullptr)
    return out;
  if (text->encoding_is_wchar) {
    if (text->string.wide_char != nullptr)
      for (unsigned short i = 0; i < text->length; i++)
        out += (char32_t)text->string.wide_char[i];
    return out;
  }
  if (text->string.multi_byte == nullptr)
    return out;
  const unsigned char *p = (const unsigned char *)text->string.multi_byte;
  while (*p != 0) {
    uint32_t c = *p;
    int more = c >= 0xf0 && c < 0xf8 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    int i = 1;
    if (more != 0) {
      c &= (uint32_t)(0x3f >> more);
      for (; i <= more && (p[i] & 0xc0) == 0x80; i++)
        c = c << 6 | (p[i] & 0x3f);
    }
    if (i <= more) {  // not UTF-8: the byte as Latin-1
      c = *p;
      i = 1;
    }
    out += (char32_t)c;
    p += i;
  }
  return out;
}
}  // namespace

void DzX11Display::queuepreedit() {
  std::string utf8;
  for (char32_t c : preedit) {
    if (c < 0x80) {
      utf8 += (char)c;
    } else if (c < 0x800) {
      utf8 += (char)(0xc0 | (c >> 6));
      utf8 += (char)(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      utf8 += (char)(0xe0 | (c >> 12));
      utf8 += (char)(0x80 | ((c >> 6) & 0x3f));
      utf8 += (char)(0x80 | (c & 0x3f));
    } else {
      utf8 += (char)(0xf0 | ((c >> 18) & 7));
      utf8 += (char)(0x80 | ((c >> 12) & 0x3f));
      utf8 += (char)(0x80 | ((c >> 6) & 0x3f));
      utf8 += (char)(0x80 | (c & 0x3f));
    }
  }
  // Only the latest state shows: one not yet taken is replaced.
  if (!events.empty() && events.back().kind == DzSoftEvent::PREEDIT)
    events.pop_back();
  DzSoftEvent e;
  e.kind = DzSoftEvent::PREEDIT;
  e.text = utf8;
  e.key = std::min<uint32_t>(preeditat, (uint32_t)preedit.size());
  events.push_back(e);
}

int DzX11Display::preeditstart(XIC, XPointer self, XPointer) {
  DzX11Display *d = (DzX11Display *)self;
  d->preedit.clear();
  d->preeditat = 0;
  return -1;  // no limit to its length
}

int DzX11Display::preeditdone(XIC, XPointer self, XPointer) {
  DzX11Display *d = (DzX11Display *)self;
  d->preedit.clear();
  d->preeditat = 0;
  d->queuepreedit();
  return 0;
}

int DzX11Display::preeditdraw(XIC, XPointer self, XPointer data) {
  DzX11Display *d = (DzX11Display *)self;
  const XIMPreeditDrawCallbackStruct *draw =
      (const XIMPreeditDrawCallbackStruct *)data;
  if (draw == nullptr)
    return 0;
  size_t first = std::min<size_t>((size_t)std::max(draw->chg_first, 0),
                                  d->preedit.size());
  size_t count = std::min<size_t>((size_t)std::max(draw->chg_length, 0),
                                  d->preedit.size() - first);
  // A change of the looks only (no characters) leaves the text.
  if (draw->text == nullptr || draw->text->string.multi_byte != nullptr)
    d->preedit.replace(first, count, preedittext(draw->text));
  d->preeditat = (uint32_t)std::max(draw->caret, 0);
  d->queuepreedit();
  return 0;
}

int DzX11Display::preeditcaret(XIC, XPointer self, XPointer data) {
  DzX11Display *d = (DzX11Display *)self;
  XIMPreeditCaretCallbackStruct *caret = (XIMPreeditCaretCallbackStruct *)data;
  if (caret == nullptr)
    return 0;
  uint32_t at = d->preeditat;
  switch (caret->direction) {
  case XIMAbsolutePosition:
    at = (uint32_t)std::max(caret->position, 0);
    break;
  case XIMForwardChar:
    at++;
    break;
  case XIMBackwardChar:
    at = at > 0 ? at - 1 : 0;
    break;
  case XIMLineStart:
    at = 0;
    break;
  case XIMLineEnd:
    at = (uint32_t)d->preedit.size();
    break;
  default:
    break;
  }
  d->preeditat = std::min<uint32_t>(at, (uint32_t)d->preedit.size());
  caret->position = (int)d->preeditat;
  d->queuepreedit();
  return 0;
}

void DzX11Display::setwindowrect(DzDrawable *window, const DzRect &rect) {
  DzSoftDrawable *w = lookup(window);
  DzRect old = w != nullptr ? w->rect : DzRect();
  DzSoftDisplay::setwindowrect(window, rect);
  XWin *x = xwin(w);
  if (x == nullptr || (old.x == rect.x && old.y == rect.y &&
                       old.width == rect.width && old.height == rect.height))
    return;
  if (old.width != rect.width || old.height != rect.height)
    freeshm(*x);
  x->asked.push_back(rect);
  if (x->asked.size() > 16)
    x->asked.pop_front();
  if (x->dressed && !x->dress.resizable)
    setsizehints(*x, rect);
  xl::XMoveResizeWindow(dpy, x->id, rect.x, rect.y,
                        (unsigned)std::max<int>(rect.width, 1),
                        (unsigned)std::max<int>(rect.height, 1));
  xl::XFlush(dpy);
}

void DzX11Display::openwindow(DzDrawable *window, bool floating) {
  DzSoftDisplay::openwindow(window, floating);
  DzSoftDrawable *w = lookup(window);
  if (XWin *x = xwin(w)) {
    x->focuswanted = !floating;
    dresswindow(w);
    xl::XMapRaised(dpy, x->id);
    xl::XFlush(dpy);
  }
}

void DzX11Display::closewindow(DzDrawable *window) {
  DzSoftDisplay::closewindow(window);
  if (XWin *x = xwin(lookup(window))) {
    xl::XUnmapWindow(dpy, x->id);
    xl::XFlush(dpy);
  }
}

void DzX11Display::destroywindow(DzDrawable *&window) {
  DzSoftDrawable *w = lookup(window);
  if (XWin *x = xwin(w)) {
    freeshm(*x);
    if (x->ic != nullptr)
      xl::XDestroyIC(x->ic);
    xl::XDestroyWindow(dpy, x->id);
    xl::XFlush(dpy);
    windows.erase(w->id);
  }
  DzSoftDisplay::destroywindow(window);
}

void DzX11Display::raisewindow(DzDrawable *window) {
  DzSoftDisplay::raisewindow(window);
  if (XWin *x = xwin(lookup(window))) {
    xl::XRaiseWindow(dpy, x->id);
    xl::XFlush(dpy);
  }
}

void DzX11Display::iconifywindow(DzDrawable *window) {
  DzSoftDrawable *w = lookup(window);
  bool was = w != nullptr && w->iconic;
  DzSoftDisplay::iconifywindow(window);
  XWin *x = xwin(lookup(window));
  if (x != nullptr && !was) {
    xl::XIconifyWindow(dpy, x->id, screennumber);
    xl::XFlush(dpy);
  }
}

void DzX11Display::uniconifywindow(DzDrawable *window) {
  DzSoftDrawable *w = lookup(window);
  bool was = w != nullptr && w->iconic;
  DzSoftDisplay::uniconifywindow(window);
  XWin *x = xwin(lookup(window));
  if (x != nullptr && was) {
    xl::XMapRaised(dpy, x->id);
    xl::XFlush(dpy);
  }
}

namespace {
// UTF-8 as Latin-1: what it lacks becomes "?".
std::string utf8tolatin1(const std::string &utf8) {
  std::string latin;
  for (size_t i = 0; i < utf8.size(); i++) {
    unsigned char c = (unsigned char)utf8[i];
    if (c < 0x80) {
      latin += (char)c;
    } else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size()) {
      latin += (char)(((c & 3) << 6) | (utf8[i + 1] & 0x3f));
      i++;
    } else if (c >= 0xc0) {
      latin += '?';
    }
  }
  return latin;
}
}  // namespace

void DzX11Display::setwindowtitle(DzDrawable *window, const char *title) {
  DzSoftDisplay::setwindowtitle(window, title);
  DzSoftDrawable *w = lookup(window);
  XWin *x = xwin(w);
  if (x == nullptr)
    return;
  std::string utf8 = sys_macromantoutf8(w->title);
  // WM_NAME in Latin-1 for the older managers, _NET_WM_NAME in UTF-8.
  std::string latin = utf8tolatin1(utf8);
  xl::XStoreName(dpy, x->id, latin.c_str());
  xl::XChangeProperty(dpy, x->id, atoms[A_NET_WM_NAME], atoms[A_UTF8_STRING], 8,
                      PropModeReplace, (const unsigned char *)utf8.data(),
                      (int)utf8.size());
  xl::XFlush(dpy);
}

// ---- The stack's dress -----------------------------------------------------

namespace {
// A property of an object as a number (0 when it has none).
double numberprop(DzObject *object, uint16_t which) {
  DzValueHolder vh;
  if (object->getprop(0, which, vh, DzSlice(), false) != ES_NORMAL)
    return 0;
  if (vh.state == VS_STRING && !vh.stringtonumber())
    return 0;
  return vh.number;
}

std::string textprop(DzObject *object, uint16_t which) {
  DzValueHolder vh;
  if (object->getprop(0, which, vh, DzSlice(), false) != ES_NORMAL)
    return std::string();
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  return std::string(vh.text.ptr, vh.text.len);
}

// The decorations property as its bits: false for "default".
bool decorationbits(const std::string &text, uint16_t &bits) {
  static const struct {
    const char *word;
    uint16_t bit;
  } words[] = {{"title", WD_TITLE},       {"menu", WD_MENU},
               {"minimize", WD_MINIMIZE}, {"maximize", WD_MAXIMIZE},
               {"close", WD_CLOSE},       {"metal", WD_METAL},
               {"system", WD_SYSTEM},     {"noshadow", WD_NOSHADOW}};
  bits = 0;
  if (text.empty() || text == "default")
    return false;
  if (isdigit((unsigned char)text[0])) {
    bits = (uint16_t)atoi(text.c_str());
    return true;
  }
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string word = text.substr(
        start, comma == std::string::npos ? std::string::npos : comma - start);
    for (const auto &w : words)
      if (strcasecmp(word.c_str(), w.word) == 0)
        bits |= w.bit;
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return true;
}

// The image of the id among a stack's controls, none without one.
DzImage *findimage(DzStack *stack, uint32_t id) {
  DzObject *first = stack->getcontrols();
  DzObject *o = first;
  if (o == nullptr)
    return nullptr;
  do {
    if (o->gettype() == CT_IMAGE && o->getid() == id)
      return static_cast<DzImage *>(o);
    o = static_cast<DzObject *>(o->getnext());
  } while (o != first);
  return nullptr;
}

// The Motif hints the window managers read for a window's frame.
struct MotifHints {
  unsigned long flags, functions, decorations;
  long inputmode;
  unsigned long status;
};
enum : unsigned long {
  MWM_FUNCTIONS = 1,
  MWM_DECORATIONS = 2,
  MWM_FUNC_RESIZE = 2,
  MWM_FUNC_MOVE = 4,
  MWM_FUNC_MINIMIZE = 8,
  MWM_FUNC_MAXIMIZE = 16,
  MWM_FUNC_CLOSE = 32,
  MWM_DECOR_BORDER = 2,
  MWM_DECOR_RESIZEH = 4,
  MWM_DECOR_TITLE = 8,
  MWM_DECOR_MENU = 16,
  MWM_DECOR_MINIMIZE = 32,
  MWM_DECOR_MAXIMIZE = 64,
};

// What a stack asks of its window: decorations, resizing, size limits,
// shape, opacity (its blend level: what shows of 255) and mode.
XWin::Dress readdress(DzStack *stack, int32_t mode) {
  XWin::Dress d;
  d.explicitdecorations = decorationbits(textprop(stack, P_DECORATIONS),
                                         d.decorations);
  d.resizable = textprop(stack, P_RESIZABLE) == "true";
  d.minwidth = (uint16_t)numberprop(stack, P_MINWIDTH);
  d.minheight = (uint16_t)numberprop(stack, P_MINHEIGHT);
  d.maxwidth = (uint16_t)numberprop(stack, P_MAXWIDTH);
  d.maxheight = (uint16_t)numberprop(stack, P_MAXHEIGHT);
  d.shapeid = (uint32_t)numberprop(stack, P_WINDOWSHAPE);
  double blend = numberprop(stack, P_BLENDLEVEL);
  d.alpha = (uint32_t)((100 - std::min(std::max(blend, 0.0), 100.0)) * 255 /
                       100);
  d.mode = mode;
  return d;
}

// The Motif hints of explicit decorations: the frame the bits ask for,
// none at all for a shaped window or one without any of title, menu,
// minimize, maximize and close; the window can always be moved.
MotifHints motifhints(const XWin::Dress &d) {
  uint16_t b = d.decorations;
  MotifHints hints = {MWM_FUNCTIONS | MWM_DECORATIONS, MWM_FUNC_MOVE, 0, 0, 0};
  bool framed = d.shapeid == 0 && (b & (WD_TITLE | WD_MENU | WD_MINIMIZE |
                                        WD_MAXIMIZE | WD_CLOSE)) != 0;
  if (framed) {
    hints.decorations = MWM_DECOR_BORDER;
    if (b & WD_TITLE)
      hints.decorations |= MWM_DECOR_TITLE;
    if (b & WD_MENU)
      hints.decorations |= MWM_DECOR_MENU;
    if (b & WD_MINIMIZE)
      hints.decorations |= MWM_DECOR_MINIMIZE;
    if (b & WD_MAXIMIZE)
      hints.decorations |= MWM_DECOR_MAXIMIZE;
    if (d.resizable)
      hints.decorations |= MWM_DECOR_RESIZEH;
  }
  if (d.resizable)
    hints.functions |= MWM_FUNC_RESIZE;
  if (b & WD_MINIMIZE)
    hints.functions |= MWM_FUNC_MINIMIZE;
  if (b & WD_MAXIMIZE)
    hints.functions |= MWM_FUNC_MAXIMIZE;
  if (b & WD_CLOSE)
    hints.functions |= MWM_FUNC_CLOSE;
  return hints;
}
}  // namespace

void DzX11Display::setsizehints(XWin &x, const DzRect &rect) {
  XSizeHints hints = {};
  hints.flags = USPosition | USSize | PPosition | PSize | PMinSize | PMaxSize |
                PWinGravity;
  hints.win_gravity = StaticGravity;  // the rect is the content's
  hints.x = rect.x;
  hints.y = rect.y;
  hints.width = rect.width;
  hints.height = rect.height;
  if (x.dress.resizable) {
    hints.min_width = x.dress.minwidth;
    hints.min_height = x.dress.minheight;
    hints.max_width = std::min<int>(x.dress.maxwidth, 32767);
    hints.max_height = std::min<int>(x.dress.maxheight, 32767);
  } else {
    hints.min_width = hints.max_width = rect.width;
    hints.min_height = hints.max_height = rect.height;
  }
  xl::XSetWMNormalHints(dpy, x.id, &hints);
}

// The window takes the outline of the opaque pixels of the image (alpha
// of half or more, else its mask) from its top-left corner; without such
// an image it is a rectangle again.
void DzX11Display::shapewindow(XWin &x, DzStack *stack, uint32_t shapeid) {
  if (!useshape)
    return;
  DzImage *image = shapeid != 0 ? findimage(stack, shapeid) : nullptr;
  DzDecodedImage picture;
  if (image == nullptr || !image->getdecoded(picture) || picture.width == 0) {
    xl::XShapeCombineMask(dpy, x.id, ShapeBounding, 0, 0, None, ShapeSet);
    return;
  }
  std::vector<XRectangle> runs;
  size_t maskrow = ((size_t)picture.width + 7) / 8;
  for (uint16_t y = 0; y < picture.height; y++) {
    uint16_t x0 = 0;
    bool inside = false;
    for (uint16_t xx = 0; xx <= picture.width; xx++) {
      bool opaque = false;
      if (xx < picture.width) {
        size_t at = (size_t)y * picture.width + xx;
        if (!picture.alpha.empty())
          opaque = picture.alpha[at] >= 128;
        else if (!picture.mask.empty())
          opaque = (picture.mask[y * maskrow + xx / 8] >> (7 - xx % 8)) & 1;
        else
          opaque = true;
      }
      if (opaque && !inside) {
        x0 = xx;
        inside = true;
      } else if (!opaque && inside) {
        runs.push_back(
            XRectangle{(short)x0, (short)y, (unsigned short)(xx - x0), 1});
        inside = false;
      }
    }
  }
  xl::XShapeCombineRectangles(dpy, x.id, ShapeBounding, 0, 0, runs.data(),
                              (int)runs.size(), ShapeSet, YXBanded);
}

// Decorations: the manager's own for the default, else the Motif hints.
void DzX11Display::setdecorations(XWin &x) {
  if (!x.dress.explicitdecorations) {
    xl::XDeleteProperty(dpy, x.id, atoms[A_MOTIF_WM_HINTS]);
    return;
  }
  MotifHints hints = motifhints(x.dress);
  xl::XChangeProperty(dpy, x.id, atoms[A_MOTIF_WM_HINTS],
                      atoms[A_MOTIF_WM_HINTS], 32, PropModeReplace,
                      (unsigned char *)&hints, 5);
}

// The window's opacity for a compositing manager; none when opaque.
void DzX11Display::setopacity(XWin &x) {
  if (x.dress.alpha >= 255) {
    xl::XDeleteProperty(dpy, x.id, atoms[A_NET_WM_WINDOW_OPACITY]);
    return;
  }
  long opacity = (long)((uint64_t)x.dress.alpha * 0xffffffffu / 255);
  xl::XChangeProperty(dpy, x.id, atoms[A_NET_WM_WINDOW_OPACITY], XA_CARDINAL,
                      32, PropModeReplace, (unsigned char *)&opacity, 1);
}

// Sheets and drawers belong to the default stack's window, as do dialogs:
// the manager keeps them over it.
void DzX11Display::settransient(XWin &x, DzStack *stack) {
  int32_t mode = x.dress.mode;
  Window parent = 0;
  if (mode == STACK_MODE_SHEET || mode == 13 || mode == STACK_MODE_MODAL) {
    DzStack *owner = Dzdefaultstack;
    DzDrawable *ownerwindow = owner != nullptr && owner != stack
                                  ? owner->getwindowrecord()
                                  : nullptr;
    if (XWin *p = xwin(lookup(ownerwindow)))
      parent = p->id;
  }
  if (parent == x.transientfor)
    return;
  if (parent != 0)
    xl::XSetTransientForHint(dpy, x.id, parent);
  else
    xl::XDeleteProperty(dpy, x.id, XA_WM_TRANSIENT_FOR);
  x.transientfor = parent;
}

void DzX11Display::dresswindow(DzSoftDrawable *w) {
  XWin *x = xwin(w);
  DzStack *stack = x != nullptr && Dzdispatcher != nullptr
                       ? Dzdispatcher->findstackwindow(w)
                       : nullptr;
  if (stack == nullptr)
    return;
  XWin::Dress d = readdress(stack, w->mode);
  if (x->dressed && d == x->dress)
    return;
  bool first = !x->dressed;
  XWin::Dress old = x->dress;
  x->dress = d;
  x->dressed = true;
  if (first || d.explicitdecorations != old.explicitdecorations ||
      d.decorations != old.decorations || d.resizable != old.resizable ||
      d.shapeid != old.shapeid)
    setdecorations(*x);
  if (first || d.resizable != old.resizable || d.minwidth != old.minwidth ||
      d.minheight != old.minheight || d.maxwidth != old.maxwidth ||
      d.maxheight != old.maxheight)
    setsizehints(*x, w->rect);
  if (first || d.alpha != old.alpha)
    setopacity(*x);
  if (first ? d.shapeid != 0 : d.shapeid != old.shapeid)
    shapewindow(*x, stack, d.shapeid);
  if (first || d.mode != old.mode)
    settransient(*x, stack);
  xl::XFlush(dpy);
}

void DzX11Display::freeshm(XWin &x) {
  if (x.shmimage == nullptr)
    return;
  xl::XShmDetach(dpy, &x.shm);
  xl::XSync(dpy, False);
  x.shmimage->data = nullptr;
  XDestroyImage(x.shmimage);
  shmdt(x.shm.shmaddr);
  x.shmimage = nullptr;
  x.shm = XShmSegmentInfo();
}

// The surface is opaque where a window shows it, so its premultiplied
// pixels are the plain 0x00RRGGBB words of a 24-bit TrueColor visual.
void DzX11Display::show(DzSoftDrawable *w, int32_t x0, int32_t y0,
                        int32_t width, int32_t height) {
  XWin *x = xwin(w);
  if (x == nullptr || !w->shown || w->iconic || w->getsurface() == nullptr)
    return;
  DzSurface &s = *w->getsurface();
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  width = std::min(width, s.width() - x0);
  height = std::min(height, s.height() - y0);
  if (width <= 0 || height <= 0)
    return;
  Visual *v = visual != nullptr ? visual : DefaultVisual(dpy, screennumber);
  if (useshm && x->shmimage == nullptr) {
    XImage *image = xl::XShmCreateImage(dpy, v, (unsigned)depth, ZPixmap,
                                        nullptr, &x->shm, (unsigned)s.width(),
                                        (unsigned)s.height());
    if (image != nullptr) {
      x->shm.shmid = shmget(IPC_PRIVATE,
                            (size_t)image->bytes_per_line * image->height,
                            IPC_CREAT | 0600);
      void *addr = x->shm.shmid >= 0 ? shmat(x->shm.shmid, nullptr, 0)
                                     : (void *)-1;
      if (x->shm.shmid >= 0)
        shmctl(x->shm.shmid, IPC_RMID, nullptr);
      int before = requesterrors;
      if (addr != (void *)-1) {
        x->shm.shmaddr = image->data = (char *)addr;
        x->shm.readOnly = False;
        xl::XShmAttach(dpy, &x->shm);
        xl::XSync(dpy, False);
      }
      if (addr == (void *)-1 || requesterrors != before) {
        // A server on another machine: the images go over the connection.
        if (addr != (void *)-1)
          shmdt(addr);
        image->data = nullptr;
        XDestroyImage(image);
        x->shm = XShmSegmentInfo();
        useshm = false;
      } else {
        x->shmimage = image;
      }
    }
  }
  if (x->shmimage != nullptr) {
    XImage *image = x->shmimage;
    for (int32_t y = y0; y < y0 + height; y++)
      memcpy(image->data + (size_t)y * image->bytes_per_line + (size_t)x0 * 4,
             s.row(y) + x0, (size_t)width * 4);
    xl::XShmPutImage(dpy, x->id, gc, image, x0, y0, x0, y0, (unsigned)width,
                     (unsigned)height, False);
    // The segment is written again at the next redraw: the server must
    // have read it by then.
    xl::XSync(dpy, False);
    return;
  }
  XImage *image = xl::XCreateImage(dpy, v, (unsigned)depth, ZPixmap, 0,
                                   (char *)s.pixels(), (unsigned)s.width(),
                                   (unsigned)s.height(), 32, s.stride());
  if (image == nullptr)
    return;
  image->byte_order = LSBFirst;
  // Within the largest request, a band of rows at a time.
  long most = xl::XMaxRequestSize(dpy) * 4 - 64;
  int32_t band = std::max<int32_t>(1, (int32_t)(most / ((long)width * 4)));
  for (int32_t y = y0; y < y0 + height; y += band)
    xl::XPutImage(dpy, x->id, gc, image, x0, y, x0, y, (unsigned)width,
                  (unsigned)std::min(band, y0 + height - y));
  image->data = nullptr;
  XDestroyImage(image);
  xl::XFlush(dpy);
}

void DzX11Display::flushwindow(DzDrawable *window) {
  DzSoftDisplay::flushwindow(window);
  // None: a stack's settings for its window changed.
  if (window == nullptr) {
    for (auto &entry : windows)
      if (DzSoftDrawable *w = findwindow(entry.first))
        dresswindow(w);
    return;
  }
  DzSoftDrawable *w = lookup(window);
  if (w != nullptr && w->kind == DRAWABLE_WINDOW) {
    dresswindow(w);
    show(w, 0, 0, w->width, w->height);
  }
}

void DzX11Display::beep() {
  DzSoftDisplay::beep();
  xl::XBell(dpy, 0);
  xl::XFlush(dpy);
}

// A cursor of the soft cursor's 16 x 16 picture and mask: black where the
// picture's bit is set, white elsewhere inside the mask.
::Cursor DzX11Display::makeimagecursor(const Cursor &soft) {
  // X bitmaps hold the leftmost pixel of a byte in its lowest bit.
  char image[32], mask[32];
  for (int y = 0; y < 16; y++)
    for (int half = 0; half < 2; half++) {
      uint8_t a = (uint8_t)(soft.image[y] >> (8 - 8 * half));
      uint8_t m = (uint8_t)(soft.mask[y] >> (8 - 8 * half));
      uint8_t ra = 0, rm = 0;
      for (int b = 0; b < 8; b++) {
        ra |= (uint8_t)(((a >> (7 - b)) & 1) << b);
        rm |= (uint8_t)(((m >> (7 - b)) & 1) << b);
      }
      image[y * 2 + half] = (char)ra;
      mask[y * 2 + half] = (char)(rm | ra);
    }
  Pixmap source = xl::XCreateBitmapFromData(dpy, root, image, 16, 16);
  Pixmap shape = xl::XCreateBitmapFromData(dpy, root, mask, 16, 16);
  ::Cursor made = 0;
  if (source != 0 && shape != 0) {
    XColor black = {}, white = {};
    white.red = white.green = white.blue = 0xffff;
    black.flags = white.flags = DoRed | DoGreen | DoBlue;
    unsigned hx = (unsigned)std::min<int>(std::max<int>(soft.hotx, 0), 15);
    unsigned hy = (unsigned)std::min<int>(std::max<int>(soft.hoty, 0), 15);
    made = xl::XCreatePixmapCursor(dpy, source, shape, &black, &white, hx, hy);
  }
  if (source != 0)
    xl::XFreePixmap(dpy, source);
  if (shape != 0)
    xl::XFreePixmap(dpy, shape);
  return made;
}

// The soft cursor's shape as one of the server's font cursors, or made of
// its picture.
void DzX11Display::setcursor(DzDrawable *window, DzCursor cursor) {
  DzSoftDisplay::setcursor(window, cursor);
  XWin *x = xwin(lookup(window));
  if (x == nullptr || cursor == shapeshown)
    return;
  const Cursor *soft = currentcursor();
  ::Cursor made = soft != nullptr && soft->shape == IMAGE
                      ? makeimagecursor(*soft)
                      : 0;
  unsigned shape = XC_left_ptr;
  if (soft != nullptr) {
    switch (soft->shape) {
    case WATCH:
      shape = XC_watch;
      break;
    case CROSS:
      shape = XC_crosshair;
      break;
    case IBEAM:
      shape = XC_xterm;
      break;
    default:
      break;
    }
  }
  ::Cursor old = xcursor;
  xcursor = made != 0 ? made : xl::XCreateFontCursor(dpy, shape);
  for (auto &entry : windows)
    xl::XDefineCursor(dpy, entry.second.id, xcursor);
  if (old != 0)
    xl::XFreeCursor(dpy, old);
  shapeshown = cursor;
  xl::XFlush(dpy);
}

void DzX11Display::setmouse(int16_t x, int16_t y) {
  DzSoftDisplay::setmouse(x, y);
  xl::XWarpPointer(dpy, None, root, 0, 0, 0, 0, x, y);
  xl::XFlush(dpy);
}

// ---- Selections: CLIPBOARD and PRIMARY ---------------------------------------

namespace {

// The most a transfer from another client may bring: a larger one is
// dropped rather than filling the memory.
const size_t MOST_FETCHED = (size_t)256 << 20;
// How long a transfer in pieces may take in all, and one of its pieces: a
// sender that trickles is given up on as one that stops.
const double TRANSFER_SECONDS = 20.0, PIECE_SECONDS = 10.0;
}  // namespace

bool DzX11Display::waitevent(int type, Atom atom, XEvent &e, double seconds) {
  double until = sys_time() + seconds;
  for (;;) {
    while (xl::XCheckTypedWindowEvent(dpy, utility, type, &e)) {
      if (type == SelectionNotify && e.xselection.selection == atom)
        return true;
      if (type == PropertyNotify && e.xproperty.atom == atom &&
          e.xproperty.state == PropertyNewValue)
        return true;
    }
    if (sys_time() >= until || Dzsigtermcount || Dzsignalinterrupt)
      return false;
    sys_poll(0.02, xl::XConnectionNumber(dpy));
  }
}

bool DzX11Display::takeproperty(Atom property, Atom &type, int &format,
                                std::string &bytes) {
  bytes.clear();
  type = None;
  format = 0;
  long offset = 0;
  for (;;) {
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // Read and deleted in one request: the server deletes it only with its
    // last byte read. Deleting it apart after reading would race with an
    // owner sending in pieces: a piece put between the read (that found
    // none) and the delete would go unread, and the text come short.
    if (xl::XGetWindowProperty(dpy, utility, property, offset, 1 << 20, True,
                               AnyPropertyType, &type, &format, &count, &after,
                               &data) != Success)
      return false;
    bool bytewise = format == 8;
    if (data != nullptr && bytewise)
      bytes.append((const char *)data, count);
    if (data != nullptr)
      xl::XFree(data);
    if (!bytewise || after == 0)
      break;
    if (bytes.size() > MOST_FETCHED) {
      xl::XDeleteProperty(dpy, utility, property);
      break;
    }
    offset += (long)(count / 4);
  }
  // The delete tells an owner sending in pieces to send the next.
  xl::XFlush(dpy);
  return true;
}

// The UTF-8 text a key types: what the input method spelled, else the
// character of a Latin-1 or Unicode keysym; empty for other keys and for
// control characters.
static std::string keytext(KeySym keysym, const std::string &utf8) {
  uint32_t cp = 0;
  if (!utf8.empty())
    return (unsigned char)utf8[0] < 0x20 || utf8[0] == 0x7f ? std::string()
                                                            : utf8;
  if (keysym >= 0xa0 && keysym <= 0xff)
    cp = (uint32_t)keysym;
  else if ((keysym & 0xff000000) == 0x01000000)
    cp = (uint32_t)(keysym & 0xffffff);
  if (cp < 0xa0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
    return std::string();
  std::string out;
  if (cp < 0x800) {
    out += (char)(0xc0 | (cp >> 6));
  } else if (cp < 0x10000) {
    out += (char)(0xe0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3f));
  } else {
    out += (char)(0xf0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3f));
    out += (char)(0x80 | ((cp >> 6) & 0x3f));
  }
  out += (char)(0x80 | (cp & 0x3f));
  return out;
}

// The code point of UTF-8 text of one character; 0 for any other text.
static uint32_t onecodepoint(const std::string &utf8) {
  unsigned char first = (unsigned char)utf8[0];
  size_t n = first < 0x80 ? 1 : first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : 2;
  if (utf8.size() != n)
    return 0;
  uint32_t cp = n == 1 ? first : first & (0x7fu >> n);
  for (size_t i = 1; i < n; i++)
    cp = cp << 6 | ((unsigned char)utf8[i] & 0x3f);
  return cp;
}

// Whether Mac OS Roman has every character of the UTF-8 text.
static bool inmacroman(const std::string &utf8) {
  std::string roman = sys_utf8tomacroman(utf8);
  std::string back = sys_macromantoutf8(roman);
  return back == utf8;
}

// The UTF-16 units of UTF-8 text.
static std::vector<uint16_t> utf16units(const std::string &utf8) {
  std::vector<uint16_t> units(utf8.size() + 1);
  size_t bytes = util_utf8_to_utf16(utf8.data(), utf8.size(), units.data(),
                                    units.size() * 2);
  units.resize(bytes / 2);
  return units;
}

bool DzX11Display::readtarget(Atom selection, Atom target, std::string &bytes,
                              Atom &type) {
  bytes.clear();
  type = None;
  Atom property = atoms[A_DZ_SELECTION];
  xl::XDeleteProperty(dpy, utility, property);
  xl::XConvertSelection(dpy, selection, target, property, utility, CurrentTime);
  xl::XFlush(dpy);
  // The owner answers at once or not at all; a loaded machine is given a
  // few seconds.
  XEvent e;
  if (!waitevent(SelectionNotify, selection, e, 3.0) ||
      e.xselection.property == None)
    return false;
  int format = 0;
  if (!takeproperty(property, type, format, bytes))
    return false;
  if (type == atoms[A_INCR]) {
    // A large transfer in pieces, each put in the property once the last
    // was taken, an empty piece the end. A sender that stops (nothing new
    // for some seconds since its last piece) or that has not ended when
    // the whole transfer's time is up is given up on.
    bytes.clear();
    double deadline = sys_time() + TRANSFER_SECONDS;
    for (;;) {
      std::string piece;
      Atom piecetype = None;
      double left = std::min(PIECE_SECONDS, deadline - sys_time());
      if (left <= 0 || !waitevent(PropertyNotify, property, e, left) ||
          !takeproperty(property, piecetype, format, piece))
        return false;
      // A notice of a piece already taken (or of the INCR property
      // itself): nothing new yet.
      if (piecetype == None)
        continue;
      // Pieces are bytes: anything else is no end, but a broken transfer.
      if (format != 8)
        return false;
      if (piece.empty())
        break;
      type = piecetype;
      bytes += piece;
      if (bytes.size() > MOST_FETCHED)
        return false;
    }
  }
  return true;
}

bool DzX11Display::readselection(Atom selection, std::string &out,
                                 std::string *utf8) {
  out.clear();
  Atom type = None;
  std::string bytes;
  if (!readtarget(selection, atoms[A_UTF8_STRING], bytes, type))
    return false;
  if (type != atoms[A_UTF8_STRING] && type != XA_STRING &&
      type != atoms[A_TEXT_PLAIN_UTF8] && type != atoms[A_TEXT])
    return false;
  std::string text = xdnd_enginelines(
      type == XA_STRING ? xdnd_latin1toutf8(bytes) : bytes);
  out = sys_utf8tomacroman(text);
  if (utf8 != nullptr)
    *utf8 = std::move(text);
  return true;
}

void DzX11Display::fetchclipboard() {
  if (ownsclipboard)
    return;
  Window owner = xl::XGetSelectionOwner(dpy, atoms[A_CLIPBOARD]);
  // One statement asks for the kind, the formats and the data: the text
  // is fetched once for them.
  double now = sys_time();
  if (owner != None && owner == fetchedfrom && now < fetchedat + 0.25)
    return;
  clipboard.clear();
  fetchedfrom = owner;
  fetchedat = now;
  std::string text, utf8, png;
  Atom type = None;
  bool istext = owner != None && readselection(atoms[A_CLIPBOARD], text, &utf8);
  if (owner != None && !istext &&
      readtarget(atoms[A_CLIPBOARD], atoms[A_IMAGE_PNG], png, type) &&
      type == atoms[A_IMAGE_PNG] && !png.empty()) {
    // Another client's picture, as the PNG file it gives.
    DzSoftDisplay::writeclipboarddata(
        CB_IMAGE, DzSlice(png.data(), (uint32_t)png.size()), false);
  } else if (istext) {
    DzSoftDisplay::writeclipboarddata(
        TEXT_FORMAT, DzSlice(text.data(), (uint32_t)text.size()), false);
    // Text beyond Mac OS Roman is offered as Unicode (UTF-16, big-endian)
    // too, which a field pastes whole.
    if (!inmacroman(utf8)) {
      std::string unicode;
      for (uint16_t unit : utf16units(utf8)) {
        unicode += (char)(unit >> 8);
        unicode += (char)(unit & 0xff);
      }
      DzSoftDisplay::writeclipboarddata(
          CB_UNICODE, DzSlice(unicode.data(), (uint32_t)unicode.size()), false);
    }
  }
  fetchedat = sys_time();
}

// ---- Screens -----------------------------------------------------------------

// The monitors Xinerama reports, the first the main one, each with the
// part of the desktop's working area on it (the whole monitor without a
// window manager that tells one); without Xinerama, the soft display's
// one screen of the server's size.
uint32_t DzX11Display::getscreens(const DzScreenRec *&screens) {
  if (screenlist.empty() && dpy != nullptr) {
    DzRect work{0, 0, getwidth(), getheight()};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    Atom workarea = xl::XInternAtom(dpy, "_NET_WORKAREA", True);
    if (workarea != None &&
        xl::XGetWindowProperty(dpy, root, workarea, 0, 4, False, XA_CARDINAL,
                               &type, &format, &count, &after,
                               &data) == Success &&
        data != nullptr && format == 32 && count == 4) {
      const long *v = (const long *)data;
      work = DzRect{(int16_t)v[0], (int16_t)v[1], (uint16_t)v[2],
                    (uint16_t)v[3]};
    }
    if (data != nullptr)
      xl::XFree(data);
    int n = 0;
    XineramaScreenInfo *info = nullptr;
    if (xl::xineramaloaded() && xl::XineramaIsActive(dpy))
      info = xl::XineramaQueryScreens(dpy, &n);
    for (int i = 0; i < n; i++) {
      DzScreenRec r;
      r.index = (uint32_t)i;
      r.bounds = DzRect{(int16_t)info[i].x_org, (int16_t)info[i].y_org,
                        (uint16_t)info[i].width, (uint16_t)info[i].height};
      r.workarea = util_intersect_rects(r.bounds, work);
      if (r.workarea.width == 0 || r.workarea.height == 0)
        r.workarea = r.bounds;
      screenlist.push_back(r);
    }
    if (info != nullptr)
      xl::XFree(info);
    if (screenlist.empty()) {
      DzScreenRec r;
      r.bounds = DzRect{0, 0, getwidth(), getheight()};
      r.workarea = util_intersect_rects(r.bounds, work);
      screenlist.push_back(r);
    }
  }
  if (screenlist.empty())
    return DzSoftDisplay::getscreens(screens);
  screens = screenlist.data();
  return (uint32_t)screenlist.size();
}

uint16_t DzX11Display::getbestclipboardformat(uint16_t selection) {
  // Drag data: another application's drag while the engine takes it up.
  if (selection == 2)
    return outsidedragging ? dnd.bestformat() : (uint16_t)CB_NONE;
  fetchclipboard();
  return DzSoftDisplay::getbestclipboardformat(selection);
}

bool DzX11Display::hasclipboardformat(uint16_t selection, uint16_t format) {
  if (selection == 2)
    return outsidedragging && dnd.hasformat(format);
  fetchclipboard();
  return DzSoftDisplay::hasclipboardformat(selection, format);
}

bool DzX11Display::getclipboarddata(char *&data, uint32_t &length,
                                    DzDrawable *window, uint16_t selection,
                                    uint16_t format) {
  // Selection 0, the primary one: the text of the client that owns it;
  // nothing while the engine's own selection is it.
  if (selection == 0) {
    std::string text;
    bool have = format == CB_TEXT && !ownsprimary &&
                xl::XGetSelectionOwner(dpy, XA_PRIMARY) != None &&
                readselection(XA_PRIMARY, text);
    data = new char[text.size() + 1];
    memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    length = (uint32_t)text.size();
    return have;
  }
  if (selection == 2) {
    std::string bytes;
    bool have = outsidedragging && dnd.readformat(format, bytes);
    data = new char[bytes.size() + 1];
    memcpy(data, bytes.data(), bytes.size());
    data[bytes.size()] = '\0';
    length = (uint32_t)bytes.size();
    return have;
  }
  fetchclipboard();
  return DzSoftDisplay::getclipboarddata(data, length, window, selection,
                                         format);
}

void DzX11Display::ownclipboard() {
  xl::XSetSelectionOwner(dpy, atoms[A_CLIPBOARD], utility, CurrentTime);
  ownsclipboard = xl::XGetSelectionOwner(dpy, atoms[A_CLIPBOARD]) == utility;
}

bool DzX11Display::writeclipboarddata(uint16_t format, DzSlice data,
                                      bool drag) {
  if (!DzSoftDisplay::writeclipboarddata(format, data, drag))
    return false;
  ownclipboard();
  return true;
}

// The engine's clipboard took something: the other clients now get it
// from this display.
bool DzX11Display::takeselection(DzObject *object, uint16_t selection,
                                 bool drag, char *data) {
  bool taken = DzSoftDisplay::takeselection(object, selection, drag, data);
  if (selection == 1)
    forgetpng();
  if (taken && selection == 1) {
    clipboard.clear();
    ownclipboard();
  }
  // A field's new text selection: the primary selection of the server.
  if (selection == 0) {
    ownprimary();
    return ownsprimary;
  }
  return taken;
}

void DzX11Display::releaseselection(DzDrawable *window, uint16_t selection) {
  DzSoftDisplay::releaseselection(window, selection);
  if (selection == 1)
    forgetpng();
  if (selection == 1 && ownsclipboard) {
    xl::XSetSelectionOwner(dpy, atoms[A_CLIPBOARD], None, CurrentTime);
    ownsclipboard = false;
    xl::XFlush(dpy);
  }
  if (selection == 0 && ownsprimary) {
    xl::XSetSelectionOwner(dpy, XA_PRIMARY, None, CurrentTime);
    ownsprimary = false;
    xl::XFlush(dpy);
  }
}

// The text selected in the engine's active field, none when it selects
// nothing.
bool DzX11Display::selectedtext(std::string &text) {
  DzValueHolder held;
  if (!Dzfieldtextservice->describe(F_SELECTEDTEXT, held) ||
      held.state == VS_NONE)
    return false;
  text.assign(held.text.ptr, held.text.len);
  return !text.empty();
}

// A new text selection in the engine becomes the PRIMARY selection (the
// one a middle click pastes elsewhere). Only a change claims it: a client
// that took it since keeps it while the engine's selection stays.
void DzX11Display::syncprimary() {
  DzObject *field = Dzfieldtextservice->functionobject(F_SELECTEDTEXT);
  uint32_t start = 0, end = 0;
  if (field == nullptr ||
      !Dzfieldtextservice->functionrange(F_SELECTEDTEXT, start, end) ||
      end <= start) {
    primaryfield = nullptr;
    return;
  }
  if (field == primaryfield && start == primarystart && end == primaryend)
    return;
  primaryfield = field;
  primarystart = start;
  primaryend = end;
  ownprimary();
}

void DzX11Display::ownprimary() {
  xl::XSetSelectionOwner(dpy, XA_PRIMARY, utility, CurrentTime);
  ownsprimary = xl::XGetSelectionOwner(dpy, XA_PRIMARY) == utility;
  xl::XFlush(dpy);
}

bool DzX11Display::ourwindow(Window w) {
  return w == utility || softwindow(w) != nullptr ||
         (resourcemask != 0 && clientof(w) == clientof(utility));
}

bool DzX11Display::listento(Window w) {
  if (listening.count(w) != 0)
    return true;
  int before = requesterrors;
  XWindowAttributes attributes;
  if (xl::XGetWindowAttributes(dpy, w, &attributes) == 0 ||
      requesterrors != before)
    return false;
  listening[w] = attributes.your_event_mask;
  xl::XSelectInput(dpy, w,
                   attributes.your_event_mask | PropertyChangeMask |
                       StructureNotifyMask);
  return true;
}

// Puts a text into the requestor's property: at once when it fits one
// request, else in pieces (INCR), each once the requestor deleted the last.
// False (the request declined) when too many transfers are in flight, the
// requestor's window is gone, or it is one of the engine's own: those keep
// the events they select, and no client of the engine's asks that way.
bool DzX11Display::sendtext(const XSelectionRequestEvent &request,
                            Atom property, Atom type,
                            std::shared_ptr<const std::string> bytes) {
  size_t piece = transferpiece();
  if (bytes->size() <= piece) {
    xl::XChangeProperty(dpy, request.requestor, property, type, 8,
                        PropModeReplace, (const unsigned char *)bytes->data(),
                        (int)bytes->size());
    return true;
  }
  if (ourwindow(request.requestor))
    return false;
  expiretransfers();
  // A new request for the same property starts over.
  droptransfers([&](const Transfer &t) {
    return t.requestor == request.requestor && t.property == property;
  });
  if (transfersfull(request.requestor, property))
    return false;
  int before = requesterrors;
  if (!listento(request.requestor))
    return false;
  long size = (long)bytes->size();
  xl::XChangeProperty(dpy, request.requestor, property, atoms[A_INCR], 32,
                      PropModeReplace, (const unsigned char *)&size, 1);
  // A window already gone gets no transfer (nor a notice of its end).
  xl::XSync(dpy, False);
  if (requesterrors != before) {
    droptransfers(
        [&](const Transfer &t) { return t.requestor == request.requestor; });
    unlisten(request.requestor);
    return false;
  }
  Transfer t;
  t.requestor = request.requestor;
  t.property = property;
  t.type = type;
  auto same = std::find_if(transfers.begin(), transfers.end(),
                           [&](const Transfer &o) {
                             return o.bytes == bytes || *o.bytes == *bytes;
                           });
  t.bytes = same != transfers.end() ? same->bytes : std::move(bytes);
  t.lastactive = sys_time();
  transfers.push_back(std::move(t));
  return true;
}

template <class Pick> void DzX11Display::droptransfers(Pick pick) {
  std::vector<Window> left;
  for (const Transfer &t : transfers)
    if (pick(t))
      left.push_back(t.requestor);
  if (left.empty())
    return;
  transfers.erase(std::remove_if(transfers.begin(), transfers.end(), pick),
                  transfers.end());
  for (Window w : left)
    unlisten(w);
}

void DzX11Display::unlisten(Window w) {
  auto it = listening.find(w);
  if (it != listening.end() &&
      std::none_of(transfers.begin(), transfers.end(),
                   [&](const Transfer &t) { return t.requestor == w; })) {
    xl::XSelectInput(dpy, w, it->second);
    listening.erase(it);
  }
}

void DzX11Display::expiretransfers() {
  if (transfers.empty())
    return;
  double now = sys_time();
  droptransfers(
      [&](const Transfer &t) { return now > t.lastactive + TRANSFERQUIET; });
}

bool DzX11Display::windowsize(Window window, unsigned &width,
                              unsigned &height) {
  Window top = 0;
  int x = 0, y = 0;
  unsigned border = 0, depth = 0;
  return xl::XGetGeometry(dpy, window, &top, &x, &y, &width, &height, &border,
                          &depth) != 0;
}

bool DzX11Display::requestorgone(const XSelectionRequestEvent &request) {
  int before = requesterrors;
  unsigned width, height;
  return !windowsize(request.requestor, width, height) ||
         requesterrors != before;
}

bool DzX11Display::transfersfull(Window requestor, Atom property) {
  Window client = clientof(requestor);
  size_t others = 0, theclients = 0;
  for (const Transfer &t : transfers) {
    // The requestor's own transfer of that property would start over.
    if (t.requestor == requestor && t.property == property)
      continue;
    others++;
    if (clientof(t.requestor) == client)
      theclients++;
  }
  return others >= MAXTRANSFERS || theclients >= MAXPERCLIENT;
}

size_t DzX11Display::transferpiece() {
  long most = xl::XMaxRequestSize(dpy) * 4 - 256;
  return (size_t)std::max<long>(4096, std::min<long>(most, 256 * 1024));
}

// The requestor of a transfer in pieces took the last piece: the next
// (an empty one ends it).
void DzX11Display::continuetransfer(Window requestor, Atom property) {
  auto it = std::find_if(
      transfers.begin(), transfers.end(), [&](const Transfer &t) {
        return t.requestor == requestor && t.property == property;
      });
  if (it == transfers.end())
    return;
  const std::string &bytes = *it->bytes;
  size_t n = std::min(transferpiece(), bytes.size() - it->sent);
  xl::XChangeProperty(dpy, requestor, property, it->type, 8, PropModeReplace,
                      (const unsigned char *)bytes.data() + it->sent, (int)n);
  it->sent += n;
  it->lastactive = sys_time();
  if (n == 0)
    droptransfers([&](const Transfer &t) {
      return t.requestor == requestor && t.property == property;
    });
  xl::XFlush(dpy);
}

// Answers a request for a selection the display owns: the offer's
// targets, or the bytes of one of them put into the requestor's property.
// Every request gets its SelectionNotify; a refused one names no property.
void DzX11Display::serveselection(const XSelectionRequestEvent &request,
                                  const DzSelectionOffer &offer) {
  XEvent reply = {};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = dpy;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  Atom property = request.property != None ? request.property : request.target;
  Atom type = None;
  std::shared_ptr<const std::string> bytes;
  if (request.target == atoms[A_TARGETS]) {
    if (!offer.targets.empty()) {
      xl::XChangeProperty(dpy, request.requestor, property, XA_ATOM, 32,
                          PropModeReplace,
                          (const unsigned char *)offer.targets.data(),
                          (int)offer.targets.size());
      reply.xselection.property = property;
    }
  } else if (offer.convert && offer.convert(request.target, type, bytes) &&
             sendtext(request, property, type, std::move(bytes))) {
    reply.xselection.property = property;
  }
  xl::XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
  xl::XFlush(dpy);
}

// Another client asks for the clipboard or the primary selection: its
// text in UTF-8 or Latin-1, a picture as PNG, or the list of targets.
void DzX11Display::answerselection(const XSelectionRequestEvent &request) {
  // While every transfer in pieces is taken, a request for data is declined
  // before any copy or conversion, so a flood of requests costs nothing.
  expiretransfers();
  if (request.target != atoms[A_TARGETS] &&
      (transfersfull(request.requestor, request.property != None
                                            ? request.property
                                            : request.target) ||
       requestorgone(request))) {
    serveselection(request, DzSelectionOffer());
    return;
  }
  // The engine's clipboard holds the text, or what a script wrote to the
  // display; the primary selection is the active field's selected text.
  std::string text;
  bool have = false;
  DzObject *picture = nullptr;
  if (request.selection == atoms[A_CLIPBOARD] && ownsclipboard) {
    DzValueHolder held;
    have = Dzclipboarddata.getdata(CB_TEXT, held);
    if (have)
      text.assign(held.text.ptr, held.text.len);
    // The pixels of a paint selection copied.
    picture = Dzclipboarddata.getobject(CB_IMAGE);
  } else if (request.selection == XA_PRIMARY && ownsprimary) {
    have = selectedtext(text);
  }
  DzSelectionOffer offer;
  if (picture != nullptr && picture->gettype() == CT_IMAGE) {
    // A picture copied goes to the other clients as a PNG file.
    auto *image = static_cast<DzImage *>(picture);
    offer.targets = {atoms[A_TARGETS], atoms[A_IMAGE_PNG]};
    offer.convert = [this, image](Atom t, Atom &type,
                                  std::shared_ptr<const std::string> &bytes) {
      if (t != atoms[A_IMAGE_PNG])
        return false;
      type = atoms[A_IMAGE_PNG];
      if (pngof != image || png == nullptr) {
        std::string file;
        if (!image->exportimage(7, file, nullptr))
          return false;
        png = std::make_shared<const std::string>(std::move(file));
        pngof = image;
      }
      bytes = png;
      return true;
    };
  } else if (have) {
    offer.targets = {atoms[A_TARGETS], atoms[A_UTF8_STRING], XA_STRING,
                     atoms[A_TEXT], atoms[A_TEXT_PLAIN_UTF8]};
    offer.convert = [&](Atom t, Atom &type,
                        std::shared_ptr<const std::string> &bytes) {
      if (t == XA_STRING) {
        type = XA_STRING;
        bytes = std::make_shared<const std::string>(
            utf8tolatin1(sys_macromantoutf8(text)));
        return true;
      }
      if (t == atoms[A_UTF8_STRING] || t == atoms[A_TEXT] ||
          t == atoms[A_TEXT_PLAIN_UTF8]) {
        type = atoms[A_UTF8_STRING];
        bytes = std::make_shared<const std::string>(sys_macromantoutf8(text));
        return true;
      }
      return false;
    };
  }
  serveselection(request, offer);
}

// ---- Events ----------------------------------------------------------------

// Shift is shift, Control the command key (as the keyboards of this system
// copy and paste with it), Alt (Mod1) the option key, the Super key (Mod4)
// control.
uint16_t DzX11Display::modifiersof(unsigned state) {
  uint16_t m = 0;
  if (state & ShiftMask)
    m |= MS_SHIFT;
  if (state & ControlMask)
    m |= MS_COMMAND;
  if (state & Mod1Mask)
    m |= MS_OPTION;
  if (state & Mod4Mask)
    m |= MS_CONTROL;
  return m;
}

// The held modifier keys mean what the event's state means: a Control key
// held is the command key, a Super key the control key, Alt and Meta the
// option key.
uint16_t DzX11Display::heldmodifier(uint32_t keysym) const {
  switch (keysym) {
  case XK_Shift_L:
  case XK_Shift_R:
    return MS_SHIFT;
  case XK_Control_L:
  case XK_Control_R:
    return MS_COMMAND;
  case XK_Super_L:
  case XK_Super_R:
    return MS_CONTROL;
  case XK_Alt_L:
  case XK_Alt_R:
  case XK_Meta_L:
  case XK_Meta_R:
    return MS_OPTION;
  default:
    return 0;
  }
}

// Whether an event another client sent (send_event set) is one that would
// change a window's state: such a one is no news of the server's, and is
// dropped. (A manager's ConfigureNotify is sent too: it goes on, and the
// window's place and size are then read from the server.)
static bool forgedstate(const XEvent &e) {
  if (!e.xany.send_event)
    return false;
  switch (e.type) {
  case MapNotify:
  case UnmapNotify:
  case FocusIn:
  case FocusOut:
  case DestroyNotify:
  case ReparentNotify:
  case VisibilityNotify:
  case PropertyNotify:
    return true;
  default:
    return false;
  }
}

void DzX11Display::translate(XEvent &e) {
  if (forgedstate(e) || dnd.event(e) || serverevent(e))
    return;
  DzSoftDrawable *w = softwindow(e.xany.window);
  if (w == nullptr)
    return;
  XWin *x = xwin(w);
  if (e.type == FocusIn || e.type == FocusOut)
    trackfocus(e.xfocus);
  if (dialog != nullptr && dialogholds(w, e))
    return;
  switch (e.type) {
  case Expose:
    show(w, e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
    break;
  case MapNotify:
    // Without a window manager nobody else gives the new window the keys.
    if (x->focuswanted) {
      x->focuswanted = false;
      xl::XSetInputFocus(dpy, x->id, RevertToParent, CurrentTime);
    }
    if (w->iconic)
      injecticonify(w, false);
    break;
  case UnmapNotify:
    // Unmapped by the manager while shown: collapsed.
    if (w->shown && !w->iconic)
      injecticonify(w, true);
    break;
  case ConfigureNotify:
    configured(w, x, e.xconfigure);
    break;
  case ClientMessage:
    if (e.xclient.message_type == atoms[A_WM_PROTOCOLS] &&
        (Atom)e.xclient.data.l[0] == atoms[A_WM_DELETE_WINDOW])
      injectclose(w);
    break;
  case FocusIn:
    if (w->shown && !w->iconic && !w->floating)
      activewindow = w;
    if (x->ic != nullptr)
      xl::XSetICFocus(x->ic);
    break;
  case FocusOut:
    if (x->ic != nullptr)
      xl::XUnsetICFocus(x->ic);
    break;
  case MotionNotify:
  case EnterNotify:
    injectmove((int16_t)(w->rect.x + e.xmotion.x),
               (int16_t)(w->rect.y + e.xmotion.y));
    break;
  case ButtonPress:
  case ButtonRelease:
    buttonevent(w, e.xbutton);
    break;
  case KeyPress:
  case KeyRelease:
    keyevent(w, x, e.xkey);
    break;
  default:
    break;
  }
}

// Events of no window of the engine's: selection requests and losses, the
// keyboard's new mapping, a property read in a transfer. True when the
// event was one of them.
bool DzX11Display::serverevent(XEvent &e) {
  switch (e.type) {
  case SelectionRequest:
    answerselection(e.xselectionrequest);
    return true;
  case SelectionClear:
    // Another client copied: what the engine held is no longer the
    // clipboard. (The notice that the engine let it go before copying
    // again comes after it took the clipboard back: the owner tells.)
    if (e.xselectionclear.selection == atoms[A_CLIPBOARD] && ownsclipboard &&
        xl::XGetSelectionOwner(dpy, atoms[A_CLIPBOARD]) != utility) {
      ownsclipboard = false;
      Dzclipboarddata.clearentries();
      forgetpng();
    }
    // Another client selected: the engine's selection stays, but is no
    // longer the primary one.
    if (e.xselectionclear.selection == XA_PRIMARY &&
        xl::XGetSelectionOwner(dpy, XA_PRIMARY) != utility)
      ownsprimary = false;
    return true;
  case MappingNotify:
    // The keyboard's keys changed: the lookups read the new mapping.
    xl::XRefreshKeyboardMapping(&e.xmapping);
    notemapping(e.xmapping);
    return true;
  case PropertyNotify:
    if (e.xproperty.state == PropertyDelete && e.xproperty.window != utility)
      continuetransfer(e.xproperty.window, e.xproperty.atom);
    return true;
  case DestroyNotify:
    // A requestor's window went: its transfers with it. (The engine's own
    // windows are told on.)
    listening.erase(e.xdestroywindow.window);
    droptransfers([&](const Transfer &t) {
      return t.requestor == e.xdestroywindow.window;
    });
    return softwindow(e.xdestroywindow.window) == nullptr;
  default:
    return false;
  }
}

// While a dialog runs it takes its own window's events; the other windows
// are still drawn, but take no input. True when the event goes no further.
bool DzX11Display::dialogholds(DzSoftDrawable *w, XEvent &e) {
  if (w == dialog->getwindow()) {
    dialog->event(e);
    return true;
  }
  if (e.type == ButtonPress)
    beep();
  return e.type != Expose && e.type != ConfigureNotify;
}

void DzX11Display::focuswindow(DzSoftDrawable *w) {
  xl::XSetInputFocus(dpy, xwin(w)->id, RevertToParent, CurrentTime);
}

bool DzX11Display::isclosebox(const XClientMessageEvent &m) const {
  return m.message_type == atoms[A_WM_PROTOCOLS] &&
         (Atom)m.data.l[0] == atoms[A_WM_DELETE_WINDOW];
}

// A window moved or resized: by the engine's own request (expected, so
// nothing is told), or by the user or the manager (a reshape).
// The place and size come from the server, never from a sent event's
// fields.
void DzX11Display::configured(DzSoftDrawable *w, XWin *x,
                              const XConfigureEvent &c) {
  int rx = 0, ry = 0;
  Window child = 0;
  xl::XTranslateCoordinates(dpy, x->id, root, 0, 0, &rx, &ry, &child);
  unsigned width = (unsigned)c.width, height = (unsigned)c.height;
  if (c.send_event && !windowsize(x->id, width, height))
    return;
  DzRect r{(int16_t)rx, (int16_t)ry, (uint16_t)width, (uint16_t)height};
  auto same = [&](const DzRect &a) {
    return a.x == r.x && a.y == r.y && a.width == r.width &&
           a.height == r.height;
  };
  auto asked = std::find_if(x->asked.begin(), x->asked.end(), same);
  if (asked != x->asked.end()) {
    x->asked.erase(x->asked.begin(), asked + 1);
    return;
  }
  if (!same(w->rect))
    injectreshape(w, r);
}

// A mouse button pressed or released, or a step of the wheel.
void DzX11Display::buttonevent(DzSoftDrawable *w, const XButtonEvent &e) {
  unsigned b = e.button;
  // Buttons 4 to 7 are the wheel's steps up, down, left and right: one
  // press a step.
  if (b >= 4 && b <= 7) {
    if (e.type == ButtonPress) {
      injectmove((int16_t)(w->rect.x + e.x), (int16_t)(w->rect.y + e.y));
      injectwheel(b == 5 || b == 7, b >= 6, modifiersof(e.state));
    }
    return;
  }
  if (b < 1 || b > 3)
    return;
  // The press goes to the window the server found under the pointer.
  if (e.type == ButtonPress && w != order.back())
    bringtofront(w);
  injectmove((int16_t)(w->rect.x + e.x), (int16_t)(w->rect.y + e.y));
  injectbutton((uint16_t)b, e.type == ButtonPress, modifiersof(e.state));
}

// A key pressed or released: the key, with the character it types.
void DzX11Display::keyevent(DzSoftDrawable *w, XWin *x, const XKeyEvent &e) {
  auto held = heldkeys.find(e.keycode);
  if (held != heldkeys.end()) {
    HeldKey press = std::move(held->second);
    heldkeys.erase(held);
    if (e.type == KeyRelease) {
      if (press.key != 0) {
        injectkey((uint32_t)press.keysym, false, modifiersof(e.state));
        events.back().key = press.key;
        events.back().text = press.text;
      }
      return;
    }
  }
  char buffer[64];
  KeySym keysym = 0;
  int n = 0;
  std::string utf8;  // the text the input method gives, when it does
  bool looked = lookupkey(x, e, buffer, sizeof buffer, keysym, n, utf8);
  if (looked && sentkeysym(e, keysym)) {
    // the key's text follows its keysym, not the mapping of now
    n = 0;
    utf8.clear();
  }
  if (!looked || keysym == NoSymbol)
    return;
  if (e.type == KeyPress && w->shown && !w->iconic && !w->floating)
    activewindow = w;
  injectkey((uint32_t)keysym, e.type == KeyPress, modifiersof(e.state));
  spellkey(e, keysym, buffer, n, utf8);
  if (e.type == KeyPress)
    heldkeys[e.keycode] = {keysym, events.back().key, events.back().text};
}

// The key's keysym and the bytes it spells, through the window's input
// method on a press when it has one. False when nothing is left to inject:
// the method fixed a text without a key of its own (a composition, typed
// here as it is, as the "compose" events of the tests), or is still
// composing.
bool DzX11Display::lookupkey(XWin *x, const XKeyEvent &e, char *buffer,
                             int size, KeySym &keysym, int &n,
                             std::string &utf8) {
  XKeyEvent key = e;
  // The keysym without the control and super modifiers: the command key
  // reports the letter.
  key.state &= ~(unsigned)(ControlMask | Mod4Mask);
  if (e.type != KeyPress || x->ic == nullptr) {
    n = xl::XLookupString(&key, buffer, size, &keysym, nullptr);
    return true;
  }
  Status status = 0;
  n = xl::Xutf8LookupString(x->ic, &key, buffer, size, &keysym, &status);
  if (status == XBufferOverflow || n < 0)
    n = 0;
  if (status == XLookupChars || status == XLookupBoth)
    utf8.assign(buffer, (size_t)n);
  if (status == XLookupChars) {
    if (!utf8.empty()) {
      DzSoftEvent typed;
      typed.kind = DzSoftEvent::KEY_DOWN;
      typed.text = utf8;
      typed.modifiers = modifiersof(e.state);
      events.push_back(typed);
    }
    return false;
  }
  // nothing (no keysym) may still be a key of a mapping gone since
  return status == XLookupKeySym || status == XLookupBoth ||
         status == XLookupNone;
}

// A change of the keyboard mapping: the keysyms of its keys are read now,
// before a change after it (an input tool binds a spare key to a
// character for a key press, then frees it) can take them away. A key
// freed keeps the keysym it last had, unless the change named it alone:
// read late, a binding looks like a freeing, and a key without a keysym
// is better lost than typed as the character before.
void DzX11Display::notemapping(const XMappingEvent &e) {
  if (e.request != MappingKeyboard || e.count <= 0)
    return;
  int per = 0;
  KeySym *syms = xl::XGetKeyboardMapping(dpy, (KeyCode)e.first_keycode, e.count,
                                         &per);
  if (syms == nullptr)
    return;
  for (int i = 0; i < e.count && per > 0; i++) {
    KeySym plain = syms[i * per];
    KeySym shifted = per > 1 ? syms[i * per + 1] : NoSymbol;
    if (plain != NoSymbol)
      sentkeys[(unsigned)(e.first_keycode + i)] = {plain, shifted};
    else if (e.count == 1)
      sentkeys.erase((unsigned)e.first_keycode);
  }
  xl::XFree(syms);
}

// The keysym of a key event that Xlib finds no keysym for, its key freed
// since it was sent: the one the key last had. True with it in keysym.
bool DzX11Display::sentkeysym(const XKeyEvent &e, KeySym &keysym) {
  auto sent = sentkeys.find(e.keycode);
  if (keysym != NoSymbol || sent == sentkeys.end())
    return false;
  KeySym shifted = sent->second.second;
  keysym = (e.state & ShiftMask) && shifted != NoSymbol ? shifted
                                                        : sent->second.first;
  return true;
}

// The character of the key just injected, in the engine's character set
// (Mac OS Roman), or as Unicode text when that set lacks it.
void DzX11Display::spellkey(const XKeyEvent &e, KeySym keysym,
                            const char *buffer, int n,
                            const std::string &utf8) {
  // Characters beyond ASCII type their engine character.
  if (keysym >= 0xa0 && keysym <= 0xff && !events.empty()) {
    char latin[3] = {(char)(0xc0 | (keysym >> 6)),
                     (char)(0x80 | (keysym & 0x3f)), 0};
    events.back().text = sys_utf8tomacroman(latin);
  } else if (keysym > 0xff && n == 1 && events.back().text.empty()) {
    // The plain lookup spells in Latin-1 (a dead key's accent).
    std::string one(buffer, 1);
    events.back().text = (unsigned char)buffer[0] < 0x80
                             ? one
                             : sys_utf8tomacroman(
                                   utf8.empty() ? xdnd_latin1toutf8(one) : one);
  } else if (keysym > 0xff && utf8.size() > 1 && events.back().text.empty()) {
    // A character of a keysym beyond Latin-1 that the method spelled.
    events.back().text = sys_utf8tomacroman(utf8);
  }
  // A character that Mac OS Roman lacks goes in as Unicode text, never as
  // "?": a key of its own as its Unicode keysym (Latin-1 as its own),
  // which its scripts hear with the text "?"; more than one character as
  // an input method's composition does, without a key.
  if (e.type == KeyPress && !events.empty()) {
    std::string unicode = keytext(keysym, utf8);
    if (!unicode.empty() && !inmacroman(unicode)) {
      uint32_t cp = onecodepoint(unicode);
      events.back().key = cp == 0 ? 0 : cp < 0x100 ? cp : 0x1000000 + cp;
      events.back().text = cp == 0 ? unicode : sys_utf8tomacroman(unicode);
    }
  }
}

// The focus moving between the engine's own windows changes nothing;
// grabs (a window manager's switcher held down) move it only for the
// moment, and a pointer-root focus is no focus of a window.
void DzX11Display::trackfocus(const XFocusChangeEvent &e) {
  if (e.mode == NotifyGrab || e.mode == NotifyUngrab ||
      e.detail == NotifyPointer || e.detail == NotifyInferior)
    return;
  if (e.type == FocusIn) {
    focused = e.window;
    focuslost = false;
    if (suspended) {
      // The user came back: the application resumes.
      suspended = false;
      DzSoftEvent resume;
      resume.kind = DzSoftEvent::SUSPEND;
      resume.button = 0;
      events.push_back(resume);
    }
  } else if (focused == e.window) {
    focused = 0;
    focuslost = true;
  }
}

// Once every waiting event is read: when the focus left the engine's
// windows and none took it again, the server says where it is. In a window
// of another client the application is suspended (its card hears
// "suspend", palettes hide with hidePalettes) until one of its windows has
// the focus again. The focus dropped to the root or to nothing (a window
// of the engine's closed) is no other client's.
void DzX11Display::checkfocus() {
  if (!focuslost)
    return;
  focuslost = false;
  if (focused != 0 || suspended)
    return;
  Window holder = None;
  int revert = 0;
  xl::XGetInputFocus(dpy, &holder, &revert);
  if (holder == None || holder == PointerRoot || holder == root ||
      holder == utility || softwindow(holder) != nullptr)
    return;
  suspended = true;
  DzSoftEvent suspend;
  suspend.kind = DzSoftEvent::SUSPEND;
  suspend.button = 1;
  events.push_back(suspend);
}

bool DzX11Display::takeevents() {
  expiretransfers();
  bool any = false;
  while (dpy != nullptr) {
    while (xl::XPending(dpy) > 0) {
      XEvent e;
      xl::XNextEvent(dpy, &e);
      any = true;
      // Keys the input method takes (a dead key, part of a composition)
      // reach the engine as the text it fixes.
      if (im != nullptr && xl::XFilterEvent(&e, None))
        continue;
      translate(e);
    }
    // Where the focus went is asked only once what came with its loss was
    // read; the answer's round trip may bring more.
    if (!focuslost)
      break;
    checkfocus();
    if (xl::XPending(dpy) == 0)
      break;
  }
  return any;
}

bool DzX11Display::pollevents(double span) {
  syncprimary();
  // What arrived is handled first; the other descriptors get a look.
  if (takeevents()) {
    sys_poll(0);
    return true;
  }
  xl::XFlush(dpy);
  bool polled = sys_poll(span, xl::XConnectionNumber(dpy));
  return takeevents() || polled;
}

// ---- Drags --------------------------------------------------------------------

bool DzX11Display::pumpevents(double seconds) {
  if (dpy == nullptr)
    return false;
  if (takeevents())
    return true;
  xl::XFlush(dpy);
  sys_poll(seconds, xl::XConnectionNumber(dpy));
  return takeevents();
}

// The engine's drag takes the pointer's moves and the release as the
// server sends them. A drag whose release never comes (no button is held
// any more) is cancelled.
bool DzX11Display::nextdragevent(DzSoftEvent &e) {
  double lookat = sys_time() + 0.5;
  while (dpy != nullptr) {
    if (DzSoftDisplay::nextdragevent(e))
      return true;
    pumpevents(0.25);
    if (!events.empty() || sys_time() < lookat)
      continue;
    lookat = sys_time() + 0.5;
    Window r = 0, c = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!xl::XQueryPointer(dpy, root, &r, &c, &rx, &ry, &wx, &wy, &mask))
      return false;
    // A release sent before the answer is read by now.
    takeevents();
    if (events.empty() && !(mask & (Button1Mask | Button2Mask | Button3Mask)))
      return false;
  }
  return false;
}

// Over another application's window that takes drops, the drag is that
// window's: the stacks lose the pointer.
void DzX11Display::dragmoved(int16_t x, int16_t y) {
  if (!dnd.dragover(x, y)) {
    DzSoftDisplay::dragmoved(x, y);
    return;
  }
  pointerx = x;
  pointery = y;
  if (Dzmousestack != nullptr)
    Dzmousestack->mouseleave();
  Dzmousestack = nullptr;
  mousewindow = nullptr;
  dropaccepted = 0;
}

bool DzX11Display::checkabort() {
  takeevents();
  return DzSoftDisplay::checkabort();
}

}  // namespace

namespace {

// Gives runs of stack files the X11 display while a server can be reached.
class DzX11DisplayMaker : public DzDisplayMaker {
public:
  DzDisplay *make() override {
    if (Dznoui || !windowed())
      return new DzSoftDisplay;
    Display *d = serverconnection;
    serverconnection = nullptr;
    serverasked = false;
    x11dialogs_install();
    return new DzX11Display(d);
  }
  bool windowed() override {
    if (serverconnection != nullptr)
      return true;
    const char *display = getenv("DISPLAY");
    if (serverasked || display == nullptr || *display == '\0')
      return false;
    serverasked = true;
    // a display named with -d ends the run when it cannot be used
    const char *fallback = Dzdisplayname != nullptr
                               ? ""
                               : "; running without windows";
    if (!xl::loaded()) {
      fprintf(stderr, "%s: can't load libX11%s\n", Dzcommandname, fallback);
      return false;
    }
    serverconnection = xl::XOpenDisplay(nullptr);
    if (serverconnection == nullptr) {
      fprintf(stderr, "%s: can't open display %s%s\n", Dzcommandname, display,
              fallback);
      return false;
    }
    XVisualInfo info;
    if (!xl::XMatchVisualInfo(serverconnection, DefaultScreen(serverconnection),
                              24, TrueColor, &info) ||
        info.red_mask != 0xff0000 || info.green_mask != 0xff00 ||
        info.blue_mask != 0xff) {
      fprintf(stderr, "%s: display %s has no 24-bit colour%s\n", Dzcommandname,
              display, fallback);
      xl::XCloseDisplay(serverconnection);
      serverconnection = nullptr;
      return false;
    }
    return true;
  }
};
DzX11DisplayMaker x11maker;

}  // namespace

void x11display_install() { Dzdisplaymaker.install(&x11maker); }
