// The platform's styled text: a record of style runs (a 'styl' record, as
// the classic text editor kept it) that describes the styles of a plain
// text beside it. Big-endian: a 16-bit count, then 20 bytes a run: its
// start in the text (32-bit), the line height and ascent of its font, the
// font family number, the face bits, a pad byte, the size and the red,
// green and blue of its colour (16-bit each).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/fonts.h"
#include "objects/textattrs.h"
#include "text/block.h"
#include "text/fontids.h"
#include "text/paragraph.h"
#include "text/paragraphowner.h"
#include "text/styledtext.h"

namespace {

enum : uint8_t {
  FACE_BOLD = 1,
  FACE_ITALIC = 2,
  FACE_UNDERLINE = 4,
  FACE_OUTLINE = 8,
  FACE_SHADOW = 16,
  FACE_CONDENSE = 32,
  FACE_EXTEND = 64,
};

enum : uint32_t { ELEMENT_SIZE = 20, MAX_ELEMENTS = 65535 };

void put16(std::string &out, size_t at, uint16_t v) {
  out[at] = (char)(v >> 8);
  out[at + 1] = (char)v;
}

uint16_t get16(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }

// The family part of a font name (before its language).
std::string family(const char *name) {
  std::string f = name != nullptr ? name : "";
  size_t comma = f.find(',');
  if (comma != std::string::npos)
    f.resize(comma);
  return f;
}

// The face bits of an engine style word.
uint8_t faceof(uint16_t style) {
  uint8_t face = 0;
  uint16_t weight = style & 0xf, width = (style >> 4) & 0xf;
  if (weight > 5)
    face |= FACE_BOLD;
  if (style & (FS_ITALIC | FS_OBLIQUE))
    face |= FACE_ITALIC;
  if (style & FS_UNDERLINE)
    face |= FACE_UNDERLINE;
  if (width != 0 && width < 5)
    face |= FACE_CONDENSE;
  if (width > 5)
    face |= FACE_EXTEND;
  return face;
}

// The engine style word of face bits (outline and shadow have none).
uint16_t styleof(uint8_t face) {
  uint16_t style = 0;
  if (face & FACE_ITALIC)
    style |= FS_ITALIC;
  if (face & FACE_BOLD)
    style |= 0x57;
  if (face & FACE_CONDENSE)
    style |= 0x30;
  if (face & FACE_EXTEND)
    style |= 0x70;
  if (face & FACE_UNDERLINE)
    style |= FS_UNDERLINE;
  if ((style & 0xf) == 0)
    style |= 5;
  if ((style & 0xf0) == 0)
    style |= 0x50;
  return style;
}

// A walk forward over the ring by character offsets of the text (one byte
// a character, or two with unicode): the paragraph and byte index of an
// offset no smaller than the last one asked; past the end, the end of the
// last paragraph.
struct Cursor {
  DzParagraph *ring;
  DzParagraph *p;
  uint32_t before = 0;  // characters before p, line breaks counted

  explicit Cursor(DzParagraph *r) : ring(r), p(r) {}
  DzParagraph *locate(uint32_t offset, bool unicode, uint16_t &index) {
    uint32_t c = unicode ? offset / 2 : offset;
    for (;;) {
      uint32_t n = p->gettextlength();
      if (c <= before + n || p->next() == ring) {
        index = p->chartoindex((uint16_t)std::min<uint32_t>(c - before, n));
        return p;
      }
      before += n + 1;
      p = p->next();
    }
  }
};

// Sets an attribute over the characters from (p, a) to (q, b).
void setover(DzParagraph *p, uint16_t a, DzParagraph *q, uint16_t b,
             uint16_t property, const char *name, uint16_t size, uint16_t style,
             const DzColor *colour) {
  if (p == q && a >= b)
    return;
  for (;;) {
    uint16_t end = p == q ? b : p->gettextsize();
    if (property == P_RUN_TEXTFONT) {
      // a two-byte run keeps its language
      if (!p->hasruns())
        p->makedefault();
      uint16_t i = a;
      while (i < end) {
        DzBlock *r = p->indextoblock(i);
        uint16_t e = std::min<uint16_t>(end, (uint16_t)(r->index + r->size));
        if (e <= i)
          break;
        std::string full = name;
        const char *old = nullptr;
        uint16_t os, oy;
        if (r->getcharsize() == 2 && r->getfontattrs(old, os, oy) &&
            old != nullptr && strchr(old, ',') != nullptr)
          full += strchr(old, ',');
        p->setatts(i, e, property, full.c_str(), size, style, colour, nullptr,
                   0);
        i = e;
      }
    } else if (a < end) {
      p->setatts(a, end, property, name, size, style, colour, nullptr, 0);
    }
    if (p == q)
      return;
    p = p->next();
    a = 0;
  }
}

}  // namespace

void styl_export(DzParagraphOwner *owner, DzParagraph *first, DzParagraph *last,
                 bool unicode, std::string &out) {
  out.assign(2, '\0');
  uint32_t count = 0;
  uint32_t offset = 0;  // characters before the paragraph
  DzFont *fieldfont = owner->getfont();
  for (DzParagraph *p = first;; p = p->next()) {
    p->setparent(owner);
    p->open();
    p->mergeblocks();
    DzBlock *b = p->blocks();
    do {
      uint32_t start = offset + p->indextochar(b->index);
      const char *name = nullptr;
      uint16_t size = 0, style = 0;
      if (!b->getfontattrs(name, size, style))
        owner->getfontattrs(name, size, style);
      DzFont *font = b->getfont(fieldfont);
      int32_t ascent = font != nullptr ? font->ascent : size;
      int32_t descent = font != nullptr ? font->descent : size / 4;
      DzColor colour;
      if (!b->getforecolor(colour))
        colour = DzColor();  // black
      size_t at;
      if (count < MAX_ELEMENTS) {
        at = out.size();
        out.append(ELEMENT_SIZE, '\0');
        count++;
      } else {
        at = out.size() - ELEMENT_SIZE;  // the last slot is written again
      }
      uint32_t s = unicode ? start * 2 : start;
      out[at] = (char)(s >> 24);
      out[at + 1] = (char)(s >> 16);
      put16(out, at + 2, (uint16_t)s);
      put16(out, at + 4, (uint16_t)(ascent + descent));
      put16(out, at + 6, (uint16_t)ascent);
      put16(out, at + 8, text_fontid(family(name).c_str()));
      out[at + 10] = (char)faceof(style);
      out[at + 11] = 0;
      put16(out, at + 12, size);
      put16(out, at + 14, colour.red);
      put16(out, at + 16, colour.green);
      put16(out, at + 18, colour.blue);
      b = b->next();
    } while (b != p->blocks());
    offset += p->gettextlength() + 1u;
    p->close();
    if (p == last || p->next() == first)
      break;
  }
  put16(out, 0, (uint16_t)count);
}

DzParagraph *styl_import(DzParagraphOwner *owner, DzSlice text, DzSlice styles,
                         bool unicode) {
  DzParagraph *ring;
  if (unicode) {
    ring = unicode_import(owner, text);
  } else {
    DzStyledBuilder b(owner, styled_fieldcharset(owner));
    for (uint32_t i = 0; i < text.len && text.ptr[i] != '\0'; i++) {
      if (text.ptr[i] == '\n')
        b.endparagraph();
      else
        b.addbyte((uint8_t)text.ptr[i]);
    }
    ring = b.finish();
  }
  const uint8_t *s = (const uint8_t *)styles.ptr;
  if (s == nullptr || styles.len < 2)
    return ring;
  uint32_t count = get16(s);
  count = std::min<uint32_t>(count, (styles.len - 2) / ELEMENT_SIZE);
  // runs out of order, or over text a run before them styled, are skipped
  Cursor cursor(ring);
  uint32_t done = 0;
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t *e = s + 2 + i * ELEMENT_SIZE;
    uint32_t start = (uint32_t)e[0] << 24 | (uint32_t)e[1] << 16 |
                     (uint32_t)e[2] << 8 | e[3];
    uint32_t end = UINT32_MAX;
    if (i + 1 < count) {
      const uint8_t *n = e + ELEMENT_SIZE;
      end = (uint32_t)n[0] << 24 | (uint32_t)n[1] << 16 | (uint32_t)n[2] << 8 |
            n[3];
    }
    if (end <= start || start < done)
      continue;
    done = end;
    uint16_t a, b;
    DzParagraph *p = cursor.locate(start, unicode, a);
    Cursor ahead = cursor;
    DzParagraph *q = ahead.locate(end, unicode, b);
    const char *name = text_fontname(get16(e + 8));
    if (name != nullptr)
      setover(p, a, q, b, P_RUN_TEXTFONT, name, 0, 0, nullptr);
    uint16_t size = get16(e + 12);
    if (size != 0)
      setover(p, a, q, b, P_RUN_TEXTSIZE, nullptr, size, 0, nullptr);
    uint16_t style = styleof(e[10]);
    if (style != FS_PLAIN)
      setover(p, a, q, b, P_RUN_TEXTSTYLE, nullptr, 0, style, nullptr);
    DzColor colour;
    colour.red = get16(e + 14);
    colour.green = get16(e + 16);
    colour.blue = get16(e + 18);
    colour.flags = DZ_COLOR_RGB;
    if (colour.red != 0 || colour.green != 0 || colour.blue != 0)
      setover(p, a, q, b, P_RUN_FORECOLOR, nullptr, 0, 0, &colour);
    if (end == UINT32_MAX)
      break;
    cursor = ahead;
  }
  DzParagraph *p = ring;
  do {
    p->mergeblocks();
    p = p->next();
  } while (p != ring);
  return ring;
}
