// The image's record in stack files (tag 14): the object part, then the
// referenced file name or the stored data (one block, or one block per
// colour, then the mask), the pixel size when it differs from the rect,
// the hot spot, the angle and the property sets.
#include <cstring>

#include "images/image.h"
#include "interpreter/globalprops.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "objects/stacktags.h"
#include "platform/streams.h"

// Reads a block of the size the file gives; a size beyond what the file
// still holds is refused before anything is allocated.
static int readblock(DzStream *s, uint32_t size, std::vector<uint8_t> &out) {
  uint64_t left = 0;
  if (sys_remaining(s, &left) && size > left)
    return IO_ERROR;
  out.resize(size);
  if (size == 0)
    return IO_NORMAL;
  size_t count = size;
  int status = io_read(out.data(), 1, count, s);
  if (status != IO_NORMAL || count != size) {
    out.clear();
    return IO_ERROR;
  }
  return IO_NORMAL;
}

DzIOStatus DzImage::loadrecord(DzStream *stream, const char *version) {
  DzRecordReader r(stream);
  r.read([&](DzStream *s) { return load(s, version); });
  if (!r.ok())
    return r.status();
  if ((ink & 0x80) && strncmp(version, "2.7", 3) < 0) {
    blendlevel = (uint8_t)(100 - (ink & 0x7f));
    ink = 29;
  }
  pixelwidth = rect.width;
  pixelheight = rect.height;
  datablocks.clear();
  imported.reset();
  maskdata.clear();
  if (flags & F_HAS_FILENAME) {
    r.readcstring(filename, 2);
  } else if (ncolors != 0 || (flags & (F_TRUE_COLOR | F_COMPRESSION))) {
    uint32_t size = 0;
    if (issingleblock()) {
      if (flags & F_REPEAT_COUNT)
        r.readint16(repeatcount);
      r.readuint32(size);
      datablocks.emplace_back();
      r.read([&](DzStream *s) { return readblock(s, size, datablocks[0]); });
      if (r.ok() && strncmp(version, "1.4", 3) == 0 &&
          (ncolors == 16 || ncolors == 256) && hasnoblack())
        flags |= F_WIDE_INDEX;
    } else {
      datablocks.resize(ncolors);
      for (uint16_t i = 0; i < ncolors && r.ok(); i++) {
        r.readuint32(size);
        r.read([&](DzStream *s) { return readblock(s, size, datablocks[i]); });
      }
    }
    r.readuint32(size);
    r.read([&](DzStream *s) { return readblock(s, size, maskdata); });
    if (flags & F_PIXEL_SIZE)
      r.readuint16(pixelwidth).readuint16(pixelheight);
  }
  r.readint16(xhot).readint16(yhot);
  if (flags & F_ANGLE)
    r.readuint16(angle);
  if (!r.ok())
    return r.status();
  return loadpropsets(stream);
}

DzIOStatus DzImage::saverecord(DzStream *stream) {
  recompress();
  uint16_t savecount = ncolors, savemask = colormask;
  uint8_t saveink = ink;
  uint32_t saveflags = flags;
  // Formats before 2.7 keep no blend level: a blend ink is written as the
  // blend ink 18 at level 50, else as bit 7 with 100 less the level.
  if (Dzstackfileversion < 2700 && ink == 29)
    ink = blendlevel == 50 ? 18 : (uint8_t)(0x80 | ((100 - blendlevel) & 0x7f));
  uint32_t kind = flags & F_COMPRESSION;
  if ((flags & F_HAS_FILENAME) || kind == F_GIF || kind == F_PNG) {
    ncolors = 0;
    colormask = 0;
  }
  if (kind == 0 && hasdata() &&
      (pixelwidth != rect.width || pixelheight != rect.height))
    saveflags |= F_PIXEL_SIZE;
  flags = saveflags;
  if (flags & F_HAS_FILENAME)
    flags &= ~(F_TRUE_COLOR | F_WIDE_INDEX | F_COMPRESSION);
  DzRecordWriter w(stream);
  w.writeuint8(TAG_IMAGE).write([this](DzStream *s) { return save(s); });
  ncolors = savecount;
  colormask = savemask;
  ink = saveink;
  flags = saveflags;
  if (!w.ok())
    return w.status();
  if (flags & F_HAS_FILENAME) {
    w.writecstring(filename.get(), 2);
  } else if ((ncolors != 0 && kind != F_GIF && kind != F_PNG) ||
             (flags & (F_TRUE_COLOR | F_COMPRESSION))) {
    static const std::vector<uint8_t> none;
    if (issingleblock()) {
      if (flags & F_REPEAT_COUNT)
        w.writeint16(repeatcount);
      const std::vector<uint8_t> &b = hasdata() ? datablocks[0] : none;
      w.writebytes(b.data(), b.size());
    } else {
      for (uint16_t i = 0; i < ncolors; i++) {
        const std::vector<uint8_t> &b = i < datablocks.size() ? datablocks[i]
                                                              : none;
        w.writebytes(b.data(), b.size());
      }
    }
    w.writebytes(maskdata.data(), maskdata.size());
    if (flags & F_PIXEL_SIZE)
      w.writeuint16(pixelwidth).writeuint16(pixelheight);
  }
  w.writeint16(xhot).writeint16(yhot);
  if (flags & F_ANGLE)
    w.writeuint16(angle);
  return w.write([this](DzStream *s) { return savepropsets(s); }).status();
}
