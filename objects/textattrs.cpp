/*
 * Converts the text attributes between script words and their packed form, in both directions.
 * Reading goes through text_parseattribute, which cuts a style list at its commas and folds each
 * word into a 16-bit style; writing goes through text_formatattribute, which takes that style
 * apart again. Both directions use the same two name tables, where a name's index is the number
 * kept in the weight or width bits. Nothing is kept between calls: results go to the caller's
 * references or holder, and a rejected value is recorded in Dzexecerrors.
 */
#include "objects/textattrs.h"

#include <cstring>
#include <strings.h>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/object.h"
#include "objects/objectprops.h"

namespace {

// The index is the packed weight, so the order must not change: bold is 7 and medium, the plain
// weight, is 5.
const char *const weightnames[10] = {
    "undefined", "ultralight", "extralight", "light",     "semilight",
    "medium",    "demibold",   "bold",       "extrabold", "ultrabold",
};
// Indexed by the packed width in the same way, with normal at 5.
const char *const widthnames[10] = {
    "undefined",     "ultracondensed", "extracondensed", "condensed",
    "semicondensed", "normal",         "semiexpanded",   "expanded",
    "extraexpanded", "ultraexpanded",
};

// Alignment words by the two alignment bits.
const char *const alignnames[4] = {"left", "center", "right", "justify"};

// The lengths are compared first because a slice carries its own length, and strncasecmp alone
// would take "b" for "bold". An empty slice matches no word of the tables.
bool isword(DzSlice s, const char *word) {
  return strlen(word) == s.len && strncasecmp(s.ptr, word, s.len) == 0;
}

// A name of the table: its value, or -1.
int findname(const char *const (&names)[10], DzSlice word) {
  for (int i = 0; i < 10; i++)
    if (isword(word, names[i]))
      return i;
  // Not 0, since 0 is the valid value of "undefined".
  return -1;
}

bool fail(uint16_t code, DzSlice value) {
  Dzexecerrors.add(code, 0, 0, value);
  return false;
}

// One style word onto the style; false for a word that is none.
bool styleword(DzSlice word, uint16_t &style) {
  // Weights are tried first, so "undefined", which is in both tables, sets the weight.
  if (text_parseweight(style, word) || text_parsewidth(style, word) ||
      text_parseslant(style, word))
    return true;
  // Drops whatever earlier words set: "bold,plain,italic" goes 0x57, 0x55, 0x155.
  if (isword(word, "plain") || isword(word, "mixed"))
    style = FS_PLAIN;
  else if (isword(word, "box"))
    style = (uint16_t)((style | FS_BOX) & ~FS_THREEDBOX);
  else if (isword(word, "threedbox"))
    style = (uint16_t)((style | FS_THREEDBOX) & ~FS_BOX);
  else if (isword(word, "underline"))
    style |= FS_UNDERLINE;
  else if (isword(word, "strikeout"))
    style |= FS_STRIKEOUT;
  else if (isword(word, "group") || isword(word, "link"))
    style |= FS_LINK;
  else
    return false;
  return true;
}

}  // namespace

bool text_parseattribute(uint16_t which, DzSlice value, uint32_t &flags,
                         std::string &fontname, int16_t &height, uint16_t &size,
                         uint16_t &style) {
  switch (which) {
  case P_TEXTALIGN: {
    uint32_t bits = 0;
    if (value.len == 0 || isword(value, "left"))
      bits = 0;
    else if (isword(value, "center"))
      bits = F_ALIGN_CENTER;
    else if (isword(value, "right"))
      bits = F_ALIGN_RIGHT;
    else if (isword(value, "justify"))
      bits = F_ALIGN_CENTER | F_ALIGN_RIGHT;
    else
      return fail(EE_OBJECT_BAD_ALIGN, value);
    // Both bits are cleared first, or going from justify to center would leave the right bit set.
    // The other flags stay.
    flags = (flags & ~(uint32_t)(F_ALIGN_CENTER | F_ALIGN_RIGHT)) | bits;
    return true;
  }
  case P_TEXTFONT:
    fontname.assign(value.ptr != nullptr ? value.ptr : "", value.len);
    return true;
  case P_TEXTHEIGHT:
    if (!util_text_to_int16_clamped(value, height))
      return fail(EE_OBJECT_BAD_HEIGHT, value);
    return true;
  case P_TEXTSIZE: {
    uint16_t v = 0;
    // An empty size is accepted and gives 0.
    if (value.len != 0 && !util_text_to_uint16_clamped(value, v))
      return fail(EE_OBJECT_BAD_SIZE, value);
    size = v;
    return true;
  }
  case P_TEXTSTYLE: {
    // The words build on plain, so an empty value means plain. The caller's style is changed as
    // the words are read: "bold,foo" returns false with style already 0x57.
    style = FS_PLAIN;
    const char *p = value.ptr, *end = value.ptr + value.len;
    while (p != nullptr && p < end) {
      const char *comma = (const char *)memchr(p, ',', (size_t)(end - p));
      const char *stop = comma != nullptr ? comma : end;
      if (!styleword(DzSlice(p, (uint32_t)(stop - p)), style))
        return fail(EE_OBJECT_BAD_STYLE, value);
      if (comma == nullptr)
        break;
      // Blanks are skipped only after a comma; one before a comma, or at the start of the value,
      // belongs to the word and makes it fail.
      p = comma + 1;
      while (p < end && (*p == ' ' || *p == '\t'))
        p++;
      if (p == end)  // a trailing comma ends with an empty word
        return fail(EE_OBJECT_BAD_STYLE, value);
    }
    return true;
  }
  default:
    return true;
  }
}

void text_formatattribute(uint16_t which, DzValueHolder &vh, uint32_t flags,
                          const char *fontname, uint16_t height, uint16_t size,
                          uint16_t style) {
  switch (which) {
  case P_TEXTALIGN:
    // The shift brings the two alignment bits down to an index from 0 to 3.
    vh.setstring(DzSlice::fromcstr(
        alignnames[(flags & (F_ALIGN_CENTER | F_ALIGN_RIGHT)) >> 9]));
    return;
  case P_TEXTFONT:
    vh.copystring(fontname, (uint32_t)strlen(fontname));
    return;
  case P_TEXTHEIGHT:
    vh.setinteger(height);
    return;
  case P_TEXTSIZE:
    vh.setinteger(size);
    return;
  case P_TEXTSTYLE: {
    if (style == FS_PLAIN) {
      vh.setstring(DzSlice::fromcstr("plain"));
      return;
    }
    std::string text;
    auto add = [&text](const char *word) {
      if (!text.empty())
        text += ',';
      text += word;
    };
    unsigned weight = style & 0xf, width = (style >> 4) & 0xf;
    // Weight 5 and width 5 are left out because parsing starts from them: 0x1157 gives
    // "bold,italic,underline".
    if (weight != 5)
      add(weight < 10 ? weightnames[weight] : "undefined");
    if (style & FS_ITALIC)
      add("italic");
    else if (style & FS_OBLIQUE)
      add("oblique");
    if (style & FS_BOX)
      add("box");
    if (style & FS_THREEDBOX)
      add("threedbox");
    if (style & FS_UNDERLINE)
      add("underline");
    if (style & FS_STRIKEOUT)
      add("strikeout");
    if (style & FS_LINK)
      add("link");
    if (width != 5)
      add(width < 10 ? widthnames[width] : "undefined");
    vh.copystring(text.data(), (uint32_t)text.size());
    return;
  }
  default:
    return;
  }
}

uint16_t text_getweight(uint16_t style) { return style & 0xf; }

const char *text_weightname(uint16_t style) {
  uint16_t w = text_getweight(style);
  return weightnames[w < 10 ? w : 0];
}

uint16_t text_getwidth(uint16_t style) { return (style >> 4) & 0xf; }

const char *text_widthname(uint16_t style) {
  uint16_t w = text_getwidth(style);
  return widthnames[w < 10 ? w : 0];
}

const char *text_slantname(uint16_t style) {
  return style & FS_ITALIC ? "italic" : style & FS_OBLIQUE ? "oblique" : "";
}

const char *text_slantletter(uint16_t style) {
  return style & FS_ITALIC ? "i" : style & FS_OBLIQUE ? "o" : "r";
}

bool text_parseweight(uint16_t &style, DzSlice word) {
  int v = findname(weightnames, word);
  if (v < 0)
    return false;
  // Replaces the old weight, so the last one in a list wins: bold turns 0x55 into 0x57.
  style = (uint16_t)((style & ~0xf) | v);
  return true;
}

bool text_parsewidth(uint16_t &style, DzSlice word) {
  int v = findname(widthnames, word);
  if (v < 0)
    return false;
  // Condensed, 3, turns 0x55 into 0x35.
  style = (uint16_t)((style & ~0xf0) | (v << 4));
  return true;
}

// The slant bits add up, neither clearing the other; with both set, the name, the letter and the
// formatted list give italic.
bool text_parseslant(uint16_t &style, DzSlice word) {
  if (isword(word, "oblique"))
    style |= FS_OBLIQUE;
  else if (isword(word, "italic"))
    style |= FS_ITALIC;
  else
    return false;
  return true;
}
