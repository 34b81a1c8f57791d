// The scrollbar control: a number inside a range, shown as a plain
// scrollbar (two arrow boxes, a trough and a draggable thumb), a scale (a
// slider that can show its value) or a progress bar. The same class serves
// fields and groups as their own scrollbars.
//
// Using it as an own scrollbar (a field or a group):
//   DzScrollbar *sb = new DzScrollbar;     // 20 x 20, range 0..65535
//   sb->setparent(owner);                   // the owner, not in its children
//   sb->allowmessages(false);               // scripts never see it
//   sb->setflag(false, F_TRAVERSAL_ON);
//   sb->setrect(...); sb->open();
//   sb->setthumb(scroll, visible, lineheight, contentsize);  // pixel units
//   ... route the pointer to it: mousemove / mousedown / mouseup ...
//   double scroll; sb->getthumb(scroll);    // read back after each step
// While its messages are blocked the scrollbar behaves as under the browse
// tool and sends nothing; after each auto-repeat step it calls its owner's
// readscrollbars (DzControl::readscrollbars, a no-op until an owner
// overrides it).
//
// Values are doubles in the scrollbar's own units: thumbPosition is the
// value at the top or left of the thumb, thumbSize the share of the range
// the thumb covers, lineInc and pageInc the steps of the arrows and the
// trough. The drawing is controls/scrollbardraw.cpp, the property rows and
// the kind's registry row controls/scrollbarregister.cpp.
#ifndef DZ_CONTROLS_SCROLLBAR_H
#define DZ_CONTROLS_SCROLLBAR_H

#include <cstdint>
#include <memory>
#include <string>

#include "objects/control.h"
#include "platform/globaltable.h"

// Bits of the flags word that a scrollbar uses (saved in its record).
enum : uint32_t {
  F_ORIENTATION = 0x7,     // 1 horizontal, 0 vertical
  F_HAS_VALUES = 0x4000,   // the record carries the four values
  F_SCALE = 0x8000,        // style scale
  F_HAS_RANGE = 0x10000,   // the record carries start, end, numberFormat
  F_SHOW_VALUE = 0x20000,  // showValue (scale only)
  F_PROGRESS = 0x40000,    // style progress
};

// Run-time state bits of a scrollbar.
enum : uint32_t {
  S_MOUSE_DOWN = 0x20,  // a button went down on it and is not released
  S_HILITE = 0x40,
  S_THUMB_DRAG = 0x2000,
  S_GRABBED = 0x40000000,  // the mouse is grabbed by an edit operation
};

// What the pressed button is doing (Dzscrollbarmode).
enum : uint16_t {
  SM_NONE = 0,  // nothing, or dragging the thumb
  SM_BEGINNING = 1,
  SM_END = 2,
  SM_LINE_DEC = 3,
  SM_LINE_INC = 4,
  SM_PAGE_DEC = 5,
  SM_PAGE_INC = 6,
};

// Looks (Dzlookandfeel).
enum : int16_t {
  LOOK_MOTIF = 2,
  LOOK_MAC = 4,
  LOOK_WIN95 = 5,
};

enum : uint16_t { SCROLLBAR_THUMB_FIXED = 17 };

class DzScrollbar : public DzControl {
public:
  // A 20 x 20 scrollbar with traversalOn, horizontal until drawn, range
  // 0..65535, thumb 8192 at 0, line 512, page 8192.
  DzScrollbar();
  DzScrollbar(const DzScrollbar &src);
  ~DzScrollbar() override;
  DzScrollbar &operator=(const DzScrollbar &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  // The first opening sets the border width to 2, turns a 16-pixel side
  // into 20 and computes the bar's thickness.
  void open() override;
  bool keydown(const char *string, uint32_t key) override;
  bool mousemove(int16_t x, int16_t y) override;
  void mouseleave() override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  bool doubledown(uint16_t which) override;
  bool doubleup(uint16_t which) override;
  // "internal" and "internal2": one auto-repeat step of a held arrow or
  // trough.
  void timer(const char *message, DzParameter *params) override;
  void setrect(const DzRect &r) override;
  void draw(DzDrawContext *dc, const DzRect &dirty) override;
  // Draws with snapshot set: no ink, opacity layer or selection handles.
  void drawscrollbar(DzDrawContext *dc, bool snapshot);
  DzControl *clone(bool attach, uint16_t placement) override;
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

  // ---- For owners and the property rows ----
  void getthumb(double &pos) const { pos = thumbpos; }
  // Sets the thumb in the owner's units (scroll offset, visible size, line
  // height, content size): thumbPosition, thumbSize and pageInc, lineInc,
  // endValue; no redraw and no message.
  void setthumb(double pos, double size, double line, double end) override;
  // Moves the thumb to pos without clamping and without a message,
  // redrawing the old and new thumb areas.
  void movethumb(double pos) override;
  double thumbposition() const override { return thumbpos; }
  // Changes the border width keeping the scrollbar's outer extent along
  // its thickness centred (fields and groups lay out with it).
  void setbarborder(uint8_t w) override;
  // Clamps value into the range, redraws and sends message with the new
  // value ("scrollbarDrag" also follows a passed or unhandled other one).
  // A closed or hidden scrollbar changes silently.
  void setposition(double value, const char *message);
  void computethickness();
  // The rect of the bar proper (without the value text of a scale).
  DzRect getbarrect();
  // The thumb for a position; a length of 0 when there is no thumb.
  DzRect computethumb(double pos);
  // Sets or clears F_DISABLED: a plain scrollbar whose thumb covers the
  // whole range is disabled (except under the Motif look).
  void updatedisabled();
  // Back to the range 0..65535 without start and end texts.
  void resetrange();
  // Redraws the arrow box of SM_LINE_DEC or SM_LINE_INC.
  void redrawarrow(uint16_t mode);

  bool isvertical() const { return (flags & F_ORIENTATION) == 0; }
  bool isscale() const { return (flags & F_SCALE) != 0; }
  bool isprogress() const { return (flags & F_PROGRESS) != 0; }
  // The value formatted by the numberFormat.
  std::string formatvalue(double value) const;

private:
  friend struct DzScrollbarProps;

  // ---- Drawing steps (controls/scrollbardraw.cpp) ----
  // drawscrollbar's parts, back to front.
  void drawtrough(DzDrawContext *dc, const DzRect &in);
  void drawarrowboxes(DzDrawContext *dc, const DzRect &in);
  void drawprogressbar(DzDrawContext *dc, const DzRect &in);
  void drawthumbpart(DzDrawContext *dc, const DzRect &in);
  void drawscalegrip(DzDrawContext *dc, const DzRect &t);
  void drawframe(DzDrawContext *dc, const DzRect &r);
  void drawvalue(DzDrawContext *dc, const DzRect &thumb);
  void drawticks(DzDrawContext *dc, const DzRect &thumb);
  void drawmacthumb(DzDrawContext *dc, const DzRect &thumb);
  void drawprogress(DzDrawContext *dc, const DzRect &r, int16_t end);
  void drawmacprogress(DzDrawContext *dc, const DzRect &r, int16_t end);
  void drawscale(DzDrawContext *dc, const DzRect &bar, const DzRect &thumb);
  void drawmacscale(DzDrawContext *dc, const DzRect &bar, const DzRect &thumb);
  // An arrow (in its box with withbox) of a scrollbar: direction 0 up, 1
  // down, 2 left, 3 right.
  void drawarrow(DzDrawContext *dc, int16_t x, int16_t y, uint16_t size,
                 uint16_t direction, bool withbox, bool pressed);
  void drawmotifarrow(DzDrawContext *dc, int16_t x, int16_t y, uint16_t size,
                      uint16_t direction, bool pressed);
  void drawflatarrow(DzDrawContext *dc, int16_t x, int16_t y, uint16_t size,
                     uint16_t direction, bool withbox, bool pressed);

  // The tool that applies: browse for an own scrollbar of a field or group.
  uint16_t currenttool();
  // The bar's start, length and side along its orientation.
  void barspan(const DzRect &r, int32_t &start, int32_t &length,
               int32_t &side) const;
  // Sends the message with the value; "scrollbarDrag" too when it was
  // passed or not handled.
  void sendvalue(const char *message);
  void lineorpagestep(uint16_t mode);
  bool iswithin(int16_t x, int16_t y) const;

  double thumbpos = 0;
  double thumbsize = 8192;
  double lineinc = 512;
  double pageinc = 8192;
  uint16_t barthickness = 0;
  uint16_t nfwidth = 0;
  uint16_t nfmaxdecimals = 0;
  uint16_t nfmindecimals = 0;
  std::unique_ptr<char[]> startstring;
  std::unique_ptr<char[]> endstring;
  double startvalue = 0;
  double endvalue = 65535;
  uint8_t hover = 0;
};

// The property rows of the kind (controls/scrollbarregister.cpp).
const DzPropLink *scrollbar_proplink();

// A copy of a NUL-terminated text, or none for none.
std::unique_ptr<char[]> scrollbar_copytext(const char *text);

// The template scrollbar that new scrollbars copy.
DzScrollbar *scrollbar_template();

// The tracking state of the one scrollbar whose button is held.
#define DZ_SCROLLBAR_GLOBALS(V, O, K)                                          \
  V(uint16_t, Dzscrollbarmode, SM_NONE)                                        \
  V(double, Dzscrollbaranchor, 0)                                              \
  V(uint32_t, Dzscrollbarhoverpart, 0)
DZ_GLOBALS_DECLARE(scrollbar, DZ_SCROLLBAR_GLOBALS)

#endif
