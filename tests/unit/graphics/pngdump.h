// PNG pictures for drawing tests: a failing test writes what it drew, what
// it expected and where they differ, so that the fault can be looked at.
#ifndef DZ_TESTS_UNIT_GRAPHICS_PNGDUMP_H
#define DZ_TESTS_UNIT_GRAPHICS_PNGDUMP_H

#include <cstdint>
#include <string>
#include <vector>

// Folder of the pictures: $DZ_TEST_PICTURES, else $DZ_TEST_WORK (made
// when missing), else a new folder of the run's own in $TMPDIR or /tmp;
// never the working directory.
std::string testpng_folder();

// Writes premultiplied ARGB pixels (stride in bytes) as an RGBA PNG, each
// pixel drawn scale x scale. False when the file cannot be written.
bool testpng_writeargb(const std::string &path, const uint32_t *pixels,
                       int width, int height, int stride, int scale = 1);

// Reads a PNG as premultiplied ARGB pixels; false when it cannot.
bool testpng_readargb(const std::string &path, std::vector<uint32_t> &pixels,
                      int &width, int &height);

// Writes 8-bit values (0 black, 255 white) as a grey PNG.
bool testpng_writegray(const std::string &path, const uint8_t *values,
                       int width, int height, int scale = 1);

// Writes name-got.png, name-want.png and name-diff.png (red where the got
// is above, blue where below, brightness the size) of two coverage maps;
// answers the folder's path of the first.
std::string testpng_dumpcoverage(const std::string &name, const uint8_t *got,
                                 const uint8_t *want, int width, int height,
                                 int scale);

// Compares pixels with the reviewed picture golden: the number of pixels
// that differ (0 when none), or -1 when the picture is missing or of
// another size. Unless they match, writes name-got.png (and with a
// difference name-diff.png, red where they differ) into the folder.
int testpng_compareargb(const std::string &golden, const std::string &name,
                        const uint32_t *pixels, int width, int height,
                        int stride);

#endif
