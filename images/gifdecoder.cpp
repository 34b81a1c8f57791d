#include "images/gifdecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "images/bytereader.h"

namespace {

constexpr int TABLESIZE = 4100;
constexpr int STACKSIZE = 4101;
constexpr int MAXWIDTH = 12;
// Pixels an LZW code can stand for, so the most a byte of a file can make
// of its logical screen (a screen beyond it is refused).
constexpr uint64_t SCREEN_PER_BYTE = 4096;

enum Disposal : uint8_t {
  KEEP = 0,
  NOTHING = 4,
  BACKGROUND = 8,
  PREVIOUS = 12,
};

// A code's string: its last byte after the string of its prefix. A slot
// below 4096 is written once between clears, so its string never changes
// and also lies in the output, written there before: length bytes whose
// first length - 1 (the prefix's string) start at offset.
struct GifEntry {
  uint8_t used, last, first;
  int32_t prefix;
  uint32_t length;
  uint32_t offset;
};

// The state of one image's LZW decode.
struct GifLzw {
  DzByteReader &in;
  GifEntry table[TABLESIZE];
  int clearcode = 0, endcode = 0, highest = 0, width = 0;
  uint16_t freeslot = 0;
  uint32_t bits = 0;
  int nbits = 0;
  size_t blockleft = 0;
  bool ended = false;  // the data sub-blocks reached their terminator
  uint8_t *out;
  // When set, each pixel goes here as lookup's word of its index instead.
  uint32_t *words = nullptr;
  const uint32_t *lookup = nullptr;
  size_t position = 0, total = 0, started = 0;
  int pass = 0;
  uint32_t imagewidth = 0;
  uint8_t stack[STACKSIZE];

  explicit GifLzw(DzByteReader &r) : in(r) {}

  void img_gifinittable(int codesize) {
    int c = 1 << codesize;
    for (int i = 0; i < c; i++)
      table[i] = {1, (uint8_t)i, (uint8_t)i, -1, 1, 0};
    clearcode = c;
    endcode = c + 1;
    freeslot = (uint16_t)(c + 2);
    highest = 2 * c - 1;
    width = codesize + 1;
  }
  void img_gifcleartable(int codesize) {
    for (GifEntry &e : table)
      e.used = 0;
    img_gifinittable(codesize);
  }

  // The next code; the end code when the data run out.
  int img_gifreadcode() {
    while (nbits < width) {
      uint8_t b;
      if (blockleft == 0) {
        // A sub-block of length 0 ends the data.
        if (ended || !in.u8(b) || b == 0) {
          ended = true;
          return endcode;
        }
        blockleft = b;
      }
      if (!in.u8(b)) {
        ended = true;
        return endcode;
      }
      blockleft--;
      bits |= (uint32_t)b << nbits;
      nbits += 8;
    }
    int code = (int)(bits & ((1u << width) - 1));
    bits >>= width;
    nbits -= width;
    if (code == highest && width <= 11) {
      width++;
      highest = 2 * code + 1;
    }
    return code;
  }

  // Before an addition: the next free slot, and a wider code at its top.
  bool img_gifgrowcode() {
    while (freeslot < TABLESIZE && table[freeslot].used)
      freeslot++;
    if (freeslot >= TABLESIZE) {
      if (in.atend())
        return false;
      freeslot = TABLESIZE - 1;
    }
    if (freeslot == highest) {
      highest = 2 * freeslot + 1;
      if (width < MAXWIDTH)
        width++;
    }
    return true;
  }

  // Adds a string; at is where the prefix's string was written.
  void img_gifaddstring(int slot, int prefix, uint8_t last, uint8_t first,
                        size_t at) {
    if (slot >= TABLESIZE)
      return;
    table[slot] = {1,           last, first, prefix, table[prefix].length + 1,
                   (uint32_t)at};
  }

  // Writes the string of a code in one run by copying its prefix's string
  // from where it was written; false when the string does not fit whole or
  // its prefix's string is not wholly behind the position.
  template <class T, class F> bool copystring(int code, T *to, F value) {
    const GifEntry &e = table[code];
    if (!e.used || e.length > total - position ||
        (size_t)e.offset + e.length - 1 > position)
      return false;
    T *o = to + position;
    const T *from = to + e.offset;
    size_t n = e.length - 1;
    if (n > 16) {
      memcpy(o, from, n * sizeof(T));
    } else {
      for (size_t k = 0; k < n; k++)
        o[k] = from[k];
    }
    o[n] = value(e.last);
    position += e.length;
    return true;
  }

  void put(size_t k, uint8_t index) {
    if (words != nullptr)
      words[k] = lookup[index];
    else
      out[k] = index;
  }

  // Writes the string of a code; false for a chain that loops. started is
  // where it began.
  bool img_gifemitstring(int code) {
    started = position;
    if (pass == 0 &&
        (words != nullptr
             ? copystring(code, words, [this](uint8_t i) { return lookup[i]; })
             : copystring(code, out, [](uint8_t i) { return i; })))
      return true;
    int n = 0;
    for (int c = code; c >= 0; c = table[c].prefix) {
      if (n >= STACKSIZE || c >= TABLESIZE || !table[c].used)
        return false;
      stack[n++] = table[c].last;
    }
    if (pass == 0) {
      // Not interlaced: the string goes out in one run.
      size_t run = std::min<size_t>((size_t)n, total - position);
      for (size_t k = 0; k < run; k++)
        put(position + k, stack[n - 1 - k]);
      position += run;
      return true;
    }
    while (n > 0 && position < total) {
      put(position++, stack[--n]);
      if (position % imagewidth != 0)
        continue;
      // A row of an interlaced image ended: on to the pass's next row.
      position += imagewidth * (pass <= 2 ? 7 : pass == 3 ? 3 : 1);
      while (pass != 0 && position >= total) {
        pass++;
        if (pass > 4) {
          pass = 0;
          position = total;
        } else {
          position = imagewidth * (pass == 2 ? 4 : pass == 3 ? 2 : 1);
        }
      }
    }
    return true;
  }

  bool full() const { return position >= total; }

  // Decodes the image's codes into out; false when they are broken.
  bool img_gifdecodeimage(int codesize) {
    img_gifcleartable(codesize);
    int a = img_gifreadcode();
    if (a == clearcode) {
      img_gifcleartable(codesize);
      a = img_gifreadcode();
    }
    if (a == endcode)
      return true;
    if (!img_gifemitstring(a))
      return false;
    // Where a's string was written.
    size_t at = started;
    int b = img_gifreadcode();
    // The image is done at its end code, or as soon as every pixel has
    // come: what follows cannot show.
    while (b != endcode && !full()) {
      if (b == clearcode) {
        img_gifcleartable(codesize);
        b = img_gifreadcode();
        if (b == endcode)
          break;
        if (!img_gifemitstring(b))
          return false;
      } else if (table[b].used) {
        if (!img_gifemitstring(b) || !img_gifgrowcode())
          return false;
        img_gifaddstring(freeslot, a, table[b].first, table[a].first, at);
      } else {
        // A code being defined: the last string and its own first byte.
        img_gifaddstring(b, a, table[a].first, table[a].first, at);
        if (!img_gifemitstring(b))
          return false;
      }
      at = started;
      a = b;
      b = img_gifreadcode();
    }
    return true;
  }

  // Passes over what is left of the image's data sub-blocks.
  void skipblocks() {
    if (ended)
      return;
    if (!in.skip(blockleft))
      return;
    uint8_t n;
    while (in.u8(n) && n != 0 && in.skip(n)) {
    }
  }
};

bool readtable(DzByteReader &in, size_t count,
               std::vector<DzImageColor> &colors) {
  colors.resize(count);
  for (DzImageColor &c : colors) {
    uint8_t rgb[3];
    if (!in.read(rgb, 3))
      return false;
    c = {(uint16_t)(rgb[0] * 257), (uint16_t)(rgb[1] * 257),
         (uint16_t)(rgb[2] * 257)};
  }
  return true;
}

}  // namespace

namespace {

// The decoded image's own pixels as the place of a decode.
class OwnPixels : public DzPixelSink {
public:
  explicit OwnPixels(DzDecodedImage &image) : image(image) {}
  uint32_t *take(uint32_t width, uint32_t height) override {
    return image.allocate(width, height) ? image.pixels.data() : nullptr;
  }

private:
  DzDecodedImage &image;
};

}  // namespace

int img_decodegif(const uint8_t *data, size_t size, DzDecodedImage &image) {
  OwnPixels own(image);
  return img_decodegif(data, size, image, own);
}

int img_decodegif(const uint8_t *data, size_t size, DzDecodedImage &image,
                  DzPixelSink &sink) {
  image.clear();
  DzByteReader in(data, size);
  uint8_t header[13];
  if (!in.read(header, 13) || memcmp(header, "GIF", 3) != 0)
    return IMG_FAILED;
  uint32_t sw = header[6] | header[7] << 8, sh = header[8] | header[9] << 8;
  uint8_t packed = header[10];
  uint64_t screen = (uint64_t)sw * sh;
  // The frames hold the pixels: the image takes its size alone here.
  if (screen > SCREEN_PER_BYTE * size || sw > IMG_MAXSIZE || sh > IMG_MAXSIZE ||
      screen > IMG_MAXPIXELS)
    return IMG_FAILED;
  image.width = (uint16_t)sw;
  image.height = (uint16_t)sh;
  image.format = IMG_GIF;
  size_t count = (size_t)2 << (packed & 7);
  std::vector<DzImageColor> global;
  if (packed & 0x80) {
    if (!readtable(in, count, global))
      return image.clear(), IMG_FAILED;
  } else {
    // No global table: a grey ramp stands in for it.
    global.resize(count);
    for (size_t i = 0; i < count; i++) {
      auto g = (uint16_t)(i * 255 / (count - 1) * 257);
      global[i] = {g, g, g};
    }
  }

  auto lzw = std::make_unique<GifLzw>(in);
  std::vector<uint8_t> indices;
  std::vector<uint32_t> canvas, saved;
  // A first image that covers the screen opaque is decoded straight into
  // the sink's memory, its words made on the way: direct points there
  // until a second image needs the canvas.
  uint32_t *direct = nullptr;
  std::vector<DzDecodedFrame> frames;
  std::vector<DzImageColor> local;
  bool transparent = false;
  uint16_t transindex = 0, delay = 0;
  uint8_t disposal = KEEP;
  bool canvasframe = false;  // the last frame's picture is still the canvas
  uint8_t b;
  while (in.u8(b) && b != ';') {
    if (b == '!') {
      uint8_t label, n;
      if (!in.u8(label) || !in.u8(n))
        break;
      if (label == 0xF9 && n == 4) {
        uint8_t g[4];
        if (!in.read(g, 4) || !in.u8(n))
          break;
        if (g[0] & 1) {
          transindex = g[3];
          transparent = true;
        }
        disposal = g[0] & 0x1C;
        delay = (uint16_t)(g[1] | g[2] << 8);
      }
      while (n != 0 && in.skip(n) && in.u8(n)) {
      }
      continue;
    }
    if (b != ',')
      continue;
    uint8_t d[9];
    if (!in.read(d, 9))
      break;
    uint32_t left = d[0] | d[1] << 8, top = d[2] | d[3] << 8;
    uint32_t w = d[4] | d[5] << 8, h = d[6] | d[7] << 8;
    // An image outside the logical screen ends the decode.
    if ((left & 0x8000) || (top & 0x8000) || left + w > sw || top + h > sh)
      break;
    // Every frame keeps a whole screen: the frames stop at the budget.
    if ((frames.size() + 2) * screen > IMG_MAXPIXELS)
      break;
    // A local table serves its own image only.
    const std::vector<DzImageColor> *colors = &global;
    if (d[8] & 0x80) {
      if (!readtable(in, (size_t)1 << ((d[8] & 7) + 1), local))
        break;
      colors = &local;
    }
    uint8_t codesize;
    // Code sizes outside 2 to 11 have no room in the table.
    if (!in.u8(codesize) || codesize < 2 || codesize > 11)
      break;
    // Each index's pixel; an index beyond the table shows its first colour.
    uint32_t lookup[256];
    for (size_t k = 0; k < 256; k++) {
      const DzImageColor &c = (*colors)[k < colors->size() ? k : 0];
      lookup[k] = 0xff000000u | (uint32_t)(c.red >> 8) << 16 |
                  (uint32_t)(c.green >> 8) << 8 | (uint32_t)(c.blue >> 8);
    }
    bool straight = screen != 0 && frames.empty() && !transparent &&
                    left == 0 && top == 0 && w == sw && h == sh &&
                    (disposal == KEEP || disposal == NOTHING);
    if (straight && (direct = sink.take(sw, sh)) == nullptr)
      break;
    if (!straight && canvas.empty()) {
      img_fill<uint32_t>(canvas, screen, 0);
      if (direct != nullptr)
        memcpy(canvas.data(), direct, screen * 4);
      direct = nullptr;
    }
    lzw->words = straight ? direct : nullptr;
    lzw->lookup = lookup;
    if (!straight)
      img_fill<uint8_t>(indices, (size_t)w * h, 0);
    lzw->out = indices.data();
    lzw->total = (size_t)w * h;
    lzw->position = 0;
    lzw->bits = 0;
    lzw->nbits = 0;
    lzw->blockleft = 0;
    lzw->ended = false;
    lzw->imagewidth = w;
    lzw->pass = (d[8] & 0x40) && w > 0 ? 1 : 0;
    // Pixels no code reaches show index 0.
    if (straight && lzw->pass != 0)
      std::fill(direct, direct + screen, lookup[0]);
    if (!lzw->img_gifdecodeimage(codesize))
      break;
    lzw->skipblocks();
    if (lzw->pass == 0 && lzw->position < lzw->total) {
      if (straight)
        std::fill(direct + lzw->position, direct + screen, lookup[0]);
      else
        memset(indices.data() + lzw->position, 0, lzw->total - lzw->position);
    }
    if (straight) {
      DzDecodedFrame frame;
      frame.delay = delay <= 1 ? 1 : delay;
      frames.push_back(std::move(frame));
      canvasframe = true;
      continue;
    }

    // The previous frame's picture is taken before this one draws over it.
    if (canvasframe) {
      img_copy(frames.back().pixels, canvas);
      canvasframe = false;
    }
    if (disposal == PREVIOUS)
      img_copy(saved, canvas);
    const uint8_t *index = indices.data();
    for (uint32_t y = 0; y < h; y++, index += w) {
      uint32_t *row = canvas.data() + (size_t)(top + y) * sw + left;
      if (!transparent) {
        for (uint32_t x = 0; x < w; x++)
          row[x] = lookup[index[x]];
        continue;
      }
      for (uint32_t x = 0; x < w; x++)
        if (index[x] != (transindex & 0xff))
          row[x] = lookup[index[x]];
    }
    DzDecodedFrame frame;
    frame.delay = delay <= 1 ? 1 : delay;
    frames.push_back(std::move(frame));
    transparent = false;
    // A canvas that stays as it is serves as the frame's picture until the
    // next frame or the end: a single image is then never copied.
    if (disposal != BACKGROUND && disposal != PREVIOUS) {
      canvasframe = true;
      continue;
    }
    img_copy(frames.back().pixels, canvas);
    if (disposal == BACKGROUND) {
      for (uint32_t y = 0; y < h; y++)
        memset(canvas.data() + (size_t)(top + y) * sw + left, 0, w * 4);
    } else if (disposal == PREVIOUS) {
      canvas.swap(saved);
    }
  }
  if (frames.empty())
    return image.clear(), IMG_FAILED;
  // A transparent index announced after the last image leaves the table.
  image.colors = std::move(global);
  if (transparent && transindex < image.colors.size())
    image.colors.erase(image.colors.begin() + transindex);
  // One opaque image decoded in place: its words are the picture.
  if (direct != nullptr) {
    image.width = (uint16_t)sw;
    image.height = (uint16_t)sh;
    return IMG_DONE;
  }
  if (canvasframe)
    frames.back().pixels.swap(canvas);
  for (DzDecodedFrame &f : frames) {
    DzDecodedImage masks;
    masks.width = image.width;
    masks.height = image.height;
    masks.pixels.swap(f.pixels);
    img_maskfromalpha(masks);
    f.pixels.swap(masks.pixels);
    f.mask.swap(masks.mask);
  }
  if (frames.size() > 1) {
    img_copy(image.pixels, frames[0].pixels);
    image.mask = frames[0].mask;
    image.frames = std::move(frames);
  } else {
    image.pixels.swap(frames[0].pixels);
    image.mask.swap(frames[0].mask);
  }
  return IMG_DONE;
}
