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
  S_LIFTED = 0x2000,    // the selection's pixels are lifted out
  S_SELMOVE = 0x8000,   // the selection is being dragged
  S_POLYGON = 0x20000,  // a stroke, shape, outline or polygon is under way
  S_PAINT_DRAG = 0x28000,
  S_FLOATING = 0x40000,  // the image holds the paint selection
};

// The timer message that steps the selection's outline.
#define DZ_MARQUEE_MESSAGE "internal"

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

  // ---- the paint selection (images/paintselect.cpp) ----
  static void selectdown(DzImage &image);
  static void selectdrag(DzImage &image);
  static void selectup(DzImage &image);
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

  // ---- the editing commands on a whole picture (images/imageedit.cpp) ----
  // The picture as premultiplied 32-bit words (no mask: alpha 0 is
  // transparent); false without pixels.
  static bool getpicture(DzImage &image, DzDecodedImage &out);
  // Takes the words back as the picture, the rect made the given one.
  static void setpicture(DzImage &image, DzDecodedImage &in, const DzRect &r);
  static bool flipwhole(DzImage &image, bool horizontal);
  static bool rotatewhole(DzImage &image, int32_t degrees);
  static bool cropwhole(DzImage &image, const DzRect &r);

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

  // The image's fields for the helpers of the paint files.
  static DzDrawable *&maskpix(DzImage &i) { return i.maskpixmap; }
  static DzDrawable *&pixmap(DzImage &i) { return i.imagepixmap; }
  static DzBitmap *&maskbits(DzImage &i) { return i.maskbitmap; }
  static uint32_t &stateof(DzImage &i) { return i.state; }
  static const DzRect &rectof(DzImage &i) { return i.rect; }
};

#endif
