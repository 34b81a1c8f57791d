// GIF files: the LZW decoder and the composition of the images of a file
// into the frames of an animation, with transparency and disposal.
#ifndef DZ_IMAGES_GIFDECODER_H
#define DZ_IMAGES_GIFDECODER_H

#include <cstddef>
#include <cstdint>

#include "images/decodedimage.h"

// Decodes the GIF file data[0..size): one frame for each image of the file,
// each composed over the frames before it as their disposal asks; the
// picture is the first frame; the colour table is the global one (less a
// transparent entry that no image used). A single image gives no frames
// list. IMG_FAILED (image cleared) when the header cannot be read or no
// image could be decoded; an error inside a later image keeps the frames
// made before it.
int img_decodegif(const uint8_t *data, size_t size, DzDecodedImage &image);
// The same with a file of one opaque image that covers its screen written
// into the sink's memory (the image then gets its size, format and colour
// table only, no pixels); other files decode into the image as above.
int img_decodegif(const uint8_t *data, size_t size, DzDecodedImage &image,
                  DzPixelSink &sink);

#endif
