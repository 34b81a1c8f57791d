// A field's chars, words and items by number, found in the paragraphs shown
// without joining their text. The last word and the last item found are
// remembered by offset, so that a loop over the units in order (forwards or
// backwards) finds each one next to the one before; an edit that begins at
// or after a remembered unit leaves it known (replacerange keeps it).
#include <algorithm>
#include <cstring>
#include <string>

#include "interpreter/chunk.h"
#include "interpreter/valueholder.h"
#include "text/field.h"
#include "text/paragraph.h"

namespace {

// The bytes of the text shown (its paragraphs joined by line feeds) by
// offset, read through the paragraph of the offset asked last: [s, e) are
// that paragraph's bytes at t, and e its line break (or the end).
struct ShownBytes {
  explicit ShownBytes(DzParagraphIndex &index)
      : x(index), len(index.length()) {}
  char operator()(uint32_t p) const {
    if (p < s || p > e)
      seek(p);
    return p == e ? '\n' : t[p - s];
  }
  void seek(uint32_t p) const {
    k = x.find(p);
    DzParagraph *q = x.at(k);
    s = x.startof(k);
    t = q->gettext();
    e = s + q->gettextsize();
  }
  // Where white space skipped from p reaches.
  uint32_t space(uint32_t p) const {
    while (p < len) {
      (*this)(p);
      const char *a = t + (p - s), *z = t + (e - s);
      while (a < z && util_is_word_space(*a))
        a++;
      if (a < z || e >= len)
        return s + (uint32_t)(a - t);
      p = e + 1;  // past the line break, white space too
    }
    return p;
  }
  // The end of the word at p, as util_word_end finds it: a word ends by
  // the line break of its paragraph, where scanning its bytes stops.
  uint32_t wordend(uint32_t p) const {
    if (p >= len)
      return p;
    (*this)(p);
    const char *a = t + (p - s);
    return p + util_word_end([a](uint32_t i) { return a[i]; }, 0, e - p);
  }
  DzParagraphIndex &x;
  uint32_t len;
  mutable uint32_t k = 0, s = 1, e = 0;
  mutable const char *t = nullptr;
};

// The offset of the first d at or after p, or the length.
uint32_t nextdelimiter(const ShownBytes &b, uint32_t p, char d) {
  while (p < b.len) {
    b(p);
    const char *f = (const char *)memchr(b.t + (p - b.s), d, b.e - p);
    if (f != nullptr)
      return b.s + (uint32_t)(f - b.t);
    if (d == '\n' || b.e >= b.len)
      return b.e;
    p = b.e + 1;
  }
  return b.len;
}

// The offset of the last d before p, or -1.
int64_t prevdelimiter(const ShownBytes &b, uint32_t p, char d) {
  while (p > 0) {
    b(p - 1);
    if (p - 1 == b.e) {
      if (d == '\n')
        return b.e;
      p = b.e;
      continue;
    }
    const char *f = (const char *)memrchr(b.t, d, p - b.s);
    if (f != nullptr)
      return b.s + (int64_t)(f - b.t);
    if (b.s == 0)
      return -1;
    if (d == '\n')
      return b.s - 1;
    p = b.s - 1;
  }
  return -1;
}

}  // namespace

// Whether the paragraph that b last read holds a double quote, asked once
// for each paragraph in turn.
static bool quotedparagraph(DzField::UnitMemo &m, const ShownBytes &b) {
  const DzParagraph *q = b.x.at(b.k);
  if (m.quotepara != q) {
    m.quotepara = q;
    m.quoted = memchr(b.t, '"', b.e - b.s) != nullptr;
  }
  return m.quoted;
}

// The place of the word before the one at place p (p past white space, at
// a word): back over white space and a word where the paragraph holding
// that word has no double quote, else the words of the paragraph walked
// from its start. False when there is none or the walk does not meet p.
static bool wordbefore(DzField::UnitMemo &m, const ShownBytes &b, uint32_t &p) {
  uint32_t q = p;
  while (q > 0 && util_is_word_space(b(q - 1)))
    q--;
  if (q == 0)
    return false;
  b(q - 1);
  if (!quotedparagraph(m, b)) {
    // words are the runs between white space, and a line break is one
    while (q > 0 && !util_is_word_space(b(q - 1)))
      q--;
    p = q;
    return true;
  }
  // a quoted word ends by a line break: a walk from the paragraph's start
  // stands at a word's place
  uint32_t r = b.space(b.s), before = UINT32_MAX;
  while (r < p) {
    before = r;
    r = b.space(b.wordend(r));
  }
  if (r != p || before == UINT32_MAX)
    return false;
  p = before;
  return true;
}

// [start, end) of word u + 1 as a word part marks it (start the length when
// there are fewer words), found from the last word found.
static void findword(DzField::UnitMemo &m, const ShownBytes &b, uint64_t u,
                     uint32_t &start, uint32_t &end) {
  uint64_t w = 0;
  uint32_t p = UINT32_MAX;
  if (m.haveword) {
    w = m.word;
    p = b.space(m.wordat);
    if (u < w) {
      if (w - u <= u) {
        while (w > u && wordbefore(m, b, p))
          w--;
        if (w > u)
          p = UINT32_MAX;
      } else {
        p = UINT32_MAX;
      }
    }
  }
  if (p == UINT32_MAX) {
    w = 0;
    p = b.space(0);
  }
  // the memo holds a word's place, or the end of a text of white space:
  // never the end just past a word, which what is put there would lengthen
  while (w < u && p < b.len) {
    uint32_t next = b.space(b.wordend(p));
    if (next >= b.len)
      break;
    p = next;
    w++;
  }
  m.haveword = true;
  m.word = w;
  m.wordat = p;
  start = end = b.len;
  if (w < u || p >= b.len)
    return;
  start = p;
  end = b.wordend(p);
  // white space at the end of a word running to a line break is given back
  while (end > start && util_is_word_space(b(end - 1)))
    end--;
}

// Whether a paragraph of the text holds a double quote; known until an
// edit brings one.
static bool anyquote(DzField::UnitMemo &m, const ShownBytes &b) {
  if (!m.quotesknown) {
    m.noquotes = true;
    for (uint32_t k = 0; k < b.x.count() && m.noquotes; k++) {
      DzParagraph *q = b.x.at(k);
      m.noquotes = memchr(q->gettext(), '"', q->gettextsize()) == nullptr;
    }
    m.quotesknown = true;
  }
  return !m.noquotes;
}

// The number of words as counting the words of the whole text counts them
// under line delimiter d: a quoted word runs to its closing quote or to d,
// over line breaks.
static uint64_t countwords(DzField::UnitMemo &m, const ShownBytes &b, char d) {
  if (m.havewords && m.wordsdelimiter == d)
    return m.words;
  uint64_t n = 0;
  for (uint32_t p = b.space(0); p < b.len; p = b.space(p)) {
    n++;
    if (b(p) != '"') {
      p = b.wordend(p);
      continue;
    }
    for (p++; p < b.len && b(p) != '"' && b(p) != d;)
      p++;
    if (p < b.len && b(p) == '"')
      p++;
  }
  m.havewords = true;
  m.wordsdelimiter = d;
  m.words = n;
  return n;
}

// [start, end) of word u + 1 counted back from the last, as a word part
// marks it; false when there are fewer words. The last word begins after
// the white space before the text's last non-blank byte, or where a walk
// of its paragraph from the start meets it when that paragraph holds a
// double quote; word u + 1 is found from the word counted back last (a
// loop over the words from the end steps once a word). Under a line
// delimiter d other than the line break a quoted word counts up to d:
// where a paragraph holds a double quote, word -k is then word n - k + 1
// of the n words counted so, found from the start as a word part marks it.
static bool findwordback(DzField::UnitMemo &m, const ShownBytes &b, char d,
                         uint64_t u, uint32_t &start, uint32_t &end) {
  if (d != '\n' && anyquote(m, b)) {
    uint64_t n = countwords(m, b, d);
    if (u >= n)
      return false;
    findword(m, b, n - 1 - u, start, end);
    return start < b.len;
  }
  uint32_t p;
  uint64_t w = 0;  // p's word counted back from the last
  if (m.haveback && (u >= m.back || m.back - u < u)) {
    p = m.backat;
    w = m.back;
  } else {
    uint32_t q = b.len;
    while (q > 0 && util_is_word_space(b(q - 1)))
      q--;
    if (q == 0)
      return false;
    b(q - 1);
    p = q;
    if (!quotedparagraph(m, b)) {
      while (p > 0 && !util_is_word_space(b(p - 1)))
        p--;
    } else {
      for (uint32_t r = b.space(b.s); r < q; r = b.space(b.wordend(r)))
        p = r;
    }
  }
  for (; w < u; w++)
    if (!wordbefore(m, b, p))
      return false;
  for (; w > u; w--)
    p = b.space(b.wordend(p));
  start = p;
  end = b.wordend(p);
  while (end > start && util_is_word_space(b(end - 1)))
    end--;
  m.haveback = true;
  m.back = u;
  m.backat = start;
  m.backend = end;
  return true;
}

// [start, end) of item u + 1 under delimiter d (start the length when
// there are fewer), found from the last item found; answers how many
// delimiters the text lacks before it (as many as items are missing).
static uint64_t finditem(DzField::UnitMemo &m, const ShownBytes &b, char d,
                         uint64_t u, uint32_t &start, uint32_t &end) {
  uint64_t w = 0;
  uint32_t p = 0;
  if (m.haveitem && m.delimiter == d) {
    if (u >= m.item) {
      w = m.item;
      p = m.itemat;
    } else if (m.item - u <= u) {
      // back: item w begins past the delimiter before it
      w = m.item;
      p = m.itemat;
      while (w > u) {
        int64_t before = p > 0 ? prevdelimiter(b, p - 1, d) : -1;
        p = (uint32_t)(before + 1);
        w--;
      }
    }
  }
  while (w < u) {
    uint32_t q = nextdelimiter(b, p, d);
    if (q >= b.len)
      break;
    p = q + 1;
    w++;
  }
  m.haveitem = true;
  m.delimiter = d;
  m.item = w;
  m.itemat = p;
  if (w < u) {
    start = end = b.len;
    return u - w;
  }
  start = p;
  end = nextdelimiter(b, p, d);
  return 0;
}

DzParagraphIndex *DzField::plainindex(uint32_t cardid, DzParagraph *&ring) {
  ring = cardparagraphs(cardid);
  DzParagraphIndex *x = ringindex(ring);
  return x != nullptr && x->plain() && x->count() != 0 ? x : nullptr;
}

DzField::UnitMemo &DzField::ringunits(const DzParagraph *ring) {
  if (units == nullptr)
    units.reset(new UnitMemo);
  UnitMemo &m = *units;
  if (m.head != ring) {
    m.drop();
    m.head = ring;
  }
  return m;
}

bool DzField::countitems(uint32_t cardid, char d, uint64_t &n) {
  DzParagraph *ring;
  DzParagraphIndex *x = plainindex(cardid, ring);
  if (x == nullptr)
    return false;
  UnitMemo &m = ringunits(ring);
  if (!m.havecount || m.countdelimiter != d) {
    // 1 + the delimiters that are not the text's last character, none in
    // an empty text (as util_count_items counts)
    ShownBytes b(*x);
    uint64_t delimiters = 0;
    uint32_t last = b.len;  // the last delimiter found
    for (uint32_t p = nextdelimiter(b, 0, d); p < b.len;
         p = nextdelimiter(b, p + 1, d)) {
      delimiters++;
      last = p;
    }
    m.count = b.len == 0 ? 0 : delimiters + 1 - (last + 1 == b.len ? 1 : 0);
    m.countdelimiter = d;
    m.havecount = true;
  }
  n = m.count;
  return true;
}

bool DzField::unitrange(uint32_t cardid, Unit unit, char d, uint64_t u,
                        bool whole, UnitPlace &at) {
  DzParagraph *ring;
  DzParagraphIndex *x = plainindex(cardid, ring);
  if (x == nullptr)
    return false;
  ShownBytes b(*x);
  uint32_t &start = at.start, &end = at.end, len = b.len;
  at.len = len;
  at.pad = 0;
  if (unit == UNIT_CHAR || unit == UNIT_CHAR_BACK) {
    if (unit == UNIT_CHAR_BACK) {
      if (u >= len)
        return false;
      u = len - 1 - u;
    }
    start = u < len ? (uint32_t)u : len;
    end = u < len ? start + 1 : len;
    return true;
  }
  UnitMemo &m = ringunits(ring);
  if (unit == UNIT_ITEM) {
    at.pad = finditem(m, b, d, u, start, end);
    if (whole && start < len) {
      if (end < len)
        end++;
      else if (start > 0)
        start--;
    }
    return true;
  }
  if (unit == UNIT_WORD_BACK) {
    if (!findwordback(m, b, d, u, start, end))
      return false;
  } else {
    findword(m, b, u, start, end);
  }
  if (whole && start < len) {
    end = b.space(end);
    if (end == len)
      while (start > 1 && util_is_word_space(b(start - 1)))
        start--;
  }
  return true;
}

void DzField::gettextrange(uint32_t cardid, uint32_t start, uint32_t end,
                           DzValueHolder &vh) {
  DzParagraph *ring;
  DzParagraphIndex *x = start < end ? plainindex(cardid, ring) : nullptr;
  if (x == nullptr) {
    vh.setempty();
    return;
  }
  ShownBytes b(*x);
  end = std::min(end, b.len);
  if (start >= end) {
    vh.setempty();
    return;
  }
  b(start);
  if (end <= b.e) {
    vh.copystring(b.t + (start - b.s), end - start);
    return;
  }
  std::string out;
  out.reserve(end - start);
  for (uint32_t p = start; p < end; p++)
    out += b(p);
  vh.copystring(out.data(), (uint32_t)out.size());
}

void DzField::keepunits(const UnitMemo &found, const DzParagraph *ring,
                        uint32_t at, bool quotes, bool noquote, uint32_t oldend,
                        DzSlice put) {
  UnitMemo &m = *units;
  if (found.head != ring)
    return;
  m.head = found.head;
  m.haveword = found.haveword && found.wordat <= at;
  m.word = found.word;
  m.wordat = found.wordat;
  m.haveitem = found.haveitem && found.itemat <= at;
  m.item = found.item;
  m.itemat = found.itemat;
  m.delimiter = found.delimiter;
  if (quotes) {
    m.quotepara = found.quotepara;
    m.quoted = found.quoted;
  }
  if (noquote && found.quotesknown && found.noquotes)
    m.quotesknown = m.noquotes = true;
  // the word counted back replaced by a plain word that white space (or
  // the end) still follows: it keeps its number from the end (a loop of
  // puts into the words from the end)
  if (found.haveback && at == found.backat && oldend == found.backend &&
      noquote && put.len != 0) {
    for (uint32_t i = 0; i < put.len; i++)
      if (util_is_word_space(put.ptr[i]))
        return;
    DzParagraphIndex *x = ringindex(ring);
    if (x == nullptr || !x->plain())
      return;
    ShownBytes b(*x);
    uint32_t end = at + put.len;
    if (end < b.len && !util_is_word_space(b(end)))
      return;
    m.haveback = true;
    m.back = found.back;
    m.backat = at;
    m.backend = end;
  }
}
