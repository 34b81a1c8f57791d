// The styled-text builder shared by the HTML and RTF readers.
#include "text/styledtext.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "interpreter/charsets.h"
#include "interpreter/streamio.h"
#include "objects/fonts.h"
#include "objects/textattrs.h"
#include "text/block.h"
#include "text/paragraph.h"
#include "text/paragraphowner.h"

// Colours count only where both states have them set: two states without a foreground are equal
// whatever forecolor holds. The flags of a colour are not compared.
bool DzTextState::operator==(const DzTextState &o) const {
  auto samecolour = [](bool a, const DzColor &x, bool b, const DzColor &y) {
    return a == b &&
           (!a || (x.red == y.red && x.green == y.green && x.blue == y.blue));
  };
  return fontname == o.fontname && size == o.size && style == o.style &&
         shift == o.shift && charset == o.charset &&
         samecolour(foreset, forecolor, o.foreset, o.forecolor) &&
         samecolour(backset, backcolor, o.backset, o.backcolor);
}

// A field of the delta that is "not given" leaves the state as it was, so a delta can't bring size
// or shift back to 0. The clear flag affects the style bits alone: a font, size or colour in the
// same delta is still set.
void styled_mergestate(const DzTextState &delta, DzTextState &state,
                       bool clear) {
  if (!delta.fontname.empty())
    state.fontname = delta.fontname;
  if (delta.charset != -1)
    state.charset = delta.charset;
  if (delta.size != 0)
    state.size = delta.size;
  if (clear)
    state.style &= (uint16_t)~delta.style;
  else
    state.style |= delta.style;
  if (delta.shift != 0)
    state.shift = delta.shift;
  if (delta.foreset) {
    state.forecolor = delta.forecolor;
    state.foreset = true;
  }
  if (delta.backset) {
    state.backcolor = delta.backcolor;
    state.backset = true;
  }
}

// The table must be sorted by unsigned bytes, with a prefix before the longer name, and case
// matters. An empty table gives high = -1 and so false; code is written only on a match.
bool styled_lookup(const DzStyledName *table, uint16_t count, DzSlice name,
                   uint16_t &code) {
  int32_t low = 0, high = (int32_t)count - 1;
  while (low <= high) {
    int32_t mid = (low + high) / 2;
    const uint8_t *a = (const uint8_t *)table[mid].name;
    size_t alen = strlen(table[mid].name);
    size_t n = alen < name.len ? alen : name.len;
    // An empty name skips memcmp, so its pointer is not read.
    int c = n != 0 ? memcmp(a, name.ptr, n) : 0;
    // With equal leading bytes the shorter name sorts first: looking up "br" at a row "b" compares
    // one byte, finds it equal, gets -1 and goes on in the upper half.
    if (c == 0)
      c = alen < name.len ? -1 : alen > name.len ? 1 : 0;
    if (c == 0) {
      code = table[mid].code;
      return true;
    }
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return false;
}

uint16_t styled_fieldcharset(DzParagraphOwner *owner) {
  DzFont *f = owner->getfont();
  return f != nullptr ? f->language : 0;
}

// "Times,Japanese" gives "Times"; a null name gives an empty string.
std::string styled_faceof(const char *name) {
  std::string f = name != nullptr ? name : "";
  size_t comma = f.find(',');
  if (comma != std::string::npos)
    f.resize(comma);
  return f;
}

// The name stays the owner's pointer, while face is a copy of its own.
DzWriterFont styled_writerfont(DzParagraphOwner *owner) {
  DzWriterFont f;
  owner->getfontattrs(f.name, f.size, f.style);
  f.face = styled_faceof(f.name);
  f.font = owner->getfont();
  f.charset = f.font != nullptr ? f.font->language : 0;
  return f;
}

// A run without font attributes takes name, size and style together from the field; one that has
// them but with size 0 takes just the size from there.
DzRunAtts styled_runatts(DzBlock *run, const DzWriterFont &f) {
  DzRunAtts a;
  const char *name;
  if (!run->getfontattrs(name, a.size, a.style)) {
    name = f.name;
    a.size = f.size;
    a.style = f.style;
  }
  if (a.size == 0)
    a.size = f.size;
  a.face = styled_faceof(name);
  DzFont *rf = run->getfont(f.font);
  a.charset = rf != nullptr ? rf->language : f.charset;
  a.hasfore = run->getforecolor(a.fore);
  a.hasback = run->getbackcolor(a.back);
  if (!run->getshift(a.shift))
    a.shift = 0;
  return a;
}

DzStyledBuilder::DzStyledBuilder(DzParagraphOwner *o, uint16_t charset)
    : owner(o), fieldcharset(charset) {}

// The loop relies on remove() moving ring on to the next paragraph, and to null after the last.
// After finish() ring is null and nothing is deleted here.
DzStyledBuilder::~DzStyledBuilder() {
  if (ring != nullptr) {
    while (ring != nullptr) {
      DzParagraph *p = ring;
      p->remove(ring);
      delete p;
    }
  }
}

// Neither this nor pop() or merge() flushes. Text still pending would take the changed state, so a
// caller that wants it to keep the old one must call flush() first.
void DzStyledBuilder::push(uint16_t code, const DzTextState &delta) {
  if (depth >= STYLED_MAXDEPTH)
    return;
  depth++;
  stack[depth] = stack[depth - 1];
  stack[depth].code = code;
  stack[depth].delta = delta;
  styled_mergestate(delta, stack[depth].state, false);
}

void DzStyledBuilder::pop(uint16_t code) {
  uint16_t at = depth;
  while (at > 0 && stack[at].code != code)
    at--;
  if (at == 0)
    return;
  // the entries above it move down, each rebuilt from the one below it
  // and its own tag's part, so what the removed tag gave is gone
  for (uint16_t i = at; i < depth; i++) {
    stack[i] = stack[i + 1];
    DzTextState rebuilt = stack[i - 1].state;
    styled_mergestate(stack[i].delta, rebuilt, false);
    stack[i].state = rebuilt;
  }
  depth--;
}

void DzStyledBuilder::merge(const DzTextState &delta, bool clear) {
  styled_mergestate(delta, stack[depth].state, clear);
}

// Must run before the bytes are appended. With one byte left, a two-byte unit moves whole to the
// new paragraph instead of being split.
void DzStyledBuilder::room(size_t n) {
  // a paragraph holds at most DZ_PARAGRAPH_SETMAX bytes: the text goes on
  // in a new paragraph with the same attributes
  if (buffer.size() + n > DZ_PARAGRAPH_SETMAX) {
    // endparagraph() clears the pending link, so it is saved here for the text that follows.
    bool link = haslink;
    std::string keep = pendinglink;
    endparagraph();
    haslink = link;
    pendinglink = keep;
  }
}

// Charsets 0 and -1 both count as one-byte state. Above 0 the byte is widened to a unit of the
// state's own set, which addunit() appends without a new range.
void DzStyledBuilder::addbyte(uint8_t c) {
  if (state().charset > 0) {
    addunit(c, (uint16_t)state().charset);
    return;
  }
  room(1);
  buffer += (char)c;
}

void DzStyledBuilder::addcode(uint16_t code) {
  if (state().charset > 0) {
    addunit(code, (uint16_t)state().charset);
  } else if (code <= 255) {
    char c = (char)code;
    // The code arrives as ISO 8859-1, while one-byte text is collected as Mac OS Roman.
    io_latin1_to_macroman(&c, 1);
    room(1);
    buffer += c;
  } else {
    addunit(code, CHARSET_UNICODE);
  }
}

void DzStyledBuilder::addunicode(uint16_t code) {
  // A negative result means the character has no one-byte form.
  int native = util_field_byte(code);
  if (state().charset > 0) {
    addunit(code, (uint16_t)state().charset);
  } else if (native >= 0) {
    room(1);
    buffer += (char)native;
  } else {
    addunit(code, CHARSET_UNICODE);
  }
}

// The unit is stored in the machine's own byte order.
void DzStyledBuilder::addunit(uint16_t unit, uint16_t charset) {
  if (state().charset == (int16_t)charset) {
    room(2);
    buffer.append((const char *)&unit, 2);
    return;
  }
  // a character of another set: a range of its own, keeping the link
  DzTextState st = state();
  // What was collected before must be closed under its own state first, or it would fall into the
  // range made for this unit. Only the copy st gets the other charset; the state in force stays.
  flush();
  room(2);
  buffer.append((const char *)&unit, 2);
  st.charset = (int16_t)charset;
  bool link = haslink;
  std::string keep = pendinglink;
  flushwith(st);
  haslink = link;
  pendinglink = keep;
}

void DzStyledBuilder::dropcollected() {
  buffer.clear();
  segments.clear();
  pending = 0;
}

void DzStyledBuilder::droptrailingspace() {
  if (buffer.empty() || buffer.back() != ' ')
    return;
  // a two-byte range ends in a unit; only a one-byte space is dropped
  if (!segments.empty() && segments.back().end == buffer.size() &&
      segments.back().state.charset > 0)
    return;
  // When everything is flushed, pending steps back with the buffer so that it never points past
  // its end.
  if (pending == buffer.size())
    pending--;
  buffer.pop_back();
  // Ranges shrink with the text. A range 4 to 5 over just the space becomes empty and is removed;
  // a range 0 to 5 becomes 0 to 4 and stays.
  while (!segments.empty() && segments.back().end > buffer.size()) {
    segments.back().end = (uint32_t)buffer.size();
    if (segments.back().start >= segments.back().end)
      segments.pop_back();
    else
      break;
  }
}

void DzStyledBuilder::flush() { flushwith(state()); }

void DzStyledBuilder::flushwith(const DzTextState &st) {
  // With no new text nothing is recorded, and a pending link or image waits for the text that
  // comes next.
  if (pending >= buffer.size())
    return;
  Segment s;
  s.start = pending;
  s.end = (uint32_t)buffer.size();
  s.state = st;
  s.haslink = haslink;
  s.link = pendinglink;
  s.hasimage = hasimage;
  s.image = pendingimage;
  segments.push_back(std::move(s));
  pending = (uint32_t)buffer.size();
  // a link covers the text up to the next tag; an image its one character
  haslink = false;
  pendinglink.clear();
  hasimage = false;
  pendingimage.clear();
}

// Sets only what the state gives; the rest is left to the field's own attributes.
void DzStyledBuilder::applysegment(DzParagraph *p, const Segment &s,
                                   DzAttsOrder &order) {
  const DzTextState &st = s.state;
  uint16_t a = (uint16_t)s.start, b = (uint16_t)s.end;
  // Charset 0 in a field whose font has a charset also needs a font: the name is then set without
  // a language, so that one-byte text does not inherit the field's. Charset -1 with no font name
  // sets nothing.
  if (!st.fontname.empty() || st.charset > 0 ||
      (st.charset == 0 && fieldcharset > 0)) {
    std::string name = st.fontname;
    if (name.empty()) {
      const char *fn;
      uint16_t fs, fy;
      owner->getfontattrs(fn, fs, fy);
      name = fn != nullptr ? fn : "";
    }
    size_t comma = name.find(',');
    if (comma != std::string::npos)
      name.resize(comma);
    if (name.size() > 256)
      name.resize(256);
    const char *language = st.charset > 0
                               ? util_charset_to_language((uint16_t)st.charset)
                               : nullptr;
    if (language != nullptr) {
      name += ',';
      name += language;
    }
    p->setattsinorder(order, a, b, P_RUN_TEXTFONT, name.c_str(), 0, 0, nullptr,
                      nullptr, 0);
  }
  if (st.size != 0)
    p->setattsinorder(order, a, b, P_RUN_TEXTSIZE, nullptr, st.size, 0, nullptr,
                      nullptr, 0);
  if (st.style != 0) {
    uint16_t style = st.style;
    // A missing weight (low four bits) or width (next four) gets the middle value 5: 0x07 becomes
    // 0x57.
    if ((style & 0xf) == 0)
      style |= 5;
    if ((style & 0xf0) == 0)
      style |= 0x50;
    if (style != FS_PLAIN)
      p->setattsinorder(order, a, b, P_RUN_TEXTSTYLE, nullptr, 0, style,
                        nullptr, nullptr, 0);
  }
  if (st.shift != 0)
    p->setattsinorder(order, a, b, P_RUN_TEXTSHIFT, nullptr, 0, 0, nullptr,
                      nullptr, st.shift);
  if (st.foreset) {
    DzColor c = st.forecolor;
    c.flags = DZ_COLOR_RGB;
    p->setattsinorder(order, a, b, P_RUN_FORECOLOR, nullptr, 0, 0, &c, nullptr,
                      0);
  }
  if (st.backset) {
    DzColor c = st.backcolor;
    c.flags = DZ_COLOR_RGB;
    p->setattsinorder(order, a, b, P_RUN_BACKCOLOR, nullptr, 0, 0, &c, nullptr,
                      0);
  }
  if (s.haslink && !s.link.empty())
    p->setattsinorder(order, a, b, P_RUN_LINKTEXT, s.link.c_str(), 0, 0,
                      nullptr, nullptr, 0);
  if (s.hasimage && !s.image.empty())
    p->setattsinorder(order, a, b, P_RUN_IMAGESOURCE, s.image.c_str(), 0, 0,
                      nullptr, nullptr, 0);
}

// Makes a paragraph even when nothing was collected, which is how empty lines come about. The text
// is set before the attributes, because their ranges are byte offsets into it.
void DzStyledBuilder::endparagraph() {
  flush();
  DzParagraph *p = new DzParagraph(owner);
  size_t n = buffer.size();
  p->settext(buffer.data(), (uint16_t)n);
  DzAttsOrder order;
  for (const Segment &s : segments)
    applysegment(p, s, order);
  p->appendto(ring);
  dropcollected();
  haslink = false;
  pendinglink.clear();
  hasimage = false;
  pendingimage.clear();
}

// The last paragraph is always closed here, so an unused builder still returns a ring of one empty
// paragraph. Clearing ring hands the paragraphs to the caller and keeps the destructor off them.
DzParagraph *DzStyledBuilder::finish() {
  endparagraph();
  DzParagraph *out = ring;
  ring = nullptr;
  return out;
}

// ---- The owner of converted text --------------------------------------------

namespace {

// Paragraphs converted from one exchange format to another belong to no
// field: their runs' fonts go into a table of this owner's own, which
// lives as long as the process (a run keeps a pointer to its name).
class DzConvertOwner : public DzParagraphOwner {
public:
  // Names match without regard to case, and an equal font, size and style gets its old index
  // again. The first entry gets 1; once 65534 are held, a new font gets 0, the owner's font.
  uint16_t addfont(const char *name, uint16_t size, uint16_t style) override {
    for (size_t i = 0; i < table.size(); i++)
      if (strcasecmp(table[i].name.c_str(), name) == 0 &&
          table[i].size == size && table[i].style == style)
        return (uint16_t)(i + 1);
    if (table.size() >= 65534)
      return 0;
    table.push_back({name, size, style});
    return (uint16_t)table.size();
  }
  void getfontentry(uint16_t index, const char *&name, uint16_t &size,
                    uint16_t &style, DzFont *&font) override {
    if (index == 0 || index > table.size()) {
      DzParagraphOwner::getfontentry(index, name, size, style, font);
      return;
    }
    const Entry &e = table[index - 1];
    name = e.name.c_str();
    size = e.size;
    style = e.style;
    font = nullptr;
  }

private:
  struct Entry {
    std::string name;
    uint16_t size;
    uint16_t style;
  };
  // A deque, since push_back leaves its existing elements in place: the name pointers handed out
  // stay valid. A vector would move the strings as it grows.
  std::deque<Entry> table;  // entry n is index n + 1; 0 the owner's font
};

}  // namespace

// Made at the first call and shared by every caller, so the table keeps the fonts of earlier
// conversions.
DzParagraphOwner *styled_convertowner() {
  static DzConvertOwner owner;
  return &owner;
}
