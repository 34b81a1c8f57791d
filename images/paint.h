// What the paint tools, the paint selection and the editing commands do to
// an image: one friend of the image that holds every operation, so that
// the image's own header stays small. The state of painting (the image
// being painted, the selection, the stroke, the undo copies) is one set for
// the engine, as only one image paints at a time; it lives in
// images/painttools.cpp.
#ifndef DZ_IMAGES_PAINT_H
#define DZ_IMAGES_PAINT_H

#include <cstdint>

#include "images/image.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "platform/globaltable.h"

struct DzDecodedImage;
struct DzUndostate;

// The tools that paint into an image.
enum : uint16_t {
  PT_BRUSH = 2,
  PT_BUCKET = 3,
  PT_CURVE = 5,
  PT_DROPPER = 6,
  PT_ERASER = 7,
  PT_LASSO = 12,
  PT_LINE = 13,
  PT_OVAL = 14,
  PT_PENCIL = 15,
  PT_POLYGON = 17,
  PT_RECTANGLE = 18,
  PT_REGULAR_POLYGON = 19,
  PT_ROUND_RECT = 20,
  PT_SELECT = 24,
  PT_SPRAY = 25,
  PT_TEXT = 26,
};

// State bits of an image while it is painted.
enum : uint32_t {
  S_LIFTED = 0x2000,      // the selection's pixels are lifted out
  S_MAGNIFY = 0x4000,     // the image is shown in the magnifier
  S_SELMOVE = 0x8000,     // the selection is being dragged
  S_FRAMEMOVE = 0x10000,  // the magnified area's frame is being dragged
  S_POLYGON = 0x20000,    // a stroke, shape, outline or polygon is under way
  S_PAINT_DRAG = 0x38000,
  S_FLOATING = 0x40000,  // the image holds the paint selection
};

// The timer messages that step the selection's outline and the frame of
// the magnified area.
#define DZ_MARQUEE_MESSAGE "internal"
#define DZ_MAGNIFY_MESSAGE "internal2"

// How many times larger the magnifier shows the pixels.
constexpr uint16_t DZ_MAGNIFICATION = 8;

// The tables of the painting state (file-private rows, kept by resets).
DZ_GLOBALS_DECLARE(painttools, DZ_GLOBALS_NONE)
DZ_GLOBALS_DECLARE(paintselect, DZ_GLOBALS_NONE)
DZ_GLOBALS_DECLARE(painttext, DZ_GLOBALS_NONE)

// The undo record of a paint action.
constexpr int32_t UK_PAINT = 7;

struct DzImagePaint {
  // Whether the tool paints into images.
  static bool ispainttool(uint16_t tool);

  // ---- the pointer (images/painttools.cpp) ----
  static void paintdown(DzImage &image, uint16_t which);
  static void paintdrag(DzImage &image);
  static void paintup(DzImage &image);
  // A double click ends a polygon.
  static bool paintdouble(DzImage &image, uint16_t which);
  // Draws the lifted selection and its outline over the picture.
  static void drawselection(DzImage &image, DzDrawContext *dc);
  // The image goes away or closes: painting state that refers to it ends.
  static void forget(DzImage &image);
  static void undo(DzImage &image, DzUndostate *state);
  static void freeundo(DzImage &image, DzUndostate *state);

  // ---- the text tool (images/painttext.cpp) ----
  // A press starts a text at the point; the keys typed then paint it.
  static void textdown(DzImage &image);
  // Whether the image is taking typed text.
  static bool typing(DzImage &image);
  // A key typed into the text: characters, Return, Backspace; false for
  // any other key.
  static bool typekey(DzImage &image, const char *string, uint32_t key);
  // The text, if any, is finished where it is.
  static void endtext();

  // ---- magnified editing (images/magnify.cpp) ----
  // Opens the palette stack "Magnify" over the image's stack, showing the
  // area around the point (image coordinates); nothing without that stack.
  static void startmagnify(DzImage &image, int32_t x, int32_t y);
  // Ends it; with close the palette closes too.
  static void endmagnify(DzImage &image, bool close);
  // The image being magnified, or none.
  static DzImage *magnifyimage();
  // The magnifier shows the changed area (image coordinates) again.
  static void magnifyarea(DzImage &image, const DzRect &area);
  // The enlarged pixels over the dirty area of the magnifier.
  static void drawmagnified(DzDrawContext *dc, const DzRect &magnifier,
                            const DzRect &dirty);
  // The striped frame round the magnified area on the image.
  static void drawmagnifyframe(DzImage &image, DzDrawContext *dc);
  // A step of the frame's stripes.
  static void magnifytick(DzImage &image);
  // The magnifier's pointer, at (x, y) from its top left corner.
  static bool magmousemove(int16_t x, int16_t y);
  static bool magmousedown(uint16_t which);
  static bool magmouseup(uint16_t which);
  static bool magdoubledown(uint16_t which);
  static bool magdoubleup(uint16_t which);
  // A press on the image just outside the magnified area drags its frame.
  static bool framedown(DzImage &image);
  static void framedrag(DzImage &image);
  static void frameup(DzImage &image);

  // ---- the paint selection (images/paintselect.cpp) ----
  static void selectdown(DzImage &image);
  static void selectdrag(DzImage &image);
  static void selectup(DzImage &image);
  // The lasso: a free outline whose inside becomes the selection, lifted.
  static void lassodown(DzImage &image);
  static void lassodrag(DzImage &image);
  static void lassoup(DzImage &image);
  static void liftselection(DzImage &image, bool clear);
  static void grabselection(DzImage &image);
  static void pastedown(DzImage &image);
  static void clearselection(DzImage &image);
  static void dropselection(DzImage &image);
  // The selection's pixels mirrored or turned in place.
  static bool flipselection(DzImage &image, bool horizontal);
  static bool rotateselection(DzImage &image, int32_t degrees);
  // A step of the outline's dashes while the image holds the selection.
  static void marqueetick(DzImage &image);
  // The image that holds the paint selection, or none.
  static DzImage *selectionimage();
  // The clipboard: the selection's pixels (copy, cut, delete), and an
  // image's picture pasted as a lifted selection centred on the image.
  static void copyimage(DzImage &image);
  static void cutimage(DzImage &image);
  static void delimage(DzImage &image);
  static void pasteimage(DzImage &image, DzImage &pasted);

  // ---- the editing commands on a whole picture (images/imageedit.cpp) ----
  // The picture as premultiplied 32-bit words (no mask: alpha 0 is
  // transparent); false without pixels.
  static bool getpicture(DzImage &image, DzDecodedImage &out);
  // Takes the words back as the picture, the rect made the given one.
  static void setpicture(DzImage &image, DzDecodedImage &in, const DzRect &r);
  // The pixels shown, taken out of the image (its pixmaps are gone): the
  // pixel words (0xFFRRGGBB, white where hidden), the mask (none: all
  // shows) and the alpha (none: opaque). False, nothing taken, when the
  // image shows no pixels of its own (a PICT, pixmaps given by id).
  struct Shown {
    DzBitmap *pixels = nullptr, *mask = nullptr, *alpha = nullptr;
  };
  static bool takeshown(DzImage &image, Shown &out);
  // Moved pixels back as the image's picture of their size, the rect made
  // r; they are stored when next needed (a save, a copy, the last close).
  static void putshown(DzImage &image, Shown &in, const DzRect &r);
  static bool flipwhole(DzImage &image, bool horizontal);
  static bool rotatewhole(DzImage &image, int32_t degrees);
  static bool cropwhole(DzImage &image, const DzRect &r);

  // ---- patterns (images/patterncache.cpp) ----
  // A new pixmap of the picture at the size it shows; none without one.
  static DzDrawable *patternof(DzImage &image);
  // A display cursor of the picture (opaque where it shows), its hot spot
  // the image's; none without pixels.
  static DzCursor cursorof(DzImage &image);

  // ---- shared by the tools and the selection ----
  // Opens the pixmaps for painting: shown at their own size, no alpha,
  // the stored data dropped and the image marked edited.
  static void beginedit(DzImage &image);
  // Records the pixmaps as they are as the one paint undo record.
  static void saveundo(DzImage &image);
  // The mask bitmap read again from the mask pixmap.
  static void readmask(DzImage &image);
  // Redraws the area of the image (image coordinates).
  static void redrawarea(DzImage &image, const DzRect &area);
  // A drawing context on a pixmap for painting (no smoothing); none
  // without the pixmap.
  static DzDrawContext *opencontext(DzDrawable *d);
  // Runs draw(context, mask) on the mask pixmap, then on the picture.
  template <class Draw> static void eachlayer(DzImage &image, Draw draw) {
    for (int layer = 0; layer < 2; layer++) {
      bool mask = layer == 0;
      DzDrawContext *dc = opencontext(mask ? image.maskpixmap
                                           : image.imagepixmap);
      if (dc == nullptr)
        continue;
      draw(dc, mask);
      Dzscreen->freecontext(dc);
    }
  }
  // A point of the card in the image's coordinates.
  static DzPoint toimage(DzImage &image, int32_t x, int32_t y) {
    DzPoint p;
    p.x = (int16_t)(x - image.rect.x);
    p.y = (int16_t)(y - image.rect.y);
    return p;
  }
  // The whole picture (image coordinates).
  static DzRect bounds(DzImage &image) {
    DzRect r;
    r.width = image.pixelwidth;
    r.height = image.pixelheight;
    return r;
  }
  // Copies of both pixmaps (made, or made again, at the picture's size)
  // and the area of them put back into the picture.
  static void keepcopy(DzImage &image, DzDrawable *&mask, DzDrawable *&pixels);
  static void putback(DzImage &image, DzDrawable *mask, DzDrawable *pixels,
                      const DzRect &area);

  // The image's fields for the helpers of the paint files.
  static DzDrawable *&maskpix(DzImage &i) { return i.maskpixmap; }
  static DzDrawable *&pixmap(DzImage &i) { return i.imagepixmap; }
  static DzBitmap *&maskbits(DzImage &i) { return i.maskbitmap; }
  static uint32_t &stateof(DzImage &i) { return i.state; }
  static const DzRect &rectof(DzImage &i) { return i.rect; }
};

#endif
