#include "text/charclass.h"

#include <cstring>
#include <initializer_list>

namespace {

// The Mac OS Roman bytes above 127 that are signs or marks, not letters.
constexpr unsigned char romanpunct[] = {
    0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa8, 0xa9, 0xaa, 0xab, 0xac,
    0xad, 0xb0, 0xb1, 0xb2, 0xb3, 0xb4, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc0,
    0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd0, 0xd1,
    0xd2, 0xd3, 0xd6, 0xd7, 0xda, 0xdb, 0xdc, 0xdd, 0xe0, 0xe1, 0xe2, 0xe3,
    0xe4, 0xf0, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff,
};

// The classes of the 256 bytes, made at compile time.
struct Classes {
  bool space[256] = {};
  bool punct[256] = {};
  constexpr Classes() {
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'})
      space[c] = true;
    for (int c = 33; c < 127; c++)
      punct[c] = !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                   (c >= 'a' && c <= 'z') || c == '\'');
    for (unsigned char c : romanpunct)
      punct[c] = true;
  }
};

constexpr Classes classes;

}  // namespace

bool text_isspace(uint8_t c) { return classes.space[c]; }
bool text_ispunct(uint8_t c) { return classes.punct[c]; }
