// Find in a field: the text of a card searched by the find modes, the
// found range kept, cleared and scrolled into view.
#include <algorithm>
#include <cctype>
#include <string>

#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "objects/object.h"
#include "text/carddata.h"
#include "text/field.h"
#include "text/paragraph.h"

namespace {

enum : int {
  FIND_NORMAL = 1,
  FIND_WHOLE = 2,
  FIND_WORD = 3,
  FIND_CHARS = 4,
  FIND_STRING = 5,
};

// A word ends at a space or a punctuation byte.
bool isbreak(char c) {
  unsigned char u = (unsigned char)c;
  return isspace(u) || ispunct(u);
}

// The first occurrence of the needle in t[from, size), or -1.
int32_t search(const char *t, uint32_t size, uint32_t from, DzSlice needle,
               bool casesensitive) {
  uint32_t at;
  if (from >= size || !util_find_text(needle, DzSlice(t + from, size - from),
                                      at, casesensitive))
    return -1;
  return (int32_t)(from + at);
}

}  // namespace

bool DzField::find(uint32_t cardid, int mode, DzSlice text, bool casesensitive,
                   bool record, DzCardData **hint) {
  if ((flags & F_DONT_SEARCH) || text.len == 0)
    return false;
  DzParagraph *ring;
  if (isshown(cardid)) {
    ring = paragraphs;
  } else {
    DzCardData *node = nullptr;
    if (hint != nullptr && *hint != nullptr) {
      // outwards from the hint both ways: the nodes of cards next to each
      // other lie next to each other, in either order
      uint32_t id = (flags & F_SHARED_TEXT) ? 0 : cardid;
      DzCardData *ahead = *hint, *back = *hint;
      for (;;) {
        if (ahead->getid() == id) {
          node = ahead;
          break;
        }
        if (back->getid() == id) {
          node = back;
          break;
        }
        ahead = ahead->next();
        if (ahead == back)
          break;
        back = static_cast<DzCardData *>(back->getprev());
        if (back == ahead) {
          if (ahead->getid() == id)
            node = ahead;
          break;
        }
      }
    } else {
      node = findcarddata(carddata, cardid, false);
    }
    if (node == nullptr)
      return false;
    if (hint != nullptr)
      *hint = node;
    ring = node->getparagraphs();
  }
  if (ring == nullptr)
    return false;
  uint32_t start = 0, end = 0;
  if (record && foundlength != 0)
    start = end = foundoffset + foundlength;
  DzParagraph *p = indextoparagraph(ring, start, end);
  uint32_t offset = paragraphoffset(ring, p);
  std::string chars;
  for (;;) {
    const char *t = p->gettext();
    uint32_t size = p->gettextsize();
    uint32_t from = start;
    // a line with two-byte runs is searched as scripts read it, each
    // two-byte character one
    bool mixed = p->mixedruns();
    if (mixed) {
      chars.resize((size_t)size * 2u + 2u);
      chars.resize(p->copytext(&chars[0], false));
      t = chars.data();
      size = (uint32_t)chars.size();
      from = p->indextochar((uint16_t)std::min<uint32_t>(start, 0xffffu));
    }
    int32_t hit;
    while ((hit = search(t, size, from, text, casesensitive)) >= 0) {
      uint32_t o = (uint32_t)hit, length = text.len;
      bool ok = true;
      if (mode == FIND_NORMAL || mode == FIND_WHOLE || mode == FIND_WORD)
        ok = o == 0 || isbreak(t[o - 1]);
      if (ok && mode == FIND_NORMAL) {
        uint32_t e = o + 1;
        while (e < size && !isbreak(t[e]))
          e++;
        length = e - o;
        if (length < text.len)
          length = text.len;
      } else if (ok && (mode == FIND_WHOLE || mode == FIND_WORD)) {
        ok = o + text.len == size || isbreak(t[o + text.len]);
      }
      if (ok) {
        if (mixed) {
          uint32_t e = p->chartoindex((uint16_t)(o + length));
          o = p->chartoindex((uint16_t)o);
          length = e - o;
        }
        if (record) {
          if (Dzfoundfield != nullptr && Dzfoundfield != this)
            Dzfoundfield->clearfound();
          foundoffset = offset + o;
          foundlength = length;
          Dzfoundfield = this;
          if (opened != 0)
            redraw();
        }
        return true;
      }
      from = o + 1;
    }
    if (p->next() == ring)
      return false;
    offset += p->gettextsize() + 1u;
    start = 0;
    p = p->next();
  }
}

bool DzField::foundrange(uint32_t &start, uint32_t &end) {
  if (foundlength == 0)
    return false;
  // the range belongs to the text of the card it was found on
  if (opened != 0 && !(flags & F_SHARED_TEXT) && carddata != nullptr &&
      carddata->getid() != Dzfoundcard)
    return false;
  start = foundoffset;
  end = foundoffset + foundlength;
  return true;
}

void DzField::clearfound() {
  settlefound();  // scrolled to first, as it would have been when found
  if (foundlength != 0) {
    foundoffset = foundlength = 0;
    if (opened != 0)
      redraw();
  }
  if (Dzfoundfield == this)
    Dzfoundfield = nullptr;
}

void DzField::centerfound() {
  if (opened == 0 || paragraphs == nullptr || foundlength == 0)
    return;
  if (layoutpending &&
      object_nohandler(HT_MESSAGE, DzSlice::fromcstr("scrollbarDrag"))) {
    centerpending = true;
    return;
  }
  scrollfound(true);
}

void DzField::scrollfound(bool tell) {
  ensurelayout();
  if (opened == 0 || paragraphs == nullptr || foundlength == 0)
    return;
  uint32_t start = foundoffset, end = foundoffset + foundlength;
  DzParagraph *p = indextoparagraph(paragraphs, start, end);
  int32_t x = 0, y = 0;
  uint16_t middle =
      (uint16_t)(start +
                 (std::min<uint32_t>(end, p->gettextsize()) - start) / 2);
  p->indextoloc(middle, (uint16_t)(flags & F_ALIGNMENT), fixedheight, x, y,
                getfont());
  y += paragraphy(p);
  DzRect tr = gettextrect();
  int32_t h = tr.height;
  // the found line is brought to the middle when it lies outside the view
  if (y < 0 || y > h)
    vscroll(y - h / 2, false, tell);
  resetscrollbars(true);
  redraw();
}
