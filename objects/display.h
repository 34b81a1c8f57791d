// The display: the one interface between the engine and the windowing
// platform (windows, events, cursors, screens, pixmaps and images, regions,
// colours, clipboard, drag and drop, menus, keyboard, timing).
//
// The base class is a complete, inert display: every platform operation
// has a body that does nothing or answers a fixed value, so a run without
// a user interface loads stacks, runs scripts, delivers messages and waits
// on sockets and timers with no windows at all. Platform displays derive
// from it. The pending-message queue and the timed moves that every
// display keeps are in objects/pending.h and objects/pending.cpp.
#ifndef DZ_OBJECTS_DISPLAY_H
#define DZ_OBJECTS_DISPLAY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/types.h"
#include "objects/pending.h"
#include "platform/globaltable.h"
#include "platform/service.h"
#include "platform/sysservices.h"

class DzObject;
class DzValueHolder;
struct DzFont;
class DzDrawContext;
class DzParameter;
class DzStack;

// A colour: the platform's pixel value and 16-bit channels (an 8-bit
// value v is stored as v * 257).
struct DzColor {
  uint32_t pixel = 0;
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  uint8_t flags = 0;  // DZ_COLOR_RGB when the three channels are valid
  // The colour of 8-bit channels, each spread over 16 bits; no pixel yet.
  static DzColor rgb8(uint8_t r, uint8_t g, uint8_t b);
};
enum : uint8_t { DZ_COLOR_RGB = 7 };

inline DzColor DzColor::rgb8(uint8_t r, uint8_t g, uint8_t b) {
  DzColor c;
  c.red = (uint16_t)(r * 257);
  c.green = (uint16_t)(g * 257);
  c.blue = (uint16_t)(b * 257);
  c.flags = DZ_COLOR_RGB;
  return c;
}

// An image record the display creates and images, codecs and cursors fill.
// data holds height * bytesperrow bytes (malloc'd; destroyimage frees it).
struct DzBitmap {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t format = 1;
  uint8_t *data = nullptr;
  uint8_t byteorder = 1;  // most significant byte first
  uint8_t bitmapunit = 32;
  uint8_t bitorder = 1;  // most significant bit first
  uint8_t bitmappad = 32;
  uint8_t depth = 0;
  uint8_t bitsperpixel = 0;
  uint32_t bytesperrow = 0;
  uint32_t colorwords[3] = {0, 0, 0};  // set only by platform images
  void *handle = nullptr;              // the platform's off-screen, if any
};

// Bytes per row of a bitmap of that depth and width: the bits rounded up
// to whole bytes plus padding, cut down to a multiple of 4.
uint32_t display_bytes_per_row(uint16_t depth, uint16_t width);
// The area two rects share; 0 when they do not overlap.
int64_t display_overlap_area(const DzRect &a, const DzRect &b);

// A drawing target: a window (kind 0) or an off-screen pixmap (kind 1)
// and the platform's handle. Records are allocated and freed by the
// display that made them.
enum : uint32_t { DRAWABLE_WINDOW = 0, DRAWABLE_PIXMAP = 1 };
struct DzDrawable {
  uint32_t kind = DRAWABLE_WINDOW;
  void *handle = nullptr;
};

// Cursors and regions are opaque handles of the display that made them.
typedef void *DzCursor;
typedef void *DzRegion;

// One screen: index (0 the main screen), bounds, and the working area
// (the part available for windows).
struct DzScreenRec {
  uint32_t index = 0;
  DzRect bounds;
  DzRect workarea;
};

// One line "left,top,right,bottom" per screen (only the main screen unless
// all), of its bounds or of its working area; empty when the display
// reports no screen.
void sys_getscreenrects(DzValueHolder &ep, bool working, bool all);

// Screen types (visual classes) that getscreentype reports.
enum : uint16_t {
  SCREEN_STATICGRAY = 0,
  SCREEN_GRAYSCALE = 1,
  SCREEN_STATICCOLOR = 2,
  SCREEN_PSEUDOCOLOR = 3,
  SCREEN_TRUECOLOR = 4,
  SCREEN_DIRECTCOLOR = 5,
};

// The entries of the table a display gives as its theme colours: the
// defaults of the colour slots an object leaves unset.
enum DzThemeEntry : uint16_t {
  DZ_THEME_BACK,
  DZ_THEME_TOP,
  DZ_THEME_BOTTOM,
  DZ_THEME_FOCUS,
  DZ_THEME_ACCENT,
  DZ_THEME_HILITE,
  DZ_THEME_SHADOW,
  DZ_THEME_BORDER,
  DZ_THEME_COUNT
};

// The base display. Its constructor sets up an empty queue; a platform
// sets the channel values and the four display colours when it opens.
class DzDisplay {
public:
  // --- pending messages and moves (objects/pending.cpp) ---
  // In queue order (rising order stamps). Entries taken into a batch leave
  // their slot empty (no message) until the empty slots are swept out.
  std::vector<DzPendingMessage> queue;
  size_t queueempty = 0;               // empty slots in queue
  uint64_t lastorder = 0;              // order stamps handed out
  std::vector<DzPendingKey> timeline;  // when each entry is due, a heap
  // Due entries taken out of the queue by one scan, earliest first, being
  // delivered; a cancelled one keeps its slot with no message.
  std::vector<DzPendingMessage> firing;
  size_t firingnext = 0;              // the next of them to deliver
  uint32_t lastid = 0;                // ids handed out: 1, 2, 3 ...
  DzMovenode *moves = nullptr;        // ring of moving controls, owned
  double moveholdtime = 0.0;          // when lockMoves stopped the moves
  std::vector<DzObject *> movesdone;  // owed "moveStopped" this step

  // --- colour cells of a palette display (screen type 3) ---
  std::vector<DzColor> cells;
  std::vector<std::string> cellnames;  // empty: no name given
  std::vector<uint16_t> celluses;      // holders using each cell

  // Whether checkabort takes the display's input itself, so that it is
  // asked with no flag raised (see abortasked).
  bool takesinputonabort = false;

  uint8_t colormapread = 0;  // the cells hold the platform's colour map
  uint8_t modalclosed = 0;   // a modal or sheet stack closed its window
  uint8_t dragmoved = 0;     // set by the drag command
  uint8_t dragging = 0;      // a drag and drop is in progress
  uint8_t dropaccepted = 0;  // the field under the pointer takes the drop
  uint8_t tripleclick = 0;   // the press being handled is a third click

  // Direct-colour channel shifts, then the further value of each channel.
  uint16_t redshift = 0, greenshift = 0, blueshift = 0;
  uint16_t redbits = 0, greenbits = 0, bluebits = 0;

  DzColor white;
  DzColor black;
  DzColor gray;
  DzColor background;

  DzDisplay();
  // Cancels and frees every pending message; the moves ring is left as it
  // is (controls stop their own moves when they go).
  virtual ~DzDisplay();
  DzDisplay(const DzDisplay &) = delete;
  DzDisplay &operator=(const DzDisplay &) = delete;

  // --- the virtual operations, in slot order ---
  virtual void setstatus(const char *status);
  virtual int32_t textwidth(DzFont *font, const char *text, uint32_t length);
  virtual bool open();
  virtual bool close(bool force);
  virtual const char *getdisplayname();
  virtual void resetcursors();
  virtual void setcursor(DzDrawable *window, DzCursor cursor);
  virtual void capturemouse(DzDrawable *window);
  virtual void releasemouse();
  virtual uint16_t getwidth();
  virtual uint16_t getheight();
  virtual uint16_t getwidthmm();
  virtual uint16_t getheightmm();
  virtual uint16_t getmaxpoints();
  virtual uint16_t getscreentype();
  virtual uint16_t getdepth();
  // Points screens at the display's records (borrowed); the count.
  virtual uint32_t getscreens(const DzScreenRec *&screens);
  // The screen with the largest overlap with the rectangle (the first of
  // equals), else the nearest by working-area centre; none without screens.
  virtual const DzScreenRec *getscreenforrect(const DzRect &rect);
  // The most pixels a window may have: what a picture may (a window's
  // pixels are one), so that no window costs more than an image could.
  static constexpr uint64_t MAXWINDOWPIXELS = uint64_t(1) << 26;
  // A new, hidden window of a stack: its content rectangle on the screen,
  // window mode and title; none in the base (no windows without a screen)
  // and none beyond MAXWINDOWPIXELS.
  virtual DzDrawable *createwindow(const DzRect &rect, uint16_t mode,
                                   const char *title);
  // Moves and sizes a window's content to the rectangle.
  virtual void setwindowrect(DzDrawable *window, const DzRect &rect);
  virtual void openwindow(DzDrawable *window, bool floating);
  virtual void closewindow(DzDrawable *window);
  // Disposes the window and clears the caller's pointer.
  virtual void destroywindow(DzDrawable *&window);
  virtual void raisewindow(DzDrawable *window);
  virtual void iconifywindow(DzDrawable *window);
  virtual void uniconifywindow(DzDrawable *window);
  virtual void setwindowtitle(DzDrawable *window, const char *title);
  virtual void setwindowcolormap(DzDrawable *window);
  virtual void flushwindow(DzDrawable *window);
  virtual void syncwindow(DzDrawable *window);
  virtual void beep();
  virtual void setinputfocus(DzDrawable *window);
  // Disposes the pixmap and clears the caller's pointer.
  virtual void freepixmap(DzDrawable *&pixmap);
  // A new off-screen pixmap; the base gives a shared placeholder record
  // that every other operation accepts and ignores (freepixmap included).
  virtual DzDrawable *createpixmap(uint16_t width, uint16_t height,
                                   uint16_t depth, bool flag);
  // A new pixmap of the bitmap's size and depth (1 or 32) holding its
  // pixels; the bitmap is used up (and bitmap cleared) either way, so that
  // a display that keeps pixels as the bitmap does takes its memory over
  // instead of copying it. The base makes a pixmap and puts the pixels in.
  virtual DzDrawable *pixmapfromimage(DzBitmap *&bitmap);
  // The pixels of a whole pixmap as a bitmap, the pixmap freed (and
  // cleared): the reverse of pixmapfromimage. The base reads the pixels
  // (getimage) and frees the pixmap.
  virtual DzBitmap *imagefrompixmap(DzDrawable *&pixmap);
  virtual DzDrawable *createstipple(uint16_t width, uint16_t height,
                                    const uint32_t *bits);
  // Scales an image's pixmaps to a new size, keeping the unscaled ones
  // aside (the image rescaler; the base does nothing until images brings
  // its own body).
  virtual void scaleimage(DzDrawable *&imagepixmap, DzDrawable *&maskpixmap,
                          uint16_t width, uint16_t height,
                          DzDrawable *&basemaskpixmap,
                          DzDrawable *&baseimagepixmap, uint16_t pixelwidth,
                          uint16_t pixelheight, DzBitmap *&maskbitmap,
                          DzBitmap *&alphabitmap, DzBitmap *&basealphabitmap,
                          bool best);
  virtual bool getwindowframe(DzDrawable *window, DzRect &frame);
  virtual bool getpixmapsize(DzDrawable *pixmap, uint16_t &width,
                             uint16_t &height, uint16_t &depth);
  virtual DzDrawContext *createcontext(DzDrawable *drawable, bool alpha);
  virtual DzDrawContext *createoffscreencontext(uint16_t width, uint16_t height,
                                                bool transparent);
  virtual void freecontext(DzDrawContext *context);
  virtual uint16_t getbestclipboardformat(uint16_t selection);
  virtual bool hasclipboardformat(uint16_t selection, uint16_t format);
  // Data of a format from a selection: data gets a new[] text the caller
  // frees (the base: an empty NUL-terminated text, length 0).
  virtual bool getclipboarddata(char *&data, uint32_t &length,
                                DzDrawable *window, uint16_t selection,
                                uint16_t format);
  virtual DzBitmap *getclipboardimage(uint16_t selection);
  virtual bool ownsselection(DzDrawable *window, uint16_t selection);
  virtual void readclipboarddata(uint16_t format, DzValueHolder &holder);
  // Claims a selection; takes the data (new[]) and frees it in the base.
  virtual bool takeselection(DzObject *object, uint16_t selection, bool drag,
                             char *data);
  virtual void releaseselection(DzDrawable *window, uint16_t selection);
  virtual bool offerformat(uint16_t selection, uint16_t format);
  virtual bool writeclipboarddata(uint16_t format, DzSlice data, bool drag);
  virtual void dodragdrop(DzDrawable *window);
  virtual void setscrollcopy(bool on);
  virtual void copyarea(DzDrawable *source, DzDrawable *destination,
                        int32_t planes, int16_t sx, int16_t sy, uint16_t width,
                        uint16_t height, int16_t dx, int16_t dy, uint16_t ink);
  virtual void copycolorarea(DzDrawable *source, DzDrawable *destination,
                             int16_t sx, int16_t sy, uint16_t width,
                             uint16_t height, int16_t dx, int16_t dy,
                             uint16_t ink, uint32_t pixel);
  // A new bitmap (caller frees with destroyimage); with fill every data
  // byte is fillbyte. None when the memory cannot be had.
  virtual DzBitmap *createimage(uint16_t depth, uint16_t width, uint16_t height,
                                bool fill, uint8_t fillbyte);
  virtual void imagefilled(DzBitmap *bitmap);
  virtual void imagetoscan(DzBitmap *bitmap);
  // Frees the data, then the record; none is accepted.
  virtual void destroyimage(DzBitmap *bitmap);
  // A copy of every field and the data, each byte inverted with invert.
  virtual DzBitmap *copyimage(const DzBitmap *source, bool invert);
  virtual void putimage(DzDrawable *destination, DzBitmap *bitmap, int16_t sx,
                        int16_t sy, int16_t dx, int16_t dy, uint16_t width,
                        uint16_t height);
  // The base: a new all-zero 8-bit bitmap of the size asked.
  virtual DzBitmap *getimage(DzDrawable *source, int16_t x, int16_t y,
                             uint16_t width, uint16_t height);
  // The words of a 32-bit pixmap where they lie in this process, as
  // getimage would copy them, rows of stride words; none (the base) when
  // they must be fetched. Valid until the pixmap changes or goes.
  virtual const uint32_t *pixmapwords(DzDrawable *pixmap, size_t &stride);
  virtual void setimageorder(DzBitmap *bitmap, uint8_t byteorder,
                             uint8_t bitorder);
  virtual DzCursor createcursor(DzBitmap *image, DzBitmap *mask, int16_t hotx,
                                int16_t hoty);
  virtual void freecursor(DzCursor cursor);
  virtual DzRegion createregion();
  virtual void destroyregion(DzRegion region);
  virtual DzRegion addrecttoregion(DzRegion region, const DzRect &rect);
  virtual DzRegion subtractregion(DzRegion a, DzRegion b);
  virtual uint32_t getdrawableid(DzDrawable *drawable);
  // Drawable references from a system identifier; the base stores 1 into
  // the result and answers true, giving none.
  virtual bool makepixmapref(uint32_t id, DzDrawable *&pixmap);
  virtual bool makewindowref(uint32_t id, DzDrawable *&window);
  virtual void getbeep(uint16_t which, DzValueHolder &holder);
  virtual void setbeep(uint16_t which, int32_t value);
  virtual void getvendorname(DzValueHolder &holder);
  virtual uint16_t getimagepad();
  virtual uint32_t getnullrecord();
  virtual DzBitmap *snapshot(const DzRect &rect, uint32_t window,
                             const char *displayname);
  virtual void createbackdrop(const DzColor *color, DzDrawable *pattern);
  virtual void destroybackdrop();
  virtual void hidemenubar();
  virtual void hidetaskbar();
  virtual void showmenubar();
  virtual void showtaskbar();
  virtual void applycolormaplock();
  virtual bool allocatecell(DzColor &color);
  virtual void freecell(DzColor &color);
  virtual void readcolormap(DzColor *cells, uint16_t count);
  virtual void querypixelcolor(uint32_t pixel, DzColor &color);
  virtual void useprivatecolormap();
  virtual void storecolormap();
  virtual void indextocolor(uint32_t index, DzColor &color);
  virtual bool matchcolor(DzColor &color);
  virtual void alloccolor(DzColor &color, bool image);
  virtual void freecolor(DzColor &color);
  virtual void querycolor(DzColor &color);
  // The theme's colours (DZ_THEME_COUNT entries, see DzThemeEntry) and
  // scrollbar style; none in the base.
  virtual const DzColor *getthemecolors(uint16_t &scrollstyle);
  virtual void constrainwindowrect(DzRect &rect);
  virtual void processupdates();
  virtual bool checkabort();
  // checkabort where it may find something: a flag raised, or a display
  // that takes its input there.
  bool abortasked() {
    return (Dzsignalinterrupt || Dzpollwanted || takesinputonabort) &&
           checkabort();
  }
  virtual void windowfront(DzDrawable *window);
  virtual void windowshown(DzDrawable *window);
  virtual void focuschanged(DzDrawable *window);
  // Whether input is queued that will reach the engine without a user (a
  // soft display's injected events); none in the base.
  virtual bool hasqueuedinput();
  // The pointer in screen coordinates; the base leaves x and y unset.
  virtual void querymouse(int16_t &x, int16_t &y);
  virtual uint16_t querymodifiers();
  virtual void setmouse(int16_t x, int16_t y);
  virtual bool getmousebutton(uint16_t button);
  virtual bool getmouseclick(uint16_t button);
  // Queues a script message (the next id) due at firetime and puts the id
  // into the result. The queue takes the message (new[]) and the chain.
  virtual void schedulemessage(DzObject *object, char *message, double firetime,
                               DzParameter *params);
  // Queues a script message due now with up to two text parameters (param2
  // only with param1). The queue takes all three texts (new[]; any may be
  // none).
  virtual void postmessage(DzObject *object, char *message, char *param1,
                           char *param2);
  // Queues a script message due now with a chain of parameters, leaving
  // the result alone. The queue takes the message (new[]) and the chain.
  void postparameters(DzObject *object, char *message, DzParameter *params);
  // Waits up to seconds while delivering due messages (all of them with
  // dispatch, else only internal timers) and user signals; with anyevent
  // it returns as soon as something was delivered or handled. True only
  // when Dzquit became set. Every display's wait holds a DzWaitCount for
  // its whole run, so that Dzwaitdepth counts the waits in progress.
  virtual bool wait(double seconds, bool dispatch, bool anyevent);
  virtual void discardevents(uint16_t kind);
  virtual void updatemenubar(bool force);
  virtual uint32_t getinputflag();
  virtual void getkeysdown(DzValueHolder &holder);
  virtual uint16_t getkeyboardlanguage();
  virtual void setkeyboardlanguage(uint16_t language);
  virtual uint16_t getfontlanguage(const char *fontname);
  // A font that can show the language: a malloc'd copy of the preferred
  // name in the base (none when none is given); the caller frees it.
  virtual char *getfontforlanguage(uint16_t language, const char *preferred);
  virtual void commitcomposition(DzDrawable *window);
  virtual void openinputmethod();
  virtual void activateinputmethod(bool on);
  virtual void closeinputmethod();
  virtual void getpixelmasks(uint32_t &red, uint32_t &green, uint32_t &blue);

  // --- colour texts (objects/colors.cpp); they need no display ---

  // A colour name (any letter case, blanks ignored) or a "#" colour of one
  // to four hexadecimal digits per channel: true with the channels and
  // flags DZ_COLOR_RGB; the pixel is left alone.
  static bool lookupcolor(DzSlice text, DzColor &color);
  // A colour from three comma-separated numbers, a palette number, a name
  // or a "#" colour. name (when given) becomes the text for names and "#"
  // colours, empty for numbers. False leaves color and name unchanged.
  static bool parsecolor(DzSlice text, DzColor &color, std::string *name);
  // Up to count colours, one per line, into colors and names (arrays of
  // count). An empty line, or a missing one, gives flags 0 and no name.
  // False when a line is not a colour (the names made are dropped).
  static bool parsecolors(DzSlice text, DzColor *colors, std::string *names,
                          uint16_t count);
  // The colorNames text: the colour names, one per line in table order.
  static void getcolornames(DzValueHolder &vh);
  // The colorMap property: "fixed" unless the screen has a palette (type
  // 3), else one line per cell, its name or "r,g,b", each ended by LF.
  void getcolormap(DzValueHolder &vh);
  // Replaces the palette's colours from one colour per line; false
  // without a palette or when a line is not a colour.
  bool setcolormap(DzSlice text);

  // --- geometry texts and bitmaps (objects/displaybitmaps.cpp) ---

  // The "-g" text =WIDTHxHEIGHT{+-}LEFT{+-}TOP, every part optional: the
  // parts given replace the rectangle's ("-" counts from the screen's far
  // edge). True only when the whole text was read; the rectangle may hold
  // the parts read before a failure.
  bool parsegeometry(DzSlice text, DzRect &rect);
  // One pixel by the bitmap's bits per pixel (1 with planes, 2, 4, 8, 16
  // or 32; 16 and 32 in host order). Other sizes print an error line and
  // read 0; 2 and 4 are not written.
  static uint32_t getpixel(const DzBitmap *bitmap, int16_t x, int16_t y);
  static void setpixel(DzBitmap *bitmap, int16_t x, int16_t y, uint32_t value);
  // Scales the source into the destination (same bits per pixel, any
  // size) by nearest neighbour.
  static void scalebitmap(const DzBitmap *source, DzBitmap *destination);
  // The colour of the pixel at x, y of the window (none: the screen) into
  // color; without a colour it becomes the pen colour, or the brush
  // colour while the command key is held.
  void dropper(DzDrawable *window, int16_t x, int16_t y, DzColor *color);
  // Ends a drag and drop: "dragEnd" to the source, and when the drop was
  // accepted in the stack (none: nowhere), "dragDrop" to the control under
  // the pointer or else the card; then the drag data and globals clear.
  void handledrop(DzStack *stack);

  // Direct-colour shifts and sizes of the three channels.
  void getcolorshifts(uint16_t &rs, uint16_t &gs, uint16_t &bs, uint16_t &rb,
                      uint16_t &gb, uint16_t &bb) const;

  // --- pending messages (objects/pending.cpp) ---

  // Queues an internal timer (id 0) for the object due in delay ms; the
  // message text must outlive the entry (a names-table entry). When an
  // entry for the same object and message pointer is queued already, the
  // first one is re-timed instead and keeps its place.
  void delaymessage(DzObject *object, const char *message, int32_t delay);
  // Removes the entry at index (closing the gap); with free it also frees
  // the parameters and the owned name. Out of range: nothing.
  void cancelmessageindex(size_t index, bool free);
  // Removes (freeing) the first entry with that id.
  void cancelmessageid(uint32_t id);
  // Removes (freeing) every entry of the object, or only those whose
  // message pointer is message when one is given. Every card change and
  // every object going away asks: with nothing held there is nothing to do.
  void cancelmessageobject(DzObject *object, const char *message) {
    if (!queue.empty() || firingnext != firing.size() || !movesdone.empty())
      cancelheldentries(object, message);
  }
  // cancelmessageobject when something is held.
  void cancelheldentries(DzObject *object, const char *message);
  // The pendingMessages text: "id,time,message,long id" per script entry.
  void listmessages(DzValueHolder &holder);
  // Delivers due entries (all with dispatchall, else only internal ones)
  // earliest first, equal times in queue order, at most as many as the
  // queue held; lowers next to when anything further is due. True when a
  // message was delivered.
  bool handlepending(double &now, double &next, bool dispatchall);
  // Moves the due entries into the firing batch, earliest first, with the
  // timeline (no scan of the queue); lowers next to the earliest entry not
  // yet due. False when none is due.
  bool collectdue(double now, double &next);
  // Appends the entry to the queue with the next order stamp and its key.
  void enqueue(const DzPendingMessage &entry);
  // Gives the queued entry a new time (it keeps its place).
  void retime(DzPendingMessage &entry, double firetime);
  // Entries waiting in the queue (empty slots not counted).
  size_t queued() const { return queue.size() - queueempty; }
  // Sends one entry taken out of the queue and frees it.
  bool deliver(DzPendingMessage &entry);
  // Sends "signal" with "1" / "2" for each user signal counted.
  void handlesignals();

  // The steps of wait's loop that a display with windows and input of its
  // own adds; the base has none of them. refreshwindows runs first in each
  // pass; boundwait lowers next to what else wakes the wait after the due
  // messages went; takeinput acts on at most one event (true when it did),
  // moving now past it and lowering next while events are held back;
  // inputready says an event is ready now, so the pass does not sleep.
  virtual void refreshwindows() {}
  virtual void boundwait(double now, double &next) {
    (void)now;
    (void)next;
  }
  virtual bool takeinput(double &now, double &next, bool dispatch) {
    (void)now;
    (void)next;
    (void)dispatch;
    return false;
  }
  virtual bool inputready(double now, bool dispatch) {
    (void)now;
    (void)dispatch;
    return false;
  }
  // One wait of at most span seconds on the engine's descriptors; true when
  // something was handled or became readable. A display that shows the
  // windows also waits on its own connection and queues what arrived.
  virtual bool pollevents(double span);

  // Entries in use.
  size_t getnpending() const { return queued() + firing.size() - firingnext; }

  // --- timed moves (objects/pending.cpp) ---

  // Starts moving the control along the points (taken over; new[]); with
  // duration 0 the duration is computed from moveSpeed and written back.
  void addmove(DzObject *control, DzPoint *points, uint16_t npoints,
               double &duration, bool waiting);
  // Ends the control's move; with finish it is put at the path's end.
  void stopmove(DzObject *control, bool finish);
  // The movingControls text: one long id per line, in list order.
  void listmoves(DzValueHolder &holder);
  // One step of every move.
  void handlemoves(double &now, double &next);
  // The node of the control's move, or none.
  DzMovenode *findmove(DzObject *control);
};

enum { DZ_NCURSORS = 29 };

// Makes the engine's display. The core asks it wherever a run needs its
// display; the drawing layer installs one that keeps windows and pixels in
// memory. The base makes the inert display.
// An image's pixmaps as shown (colours, 1-bit mask with its bits, alpha)
// and the unscaled ones kept aside while it is shown scaled or turned
// (none otherwise): references to the image's own fields.
struct DzPixmapPair {
  DzDrawable *&image;
  DzDrawable *&mask;
  DzBitmap *&maskbits;
  DzBitmap *&alpha;
  DzDrawable *&baseimage;
  DzDrawable *&basemask;
  DzBitmap *&basealpha;

  // Makes way for a new shown set: the first time, the shown pixmaps
  // become the base; later the shown ones made from the base are freed (the
  // alpha only when the base has one). The mask bits always go.
  void keepbase(DzDisplay &display);
  // The base is shown again and none is kept aside; the mask bits are read
  // from its width x height mask.
  void restorebase(DzDisplay &display, uint16_t width, uint16_t height);
};

class DzDisplayMaker {
public:
  virtual DzDisplay *make();
  // Whether the display make() gives now shows its windows on a real
  // screen, so that a run of a stack file has a user interface; the base
  // shows none.
  virtual bool windowed() { return false; }
};
extern DzService<DzDisplayMaker> Dzdisplaymaker;

// A new display from the installed maker, opened.
DzDisplay *display_make();
// The inert display: Dzscreen holds it until a run installs its own, so
// Dzscreen is never none. A reset makes a fresh one.
DzDisplay *display_inert();
// Installs a display from the maker in place of the inert one (nothing
// when another is installed already); what the inert one queued moves
// over to it. True when it installed one.
bool display_install();
// The free rule of Dzscreen: deletes any display but the inert one.
void display_release(DzDisplay *&display);

// Dzscreen: the engine's one display: the inert one until the first stack
// file is read (display_install), never none. Dzcursors: built-in cursor shapes by number (entries
// 1-28 filled by resetcursors; the base leaves the table empty), and how
// many times a display has made the table (a cursor made again may come at
// the address of one freed, so the count tells a new table apart). The
// pointer: its place in the window under it (Dzmousex, Dzmousey) and that
// window's stack, where the last press began and in which stack, and one
// bit per button held (1 << (button - 1)). Drag and drop: the object a drag
// started from, the object and field it was dropped on, and the character
// index of the drop in that field. The number of display waits in
// progress, nested ones included. A reset also resets the queue's globals
// first.
#define DZ_DISPLAY_GLOBALS(V, O, K)                                            \
  O(DzDisplay *, Dzscreen, display_inert(), display_release)                   \
  V(DzType<DzCursor[DZ_NCURSORS]>, Dzcursors, {})                              \
  V(uint32_t, Dzcursortables, 0)                                               \
  V(int16_t, Dzmousex, 0)                                                      \
  V(int16_t, Dzmousey, 0)                                                      \
  V(int16_t, Dzclickx, 0)                                                      \
  V(int16_t, Dzclicky, 0)                                                      \
  V(uint16_t, Dzbuttonstate, 0)                                                \
  V(DzStack *, Dzmousestack, nullptr)                                          \
  V(DzStack *, Dzclickstack, nullptr)                                          \
  V(DzObject *, Dzdragsource, nullptr)                                         \
  V(DzObject *, Dzdragdest, nullptr)                                           \
  V(DzObject *, Dzdropfield, nullptr)                                          \
  V(uint32_t, Dzdropindex, 0)                                                  \
  V(uint16_t, Dzwaitdepth, 0)
DZ_GLOBALS_DECLARE(display, DZ_DISPLAY_GLOBALS)

// Counts one wait of the display for as long as it lives.
struct DzWaitCount {
  DzWaitCount() { Dzwaitdepth++; }
  ~DzWaitCount() {
    if (Dzwaitdepth > 0)
      Dzwaitdepth--;
  }
  DzWaitCount(const DzWaitCount &) = delete;
  DzWaitCount &operator=(const DzWaitCount &) = delete;
};

#endif
