// What an object that shows a picture of its own (an image) offers the
// commands and the other layers: its pixels taken and given as files, and
// the editing commands on its whole picture. The core reaches it through
// DzObject::imageowner() (none for objects without such a picture), so
// that no caller names the kind that keeps it.
#ifndef DZ_OBJECTS_IMAGEOWNER_H
#define DZ_OBJECTS_IMAGEOWNER_H

#include <cstdint>
#include <functional>
#include <string>

#include "interpreter/types.h"

struct DzBitmap;

class DzImageOwner {
public:
  // Takes 32-bit pixels (premultiplied words, rows top first) as the new
  // picture; false when they cannot be kept.
  virtual bool takepixels(const DzBitmap *pixels) = 0;
  // The picture shown written as a file of the format (4 GIF, 5 JPEG, 7
  // PNG, any other PPM), and when mask is given its mask as PBM; false
  // (nothing written) on failure.
  virtual bool exportimage(uint16_t format, std::string &out,
                           std::string *mask) = 0;
  // The same with the file handed to write a piece at a time, in order, as
  // it is made (write answers false when it cannot take them, which fails
  // the export): nothing is handed when the picture cannot be written.
  using Writer = std::function<bool(const char *bytes, size_t count)>;
  virtual bool exportimage(uint16_t format, const Writer &write,
                           std::string *mask) = 0;
  // An image file (and a PBM mask file, or empty) as the new picture;
  // false when it is no image.
  virtual bool importimage(DzSlice data, DzSlice mask) = 0;
  // The editing commands on the whole picture: flip (1 left to right, 2
  // top to bottom), rotate counter-clockwise by 1-359 degrees, crop or
  // extend to a rect of the card. False when nothing was done.
  virtual bool flip(uint16_t direction) = 0;
  virtual bool rotate(int32_t degrees) = 0;
  virtual bool crop(const DzRect &r) = 0;

protected:
  ~DzImageOwner() = default;
};

#endif
