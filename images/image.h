// The image control: a picture on a card. It keeps the picture in two
// forms: the stored data that go into the stack file (a GIF, JPEG or PNG
// file kept whole, or the engine's own run-length forms) and, while it is
// shown, pixmaps of the display made from them (the image pixmap, a 1-bit
// mask pixmap, the mask as a 1-bit bitmap and an optional 8-bit alpha
// bitmap). Shown at a size other than its pixels, the unscaled pixmaps are
// kept aside as the base pixmaps and every new size is made from them.
//
// The stored forms and the passage between data and pixmaps are in
// images/imagedata.cpp, the record in images/imagerecord.cpp, the
// properties in images/imageprops.cpp.
#ifndef DZ_IMAGES_IMAGE_H
#define DZ_IMAGES_IMAGE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/control.h"
#include "objects/imageowner.h"
#include "platform/globaltable.h"

struct DzBitmap;
struct DzDrawable;
struct DzDecodedImage;
struct DzImport;
class DzByteSink;
// A picture decoded when its file was imported (images/imagedata.cpp).
struct DzImportedPicture;
struct DzImportedDrop {
  void operator()(DzImportedPicture *picture) const;
};
struct DzUndostate;
class DzPropLink;

// Bits of the object's flag word that belong to the image.
enum : uint32_t {
  F_DONT_DITHER = 0x4000,
  F_TRUE_COLOR = 0x8000,
  F_HAS_FILENAME = 0x10000,
  F_COMPRESSION = 0x460000,  // the kind of the stored block
  F_GIF = 0x20000,
  F_JPEG = 0x40000,
  F_PNG = 0x60000,
  F_PICT = 0x400000,
  F_WIDE_INDEX = 0x80000,
  F_REPEAT_COUNT = 0x100000,
  F_PALINDROME = 0x200000,
  F_PIXEL_SIZE = 0x800000,
  F_ALWAYS_BUFFER = 0x1000000,
  F_CONSTANT_MASK = 0x2000000,
  F_ANGLE = 0x4000000,
};

// Bits of the control's state word that belong to the image.
enum : uint32_t {
  S_MOUSE_DOWN = 0x20,
  S_EXT_MASK = 0x100000,
  S_EXT_IMAGE = 0x200000,
  S_EDITED = 0x400000,
  // True-colour pixels taken whole (a snapshot, imageData) are shown but
  // not yet stored: their stored form is the 32-bit runs of the pixmap,
  // made when it is needed.
  S_UNSTORED = 0x800000,
  S_BACKWARDS = 0x1000000,  // a palindrome animation runs backwards
  S_ANIMATING = 0x2000000,  // the next frame is owed a timer when drawn
};

// One frame of an animation: its pixmaps (owned) and mask bitmap, and how
// long it shows, in hundredths of a second.
struct DzImageFrame {
  DzBitmap *maskbitmap = nullptr;
  DzDrawable *maskpixmap = nullptr;
  DzDrawable *imagepixmap = nullptr;
  int16_t delay = 1;
};

// Bytes of a stored block that the engine takes from outside at most: an
// image of the largest size in 32-bit runs.
class DzImage : public DzControl, public DzImageOwner {
public:
  DzImage();
  // A copy: the stored data, hot spot, angle, pixel size and file name;
  // no pixmaps, resize quality "good".
  DzImage(const DzImage &src);
  ~DzImage() override;
  DzImage &operator=(const DzImage &) = delete;

  uint16_t gettype() const override;
  const char *gettypestring() const override;
  void open() override;
  void close() override;
  bool mousedown(uint16_t which) override;
  bool mouseup(uint16_t which) override;
  // Under a paint tool the pointer paints (images/painttools.cpp).
  bool mousemove(int16_t x, int16_t y) override;
  bool doubledown(uint16_t which) override;
  bool doubleup(uint16_t which) override;
  // Under the text tool the keys typed paint text (images/painttext.cpp).
  bool keydown(const char *string, uint32_t key) override;
  void focusout() override;
  // The paint selection's outline marches on "internal".
  void timer(const char *message, DzParameter *params) override;
  void undo(DzUndostate *state) override;
  void freeundo(DzUndostate *state) override;
  void setrect(const DzRect &r) override;
  void draw(DzDrawContext *dc, const DzRect &dirty) override;
  DzControl *clone(bool attach, uint16_t placement) override;
  DzIOStatus loadrecord(DzStream *stream, const char *version) override;
  DzIOStatus saverecord(DzStream *stream) override;

  // Hit test: whether the 1 x 1 rect at (x, y) lies on an opaque pixel (a
  // larger rect only needs to overlap the image).
  bool within(const DzRect &r) override;

  // ---- Pixmaps and their lifecycle (images/image.cpp) ----
  // Makes sure both display pixmaps exist: white, with a clear mask, or
  // for a PICT picture what it draws, opaque where it draws.
  void ensurepixmaps();
  void freepixmaps();
  // Frees the stored data, and with pixmaps the pixmaps too.
  void freedata(bool pixmaps);
  void freealpha();
  // Shows the pixels at the rect's size (from the unscaled ones).
  void fittorect();
  // Shows the unturned pixels (kept as the base pixmaps) turned by the
  // angle; without a locked location the rect takes the turned size about
  // its centre. previous is the angle shown before: turning back to 0
  // gives the base pixmaps back.
  void applyangle(uint16_t previous);
  // Draws the part of the picture from (sx, sy) of the size at (dx, dy).
  void drawimage(DzDrawContext *dc, int16_t sx, int16_t sy, uint16_t width,
                 uint16_t height, int16_t dx, int16_t dy);
  // Draws the whole picture centred on the point with the image's ink and
  // blend level; the context's ink and opacity are put back afterwards.
  void drawcentered(DzDrawContext *dc, int16_t cx, int16_t cy);

  // ---- Stored data (images/imagedata.cpp) ----
  // Decodes the stored data into the pixmaps, fits the rect.
  void openimage();
  // Stores pending edits and frees the pixmaps.
  void closeimage();
  // Reads the image anew after new data or settings; with setformat the
  // format flags are cleared first.
  void reopen(bool setformat);
  // Stores the pixmaps again when they were edited while open, or the
  // pixels taken whole that are not stored yet.
  void recompress();
  // Whether the pixmaps hold pixels that the stored data lack.
  bool unstored() const { return (state & (S_EDITED | S_UNSTORED)) != 0; }
  // Stores a screen image (an index image through the colour table while
  // F_TRUE_COLOR is clear, else 0xAARRGGBB pixels) as the stored data.
  // With setsize the pixel size (and, unless the location is locked, the
  // rect) takes the image's size; forcepng stores PNG whatever the setting.
  void compress(DzBitmap *screen, bool setsize, bool forcepng);
  // The pixel size (and, unless the location is locked, the rect) of the
  // width and height, as a true-colour picture without a colour table.
  void settruecolorsize(uint16_t width, uint16_t height);
  // Builds the pixmaps and mask bitmap from the stored data.
  void decompress();
  // Reads the pixmaps back: an index image of at most 256 colours through
  // a new colour table, or a true-colour image (F_TRUE_COLOR set); none
  // when there are no pixels. The caller destroys it.
  DzBitmap *readpixmap(bool force);
  // The colour table and index image of a 32-bit source (see the file).
  DzBitmap *reducecolors(DzBitmap *source, bool make);
  // The picture as the codecs take it: pixels, mask, alpha of what the
  // image shows; false without pixels.
  bool getdecoded(DzDecodedImage &out);
  // Takes a decoded picture as the image's new pixels, stored by the
  // paint compression (or PNG when it has alpha).
  void setdecoded(const DzDecodedImage &in);

  // ---- Snapshots, import and export (images/imageexport.cpp) ----
  // Takes 32-bit premultiplied pixels as the new picture (true colour,
  // stored by the paint compression); the rect takes their size.
  bool takepixels(const DzBitmap *pixels) override;
  // The pixels shown written in the format (4 GIF, 5 JPEG, 7 PNG, any
  // other PPM) after what out holds, the mask as PBM into mask when given.
  // False (out as it was) without pixels or when a writer fails.
  bool exportimage(uint16_t format, std::string &out,
                   std::string *mask) override;
  bool exportimage(uint16_t format, const Writer &write,
                   std::string *mask) override;
  // A picture without mask or alpha written as JPEG (5) or as PNG (7, when
  // it shows more than 256 colours) straight from its pixmap into the
  // sink: 1 done, 0 (nothing written) when it is not such a picture, -1
  // when the writer or the sink fails. The pixmap is made when missing, and
  // left for the caller.
  int exportopaque(uint16_t format, DzByteSink &out);
  // An image file (GIF, PNG, JPEG and PICT kept whole, the other formats
  // decoded) and an optional PBM mask file as the new picture. False, the
  // image unchanged, when the data are no image.
  bool importimage(DzSlice data, DzSlice mask) override;
  // The image keeps a picture of its own for the core.
  DzImageOwner *imageowner() override { return this; }
  // The editing commands on the whole picture (images/imageedit.h).
  bool flip(uint16_t direction) override;
  bool rotate(int32_t degrees) override;
  bool crop(const DzRect &r) override;

  // ---- Frames of an animation (images/imageframes.cpp) ----
  // Shows frame index (from 0); an index past either end wraps, turns a
  // palindrome and counts the repeats down. Users and the rect are
  // redrawn.
  void setframe(int32_t index);
  // The frames of a decoded animation become the image's pixmaps, the
  // first one shown.
  void takeframes(const DzDecodedImage &decoded);
  // Frees the frames and forgets the pixmaps shown from them.
  void freeframes();
  // Queues the step to the next frame after the current one's delay.
  void queueframe();
  uint16_t getframecount() const { return (uint16_t)frames.size(); }

  // ---- Users: objects that show the image, as buttons show icons ----
  // Each new frame shown tells them (imagechanged), as does the image's
  // end (objectdeleted); an animation runs on while it has users, shown
  // or not. Users are not owned; a copy of the image has none.
  void adduser(DzObject *user);
  void removeuser(DzObject *user);
  uint16_t getcurrentframe() const { return (uint16_t)currentframe; }

  // The stored block's kind as the paintCompression property names it.
  const char *compressionname() const;
  bool hasdata() const { return !datablocks.empty(); }
  // Sum of the stored blocks' sizes.
  uint32_t datasize() const;
  bool issingleblock() const;
  bool hasnoblack() const;

  DzDrawable *getimagepixmap() const { return imagepixmap; }
  DzBitmap *getmaskbitmap() const { return maskbitmap; }
  DzBitmap *getalphabitmap() const { return alphabitmap; }
  uint16_t getpixelwidth() const { return pixelwidth; }
  int16_t getxhot() const { return xhot; }
  int16_t getyhot() const { return yhot; }
  uint16_t getpixelheight() const { return pixelheight; }

  // The image's rows; see images/imageprops.cpp.
  friend struct DzImageProps;
  // The paint tools, the paint selection and the editing commands; see
  // images/paint.h.
  friend struct DzImagePaint;

  // Byte runs, 32-bit runs and 1-bit runs of the stored forms.
  static void rleencode(const uint8_t *bytes, size_t length,
                        std::vector<uint8_t> &out);
  static void rledecode(const uint8_t *block, size_t size, uint8_t *dest,
                        size_t destsize);
  // A 32-bit picture's rows as one run-length block.
  static std::vector<uint8_t> encoderows32(const DzBitmap *screen);
  static void rleencode32(const uint8_t *pixels, size_t length,
                          std::vector<uint8_t> &out);
  static void rledecode32(const uint8_t *block, size_t size, uint32_t *dest,
                          size_t count);
  static void compressbitmap(const DzBitmap *bitmap, std::vector<uint8_t> &out);
  static void rledecodebitmap(const uint8_t *block, size_t size,
                              DzBitmap *bitmap);

private:
  // The pixmaps of a PICT picture drawn at w x h; false when no context
  // could be had.
  bool drawpicture(uint16_t w, uint16_t h);
  // The display pixel words of the pixmap's rows (helpers of the data).
  void putpixels(const uint32_t *pixels, const uint8_t *mask,
                 const uint8_t *alpha);
  // The pixmaps of a decoded picture, whose pixels are used up; the pixel
  // size becomes its size.
  void putdecoded(DzDecodedImage &d);
  // The mask bitmap and pixmap, and the alpha bitmap, of the pixel size.
  void putmaskalpha(const uint8_t *mask, const uint8_t *alpha);
  // Takes 0xFFRRGGBB words of the pixel size as the pixmap of a true-colour
  // picture without mask. With the run-length setting the stored form is
  // made when first needed (S_UNSTORED); with another it is stored now.
  // The bitmap is used up.
  void takescreen(DzBitmap *&screen);
  // The 32-bit runs of the unturned, unscaled pixmap as the stored data.
  void storeunstored();
  // The steps of decompress: a GIF, PNG or JPEG block through its codec
  // (kind is the block's flag), and the engine's own run forms.
  void decompressfile(uint32_t kind);
  void decompressruns();
  // Decodes a GIF, PNG or JPEG file being imported (kind its flag), the
  // check that it can be shown; the picture waits for the first
  // decompress of the block, which then decodes nothing. False when it
  // does not decode.
  bool decodeimport(uint32_t kind, const uint8_t *data, size_t size,
                    uint16_t &width, uint16_t &height);
  // The block was stored after decodeimport.
  void keepimport(const std::vector<uint8_t> &block);
  // Imports a file's bytes (and a mask file's, or none): a GIF, PNG or JPEG
  // file is decoded once by decodeimport, the other formats through
  // img_importdata. The file's bytes are moved out of owned when given,
  // else copied. False when the file is no picture.
  bool importbytes(const uint8_t *data, size_t size, const uint8_t *mask,
                   size_t masksize, std::vector<uint8_t> *owned, DzImport &in);
  // The same from a file (a referenced one, read as the image opens).
  bool importfile(const char *path, DzImport &in);
  // The hot spot a decoded file gives: a BMP's two reserved words, an XBM's
  // hot-spot defines (its centre without them). Other formats give none.
  void takehotspot(const DzImport &in);
  // Drops the picture decoded at import (as the image goes).
  void forgetimport();
  // The stored mask as rows of whole bytes; none when it cannot be made.
  void decodemask(std::vector<uint8_t> &mask);
  // The colours of the 1-bit planes into the pixel words (0xRRGGBB);
  // false when no plane could be made.
  bool decodeplanes(uint32_t *pixels);
  // The colours of the packed indices into the pixel words.
  void decodeindices(uint32_t *pixels);
  // The pixel size, and unless the location is locked the rect's, of a
  // picture of w x h.
  void takesize(uint16_t w, uint16_t h);
  // Drops the colour table: the image is true colour.
  void maketruecolor();

  std::vector<std::vector<uint8_t>> datablocks;
  // The first block decoded at import, until it is first decompressed or
  // the blocks change.
  std::unique_ptr<DzImportedPicture, DzImportedDrop> imported;
  std::vector<uint8_t> maskdata;
  DzBitmap *maskbitmap = nullptr;
  DzBitmap *alphabitmap = nullptr;
  DzDrawable *maskpixmap = nullptr;
  DzDrawable *imagepixmap = nullptr;
  DzDrawable *basemaskpixmap = nullptr;
  DzDrawable *baseimagepixmap = nullptr;
  DzBitmap *basealphabitmap = nullptr;
  int16_t xhot = 1, yhot = 1;
  uint16_t angle = 0;
  uint8_t resizequality = 0;
  uint16_t pixelwidth = 0, pixelheight = 0;
  int16_t repeatcount = -1;
  std::unique_ptr<char[]> filename;
  // The frames of an animation (none for a single picture). While a frame
  // is shown at its own size, imagepixmap and maskpixmap are its pixmaps;
  // shown at another size they are the base pixmaps. maskbitmap is always
  // a copy of the image's own.
  std::vector<DzImageFrame> frames;
  int16_t currentframe = 0;
  int16_t repeatsleft = 0;
  // Steps to the next frame on the animation's timer.
  void stepframe();
  std::vector<DzObject *> users;
};

// A new image of the object drawn over the area (its rect cut to r), not
// attached; none for a stack or an empty area.
DzObject *img_snapshot(DzObject *object, const DzRect &r);

// The image kind's property rows.
const DzPropLink *image_proplink();

// The table of the image whose import decode waits (a file-private row).
DZ_GLOBALS_DECLARE(imagedata, DZ_GLOBALS_NONE)

#endif
