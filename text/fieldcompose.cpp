// Characters composed by an input method: the composition under way in the
// focused field (the composed text shown in place, replaced by each update)
// and the text the input method fixes, typed as one character for each
// character composed.
#include <algorithm>
#include <string>

#include "interpreter/charsets.h"
#include "interpreter/streamio.h"
#include "objects/display.h"
#include "objects/stack.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"

void DzFieldEdit::startcomposition(DzField &f) {
  (void)f;
  if (Dzcomposing)
    return;
  Dzcomposing = true;
  Dzcomplength = 0;
  Dzcompcursor = 0;
}

void DzFieldEdit::stopcomposition(DzField &f, bool removetext,
                                  bool tellplatform) {
  if (!Dzcomposing)
    return;
  if (tellplatform) {
    DzStack *stack = f.getstack();
    Dzscreen->commitcomposition(stack != nullptr ? stack->getwindow()
                                                 : nullptr);
  }
  if (Dzcomposing && removetext) {
    removecursor(f);
    deletecomposition(f);
    updateparagraph(f, true, false);
    showcursor(f, true, true);
  }
  Dzcomposing = false;
  Dzcomplength = 0;
  Dzcompcursor = 0;
}

void DzFieldEdit::deletecomposition(DzField &f) {
  if (!Dzcomposing || Dzcomplength == 0)
    return;
  uint32_t s = Dzcompstart;
  DzParagraph *p = offsetparagraph(f, s);
  if (p != nullptr) {
    uint32_t e = std::min<uint32_t>(s + Dzcomplength, p->gettextsize());
    p->deletestring((uint16_t)s, (uint16_t)e);
    p->focusedindex = (uint16_t)s;
    f.focusedpara = p;
    f.focusedy = f.paragraphy(p);
    f.textchanged();
  }
  f.state |= FS_CHANGED;
  Dzcomplength = 0;
}

namespace {

// The next code point of UTF-8 text; a malformed byte stands for itself.
uint32_t nextcodepoint(const unsigned char *&p, const unsigned char *end) {
  uint32_t c = *p++;
  int more = c >= 0xf0 && c < 0xf8 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
  if (c >= 0x80 && c < 0xc0)
    return c;
  if (more != 0)
    c &= (uint32_t)(0x3f >> more);
  for (int i = 0; i < more; i++) {
    if (p >= end || (*p & 0xc0) != 0x80)
      return 0xfffd;
    c = c << 6 | (*p++ & 0x3f);
  }
  return c;
}

// One character as the field keeps it: a byte of its own character set,
// or UTF-16 units in host order (twobyte).
std::string fieldchar(uint32_t c, bool &twobyte) {
  twobyte = false;
  int native = util_field_byte(c);
  if (native >= 0)
    return std::string(1, (char)native);
  twobyte = true;
  uint16_t units[2];
  int n = 1;
  if (c > 0xffff && c <= 0x10ffff) {
    c -= 0x10000;
    units[0] = (uint16_t)(0xd800 | (c >> 10));
    units[1] = (uint16_t)(0xdc00 | (c & 0x3ff));
    n = 2;
  } else {
    units[0] = c > 0x10ffff ? (uint16_t)0xfffd : (uint16_t)c;
  }
  return std::string((const char *)units, (size_t)n * 2);
}

}  // namespace

void DzFieldEdit::typecomposed(DzField &f, DzSlice utf8) {
  const unsigned char *p = (const unsigned char *)utf8.ptr;
  const unsigned char *end = p + utf8.len;
  while (p < end)
    typecharacter(f, nextcodepoint(p, end));
}

void DzFieldEdit::typecharacter(DzField &f, uint32_t c) {
  if (f.focusedpara == nullptr || (f.flags & F_LOCK_TEXT))
    return;
  bool twobyte;
  std::string ch = fieldchar(c, twobyte);
  DzSlice s(ch.data(), (uint32_t)ch.size());
  // the character shows while it is composed, then the input method
  // fixes it: it is typed again as ordinary text, with its undo record
  if (!twobyte) {
    typetext(f, s, false);
    return;
  }
  startcomposition(f);
  typetext(f, s, twobyte);
  Dzcompcursor = Dzcomplength;
  stopcomposition(f, true, false);
  typetext(f, s, twobyte);
}

void DzFieldEdit::showcomposition(DzField &f, DzSlice utf8, uint32_t caret) {
  if (f.focusedpara == nullptr || (f.flags & F_LOCK_TEXT))
    return;
  if (utf8.len == 0) {
    stopcomposition(f, true, false);
    return;
  }
  // the whole text as UTF-16 units, the caret's place among them in bytes
  std::string units;
  uint32_t caretat = 0, n = 0;
  const unsigned char *p = (const unsigned char *)utf8.ptr;
  const unsigned char *end = p + utf8.len;
  while (p < end) {
    if (n++ == caret)
      caretat = (uint32_t)units.size();
    uint32_t c = nextcodepoint(p, end);
    if (c > 0x10ffff)
      c = 0xfffd;
    uint16_t u[2] = {(uint16_t)c, 0};
    size_t count = 1;
    if (c > 0xffff) {
      c -= 0x10000;
      u[0] = (uint16_t)(0xd800 | (c >> 10));
      u[1] = (uint16_t)(0xdc00 | (c & 0x3ff));
      count = 2;
    }
    units.append((const char *)u, count * 2);
  }
  if (caret >= n)
    caretat = (uint32_t)units.size();
  startcomposition(f);
  Dzcompcursor = (uint16_t)std::min<uint32_t>(caretat, 0xfffe);
  typetext(f, DzSlice(units.data(), (uint32_t)units.size()), true);
}
