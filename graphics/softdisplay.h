// The soft display: a display that keeps everything in memory. Windows are
// 32-bit surfaces with a place on one virtual screen, a title, a stacking
// order and a shown, hidden or collapsed state; pixmaps are 32-bit or 1-bit
// surfaces; regions, colours, cursors and the clipboard live in the
// process. What a user would do (move the pointer, press buttons and keys,
// move, size, collapse or close a window) enters as events through
// inject...; the run loop's wait takes them one per pass, in order, and
// turns them into the root object's window calls. A display that shows
// windows on a real screen derives from this one and only copies the
// surfaces out and feeds the same events in.
#ifndef DZ_GRAPHICS_SOFTDISPLAY_H
#define DZ_GRAPHICS_SOFTDISPLAY_H

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "graphics/maskregion.h"
#include "graphics/quickdrawcontext.h"
#include "graphics/surface.h"
#include "objects/display.h"

// A window or pixmap of the soft display. The record is the drawable the
// engine holds; the display owns it.
struct DzSoftDrawable : DzDrawable {
  uint32_t id = 0;      // the system identifier (windowId)
  uint16_t depth = 32;  // 32, or 1 for a 1-bit pixmap
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bits;  // 1-bit pixels, rows of bitstride
  int32_t bitstride = 0;
  // Windows only.
  DzRect rect;  // the content on the screen
  std::string title;
  uint16_t mode = 0;
  bool shown = false;
  bool iconic = false;
  bool floating = false;  // opened floating: never the active window
  uint32_t redraws = 0;   // times the engine redrew it (flushwindow)

  // The 32-bit pixels, width x height; none for a 1-bit pixmap, or when
  // memory is missing. A window's are made when first drawn or read, all
  // paper: a window nothing draws into takes no memory, and one sized
  // before it draws is filled once. In a run nobody sees (the display's
  // deferspaint), a stack's window gets none for its redraws: they run
  // into a pixel of their own and are owed, and the pixels made at the
  // first read get the stack's card drawn whole into them.
  DzSurface *getsurface() {
    return surface != nullptr || kind != DRAWABLE_WINDOW ? surface.get()
                                                         : makesurface();
  }
  bool haspixels() const { return surface != nullptr; }
  bool owed = false;  // a redraw was skipped while it had no pixels
  // A 32-bit pixmap's pixels, made at its size.
  void setsurface(std::unique_ptr<DzSurface> s) { surface = std::move(s); }
  // Gives up a window's pixels, kept packed as runs where they pack well
  // (false, and nothing changes, where they do not): the next read
  // unpacks them, unless a redraw came meanwhile (the card is then drawn
  // whole).
  bool packsurface();
  // A redraw skipped while the window had no pixels.
  void oweredraw() {
    owed = true;
    std::vector<uint32_t>().swap(packed);
  }
  // Gives a window width x height (each at least 1), keeping the pixels
  // made that still fit; the rest is paper. False, and nothing changes,
  // when a size is beyond a surface's, the pixels beyond a window's
  // (DzDisplay::MAXWINDOWPIXELS) or memory is missing.
  bool sizewindow(int32_t newwidth, int32_t newheight);

private:
  DzSurface *makesurface();
  std::unique_ptr<DzSurface> surface;
  std::vector<uint32_t> packed;  // pixels given up: count, pixel, ...
};

// One event waiting to be taken.
struct DzSoftEvent {
  enum Kind : uint8_t {
    MOVE,      // pointer to (x, y) on the screen
    DOWN,      // button pressed
    UP,        // button released
    KEY_DOWN,  // key (keysym) with text
    KEY_UP,
    RESHAPE,  // the window moved or was sized to (x, y, width, height)
    CLOSE,    // the window's close box
    DRAG,     // another application's drag: over (x, y) on the screen
              // (button 1), dropped there (2) or gone (0); key numbers the
              // drag for the display that queued it
    ICONIFY,  // collapsed (button 1) or expanded (button 0)
    PAUSE,    // later events wait key milliseconds
    WHEEL,    // the wheel turned one step: key 0xff1d up, 0xff1c down
    SUSPEND,  // the application lost (button 1) or regained (0) the user
    PREEDIT,  // an input method composes text, the caret before char key
  };
  Kind kind = MOVE;
  int16_t x = 0, y = 0;
  uint16_t width = 0, height = 0;
  uint16_t button = 0;
  uint16_t modifiers = 0;
  bool capslock = false;
  double holduntil = 0;  // no event is taken before (a pause)
  uint32_t key = 0;
  std::string text;
  uint32_t window = 0;    // the window's id; 0: the topmost window
  bool scripted = false;  // read from a file of events (DZEVENTS)
};

class DzSoftDisplay;

// A drawing context over a window or pixmap of the soft display, or over
// a surface of its own. Images and patterns it draws come from the
// display's pixmaps. A 1-bit pixmap is drawn through a 32-bit copy that
// goes back into its bits when the context is freed. A context must be
// freed before its window changes size.
class DzSoftContext : public DzQuickDrawContext {
public:
  explicit DzSoftContext(DzSoftDisplay *display) : display(display) {}
  bool init(DzSurface *surface, bool alpha, std::unique_ptr<DzSurface> own) {
    return attach(surface, alpha, std::move(own));
  }
  uint32_t bitpixmap = 0;              // the 1-bit pixmap drawn, 0 none
  std::unique_ptr<DzSurface> bitcopy;  // its 32-bit copy

protected:
  bool pixmappixels(DzDrawable *pixmap, DzPatternPixels &out) override;

private:
  DzSoftDisplay *display;
  // 32-bit copies of the 1-bit pixmaps read, by id, while the context lives.
  std::map<uint32_t, std::unique_ptr<DzSurface>> copies;
};

class DzSoftDisplay : public DzDisplay {
public:
  DzSoftDisplay();
  ~DzSoftDisplay() override;

  // ---- For tests and the display that shows it ----
  // The virtual screen's size (also from DZSCREEN="WIDTHxHEIGHT" at open).
  void setscreensize(uint16_t width, uint16_t height);
  void injectmove(int16_t x, int16_t y);
  // The events after it are taken only once the milliseconds have passed
  // (the user rests).
  void injectpause(uint32_t milliseconds);
  void injectbutton(uint16_t button, bool down, uint16_t modifiers = 0);
  // A press and release at (x, y) on the screen.
  void injectclick(int16_t x, int16_t y, uint16_t button = 1,
                   uint16_t modifiers = 0);
  // One step of the mouse wheel over the pointer's place: up (or, with
  // horizontal, left) or down (right). The control under the pointer gets
  // the wheel's key; a sideways step holds shift.
  void injectwheel(bool down, bool horizontal = false, uint16_t modifiers = 0);
  // A key down or up by keysym, the text it types worked out as the
  // keyboard would (control letters, Return, Tab ...).
  void injectkey(uint32_t keysym, bool down, uint16_t modifiers = 0);
  // Down and up of the keys that type each character of the text.
  void injecttext(const char *text);
  // What a user does to a window through the window manager.
  void injectreshape(DzDrawable *window, const DzRect &rect);
  void injectclose(DzDrawable *window);
  void injecticonify(DzDrawable *window, bool iconic);
  // The user turned to another application (suspended) or back: the
  // active window gives up or takes the keyboard again, palettes hide
  // meanwhile with hidePalettes, and the default stack's card hears
  // "suspend" or "resume".
  void suspend(bool suspended);
  // A drag of another application over the windows (phase 1 over the
  // point, 2 dropped there, 0 gone from them). A move replaces one of the
  // same drag still queued, so that a busy engine answers only the last.
  void injectdrag(int16_t x, int16_t y, uint16_t phase, uint32_t drag);
  size_t pendingevents() const { return events.size(); }
  bool eventready(double now) const {
    return !events.empty() && now >= holduntil;
  }
  bool hasqueuedinput() override { return !events.empty(); }
  // Queues the events a file lists, one a line ("move X Y", "click X Y
  // [BUTTON]", "press [BUTTON]", "release [BUTTON]", "key KEY [shift]
  // [command] [option] [control] [capslock]", "keydown KEY ..." and "keyup
  // KEY ..." (a key held or let go), "wait MILLISECONDS", "type TEXT",
  // "compose TEXT" (UTF-8 text an input method fixed, without a key),
  // "preedit CARET [TEXT]" (UTF-8 text an input method is composing, shown
  // marked in the focused field, the caret before character CARET; no
  // text ends the composition),
  // "wheel up|down|left|right" (one step of the mouse wheel), and
  // for the topmost window
  // "reshape X Y WIDTH HEIGHT", "iconify", "uniconify", "close"; "#"
  // starts a comment). Open reads the file DZEVENTS names. False with the
  // reason when the file cannot be read or a line is not an event.
  bool readevents(const char *path, std::string &error);
  // Times the beep sounded.
  uint32_t beeps() const { return beepcount; }
  // The window record, or none when it is not one of this display's.
  DzSoftDrawable *findwindow(uint32_t id);
  // Windows from the bottom of the stacking order up.
  const std::vector<DzSoftDrawable *> &getwindoworder() const { return order; }
  // The drawable when it is one of this display's, else none.
  DzSoftDrawable *lookup(DzDrawable *drawable);
  // Takes the new drawable in: it gets the next id and is found from then
  // on. Returns it (the display owns it).
  DzSoftDrawable *keep(std::unique_ptr<DzSoftDrawable> drawable);
  // The visible windows composed on the screen in stacking order over
  // the desktop colour.
  std::unique_ptr<DzSurface> composescreen();
  // The same for the width x height pixels of the screen from (x, y),
  // which must lie on it, into rows of stride words. A window nobody sees
  // whose pixels were made for this packs them again once copied: the
  // picture of many large windows holds one of them at a time.
  void composearea(int32_t x, int32_t y, int32_t width, int32_t height,
                   uint32_t *out, size_t stride);
  DzMaskRegion *lookupregion(DzRegion region);

  // ---- The display's operations ----
  // Text measures with the real fonts, as the drawing contexts draw it.
  int32_t textwidth(DzFont *font, const char *text, uint32_t length) override;
  bool open() override;
  bool close(bool force) override;
  const char *getdisplayname() override;
  void resetcursors() override;
  void setcursor(DzDrawable *window, DzCursor cursor) override;
  uint16_t getwidth() override;
  uint16_t getheight() override;
  uint16_t getwidthmm() override;
  uint16_t getheightmm() override;
  uint16_t getmaxpoints() override;
  uint16_t getscreentype() override;
  uint16_t getdepth() override;
  uint32_t getscreens(const DzScreenRec *&screens) override;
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
  // The engine redrew part of the window. A test hook until snapshots of
  // objects exist: with DZSNAPSHOTS naming a folder at open, the window's
  // pixels are written there as windowID-N.png, N counting its redraws.
  void flushwindow(DzDrawable *window) override;
  void beep() override;
  // The beep's loudness, pitch and duration (property codes 34, 35, 36) as
  // integers; -1 gives one back its initial value.
  void getbeep(uint16_t which, DzValueHolder &holder) override;
  void setbeep(uint16_t which, int32_t value) override;
  // The full-screen backdrop behind every window: a colour, or a pixmap
  // tiled from the screen's corner; none of either paints it black.
  void createbackdrop(const DzColor *color, DzDrawable *pattern) override;
  void destroybackdrop() override;
  bool hasbackdrop() const { return backdrop; }
  void freepixmap(DzDrawable *&pixmap) override;
  DzDrawContext *createcontext(DzDrawable *drawable, bool alpha) override;
  DzDrawContext *createoffscreencontext(uint16_t width, uint16_t height,
                                        bool transparent) override;
  void freecontext(DzDrawContext *context) override;
  void setscrollcopy(bool on) override { scrollcopy = on; }
  // Plain scaling (nearest pixel) from the pixmaps kept unscaled; with
  // best, the rescaler of the base.
  void scaleimage(DzDrawable *&imagepixmap, DzDrawable *&maskpixmap,
                  uint16_t width, uint16_t height, DzDrawable *&basemaskpixmap,
                  DzDrawable *&baseimagepixmap, uint16_t pixelwidth,
                  uint16_t pixelheight, DzBitmap *&maskbitmap,
                  DzBitmap *&alphabitmap, DzBitmap *&basealphabitmap,
                  bool best) override;
  // A 1-bit pixmap's pixels as a new 32-bit surface (set bits black, clear
  // ones white); none for anything else.
  std::unique_ptr<DzSurface> bitstosurface(DzSoftDrawable *d);
  DzDrawable *pixmapfromimage(DzBitmap *&bitmap) override;
  DzBitmap *imagefrompixmap(DzDrawable *&pixmap) override;
  DzDrawable *createpixmap(uint16_t width, uint16_t height, uint16_t depth,
                           bool flag) override;
  bool getwindowframe(DzDrawable *window, DzRect &frame) override;
  bool getpixmapsize(DzDrawable *pixmap, uint16_t &width, uint16_t &height,
                     uint16_t &depth) override;
  uint16_t getbestclipboardformat(uint16_t selection) override;
  bool hasclipboardformat(uint16_t selection, uint16_t format) override;
  bool getclipboarddata(char *&data, uint32_t &length, DzDrawable *window,
                        uint16_t selection, uint16_t format) override;
  bool writeclipboarddata(uint16_t format, DzSlice data, bool drag) override;
  // The engine's own drag: taking the drag selection during a press makes
  // the press start a drag when it has been handled.
  bool takeselection(DzObject *object, uint16_t selection, bool drag,
                     char *data) override;
  void releaseselection(DzDrawable *window, uint16_t selection) override;
  // Runs a drag from the press until the release, taking the queued
  // events: moves carry it over the windows (each stack under it gets the
  // pointer's moves and may accept the drop), the release drops it, Escape
  // or the end of the events cancels it.
  void dodragdrop(DzDrawable *window) override;
  void copyarea(DzDrawable *source, DzDrawable *destination, int32_t planes,
                int16_t sx, int16_t sy, uint16_t width, uint16_t height,
                int16_t dx, int16_t dy, uint16_t ink) override;
  void copycolorarea(DzDrawable *source, DzDrawable *destination, int16_t sx,
                     int16_t sy, uint16_t width, uint16_t height, int16_t dx,
                     int16_t dy, uint16_t ink, uint32_t pixel) override;
  void putimage(DzDrawable *destination, DzBitmap *bitmap, int16_t sx,
                int16_t sy, int16_t dx, int16_t dy, uint16_t width,
                uint16_t height) override;
  DzBitmap *getimage(DzDrawable *source, int16_t x, int16_t y, uint16_t width,
                     uint16_t height) override;
  const uint32_t *pixmapwords(DzDrawable *pixmap, size_t &stride) override;
  DzCursor createcursor(DzBitmap *image, DzBitmap *mask, int16_t hotx,
                        int16_t hoty) override;
  void freecursor(DzCursor cursor) override;
  DzRegion createregion() override;
  void destroyregion(DzRegion region) override;
  DzRegion addrecttoregion(DzRegion region, const DzRect &rect) override;
  DzRegion subtractregion(DzRegion a, DzRegion b) override;
  uint32_t getdrawableid(DzDrawable *drawable) override;
  bool makepixmapref(uint32_t id, DzDrawable *&pixmap) override;
  bool makewindowref(uint32_t id, DzDrawable *&window) override;
  DzBitmap *snapshot(const DzRect &rect, uint32_t window,
                     const char *displayname) override;
  void indextocolor(uint32_t index, DzColor &color) override;
  void alloccolor(DzColor &color, bool image) override;
  void querycolor(DzColor &color) override;
  const DzColor *getthemecolors(uint16_t &scrollstyle) override;
  void querypixelcolor(uint32_t pixel, DzColor &color) override;
  void getpixelmasks(uint32_t &red, uint32_t &green, uint32_t &blue) override;
  void constrainwindowrect(DzRect &rect) override;
  void querymouse(int16_t &x, int16_t &y) override;
  uint16_t querymodifiers() override;
  void setmouse(int16_t x, int16_t y) override;
  bool getmousebutton(uint16_t button) override;
  bool getmouseclick(uint16_t button) override;
  bool checkabort() override;
  void discardevents(uint16_t kind) override;
  void getkeysdown(DzValueHolder &holder) override;

  // A soft cursor: a standard shape, or a 16 x 16 picture and mask (rows
  // of bits, the leftmost pixel the top bit) with its hot spot.
  enum Shape : uint8_t { NOSHAPE, ARROW, WATCH, CROSS, IBEAM, IMAGE };
  struct Cursor {
    Shape shape = ARROW;
    int16_t hotx = 0, hoty = 0;
    uint16_t image[16] = {};
    uint16_t mask[16] = {};
  };
  // The cursor shown over the windows, or none.
  const Cursor *currentcursor() const {
    auto it = cursors.find(current);
    return it != cursors.end() ? it->second.get() : nullptr;
  }

protected:
  // The wait's steps for the windows and the queued events.
  void refreshwindows() override;
  void boundwait(double now, double &next) override;
  bool takeinput(double &now, double &next, bool dispatch) override;
  bool inputready(double now, bool dispatch) override;
  // Takes the oldest event and acts on it.
  void dispatchevent();
  // What dispatchevent does with a press, a release, a key and the wheel.
  void pressbutton(const DzSoftEvent &e, double now);
  void releasebutton(const DzSoftEvent &e, double now);
  void takekey(const DzSoftEvent &e);
  void turnwheel(const DzSoftEvent &e);
  // The lines of an events file, by what they move (see readevents).
  bool readpointerevent(const std::string &verb, std::istringstream &in);
  bool readkeyevent(const std::string &verb, std::istringstream &in);
  bool readwindowevent(const std::string &verb, std::istringstream &in);
  DzSoftDrawable *eventwindow(const DzSoftEvent &e);
  void queuewindowevent(DzDrawable *window, DzSoftEvent &e);
  void trackmouse(int16_t x, int16_t y);
  void syncfocus();
  // The pointer at (x, y) during a drag.
  void dragtrack(int16_t x, int16_t y);
  // The engine's own drag, for a display whose drags may leave its
  // windows: the next event of the drag (false: none comes, which cancels
  // it), the pointer moved during it, and its release, true when a window
  // of another application took the drop there rather than the engine;
  // dragcancelled tells that the drag ended without a release.
  virtual bool nextdragevent(DzSoftEvent &e);
  // Whether a window's redraws may wait until something reads its pixels
  // (a snapshot, a picture of the screen): so in a run nobody sees, unless
  // each redraw is written out (DZSNAPSHOTS). A display that shows its
  // windows draws every redraw.
  virtual bool deferspaint() const { return snapshotfolder.empty(); }
  virtual void dragmoved(int16_t x, int16_t y) { dragtrack(x, y); }
  virtual bool droppedoutside() { return false; }
  virtual void dragcancelled() {}
  // Another application's drag (a DRAG event) taken up as the engine's
  // own drags are: the stack under the pointer hears its moves (drag
  // messages) and decides whether it takes the drop; a drop it accepts is
  // dropped there. The display that queued it then hears whether the
  // stack accepts (over) or took (dropped) it.
  void outsidedrag(const DzSoftEvent &e);
  virtual void outsidedragresult(const DzSoftEvent &e, bool accepted) {}
  // Set while an outside drag's event is taken up: its data are the
  // display's drag data then.
  bool outsidedragging = false;
  uint32_t outsidedragnumber = 0;  // the last one taken up
  static bool modifierkey(uint32_t keysym);
  // The modifier bit a held key sets (0: none): Shift the shift, Control
  // the control, Meta the command and Alt the option key. A display whose
  // keyboard means them otherwise says so here.
  virtual uint16_t heldmodifier(uint32_t keysym) const;
  void setmodifiers(uint16_t carried);
  DzSoftDrawable *windowat(int16_t x, int16_t y);
  DzSoftDrawable *frontwindow();
  void sendtoback(DzSoftDrawable *w);
  void bringtofront(DzSoftDrawable *w);
  void removefromorder(DzSoftDrawable *w);
  void freedrawable(DzSoftDrawable *d);

  uint16_t screenwidth = 1024, screenheight = 768;
  DzScreenRec screen;
  uint32_t nextid = 1;
  std::map<uint32_t, std::unique_ptr<DzSoftDrawable>> drawables;
  std::unordered_set<const DzDrawable *> live;  // the records above
  std::vector<DzSoftDrawable *> order;          // windows, bottom first
  std::map<DzRegion, std::unique_ptr<DzMaskRegion>> regions;
  std::map<DzCursor, std::unique_ptr<Cursor>> cursors;
  std::map<uint16_t, std::string> clipboard;  // format -> bytes
  std::deque<DzSoftEvent> events;
  std::set<uint32_t> keysdown;
  uint16_t modifiers = 0;
  bool capslock = false;
  double holduntil = 0;  // no event is taken before (a pause)
  int16_t pointerx = 0, pointery = 0;
  DzSoftDrawable *mousewindow = nullptr;
  DzSoftDrawable *activewindow = nullptr;
  DzSoftDrawable *focuswindow = nullptr;  // the one the stacks think active
  bool restacking = false;  // raising the windows in the list's order
  bool mousedownpending = false;
  bool doubleclickpending = false;
  uint16_t downbutton = 0;
  double lastup = -1e9;  // time of the last release, seconds
  // The time of scripted events: they happen at once but for the pauses
  // written between them, however long the engine takes to handle each.
  double scriptclock = 0;
  int16_t lastclickx = 0, lastclicky = 0;
  uint32_t beepcount = 0;
  // Loudness, pitch and duration as set; -1 for the initial value.
  int32_t beepsettings[3] = {-1, -1, -1};
  bool scrollcopy = false;
  DzColor theme[DZ_THEME_COUNT];  // what getthemecolors answers
  bool owndrag = false;           // the press being handled prepared a drag
  bool dragrunning = false;
  std::unordered_set<DzDrawContext *> contexts;  // made here, not yet freed
  // Whether a context not yet freed draws into the surface.
  bool drawninto(const DzSurface *surface) const;
  // A new pixmap holding the pixmap's pixels scaled to width x height.
  DzDrawable *scaledpixmap(DzDrawable *source, uint16_t oldwidth,
                           uint16_t oldheight, uint16_t width, uint16_t height);
  bool backdrop = false;
  uint32_t backdropcolour = 0xff000000;
  uint32_t backdroppattern = 0;  // id of the pixmap tiled, 0 none
  DzCursor current = nullptr;
  std::string snapshotfolder;  // DZSNAPSHOTS, empty: none written
};

// Makes the soft display the one the engine makes for its runs.
void softdisplay_install();

// The colour 0xRRGGBB of palette index 0 to 255 (the system's 256 colours:
// 10 fixed ones, the 6 x 6 x 6 cube from 10, twenty grays from 226, ten more).
uint32_t gfx_palettecolour(uint32_t index);

#endif
