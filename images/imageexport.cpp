// Snapshots, import and export of images: the pixels a snapshot drew
// become an image, image files become its picture, and the picture it
// shows is written in a file format. The image service of the core
// (objects/services.h) hands the commands these.
#include <algorithm>
#include <cstring>

#include "images/brushes.h"
#include "images/decodedimage.h"
#include "images/gifencoder.h"
#include "images/image.h"
#include "images/imageedit.h"
#include "images/imageimport.h"
#include "images/jpegcodec.h"
#include "images/pngcodec.h"
#include "images/pnmwriter.h"
#include "interpreter/globalprops.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/drawcontext.h"
#include "objects/services.h"

bool DzImage::takepixels(const DzBitmap *pixels) {
  if (pixels == nullptr || pixels->bitsperpixel != 32 || pixels->width == 0 ||
      pixels->height == 0)
    return false;
  // every word is written below: the bitmap is not cleared first
  DzBitmap *screen = Dzscreen->createimage(32, pixels->width, pixels->height,
                                           false, 0);
  if (screen == nullptr)
    return false;
  for (uint32_t y = 0; y < pixels->height; y++) {
    const uint32_t *in = (const uint32_t *)(pixels->data +
                                            (size_t)y * pixels->bytesperrow);
    uint32_t *out = (uint32_t *)(screen->data +
                                 (size_t)y * screen->bytesperrow);
    for (uint32_t x = 0; x < pixels->width; x++) {
      uint32_t p = in[x];
      out[x] = p >> 24 == 255 ? p : 0xff000000u | img_unpremultiply(p);
    }
  }
  freedata(true);
  filename.reset();
  flags &= ~F_HAS_FILENAME;
  settruecolorsize(screen->width, screen->height);
  takescreen(screen);
  reopen(false);
  return true;
}

namespace {

// The rows of a pixmap: read in place where the display keeps them in
// memory, else fetched a strip of about 64 KB at a time.
class PixmapRows : public DzRowSource {
public:
  PixmapRows(DzDrawable *pixmap, uint16_t width, uint16_t height)
      : pixmap(pixmap), width(width), height(height) {
    words = Dzscreen->pixmapwords(pixmap, wordstride);
    if (wordstride < width)
      words = nullptr;
  }
  ~PixmapRows() override { Dzscreen->destroyimage(strip); }
  const uint32_t *rows(uint32_t y, uint32_t &count, size_t &stride) override {
    Dzscreen->destroyimage(strip);
    strip = nullptr;
    if (y >= height)
      return nullptr;
    if (words != nullptr) {
      count = height - y;
      stride = wordstride;
      return words + y * wordstride;
    }
    count = std::min<uint32_t>(height - y, std::max(1, 16384 / width));
    strip = Dzscreen->getimage(pixmap, 0, (int16_t)y, width, (uint16_t)count);
    if (strip == nullptr || strip->bitsperpixel != 32 ||
        strip->bytesperrow % 4 != 0)
      return nullptr;
    stride = strip->bytesperrow / 4;
    return (const uint32_t *)strip->data;
  }

private:
  DzDrawable *pixmap;
  uint16_t width, height;
  DzBitmap *strip = nullptr;
  const uint32_t *words = nullptr;
  size_t wordstride = 0;
};

// True when the rows show more than 256 colours (PNG then writes them as
// they are, not through a colour table); false also when a strip cannot be
// had.
bool manycolors(DzRowSource &source, uint32_t width, uint32_t height) {
  uint32_t seen[512];
  bool used[512] = {false};
  uint32_t distinct = 0, count = 0;
  size_t stride = 0;
  for (uint32_t y = 0; y < height; y += count) {
    const uint32_t *rows = source.rows(y, count, stride);
    if (rows == nullptr || count == 0)
      return false;
    for (uint32_t k = 0; k < count; k++, rows += stride)
      for (uint32_t x = 0; x < width; x++) {
        uint32_t v = rows[x] & 0xffffff, h = (v * 2654435761u) >> 23;
        while (used[h] && seen[h] != v)
          h = (h + 1) & 511;
        if (used[h])
          continue;
        used[h] = true;
        seen[h] = v;
        if (++distinct > 256)
          return true;
      }
  }
  return false;
}

// The bytes of a writer as a sink.
class WriterSink : public DzByteSink {
public:
  explicit WriterSink(const DzImageOwner::Writer &write) : write(write) {}
  bool put(const uint8_t *bytes, size_t count) override {
    return write((const char *)bytes, count);
  }

private:
  const DzImageOwner::Writer &write;
};

// A sink that counts what it hands on.
class CountingSink : public DzByteSink {
public:
  explicit CountingSink(DzByteSink &to) : to(to) {}
  bool put(const uint8_t *bytes, size_t count) override {
    handed += count;
    return to.put(bytes, count);
  }
  size_t handed = 0;

private:
  DzByteSink &to;
};

}  // namespace

int DzImage::exportopaque(uint16_t format, DzByteSink &out) {
  if (format != 5 && format != 7)
    return 0;
  if (imagepixmap == nullptr)
    openimage();
  if (imagepixmap == nullptr || maskpixmap != nullptr ||
      maskbitmap != nullptr || alphabitmap != nullptr)
    return 0;
  uint16_t w = rect.width, h = rect.height, depth = 32;
  Dzscreen->getpixmapsize(imagepixmap, w, h, depth);
  if (depth != 32 || w == 0 || h == 0)
    return 0;
  PixmapRows rows(imagepixmap, w, h);
  if (format == 7 && !manycolors(rows, w, h))
    return 0;
  // JPEG goes to the sink as the library makes it; a failure before any
  // of it was handed on leaves the picture to the other path.
  if (format == 5) {
    CountingSink counted(out);
    if (img_encodejpeg(rows, w, h, Dzjpegquality, counted) != 0)
      return 1;
    return counted.handed != 0 ? -1 : 0;
  }
  std::vector<uint8_t> bytes;
  if (img_encodepng(rows, w, h, Dzscreengamma, bytes) == 0)
    return 0;
  return out.put(bytes.data(), bytes.size()) ? 1 : -1;
}

bool DzImage::exportimage(uint16_t format, std::string &out,
                          std::string *mask) {
  size_t start = out.size();
  bool ok = exportimage(
      format,
      [&out](const char *bytes, size_t count) {
        out.append(bytes, count);
        return true;
      },
      mask);
  if (!ok)
    out.resize(start);
  return ok;
}

bool DzImage::exportimage(uint16_t format, const Writer &write,
                          std::string *mask) {
  // A picture larger than any image can hold (a PICT's frame may say so)
  // has no pixels to write.
  if (rect.width > IMG_MAXSIZE || rect.height > IMG_MAXSIZE ||
      (uint64_t)rect.width * rect.height > IMG_MAXPIXELS) {
    handlerlist_setresult("image too large");
    return false;
  }
  WriterSink sink(write);
  // An opaque picture goes to a JPEG or PNG writer straight from its
  // pixmap, a strip of rows at a time.
  if (mask == nullptr) {
    bool wasopen = opened != 0;
    int done = exportopaque(format, sink);
    if (done != 0) {
      // edited pixels not yet stored stay until they are
      if (!wasopen && !unstored())
        closeimage();
      return done > 0;
    }
  }
  DzDecodedImage d;
  if (!getdecoded(d) || d.width == 0)
    return false;
  std::vector<uint8_t> bytes;
  size_t n;
  switch (format) {
  case 4:
    n = img_encodegif(d, !(flags & F_DONT_DITHER), bytes);
    break;
  case 5:
    n = img_encodejpeg(d, Dzjpegquality, bytes);
    break;
  case 7:
    n = img_encodepng(d, Dzscreengamma, bytes);
    break;
  default:
    n = img_encodeppm(d, bytes);
    break;
  }
  if (n == 0)
    return false;
  if (mask != nullptr) {
    std::vector<uint8_t> bits;
    if (img_encodepbm(d, bits) == 0)
      return false;
    mask->append((const char *)bits.data(), bits.size());
  }
  return write((const char *)bytes.data(), bytes.size());
}

bool DzImage::importimage(DzSlice data, DzSlice mask) {
  DzImport in;
  if (!importbytes((const uint8_t *)data.ptr, data.len,
                   mask.len != 0 ? (const uint8_t *)mask.ptr : nullptr,
                   mask.len, nullptr, in))
    return false;
  if (in.format == IMG_GIF || in.format == IMG_PNG || in.format == IMG_JPEG ||
      in.format == IMG_PICT) {
    auto decoded = std::move(imported);
    freedata(true);
    filename.reset();
    flags &= ~(F_HAS_FILENAME | F_TRUE_COLOR);
    flags |= in.format == IMG_GIF    ? F_GIF
             : in.format == IMG_PNG  ? F_PNG
             : in.format == IMG_JPEG ? F_JPEG
                                     : F_PICT;
    // The rect takes the picture's size (the check found it), keeping its
    // centre as a picture shown at another size does.
    pixelwidth = in.pixelwidth;
    pixelheight = in.pixelheight;
    if (!(flags & F_LOCK_LOCATION)) {
      rect.x = (int16_t)(rect.x + (((int32_t)rect.width - pixelwidth) >> 1));
      rect.y = (int16_t)(rect.y + (((int32_t)rect.height - pixelheight) >> 1));
      rect.width = pixelwidth;
      rect.height = pixelheight;
    }
    datablocks.push_back(std::move(in.stored));
    imported = std::move(decoded);
    keepimport(datablocks[0]);
    reopen(false);
    return true;
  }
  if (in.image.width == 0)
    return false;
  takehotspot(in);
  // An XBM file names its bitmap; the image takes that name when it has
  // none yet.
  if (getname() == nullptr && !in.image.name.empty())
    setname(in.image.name.c_str());
  setdecoded(in.image);
  return true;
}

// Drawn into an opaque off-screen of the area's size whose origin is the
// area's corner, as the window would show it; the pixels become a clone of
// the template image.
DzObject *img_snapshot(DzObject *object, const DzRect &r) {
  uint16_t type = object->gettype();
  if (type == CT_STACK)
    return nullptr;
  DzRect area = util_intersect_rects(object->getrect(), r);
  if (area.width == 0 || area.height == 0)
    return nullptr;
  // No image can hold more pixels: nothing is drawn for one that cannot be
  // kept.
  if (area.width > IMG_MAXSIZE || area.height > IMG_MAXSIZE ||
      (uint64_t)area.width * area.height > IMG_MAXPIXELS) {
    handlerlist_setresult("snapshot too large");
    return nullptr;
  }
  DzControl *templ = DzControl::ascontrol(controlkinds_template(CT_IMAGE));
  if (templ == nullptr)
    return nullptr;
  DzDrawContext *dc = Dzscreen->createoffscreencontext(area.width, area.height,
                                                       false);
  if (dc == nullptr)
    return nullptr;
  dc->setorigin(area.x, area.y);
  dc->setclip(area);
  dc->setfunction(3);
  dc->setopacity(255);
  object->open();
  if (type == CT_CARD)
    static_cast<DzCard *>(object)->draw(dc, area, false);
  else if (DzControl *c = DzControl::ascontrol(object))
    c->draw(dc, area);
  object->close();
  DzImage *image = nullptr;
  if (DzBitmap *pixels = dc->lockpixels()) {
    image = static_cast<DzImage *>(templ->clone(false, 0));
    if (image != nullptr && !image->takepixels(pixels)) {
      delete image;
      image = nullptr;
    }
    dc->unlockpixels(pixels);
  }
  Dzscreen->freecontext(dc);
  return image;
}

namespace {

class DzImageServiceImpl : public DzImageService {
public:
  DzObject *snapshot(DzObject *object, const DzRect &r) override {
    return img_snapshot(object, r);
  }
  bool flip(uint16_t direction) override {
    return imgedit_flip(nullptr, direction);
  }
  bool rotate(int32_t degrees) override {
    return imgedit_rotate(nullptr, degrees);
  }
  bool crop(const DzRect &r) override { return imgedit_crop(nullptr, r); }
  bool hasimage(uint32_t id) override { return brush_findimage(id) != nullptr; }
};

DzImageServiceImpl service;

}  // namespace

bool DzImage::flip(uint16_t direction) { return imgedit_flip(this, direction); }

bool DzImage::rotate(int32_t degrees) { return imgedit_rotate(this, degrees); }

bool DzImage::crop(const DzRect &r) { return imgedit_crop(this, r); }

void imageservice_register() { Dzimageservice.install(&service); }
