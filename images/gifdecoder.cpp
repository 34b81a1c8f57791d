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
// What a frame costs beyond its pixels (its pixmaps, its mask, its
// entry), counted as pixels against the budget of all frames.
constexpr uint64_t FRAME_COST = 4096;
// Bytes read past the codes' end by a code read of 4 bytes at once.
constexpr size_t CODEPAD = 4;
// Pixels a short string's copy moves in one go.
constexpr size_t SHORTRUN = 16;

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

// The data sub-blocks of one image gathered into one run of bytes, and
// where the file's reader stands as the decode leaves it.
struct GifCodes {
  std::vector<uint8_t> bytes;  // the codes, then CODEPAD zero bytes
  size_t count = 0;            // bytes of codes
  // Where the reader stands after the last sub-block (past its terminator,
  // or at the end of a file cut short).
  size_t after = 0;
  // The first code bit whose byte is the file's last: the reader is then at
  // the end of the file. Past every bit when the codes stop before it.
  size_t lastbit = SIZE_MAX;
  // A sub-block cut short by the end of the file: the index of its first
  // byte of codes and that byte's place in the file.
  bool cut = false;
  size_t cutindex = 0, cutat = 0;

  // Gathers the sub-blocks from the reader, which ends past them.
  void gather(DzByteReader &in) {
    bytes.clear();
    count = 0;
    lastbit = SIZE_MAX;
    cut = false;
    uint8_t n;
    while (in.u8(n) && n != 0) {
      size_t have = std::min<size_t>(n, in.left());
      if (have < n) {
        cut = true;
        cutindex = bytes.size();
        cutat = in.position();
      }
      bytes.insert(bytes.end(), in.next, in.next + have);
      in.next += have;
      if (in.atend() && have > 0)
        lastbit = (bytes.size() - 1) * 8 + 1;
      if (cut)
        break;
    }
    after = in.position();
    count = bytes.size();
    bytes.resize(count + CODEPAD, 0);
  }

  // The reader's place once a decode that used bits bits of codes ends;
  // ranout when the codes ran out before its end code.
  size_t finish(size_t bits, bool ranout) const {
    if (ranout || !cut)
      return after;
    size_t used = (bits + 7) / 8;
    return cutat + (used > cutindex ? used - cutindex : 0);
  }
};

// A reader of the codes of an image, least significant bit first.
struct GifBits {
  const uint8_t *data;
  size_t totalbits;
  size_t bits = 0;  // bits read
  int width = 0, highest = 0;
  bool out = false;  // the codes ran out

  GifBits(const uint8_t *d, size_t n, int codesize) : data(d), totalbits(n) {
    restart(codesize);
  }

  // Codes one bit wider than the code size, as after a clear.
  void restart(int codesize) {
    width = codesize + 1;
    highest = (2 << codesize) - 1;
  }

  // The next code; endcode when the codes run out.
  int read(int endcode) {
    if (totalbits - bits < (size_t)width) {
      out = true;
      return endcode;
    }
    const uint8_t *p = data + (bits >> 3);
    uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                 (uint32_t)p[3] << 24;
    int code = (int)((v >> (bits & 7)) & ((1u << width) - 1));
    bits += (size_t)width;
    if (code == highest && width <= 11) {
      width++;
      highest = 2 * code + 1;
    }
    return code;
  }

  // A slot about to be written: codes grow a bit when it is the highest
  // the width holds.
  void slotat(int slot) {
    if (slot != highest)
      return;
    highest = 2 * slot + 1;
    if (width < MAXWIDTH)
      width++;
  }
};

// The state of one image's LZW decode.
struct GifLzw {
  GifEntry table[TABLESIZE];
  int clearcode = 0, endcode = 0;
  // The highest slot written since the table was last cleared whole.
  int highwater = 0;
  uint8_t *out = nullptr;
  // When set, each pixel goes here as lookup's word of its index instead.
  uint32_t *words = nullptr;
  const uint32_t *lookup = nullptr;
  size_t total = 0;
  int pass = 0;
  uint32_t imagewidth = 0;
  // Where the last decode stopped: the pixel it reached, the bits of codes
  // it read, and whether they ran out before its end code.
  size_t reached = 0, bitsread = 0;
  bool ranout = false;
  uint8_t stack[STACKSIZE];

  // Every slot free, then the single-byte strings of a code size.
  void img_gifcleartable(int codesize) {
    for (GifEntry &e : table)
      e.used = 0;
    int c = 1 << codesize;
    for (int i = 0; i < c; i++)
      table[i] = {1, (uint8_t)i, (uint8_t)i, -1, 1, 0};
    highwater = c + 1;
  }

  // Frees the slots written since the last clear; the single-byte strings
  // below the clear code stay as they are.
  void img_gifresettable() {
    for (int i = clearcode; i <= highwater; i++)
      table[i].used = 0;
    highwater = clearcode + 1;
  }

  void put(size_t k, uint8_t index) {
    if (words != nullptr)
      words[k] = lookup[index];
    else
      out[k] = index;
  }

  // Writes the string of a code at position by walking its chain of
  // prefixes; false for a chain that loops.
  bool img_gifemitchain(int code, size_t &position) {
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

  // Writes the string of a code at position: a copy of its prefix's
  // string from where it was written, when that lies wholly behind the
  // position and the string fits whole; else through its chain.
  template <class T, class F>
  bool img_gifemit(int code, T *to, F value, size_t &position) {
    const GifEntry &e = table[code];
    if (pass != 0 || !e.used || e.length > total - position ||
        (size_t)e.offset + e.length - 1 > position)
      return img_gifemitchain(code, position);
    T *o = to + position;
    const T *from = to + e.offset;
    size_t n = e.length - 1;
    if (n < SHORTRUN && total - position >= SHORTRUN) {
      // Room for a whole short run: moved in one go, the pixels past the
      // string written over later.
      T run[SHORTRUN];
      memcpy(run, from, sizeof run);
      memcpy(o, run, sizeof run);
    } else {
      memcpy(o, from, n * sizeof(T));
    }
    o[n] = value(e.last);
    position += e.length;
    return true;
  }

  // Adds the string of prefix and a last byte at slot; at is where the
  // prefix's string was written.
  void img_gifadd(int slot, int prefix, uint8_t last, size_t at) {
    const GifEntry &p = table[prefix];
    table[slot] = {1, last, p.first, prefix, p.length + 1, (uint32_t)at};
    highwater = std::max(highwater, slot);
  }

  // Decodes the codes into to (value makes a pixel of an index); false
  // when they are broken. The image is done at its end code, when the
  // codes run out, or as soon as every pixel has come: what follows
  // cannot show.
  template <class T, class F>
  bool img_gifdecodeinto(const GifCodes &codes, int codesize, T *to, F value) {
    img_gifcleartable(codesize);
    clearcode = 1 << codesize;
    endcode = clearcode + 1;
    GifBits in{codes.bytes.data(), codes.count * 8, codesize};
    size_t position = 0, started = 0;
    int freeslot = clearcode + 2;
    auto clear = [&] {
      img_gifresettable();
      freeslot = clearcode + 2;
      in.restart(codesize);
    };
    auto emit = [&](int code) {
      started = position;
      return img_gifemit(code, to, value, position);
    };
    auto run = [&]() -> bool {
      int a = in.read(endcode);
      if (a == clearcode) {
        clear();
        a = in.read(endcode);
      }
      if (a == endcode)
        return true;
      if (!emit(a))
        return false;
      // Where a's string was written.
      size_t at = started;
      int b = in.read(endcode);
      while (b != endcode && position < total) {
        if (b == clearcode) {
          clear();
          b = in.read(endcode);
          if (b == endcode)
            break;
          if (!emit(b))
            return false;
        } else if (table[b].used) {
          if (!emit(b))
            return false;
          // The next free slot, and a wider code at its top.
          while (freeslot < TABLESIZE && table[freeslot].used)
            freeslot++;
          if (freeslot >= TABLESIZE) {
            // A full table at the very end of the file.
            if (in.bits >= codes.lastbit)
              return false;
            freeslot = TABLESIZE - 1;
          }
          in.slotat(freeslot);
          img_gifadd(freeslot, a, table[b].first, at);
        } else {
          // A code being defined: the last string and its own first byte.
          img_gifadd(b, a, table[a].first, at);
          if (!emit(b))
            return false;
        }
        at = started;
        a = b;
        b = in.read(endcode);
      }
      return true;
    };
    bool done = run();
    bitsread = in.bits;
    ranout = in.out;
    reached = position;
    return done;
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

int img_decodegif(const uint8_t *data, size_t size, DzDecodedImage &image) {
  DzOwnPixels own(image);
  return img_decodegif(data, size, image, own);
}

namespace {

// One decode of a file: the logical screen, the images composed on it one
// after another, and the frames they make.
class GifReader {
public:
  GifReader(const uint8_t *data, size_t size, DzDecodedImage &image,
            DzPixelSink &sink)
      : in(data, size), size(size), image(image), sink(sink) {}

  int img_gifread();

private:
  DzByteReader in;
  size_t size;
  DzDecodedImage &image;
  DzPixelSink &sink;
  uint32_t sw = 0, sh = 0;
  uint64_t screen = 0;
  std::vector<DzImageColor> global, local;
  std::unique_ptr<GifLzw> lzw = std::make_unique<GifLzw>();
  GifCodes codes;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> canvas, saved;
  // A first image that covers the screen opaque is decoded straight into
  // the sink's memory, its words made on the way: direct points there
  // until a second image needs the canvas.
  uint32_t *direct = nullptr;
  std::vector<DzDecodedFrame> frames;
  // What the last graphic control extension said.
  bool transparent = false;
  uint16_t transindex = 0, delay = 0;
  uint8_t disposal = KEEP;
  bool canvasframe = false;  // the last frame's picture is still the canvas

  bool img_gifreadscreen();
  bool img_gifextension();
  bool img_gifimage();
  bool img_gifdecodepixels(const uint8_t d[9], uint8_t codesize, bool straight,
                           const uint32_t lookup[256]);
  void img_gifcompose(uint32_t left, uint32_t top, uint32_t w, uint32_t h,
                      const uint32_t lookup[256]);
  void img_gifaddframe();
  int img_giffinish();
};

// The header and the global colour table; false when the header cannot be
// read or the screen is too large for the file.
bool GifReader::img_gifreadscreen() {
  uint8_t header[13];
  if (!in.read(header, 13) || memcmp(header, "GIF", 3) != 0)
    return false;
  sw = header[6] | header[7] << 8;
  sh = header[8] | header[9] << 8;
  uint8_t packed = header[10];
  screen = (uint64_t)sw * sh;
  // The frames hold the pixels: the image takes its size alone here. A
  // screen of no pixels shows nothing, however many images follow.
  if (screen == 0 || screen > SCREEN_PER_BYTE * size || sw > IMG_MAXSIZE ||
      sh > IMG_MAXSIZE || screen > IMG_MAXPIXELS)
    return false;
  image.width = (uint16_t)sw;
  image.height = (uint16_t)sh;
  image.format = IMG_GIF;
  size_t count = (size_t)2 << (packed & 7);
  if (packed & 0x80)
    return readtable(in, count, global);
  // No global table: a grey ramp stands in for it.
  global.resize(count);
  for (size_t i = 0; i < count; i++) {
    auto g = (uint16_t)(i * 255 / (count - 1) * 257);
    global[i] = {g, g, g};
  }
  return true;
}

// An extension after its introducer: a graphic control extension sets the
// next image's transparency, disposal and delay; the others are passed
// over. False when the file ends inside it.
bool GifReader::img_gifextension() {
  uint8_t label, n;
  if (!in.u8(label) || !in.u8(n))
    return false;
  if (label == 0xF9 && n == 4) {
    uint8_t g[4];
    if (!in.read(g, 4) || !in.u8(n))
      return false;
    if (g[0] & 1) {
      transindex = g[3];
      transparent = true;
    }
    disposal = g[0] & 0x1C;
    delay = (uint16_t)(g[1] | g[2] << 8);
  }
  while (n != 0 && in.skip(n) && in.u8(n)) {
  }
  return true;
}

// An image after its separator, decoded and composed into a new frame;
// false when it cannot be, which ends the decode.
bool GifReader::img_gifimage() {
  uint8_t d[9];
  if (!in.read(d, 9))
    return false;
  uint32_t left = d[0] | d[1] << 8, top = d[2] | d[3] << 8;
  uint32_t w = d[4] | d[5] << 8, h = d[6] | d[7] << 8;
  // An image outside the logical screen ends the decode.
  if ((left & 0x8000) || (top & 0x8000) || left + w > sw || top + h > sh)
    return false;
  // Every frame keeps a whole screen and its own pixmaps: the frames stop
  // at the budget.
  if ((frames.size() + 2) * std::max(screen, FRAME_COST) > IMG_MAXPIXELS)
    return false;
  // A local table serves its own image only.
  const std::vector<DzImageColor> *colors = &global;
  if (d[8] & 0x80) {
    if (!readtable(in, (size_t)1 << ((d[8] & 7) + 1), local))
      return false;
    colors = &local;
  }
  uint8_t codesize;
  // Code sizes outside 2 to 11 have no room in the table.
  if (!in.u8(codesize) || codesize < 2 || codesize > 11)
    return false;
  // Each index's pixel; an index beyond the table shows its first colour.
  uint32_t lookup[256];
  for (size_t k = 0; k < 256; k++) {
    const DzImageColor &c = (*colors)[k < colors->size() ? k : 0];
    lookup[k] = 0xff000000u | (uint32_t)(c.red >> 8) << 16 |
                (uint32_t)(c.green >> 8) << 8 | (uint32_t)(c.blue >> 8);
  }
  bool straight = screen != 0 && frames.empty() && !transparent && left == 0 &&
                  top == 0 && w == sw && h == sh &&
                  (disposal == KEEP || disposal == NOTHING);
  if (!img_gifdecodepixels(d, codesize, straight, lookup))
    return false;
  if (straight) {
    img_gifaddframe();
    canvasframe = true;
    return true;
  }
  img_gifcompose(left, top, w, h, lookup);
  return true;
}

// Decodes an image's codes: straight into the sink's memory as words, or
// into its indices. False when the memory cannot be had or the codes are
// broken.
bool GifReader::img_gifdecodepixels(const uint8_t d[9], uint8_t codesize,
                                    bool straight, const uint32_t lookup[256]) {
  uint32_t w = d[4] | d[5] << 8, h = d[6] | d[7] << 8;
  if (straight) {
    if ((direct = sink.take(sw, sh)) == nullptr)
      return false;
    // Huge pages under the picture before its first touch.
    img_advisehuge(direct, screen * 4);
  }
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
  lzw->imagewidth = w;
  lzw->pass = (d[8] & 0x40) && w > 0 ? 1 : 0;
  // Pixels no code reaches show index 0.
  if (straight && lzw->pass != 0)
    std::fill(direct, direct + screen, lookup[0]);
  codes.gather(in);
  bool decoded = straight
                     ? lzw->img_gifdecodeinto(
                           codes, codesize, direct,
                           [lookup](uint8_t i) { return lookup[i]; })
                     : lzw->img_gifdecodeinto(codes, codesize, indices.data(),
                                              [](uint8_t i) { return i; });
  if (!decoded)
    return false;
  in.next = in.start + codes.finish(lzw->bitsread, lzw->ranout);
  if (lzw->pass == 0 && lzw->reached < lzw->total) {
    if (straight)
      std::fill(direct + lzw->reached, direct + screen, lookup[0]);
    else
      memset(indices.data() + lzw->reached, 0, lzw->total - lzw->reached);
  }
  return true;
}

// Draws the decoded indices on the canvas at their place as a new frame,
// then disposes of them as the image asked.
void GifReader::img_gifcompose(uint32_t left, uint32_t top, uint32_t w,
                               uint32_t h, const uint32_t lookup[256]) {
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
  img_gifaddframe();
  transparent = false;
  // A canvas that stays as it is serves as the frame's picture until the
  // next frame or the end: a single image is then never copied.
  if (disposal != BACKGROUND && disposal != PREVIOUS) {
    canvasframe = true;
    return;
  }
  img_copy(frames.back().pixels, canvas);
  if (disposal == BACKGROUND) {
    for (uint32_t y = 0; y < h; y++)
      memset(canvas.data() + (size_t)(top + y) * sw + left, 0, w * 4);
  } else if (disposal == PREVIOUS) {
    canvas.swap(saved);
  }
}

// A new frame with the delay the last control extension set.
void GifReader::img_gifaddframe() {
  DzDecodedFrame frame;
  frame.delay = delay <= 1 ? 1 : delay;
  frames.push_back(std::move(frame));
}

// The image from the frames made: its pixels, masks and colour table.
int GifReader::img_giffinish() {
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

// The screen, then each block up to the trailer: extensions and images.
int GifReader::img_gifread() {
  if (!img_gifreadscreen())
    return image.clear(), IMG_FAILED;
  uint8_t b;
  while (in.u8(b) && b != ';') {
    if (b == '!' ? !img_gifextension() : b == ',' && !img_gifimage())
      break;
  }
  return img_giffinish();
}

}  // namespace

int img_decodegif(const uint8_t *data, size_t size, DzDecodedImage &image,
                  DzPixelSink &sink) {
  image.clear();
  GifReader reader(data, size, image, sink);
  return reader.img_gifread();
}
