// The picture a codec reads out of an image file, or is given to write:
// the neutral form between the image formats and the image control. Pixels
// are 32-bit words in the drawing back end's form (alpha in bits 24-31,
// red 16-23, green 8-15, blue 0-7, colour premultiplied by alpha), rows top
// first without padding; beside them the mask, the partial alpha, the
// colour table and the frames of an animation, as the control keeps them.
#ifndef DZ_IMAGES_DECODEDIMAGE_H
#define DZ_IMAGES_DECODEDIMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Formats told apart by the first bytes of a file.
enum DzImageFormat : uint8_t {
  IMG_NONE,
  IMG_GIF,
  IMG_PNG,
  IMG_JPEG,
  IMG_PICT,
  IMG_BMP,
  IMG_XBM,
  IMG_XPM,
  IMG_PNM,
};

// Readers and writers answer these, as the image control's do.
enum : int { IMG_DONE = 0, IMG_FAILED = 2 };

// Largest width or height of a picture: pixel sizes are 16-bit and drawing
// coordinates stop at 32767.
constexpr uint32_t IMG_MAXSIZE = 32767;
// Most pixels one decode may hold in all its frames together (256 MB of
// 32-bit words): a small file never makes the engine take more than that.
// Fuzzing runs each input under the sanitizers, where a picture that size
// takes a minute: there the limit is 4 M pixels.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr uint64_t IMG_MAXPIXELS = uint64_t(1) << 22;
#else
constexpr uint64_t IMG_MAXPIXELS = uint64_t(1) << 26;
#endif

// A colour of a colour table: 16-bit components, as the control keeps them.
struct DzImageColor {
  uint16_t red = 0, green = 0, blue = 0;
};

// One frame of an animation, composed over the frames before it.
struct DzDecodedFrame {
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;  // as DzDecodedImage::mask
  uint16_t delay = 1;         // hundredths of a second, at least 1
};

struct DzDecodedImage {
  DzImageFormat format = IMG_NONE;
  uint16_t width = 0, height = 0;
  // The hot spot of BMP and XBM files.
  int16_t xhot = 0, yhot = 0;
  // The name an XBM file gives its bitmap (empty otherwise).
  std::string name;
  // width x height pixels (of the first frame of an animation).
  std::vector<uint32_t> pixels;
  // One bit per pixel, rows of (width + 7) / 8 bytes, leftmost pixel in
  // the most significant bit, set where the pixel shows. Empty when every
  // pixel shows.
  std::vector<uint8_t> mask;
  // One byte of alpha per pixel; only when some pixel is partly
  // transparent (an alpha of only 0 and 255 is the mask alone).
  std::vector<uint8_t> alpha;
  // The colour table of a palette or grey file; its size is the colour
  // count. With indices, each pixel's entry of the table.
  std::vector<DzImageColor> colors;
  std::vector<uint8_t> indices;
  // A one-bit picture (PBM, XBM): colour 0 black, colour 1 white.
  bool twoplanes = false;
  // Every frame of an animated GIF, the first included; empty otherwise.
  std::vector<DzDecodedFrame> frames;
  // Times an animation repeats; -1 for ever.
  int32_t repeatcount = -1;

  // The bytes of a mask row.
  size_t maskrow() const { return ((size_t)width + 7) / 8; }
  size_t count() const { return (size_t)width * height; }
  // Makes an empty picture of the size: pixels all transparent, nothing
  // else. False (and nothing made) when the size is beyond IMG_MAXSIZE or
  // beyond the budget of pixels.
  bool allocate(uint32_t w, uint32_t h);
  void clear();
  // The hot spot a file gives, kept inside the picture (from 1 to the
  // width and the height) as the hotSpot property keeps what is set.
  void sethotspot(int64_t x, int64_t y) {
    xhot = (int16_t)(x < 1 ? 1 : x > width ? width : x);
    yhot = (int16_t)(y < 1 ? 1 : y > height ? height : y);
  }
};

// Memory a decoder may write an opaque picture into instead of the
// pixels of a DzDecodedImage: width x height words 0xFFRRGGBB, rows top
// first without padding, when the picture turns out to be opaque. take
// answers none to refuse the size (or when memory is missing).
class DzPixelSink {
public:
  virtual ~DzPixelSink() = default;
  virtual uint32_t *take(uint32_t width, uint32_t height) = 0;
};

// The decoded image's own pixels as the place of a decode.
class DzOwnPixels : public DzPixelSink {
public:
  explicit DzOwnPixels(DzDecodedImage &image) : image(image) {}
  uint32_t *take(uint32_t width, uint32_t height) override {
    return image.allocate(width, height) ? image.pixels.data() : nullptr;
  }

private:
  DzDecodedImage &image;
};

// The rows of an opaque picture as a writer takes them, a strip at a time:
// words 0x??RRGGBB (the top byte is not read), rows top first.
class DzRowSource {
public:
  virtual ~DzRowSource() = default;
  // Some rows from row y on (at least one, no more than the picture has):
  // their count, and the words between the starts of two rows. The rows
  // stay valid until the next call; none when they cannot be had.
  virtual const uint32_t *rows(uint32_t y, uint32_t &count, size_t &stride) = 0;
};

// Where a writer puts the file it makes, a piece at a time in order; false
// from put (a full disk) stops the writing.
class DzByteSink {
public:
  virtual ~DzByteSink() = default;
  virtual bool put(const uint8_t *bytes, size_t count) = 0;
};

// Asks for huge pages under a large buffer about to be filled: a picture's
// pages faulted in 4 KB at a time cost more than decoding it.
void img_advisehuge(void *buffer, size_t bytes);

// Makes v n copies of fill. A buffer too small is replaced by a new one,
// advised before its first touch; v's old contents are dropped.
template <class T> void img_fill(std::vector<T> &v, size_t n, T fill) {
  if (v.capacity() < n) {
    std::vector<T>().swap(v);
    v.reserve(n);
    img_advisehuge(v.data(), n * sizeof(T));
  }
  v.assign(n, fill);
}

// Makes v a copy of from, as img_fill makes its buffer.
template <class T>
void img_copy(std::vector<T> &v, const std::vector<T> &from) {
  if (v.capacity() < from.size()) {
    std::vector<T>().swap(v);
    v.reserve(from.size());
    img_advisehuge(v.data(), from.size() * sizeof(T));
  }
  v.assign(from.begin(), from.end());
}

// Mask bits: one row of (width + 7) / 8 bytes per row.
inline bool img_maskbit(const uint8_t *mask, size_t row, uint32_t x) {
  return mask[row + (x >> 3)] & (0x80 >> (x & 7));
}
inline void img_setmaskbit(uint8_t *mask, size_t row, uint32_t x, bool on) {
  if (on)
    mask[row + (x >> 3)] |= (uint8_t)(0x80 >> (x & 7));
  else
    mask[row + (x >> 3)] &= (uint8_t) ~(0x80 >> (x & 7));
}

// The premultiplied word of an unpremultiplied colour 0xRRGGBB and alpha.
uint32_t img_premultiply(uint32_t rgb, uint32_t alpha);
// The colour 0xRRGGBB of a premultiplied word (0 for alpha 0).
uint32_t img_unpremultiply(uint32_t pixel);

// Sets the image's mask (and alpha, when partial) from the alpha of its
// pixels; no mask when every pixel is opaque.
void img_maskfromalpha(DzDecodedImage &image);

#endif
