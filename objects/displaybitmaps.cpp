// The display operations every platform shares on geometry texts and
// bitmaps: the "-g" geometry, single pixels and nearest-neighbour scaling.
#include <cstdio>
#include <cstring>
#include <vector>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "objects/card.h"
#include "objects/clipboard.h"
#include "objects/control.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/textowner.h"

namespace {

// An optional sign and decimal digits at p; false when no digit follows.
bool readint(const char *&p, const char *end, int32_t &value) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-'))
    negative = *p++ == '-';
  if (p >= end || *p < '0' || *p > '9')
    return false;
  int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9' && v < 100000)
    v = v * 10 + (*p++ - '0');
  value = (int32_t)(negative ? -v : v);
  return true;
}

}  // namespace

// A size from 1 to 32767, or an edge within a coordinate's range; a text
// with a number beyond them is no geometry (a window of no width or height
// has nothing to show or snapshot).
static bool insize(int32_t v) { return v >= 1 && v <= INT16_MAX; }
static bool inedge(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

bool DzDisplay::parsegeometry(DzSlice text, DzRect &rect) {
  if (text.ptr == nullptr || text.len == 0)
    return false;
  const char *p = text.ptr, *end = text.ptr + text.len;
  if (*p == '=')
    p++;
  int32_t v;
  if (p < end && *p != '+' && *p != '-' && *p != 'x' && *p != 'X') {
    if (!readint(p, end, v) || !insize(v))
      return false;
    rect.width = (uint16_t)v;
  }
  if (p < end && (*p == 'x' || *p == 'X')) {
    p++;
    if (!readint(p, end, v) || !insize(v))
      return false;
    rect.height = (uint16_t)v;
  }
  for (int edge = 0; edge < 2 && p < end && (*p == '+' || *p == '-'); edge++) {
    bool fromfar = *p++ == '-';
    // the edge's integer takes its own sign: "+-5" is 5 left of the screen
    if (!readint(p, end, v))
      return false;
    if (fromfar)
      v = (edge == 0 ? getwidth() - rect.width : getheight() - rect.height) - v;
    if (!inedge(v))
      return false;
    (edge == 0 ? rect.x : rect.y) = (int16_t)v;
  }
  return p == end;
}

uint32_t DzDisplay::getpixel(const DzBitmap *bitmap, int16_t x, int16_t y) {
  const uint8_t *row = bitmap->data + (size_t)y * bitmap->bytesperrow;
  switch (bitmap->bitsperpixel) {
  case 1: {
    // Planar above depth 1: plane 0 gives the most significant bit.
    uint32_t v = 0;
    size_t plane = (size_t)bitmap->height * bitmap->bytesperrow;
    uint8_t planes = bitmap->depth > 1 ? bitmap->depth : 1;
    for (uint8_t i = 0; i < planes; i++)
      v = (v << 1) | ((row[i * plane + x / 8] >> (7 - x % 8)) & 1);
    return v;
  }
  case 2:
    return (row[x / 4] >> (2 * (x % 4))) & 0x3;
  case 4:
    return (row[x / 2] >> (4 * (x % 2))) & 0xf;
  case 8:
    return row[x];
  case 16: {
    uint16_t v;
    memcpy(&v, row + 2 * x, 2);
    return v;
  }
  case 32: {
    uint32_t v;
    memcpy(&v, row + 4 * x, 4);
    return v;
  }
  default:
    fprintf(stderr, "DzImage: ERROR unsupported depth %d\n",
            bitmap->bitsperpixel);
    return 0;
  }
}

void DzDisplay::setpixel(DzBitmap *bitmap, int16_t x, int16_t y,
                         uint32_t value) {
  uint8_t *row = bitmap->data + (size_t)y * bitmap->bytesperrow;
  switch (bitmap->bitsperpixel) {
  case 1:
    if (value != 0)
      row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
    else
      row[x / 8] &= (uint8_t) ~(0x80 >> (x % 8));
    return;
  case 8:
    row[x] = (uint8_t)value;
    return;
  case 16: {
    uint16_t v = (uint16_t)value;
    memcpy(row + 2 * x, &v, 2);
    return;
  }
  case 32:
    memcpy(row + 4 * x, &value, 4);
    return;
  case 2:
  case 4:
    return;
  default:
    fprintf(stderr, "DzImage: ERROR unsupported depth %d\n",
            bitmap->bitsperpixel);
    return;
  }
}

namespace {

// One source row into one destination row by the integer error term, in
// units of the pixel size (bits for depth 1, whole bytes for 2 and 4).
void scalerow(const uint8_t *src, uint8_t *dst, uint32_t w, uint32_t v,
              uint8_t bpp) {
  uint32_t unit = bpp == 16 ? 2 : bpp == 32 ? 4 : 1;
  if (bpp == 2) {
    w /= 4;
    v /= 4;
  } else if (bpp == 4) {
    w /= 2;
    v /= 2;
  } else if (bpp != 1 && bpp != 8 && bpp != 16 && bpp != 32) {
    return;
  }
  auto copyunit = [&](uint32_t from, uint32_t to) {
    if (bpp == 1) {
      bool bit = (src[from / 8] >> (7 - from % 8)) & 1;
      if (bit)
        dst[to / 8] |= (uint8_t)(0x80 >> (to % 8));
      else
        dst[to / 8] &= (uint8_t) ~(0x80 >> (to % 8));
    } else {
      memcpy(dst + to * unit, src + from * unit, unit);
    }
  };
  if (bpp == 1 && v % 8 != 0)
    dst[v / 8] = 0;  // the rest of a last partial byte stays 0
  if (v < w) {
    int64_t e = 2 * (int64_t)v - w;
    uint32_t to = 0;
    for (uint32_t from = 0; from < w; from++) {
      if (e < 0) {
        e += 2 * (int64_t)v;
      } else {
        copyunit(from, to++);
        e += 2 * (int64_t)v - 2 * (int64_t)w;
      }
    }
    return;
  }
  if (v == 0)
    return;
  int64_t e = 2 * (int64_t)w - v - 2;
  uint32_t from = 0;
  for (uint32_t to = 0; to < v; to++) {
    copyunit(from < w ? from : w - 1, to);
    if (e >= 0) {
      from++;
      e += 2 * (int64_t)w - 2 * (int64_t)v - 2;
    } else {
      e += 2 * (int64_t)w - 2;
    }
  }
}

}  // namespace

void DzDisplay::scalebitmap(const DzBitmap *source, DzBitmap *destination) {
  uint32_t s = source->height, d = destination->height;
  uint32_t w = source->width, v = destination->width;
  uint8_t bpp = source->bitsperpixel;
  const uint8_t *srcdata = source->data;
  uint8_t *dstdata = destination->data;
  auto srcrow = [&](uint32_t r) {
    return srcdata + (size_t)r * source->bytesperrow;
  };
  auto dstrow = [&](uint32_t r) {
    return dstdata + (size_t)r * destination->bytesperrow;
  };
  if (d == 0 || s == 0)
    return;
  if (s >= d) {
    int64_t e = 2 * (int64_t)d - s;
    uint32_t to = 0;
    for (uint32_t from = 0; from < s && to < d; from++) {
      if (e < 0) {
        e += 2 * (int64_t)d;
      } else {
        scalerow(srcrow(from), dstrow(to++), w, v, bpp);
        e += 2 * (int64_t)d - 2 * (int64_t)s;
      }
    }
    return;
  }
  int64_t e = 2 * (int64_t)s - d;
  uint32_t from = 0;
  for (uint32_t to = 0; to < d; to++) {
    if (to == 0 || e >= 0) {
      scalerow(srcrow(from < s ? from : s - 1), dstrow(to), w, v, bpp);
      from++;
      e += 2 * (int64_t)s - 2 * (int64_t)d;
    } else {
      memcpy(dstrow(to), dstrow(to - 1), destination->bytesperrow);
      e += 2 * (int64_t)s;
    }
  }
}

void DzDisplay::dropper(DzDrawable *window, int16_t x, int16_t y,
                        DzColor *color) {
  DzBitmap *image = getimage(window, x, y, 1, 1);
  DzColor c;
  if (image != nullptr) {
    c.pixel = getpixel(image, 0, 0);
    destroyimage(image);
  }
  querycolor(c);
  c.flags = DZ_COLOR_RGB;
  if (color != nullptr) {
    *color = c;
    return;
  }
  // The picked colour takes the place of the pen's (the brush's with the
  // command key) colour and pattern, and of the colour's name, so that the
  // paint tools and the properties both give the colour picked.
  alloccolor(c, false);
  bool brush = (Dzmodifierstate & MS_COMMAND) != 0;
  DzNamedColor &slot = brush ? Dzbrushcolor : Dzpencolor;
  (brush ? Dzbrushpatternid : Dzpenpatternid) = 136;  // no pattern
  freecolor(slot.color);
  slot.color = c;
  slot.name.clear();
}

// The source hears "dragEnd" once, before the target's "dragDrop" (the
// field the text was dragged from learns whether it may move its text); a
// field that took the drag and whose "dragDrop" no handler took gets the
// text.
void DzDisplay::handledrop(DzStack *stack) {
  dragging = 0;
  bool resetcursor = stack != nullptr;
  if (dropaccepted) {
    bool movable = false;
    if (Dzdragsource != nullptr)
      movable = Dzdragsource->message(nt_message(MN_DRAG_END)) != ES_NORMAL &&
                Dzdragsource->textowner() != nullptr &&
                Dzdragsource->textowner()->dragmovable();
    uint16_t copykey = Dzlookandfeel == 4 ? MS_OPTION : MS_COMMAND;
    bool copy = (Dzmodifierstate & copykey) != 0;
    if (stack != nullptr && stack->getopencount() != 0) {
      dropaccepted = 0;
      DzCard *card = stack->getcurcard();
      DzControl *target = stack->controlunder(Dzmousex, Dzmousey);
      if (target == nullptr) {
        Dzdragdest = card;
        card->message(nt_message(MN_DRAG_DROP));
      } else {
        Dzdragdest = target;
        if (target->textowner() != nullptr)
          Dzdropfield = target;
        uint32_t offset = 0;
        bool takes = target->textowner() != nullptr &&
                     target->textowner()->droppoint(offset);
        Dzdropindex = offset;
        bool own = target->message(nt_message(MN_DRAG_DROP)) != ES_NORMAL &&
                   takes;
        if (own && movable && target == Dzdragsource) {
          // a move within the field: its release does it
          target->mouseup(1);
        } else {
          if (movable && !copy)
            Dzdragsource->textowner()->deletedragged();
          if (own) {
            target->textowner()->droptext(offset);
            resetcursor = false;
          }
        }
      }
    }
  } else if (Dzdragsource != nullptr) {
    Dzdragsource->message(nt_message(MN_DRAG_END));
  }
  if (resetcursor)
    stack->resetcursor();
  Dzdragdata.clear();
  Dzdragdest = nullptr;
  Dzdropfield = nullptr;
  Dzdropindex = 0;
  Dzdragsource = nullptr;
}
