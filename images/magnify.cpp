// Magnified editing: an image being painted shown eight times larger in
// the magnifier control of the palette stack "Magnify". The area shown is
// outlined on the image by a frame of moving stripes that can be dragged
// elsewhere; a press, move or release in the magnifier paints as if the
// pointer were on the image pixel under it. The magnifier control itself
// and its kind's row are here too.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "images/magnifier.h"
#include "images/paint.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/util_rect.h"
#include "objects/controlkinds.h"
#include "objects/objectprops.h"
#include "objects/stack.h"
#include "objects/stacktags.h"

namespace {

// The bit of Dzmodifierstate that turns a press in the magnifier into the end of magnified
// editing.
enum : uint16_t { MOD_COMMAND = 2 };
enum : uint32_t { S_PRESSED = 0x20 };
// One image pixel is shown as a square of M by M, so sizes are multiplied by it on the way to the
// magnifier and pointer positions divided by it on the way back.
constexpr uint16_t M = DZ_MAGNIFICATION;
constexpr int16_t FRAME = 8;  // the frame's width round the area

// The one state shared by the image side and the control. The image is set from startmagnify to
// endmagnify and the magnifier from its open to its close; either can be null while the other is
// set, so each use checks the one it needs. Neither object is owned here.
struct DzMagnifyState {
  DzImage *image = nullptr;  // the image being magnified
  DzMagnify *magnifier = nullptr;
  DzRect rect;  // the magnified area, relative to the image
  // Runs from 0 to 7 and wraps; magnifytick moves it on and drawmagnifyframe turns it into the
  // stripes' position.
  uint8_t phase = 0;
  int16_t lastx = 0, lasty = 0;  // the frame drag's previous point (card)
  // The image's point under the magnifier's pointer (card coordinates).
  int16_t mousex = 0, mousey = 0;
};
}  // namespace

// The magnifier's state: the image magnified, the magnifier and its area.
// Kept by resets, as the objects it names are.
#define MAGNIFY_PRIVATE(V, O, K) K(DzMagnifyState, Dzmagnifystate, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(magnify, DZ_GLOBALS_NONE, MAGNIFY_PRIVATE,
                               nullptr)

namespace {

const DzSlice MAGNIFY = DzSlice::fromcstr("Magnify");

// Null when the image has no stack or the palette is not found from it; callers must check.
DzStack *palette(DzImage &image) {
  DzStack *stack = image.getstack();
  return stack != nullptr ? stack->findstackbyname(MAGNIFY) : nullptr;
}

// Number properties are set here as decimal text; 16 characters hold any 32-bit number with its
// sign and the closing zero.
void setnumber(DzStack *stack, uint16_t which, int32_t n) {
  char text[16];
  snprintf(text, sizeof text, "%d", (int)n);
  stack->setstringprop(which, DzSlice::fromcstr(text));
}

// The part of the image its card shows, relative to the image.
DzRect visiblepart(DzImage &image) {
  DzRect card;
  if (DzStack *stack = image.getstack()) {
    card.width = stack->getrect().width;
    card.height = stack->getrect().height;
  }
  // The cut is made in card coordinates, then moved to the image's own. An image 300 wide at x -50
  // on a card 400 wide shows 250 pixels from card x 0, which becomes x 50 in the image.
  DzRect r = util_intersect_rects(image.getrect(), card);
  r.x = (int16_t)(r.x - image.getrect().x);
  r.y = (int16_t)(r.y - image.getrect().y);
  return r;
}

// Takes and answers a rect relative to the image, held within the part its card shows.
DzRect keepvisible(DzImage &image, const DzRect &r) {
  DzRect v = visiblepart(image);
  return util_keep_rect_inside(r, v.x, v.y, v.width, v.height);
}

// The frame's area on the card.
DzRect framearea(DzImage &image) {
  DzRect r = Dzmagnifystate.rect;
  r.x = (int16_t)(r.x + image.getrect().x);
  r.y = (int16_t)(r.y + image.getrect().y);
  // A negative inset grows the rect: an area of 32 by 32 becomes 48 by 48, starting 8 further left
  // and up, which takes in the whole frame.
  return util_inset_rect(r, (int16_t)-FRAME);
}

// Queues one tick only; magnifytick queues the next, so the stripes stop moving once a tick
// returns early.
void queuetick(DzImage &image) {
  if (!Dznoui)
    Dzscreen->delaymessage(&image, DZ_MAGNIFY_MESSAGE, (int32_t)Dzmovespeed);
}

// Runs a paint operation with the image's pointer at the point the
// magnifier's pointer shows.
template <class Op> void atimagepoint(Op op) {
  // Paint operations take the pointer from these two globals, so they are swapped for the call and
  // put back afterwards, leaving later code the real pointer.
  int16_t x = Dzmousex, y = Dzmousey;
  Dzmousex = Dzmagnifystate.mousex;
  Dzmousey = Dzmagnifystate.mousey;
  op();
  Dzmousex = x;
  Dzmousey = y;
}

bool drawing(DzImage &image) {
  return (DzImagePaint::stateof(image) & (S_POLYGON | S_SELMOVE)) != 0;
}

}  // namespace

DzMagnify *magnifier_open() { return Dzmagnifystate.magnifier; }

DzImage *DzImagePaint::magnifyimage() { return Dzmagnifystate.image; }

// The point x, y is relative to the image and becomes the middle of the area where the visible
// part allows it. Does nothing without the palette. Called again for the image already magnified,
// it sets the size and area afresh.
void DzImagePaint::startmagnify(DzImage &image, int32_t x, int32_t y) {
  DzStack *stack = palette(image);
  if (stack == nullptr)
    return;
  // Only one image is magnified at a time. The palette stays open, as it is about to be used for
  // the new image.
  if (Dzmagnifystate.image != nullptr && Dzmagnifystate.image != &image)
    endmagnify(*Dzmagnifystate.image, false);
  const DzRect &r = image.getrect();
  // Sizes are in magnifier pixels. At eight times, an image 300 wide allows a palette up to 2400
  // wide but starts it at 256, while one 20 wide starts it at 160.
  setnumber(stack, P_MAXWIDTH, r.width * M);
  setnumber(stack, P_MAXHEIGHT, r.height * M);
  setnumber(stack, P_WIDTH, std::min<int32_t>(r.width, 32) * M);
  setnumber(stack, P_HEIGHT, std::min<int32_t>(r.height, 32) * M);
  // The palette opens first: opening may close and open its magnifier
  // again, which would end the editing begun.
  DzRect over = image.getstack() != nullptr ? image.getstack()->getrect()
                                            : DzRect();
  stack->openrect(over, 4);
  Dzmagnifystate.image = &image;
  image.state |= S_MAGNIFY;
  DzRect area;
  // Taken from the size the palette has after opening, not from the one asked for, so the area
  // matches what is really shown: 256 pixels show 32 of the image.
  area.width = (uint16_t)(stack->getrect().width / M);
  area.height = (uint16_t)(stack->getrect().height / M);
  // With x at 100 and an area 32 wide the left edge falls at 84, before keepvisible moves it if
  // need be.
  area.x = (int16_t)(x - area.width / 2);
  area.y = (int16_t)(y - area.height / 2);
  Dzmagnifystate.rect = keepvisible(image, area);
  image.redrawrect(framearea(image), true);
  if (Dzmagnifystate.magnifier != nullptr)
    Dzmagnifystate.magnifier->redraw();
  queuetick(image);
}

// Ignored unless this image is the one magnified, so it can be called twice. With close false the
// palette is left alone, for a change of image or when the magnifier itself is closing.
void DzImagePaint::endmagnify(DzImage &image, bool close) {
  if (Dzmagnifystate.image != &image)
    return;
  // The frame-drag bit goes too, so that no drag outlives the frame.
  image.state &= ~(S_MAGNIFY | S_FRAMEMOVE);
  if (image.getopencount() != 0)
    image.redrawrect(framearea(image), true);
  // Cleared before the palette closes: the magnifier's close() then finds no image and does not
  // come back here.
  Dzmagnifystate.image = nullptr;
  if (close)
    if (DzStack *stack = palette(image))
      stack->close();
}

// Redraws in the magnifier what changed in the image; the area is relative to the image. With the
// magnified area at x 40, a change at x 44 and 3 wide becomes x 32 and 24 wide, counted from the
// magnifier's left edge.
void DzImagePaint::magnifyarea(DzImage &image, const DzRect &area) {
  if (Dzmagnifystate.image != &image || Dzmagnifystate.magnifier == nullptr)
    return;
  DzRect r = area;
  r.x = (int16_t)(r.x - Dzmagnifystate.rect.x);
  r.y = (int16_t)(r.y - Dzmagnifystate.rect.y);
  // Clipped while still in image pixels; a change wholly outside the magnified area leaves nothing
  // to redraw.
  r = util_clip_rect(r, 0, 0, Dzmagnifystate.rect.width,
                     Dzmagnifystate.rect.height);
  if (r.width == 0 || r.height == 0)
    return;
  r = util_scale_rect(r, (int16_t)M);
  r.x = (int16_t)(r.x + Dzmagnifystate.magnifier->getrect().x);
  r.y = (int16_t)(r.y + Dzmagnifystate.magnifier->getrect().y);
  Dzmagnifystate.magnifier->redrawrect(r, true);
}

// Each pixel of the area a square of M by M, those over the dirty part.
void DzImagePaint::drawmagnified(DzDrawContext *dc, const DzRect &magnifier,
                                 const DzRect &dirty) {
  DzImage *image = Dzmagnifystate.image;
  if (image == nullptr || image->imagepixmap == nullptr)
    return;
  // Only pixels that exist in the image are fetched, so this can be smaller than the magnified
  // area.
  DzRect area = util_intersect_rects(Dzmagnifystate.rect, bounds(*image));
  if (area.width == 0 || area.height == 0)
    return;
  DzBitmap *pixels = Dzscreen->getimage(image->imagepixmap, area.x, area.y,
                                        area.width, area.height);
  if (pixels == nullptr)
    return;
  DzRect shown = util_intersect_rects(dirty, magnifier);
  // The card position of the first fetched pixel. It is offset when the fetched part starts
  // further in than the magnified area, so each pixel keeps its place.
  int32_t ox = magnifier.x + (area.x - Dzmagnifystate.rect.x) * M;
  int32_t oy = magnifier.y + (area.y - Dzmagnifystate.rect.y) * M;
  // The first cell is rounded down and the end rounded up, so cells partly under the dirty rect
  // are drawn whole. With ox 0 and a dirty part from 10 to 30, left is 1 and right is 4: columns 1
  // to 3, covering 8 to 32.
  int32_t left = std::max<int32_t>(0, (shown.x - ox) / M);
  int32_t top = std::max<int32_t>(0, (shown.y - oy) / M);
  int32_t right = std::min<int32_t>(area.width,
                                    (shown.x + shown.width - ox + M - 1) / M);
  int32_t bottom = std::min<int32_t>(area.height,
                                     (shown.y + shown.height - oy + M - 1) / M);
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  for (int32_t y = top; y < bottom; y++)
    for (int32_t x = left; x < right; x++) {
      uint32_t p = DzDisplay::getpixel(pixels, (int16_t)x, (int16_t)y);
      DzColor c;
      c.pixel = p;
      // Widens 8 bits to 16 over the full range: 255 times 257 is 65535, and 0 stays 0.
      c.red = (uint16_t)(((p >> 16) & 0xff) * 257);
      c.green = (uint16_t)(((p >> 8) & 0xff) * 257);
      c.blue = (uint16_t)((p & 0xff) * 257);
      dc->setforeground(c);
      DzRect cell;
      cell.x = (int16_t)(ox + x * M);
      cell.y = (int16_t)(oy + y * M);
      cell.width = cell.height = M;
      dc->fillrect(cell);
    }
  // The fetched pixels are freed here; a return added after getimage has to free them as well.
  Dzscreen->destroyimage(pixels);
}

// Eight outlines round the area, black and white in stripes two pixels
// wide that move on with the phase.
void DzImagePaint::drawmagnifyframe(DzImage &image, DzDrawContext *dc) {
  if (Dzmagnifystate.image != &image)
    return;
  DzRect r = Dzmagnifystate.rect;
  r.x = (int16_t)(r.x + image.getrect().x);
  r.y = (int16_t)(r.y + image.getrect().y);
  // The first outline lies one pixel outside the area, so the frame never covers the pixels being
  // magnified.
  r = util_inset_rect(r, -1);
  dc->setlineatts(0, 1, 0, 0);
  dc->setfillstyle(DZ_FILL_SOLID, nullptr, 0, 0);
  for (int n = FRAME - 1; n >= 0; n--) {
    // The innermost outline has n 7. At phase 0, outlines 7 and 6 are black, 5 and 4 white, 3 and
    // 2 black, 1 and 0 white; at phase 1 the black ones are 6, 5, 2 and 1, one pixel further out.
    // The pattern repeats every 4 steps, so the phase wraps from 7 to 0 without a jump.
    dc->setforeground(((n + Dzmagnifystate.phase) & 2) ? dc->getblack()
                                                       : dc->getwhite());
    dc->drawrect(r);
    r = util_inset_rect(r, -1);
  }
}

void DzImagePaint::magnifytick(DzImage &image) {
  // Returning without queuing another tick is what ends the animation.
  if (Dzmagnifystate.image != &image || image.getopencount() == 0)
    return;
  // With S_FLOATING set the stripes stand still, but the redraw and the ticks go on.
  if (!(image.state & S_FLOATING))
    Dzmagnifystate.phase = (uint8_t)((Dzmagnifystate.phase + 1) & 7);
  image.redrawrect(framearea(image), true);
  queuetick(image);
}

// ---- the magnifier's pointer ----------------------------------------------------

bool DzImagePaint::magmousemove(int16_t x, int16_t y) {
  // Takes a point relative to the magnifier's corner. The image point is stored even when nothing
  // is being drawn, because presses and releases bring no position and use the one stored here.
  DzImage *image = Dzmagnifystate.image;
  if (image == nullptr)
    return false;
  // With the image at x 100, the area at x 40 and the pointer 19 pixels into the magnifier, 19 / 8
  // gives 2 and the point is 142.
  Dzmagnifystate.mousex = (int16_t)(image->getrect().x + Dzmagnifystate.rect.x +
                                    x / M);
  Dzmagnifystate.mousey = (int16_t)(image->getrect().y + Dzmagnifystate.rect.y +
                                    y / M);
  if (drawing(*image))
    atimagepoint([&] { paintdrag(*image); });
  return true;
}

bool DzImagePaint::magmousedown(uint16_t which) {
  DzImage *image = Dzmagnifystate.image;
  // A second button pressed while one is held is refused until magmouseup clears the bit.
  if (image == nullptr || (image->state & S_MOUSE_DOWN))
    return false;
  // Tested before S_MOUSE_DOWN is set, so ending the editing this way leaves no button marked as
  // held. Closing the palette can close the magnifier too, so nothing is touched afterwards.
  if (Dzmodifierstate & MOD_COMMAND) {
    endmagnify(*image, true);
    return false;
  }
  image->state |= S_MOUSE_DOWN;
  if (which == 2)
    return false;
  atimagepoint([&] { paintdown(*image, which); });
  return true;
}

bool DzImagePaint::magmouseup(uint16_t which) {
  DzImage *image = Dzmagnifystate.image;
  if (image == nullptr)
    return false;
  // Cleared before the test for drawing, so a press that painted nothing, such as button 2, is
  // released too.
  image->state &= ~S_MOUSE_DOWN;
  if (!drawing(*image))
    return false;
  // A release does not finish a polygon; it still counts as handled.
  if (image->gettool() != PT_POLYGON)
    atimagepoint([&] { paintup(*image); });
  return true;
}

// Only answers whether the double press belongs to a polygon under way; the work is done on the
// release, in magdoubleup.
bool DzImagePaint::magdoubledown(uint16_t which) {
  DzImage *image = Dzmagnifystate.image;
  return image != nullptr && (image->state & S_POLYGON) &&
         image->gettool() == PT_POLYGON && (which == 1 || which == 3);
}

bool DzImagePaint::magdoubleup(uint16_t which) {
  DzImage *image = Dzmagnifystate.image;
  if (image == nullptr)
    return false;
  bool done = false;
  atimagepoint([&] { done = paintdouble(*image, which); });
  return done;
}

// ---- dragging the frame -----------------------------------------------------------

bool DzImagePaint::framedown(DzImage &image) {
  if (Dzmagnifystate.image != &image)
    return false;
  DzPoint at = toimage(image, Dzmousex, Dzmousey);
  DzRect grown = util_inset_rect(Dzmagnifystate.rect, (int16_t)-FRAME);
  // Only the ring counts: for an area from 40 to 72 across, a press is taken between 32 and 80 but
  // not inside the area itself, where it is left for painting.
  if (util_point_in_rect(Dzmagnifystate.rect, at.x, at.y) ||
      !util_point_in_rect(grown, at.x, at.y))
    return false;
  image.state |= S_FRAMEMOVE;
  Dzmagnifystate.lastx = Dzmousex;
  Dzmagnifystate.lasty = Dzmousey;
  return true;
}

void DzImagePaint::framedrag(DzImage &image) {
  if (Dzmagnifystate.image != &image)
    return;
  // Noted before the area moves, so that the redraw below covers both the old frame and the new
  // one.
  DzRect old = framearea(image);
  DzRect moved = Dzmagnifystate.rect;
  moved.x = (int16_t)(moved.x + Dzmousex - Dzmagnifystate.lastx);
  moved.y = (int16_t)(moved.y + Dzmousey - Dzmagnifystate.lasty);
  moved = keepvisible(image, moved);
  // The previous point moves on by what the frame really moved, not the pointer. If the pointer
  // goes from 200 to 210 but only 4 pixels fit, it becomes 204; coming back to 206 still asks for
  // 2 to the right, so the frame waits at the edge until the pointer returns to it.
  Dzmagnifystate.lastx = (int16_t)(Dzmagnifystate.lastx + moved.x -
                                   Dzmagnifystate.rect.x);
  Dzmagnifystate.lasty = (int16_t)(Dzmagnifystate.lasty + moved.y -
                                   Dzmagnifystate.rect.y);
  Dzmagnifystate.rect = moved;
  image.redrawrect(util_union_rects(old, framearea(image)), true);
  if (Dzmagnifystate.magnifier != nullptr)
    Dzmagnifystate.magnifier->redraw();
}

void DzImagePaint::frameup(DzImage &image) { image.state &= ~S_FRAMEMOVE; }

// ---- the control ------------------------------------------------------------------

uint16_t DzMagnify::gettype() const { return CT_MAGNIFY; }
const char *DzMagnify::gettypestring() const { return "magnifier"; }

// The magnifier opened last is the one in use.
void DzMagnify::open() {
  DzControl::open();
  Dzmagnifystate.magnifier = this;
  cursorset = false;
}

// The open magnifier closing ends magnified editing; the palette stays.
void DzMagnify::close() {
  DzControl::close();
  // Another magnifier may have opened since; its editing must not end with this one.
  if (Dzmagnifystate.magnifier != this)
    return;
  if (Dzmagnifystate.image != nullptr)
    DzImagePaint::endmagnify(*Dzmagnifystate.image, false);
  Dzmagnifystate.magnifier = nullptr;
}

bool DzMagnify::mousemove(int16_t x, int16_t y) {
  mx = x;
  my = y;
  if (Dzmagnifystate.image == nullptr)
    return false;
  cursorset = true;
  // The pointer comes in card coordinates and is passed on relative to the control's corner.
  return DzImagePaint::magmousemove((int16_t)(x - rect.x),
                                    (int16_t)(y - rect.y));
}

void DzMagnify::mouseleave() {
  cursorset = false;
  DzControl::mouseleave();
}

bool DzMagnify::mousedown(uint16_t which) {
  return Dzmagnifystate.image != nullptr && DzImagePaint::magmousedown(which);
}

bool DzMagnify::mouseup(uint16_t which) {
  return Dzmagnifystate.image != nullptr && DzImagePaint::magmouseup(which);
}

bool DzMagnify::doubledown(uint16_t which) {
  return Dzmagnifystate.image != nullptr && DzImagePaint::magdoubledown(which);
}

bool DzMagnify::doubleup(uint16_t which) {
  return Dzmagnifystate.image != nullptr && DzImagePaint::magdoubleup(which);
}

void DzMagnify::draw(DzDrawContext *dc, const DzRect &dirty) {
  if (Dzmagnifystate.image != nullptr)
    DzImagePaint::drawmagnified(dc, rect, dirty);
}

// The copy is not the magnifier in use until it is opened itself.
DzControl *DzMagnify::clone(bool attach, uint16_t placement) {
  DzMagnify *copy = new DzMagnify(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}

// The record holds the object part only: no property sets.
DzIOStatus DzMagnify::loadrecord(DzStream *stream, const char *version) {
  DzRecordReader r(stream);
  r.read([&](DzStream *s) { return load(s, version); });
  return r.status();
}

// The tag byte goes before the object part; loadrecord does not read it, so its stream must
// already be past the tag.
DzIOStatus DzMagnify::saverecord(DzStream *stream) {
  DzRecordWriter w(stream);
  return w.writeuint8(TAG_MAGNIFIER)
      .write([this](DzStream *s) { return save(s); })
      .status();
}

namespace {

DzObject *makemagnifier() { return new DzMagnify; }

}  // namespace

void magnifier_register() {
  DzControlKind row;
  row.type = CT_MAGNIFY;
  row.word = "magnifier";
  row.tag = TAG_MAGNIFIER;
  row.make = makemagnifier;
  row.caps = KC_SHOWS_TOOL;
  // The kind has no property rows of its own and uses those common to controls.
  row.props = control_proplink();
  controlkinds_register(row);
}
