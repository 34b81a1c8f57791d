#include "images/jpegcodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "platform/libraries.h"

// The JPEG library is opened by the first JPEG read or written.
// clang-format off
#define DZ_JPEG_ENTRIES(X) \
  X(jpeg_std_error) X(jpeg_CreateDecompress) X(jpeg_read_header) \
  X(jpeg_start_decompress) X(jpeg_read_scanlines) \
  X(jpeg_finish_decompress) X(jpeg_destroy_decompress) \
  X(jpeg_resync_to_restart) X(jpeg_CreateCompress) X(jpeg_set_defaults) \
  X(jpeg_set_quality) X(jpeg_start_compress) X(jpeg_write_scanlines) \
  X(jpeg_finish_compress) X(jpeg_destroy_compress)
// clang-format on

namespace jp {
DZ_JPEG_ENTRIES(DZ_LIBRARY_POINTER)

bool loaded() {
  static const bool ok = [] {
    void *const slots[] = {DZ_JPEG_ENTRIES(DZ_LIBRARY_SLOT)};
    const char *const names[] = {DZ_JPEG_ENTRIES(DZ_LIBRARY_NAME)};
    return sys_bindlibrary("libjpeg.so.62", slots, names,
                           sizeof names / sizeof *names);
  }();
  return ok;
}
}  // namespace jp

bool img_jpegavailable() { return jp::loaded(); }

namespace {

// A progressive file may hold any number of scans, each a pass over the
// whole picture; real files have a few dozen at most.
constexpr int MAXSCANS = 256;
// Pixels a byte of JPEG data can stand for: every scan gives each block of
// 8 x 8 pixels a code of at least one bit.
constexpr uint64_t PIXELS_PER_BYTE = 512;

struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf recovery;
};

[[noreturn]] void img_jpegerror(j_common_ptr cinfo) {
  longjmp(((JpegError *)cinfo->err)->recovery, 1);
}
void img_jpegmessage(j_common_ptr) {}

// The library's error manager in error: an error jumps to its recovery
// point, a warning is not printed.
jpeg_error_mgr *errormanager(JpegError &error) {
  jpeg_error_mgr *m = jp::jpeg_std_error(&error.manager);
  error.manager.error_exit = img_jpegerror;
  error.manager.output_message = img_jpegmessage;
  return m;
}

void img_jpegprogress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      ((j_decompress_ptr)cinfo)->input_scan_number > MAXSCANS)
    img_jpegerror(cinfo);
}

// The source hands the library the whole file at once; past its end it
// gives an end-of-image marker, as a file cut short must end.
const JOCTET EOI[2] = {0xFF, JPEG_EOI};

void img_jpeginitsource(j_decompress_ptr) {}
void img_jpegtermsource(j_decompress_ptr) {}
boolean img_jpegfillinput(j_decompress_ptr cinfo) {
  cinfo->src->next_input_byte = EOI;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}
void img_jpegskipinput(j_decompress_ptr cinfo, long n) {
  jpeg_source_mgr *src = cinfo->src;
  if (n <= 0)
    return;
  if ((size_t)n > src->bytes_in_buffer) {
    img_jpegfillinput(cinfo);
    return;
  }
  src->next_input_byte += n;
  src->bytes_in_buffer -= (size_t)n;
}

// The destination fills a buffer of its own and hands each full one, and
// the rest at the end, to the sink: the file is never held whole here.
constexpr size_t DEST_CHUNK = 65536;
struct JpegDest {
  jpeg_destination_mgr manager;
  DzByteSink *out;
  size_t written;
  JOCTET buffer[DEST_CHUNK];
};

void img_jpeginitdest(j_compress_ptr cinfo) {
  auto *d = (JpegDest *)cinfo->dest;
  d->manager.next_output_byte = d->buffer;
  d->manager.free_in_buffer = DEST_CHUNK;
}
// The bytes of the buffer so far to the sink; a sink that fails stops the
// encode.
void img_jpegflush(j_compress_ptr cinfo) {
  auto *d = (JpegDest *)cinfo->dest;
  size_t n = DEST_CHUNK - d->manager.free_in_buffer;
  if (n != 0 && !d->out->put(d->buffer, n))
    img_jpegerror((j_common_ptr)cinfo);
  d->written += n;
  img_jpeginitdest(cinfo);
}
boolean img_jpegemptybuffer(j_compress_ptr cinfo) {
  // the library asks when the buffer is full, whatever free_in_buffer says
  ((JpegDest *)cinfo->dest)->manager.free_in_buffer = 0;
  img_jpegflush(cinfo);
  return TRUE;
}
void img_jpegtermdest(j_compress_ptr cinfo) { img_jpegflush(cinfo); }

// A sink that appends to a byte vector.
class VectorSink : public DzByteSink {
public:
  explicit VectorSink(std::vector<uint8_t> &out) : out(out) {}
  bool put(const uint8_t *bytes, size_t count) override {
    out.insert(out.end(), bytes, bytes + count);
    return true;
  }

private:
  std::vector<uint8_t> &out;
};

// Reads the header from the file in memory (the source lives in src) and
// refuses a size the data cannot fill; then starts the decompression to
// BGRA words.
void startjpeg(jpeg_decompress_struct &cinfo, jpeg_source_mgr &src,
               const uint8_t *data, size_t size) {
  src.init_source = img_jpeginitsource;
  src.fill_input_buffer = img_jpegfillinput;
  src.skip_input_data = img_jpegskipinput;
  src.resync_to_restart = jp::jpeg_resync_to_restart;
  src.term_source = img_jpegtermsource;
  src.next_input_byte = data;
  src.bytes_in_buffer = size;
  cinfo.src = &src;
  jp::jpeg_read_header(&cinfo, TRUE);
  uint64_t pixels = (uint64_t)cinfo.image_width * cinfo.image_height;
  if (pixels > PIXELS_PER_BYTE * size + 65536 || pixels > IMG_MAXPIXELS ||
      cinfo.image_width > IMG_MAXSIZE || cinfo.image_height > IMG_MAXSIZE)
    img_jpegerror((j_common_ptr)&cinfo);
  cinfo.out_color_space = JCS_EXT_BGRA;
  jp::jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 4)
    img_jpegerror((j_common_ptr)&cinfo);
}

// The decode once the recovery point is set.
void readjpeg(jpeg_decompress_struct &cinfo, const uint8_t *data, size_t size,
              DzDecodedImage &image, DzPixelSink &sink) {
  jpeg_source_mgr src{};
  startjpeg(cinfo, src, data, size);
  uint32_t w = cinfo.output_width, h = cinfo.output_height;
  uint32_t *pixels = sink.take(w, h);
  if (pixels == nullptr)
    img_jpegerror((j_common_ptr)&cinfo);
  // Huge pages under the picture before its first touch.
  img_advisehuge(pixels, (size_t)w * h * 4);
  image.width = (uint16_t)w;
  image.height = (uint16_t)h;
  image.format = IMG_JPEG;
  while (cinfo.output_scanline < h) {
    auto row = (JSAMPROW)(pixels + (size_t)cinfo.output_scanline * w);
    if (jp::jpeg_read_scanlines(&cinfo, &row, 1) != 1)
      img_jpegerror((j_common_ptr)&cinfo);
  }
  // BGRA bytes are the words 0xAARRGGBB of a little-endian host.
  if (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__)
    for (size_t i = 0; i < (size_t)w * h; i++)
      pixels[i] = __builtin_bswap32(pixels[i]);
  jp::jpeg_finish_decompress(&cinfo);
}

}  // namespace

namespace {

// Runs read on a new decompressor inside the recovery point: an error of
// libjpeg jumps back here. False when libjpeg is missing or the read fails.
// What read keeps must live outside it (the jump skips destructors).
template <class Read> bool withjpegread(Read read) {
  if (!jp::loaded())
    return false;
  jpeg_decompress_struct cinfo;
  JpegError error;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = img_jpegprogress;
  cinfo.err = errormanager(error);
  if (setjmp(error.recovery)) {
    jp::jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jp::jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  cinfo.progress = &progress;
  read(cinfo);
  jp::jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

int img_decodejpeg(const uint8_t *data, size_t size, DzDecodedImage &image) {
  DzOwnPixels own(image);
  return img_decodejpeg(data, size, image, own);
}

int img_decodejpeg(const uint8_t *data, size_t size, DzDecodedImage &image,
                   DzPixelSink &sink) {
  image.clear();
  if (withjpegread([&](jpeg_decompress_struct &cinfo) {
        readjpeg(cinfo, data, size, image, sink);
      }))
    return IMG_DONE;
  image.clear();
  return IMG_FAILED;
}

int img_checkjpeg(const uint8_t *data, size_t size, uint16_t &width,
                  uint16_t &height) {
  std::vector<uint32_t> row;
  jpeg_source_mgr src{};
  bool done = withjpegread([&](jpeg_decompress_struct &cinfo) {
    startjpeg(cinfo, src, data, size);
    if (cinfo.output_width == 0 || cinfo.output_height == 0)
      img_jpegerror((j_common_ptr)&cinfo);
    row.resize(cinfo.output_width);
    while (cinfo.output_scanline < cinfo.output_height) {
      auto r = (JSAMPROW)row.data();
      if (jp::jpeg_read_scanlines(&cinfo, &r, 1) != 1)
        img_jpegerror((j_common_ptr)&cinfo);
    }
    width = (uint16_t)cinfo.output_width;
    height = (uint16_t)cinfo.output_height;
    jp::jpeg_finish_decompress(&cinfo);
  });
  return done ? IMG_DONE : IMG_FAILED;
}

namespace {

// The rows of a decoded picture: all of them as they stand when every
// pixel is opaque, else one at a time, colours taken out of their alpha
// (the alpha itself is dropped).
class DecodedRows : public DzRowSource {
public:
  explicit DecodedRows(const DzDecodedImage &image)
      : image(image),
        opaque(std::all_of(image.pixels.begin(), image.pixels.end(),
                           [](uint32_t p) { return p >> 24 == 255; })) {
    if (!opaque)
      row.resize(image.width);
  }
  const uint32_t *rows(uint32_t y, uint32_t &count, size_t &stride) override {
    const uint32_t *from = image.pixels.data() + (size_t)y * image.width;
    stride = image.width;
    if (opaque) {
      count = image.height - y;
      return from;
    }
    for (uint32_t x = 0; x < image.width; x++) {
      uint32_t p = from[x];
      row[x] = p >> 24 == 255 ? p : img_unpremultiply(p);
    }
    count = 1;
    return row.data();
  }

private:
  const DzDecodedImage &image;
  bool opaque;
  std::vector<uint32_t> row;
};

}  // namespace

size_t img_encodejpeg(const DzDecodedImage &image, int quality,
                      std::vector<uint8_t> &out) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != image.count())
    return 0;
  DecodedRows rows(image);
  return img_encodejpeg(rows, image.width, image.height, quality, out);
}

size_t img_encodejpeg(DzRowSource &source, uint32_t width, uint32_t height,
                      int quality, std::vector<uint8_t> &out) {
  size_t start = out.size();
  VectorSink sink(out);
  size_t n = img_encodejpeg(source, width, height, quality, sink);
  if (n == 0)
    out.resize(start);
  return n;
}

size_t img_encodejpeg(DzRowSource &source, uint32_t width, uint32_t height,
                      int quality, DzByteSink &out) {
  if (!jp::loaded() || width == 0 || height == 0 || width > IMG_MAXSIZE ||
      height > IMG_MAXSIZE)
    return 0;
  // Made before the recovery point: a jump skips no destructor.
  std::vector<JSAMPROW> pointers;
  jpeg_compress_struct cinfo;
  JpegError error;
  std::unique_ptr<JpegDest> dest(new JpegDest);
  dest->manager.init_destination = img_jpeginitdest;
  dest->manager.empty_output_buffer = img_jpegemptybuffer;
  dest->manager.term_destination = img_jpegtermdest;
  dest->out = &out;
  dest->written = 0;
  cinfo.err = errormanager(error);
  if (setjmp(error.recovery)) {
    jp::jpeg_destroy_compress(&cinfo);
    return 0;
  }
  jp::jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  cinfo.dest = &dest->manager;
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 4;
  // The words' bytes in memory: blue, green, red, unused on a
  // little-endian host, the reverse on a big-endian one.
  cinfo.in_color_space = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                             ? JCS_EXT_BGRX
                             : JCS_EXT_XRGB;
  jp::jpeg_set_defaults(&cinfo);
  jp::jpeg_set_quality(&cinfo,
                       quality < 1     ? 1
                       : quality > 100 ? 100
                                       : quality,
                       TRUE);
  jp::jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    uint32_t y = cinfo.next_scanline, count = 0;
    size_t stride = 0;
    const uint32_t *rows = source.rows(y, count, stride);
    if (rows == nullptr || count == 0)
      img_jpegerror((j_common_ptr)&cinfo);
    count = std::min(count, height - y);
    pointers.resize(count);
    for (uint32_t k = 0; k < count; k++)
      pointers[k] = (JSAMPROW)(rows + k * stride);
    // The destination never suspends: every row given is taken.
    if (jp::jpeg_write_scanlines(&cinfo, pointers.data(), count) != count)
      img_jpegerror((j_common_ptr)&cinfo);
  }
  jp::jpeg_finish_compress(&cinfo);
  jp::jpeg_destroy_compress(&cinfo);
  return dest->written;
}
