// What the chunk files (chunkmark, chunkmemo, chunkread, chunkput,
// chunkdelete and chunkprops .cpp) share and no other file needs: the
// memos of the last unit and word found, the view of a variable's text
// across its gap, and the helpers that more than one of them calls (the
// small ones inline, as they were where they stood).
#ifndef DZ_INTERPRETER_CHUNKEDIT_INTERNAL_H
#define DZ_INTERPRETER_CHUNKEDIT_INTERNAL_H

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/function.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/operators.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/textindex.h"
#include "interpreter/urls.h"
#include "interpreter/util.h"
#include "interpreter/util_count.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/controlkinds.h"
#include "objects/group.h"
#include "objects/object.h"
#include "objects/selection.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "objects/textowner.h"

// Padding beyond this many delimiters is refused rather than allocated.
enum : uint64_t { CHUNK_MAX_PAD = 1u << 24 };

const uint32_t UNKNOWN = UINT32_MAX;  // a neighbour's offset not known

struct DzUnitMemo {
  const DzVariable *variable = nullptr;
  uint64_t stamp = 0;  // 0: nothing remembered
  char delimiter = 0;
  uint64_t unit = 0;  // u: line (item) u + 1
  uint32_t start = 0, end = 0;
  // where unit u begins (it ends at start - 1), and where unit u + 2
  // ends (it begins at end + 1); UNKNOWN when not known
  uint32_t before = UNKNOWN, after = UNKNOWN;
  // a unit write in place found the variable's name and unset state fit
  // for it under this stamp: the next one, with the stamp unchanged,
  // checks only what may change without a write (unitwritable)
  bool editable = false;
};

enum : uint32_t { WORDSTRIDE = 32 };
// The stamp of a word memo over a text owner's joined text, which no
// variable's stamp reaches.
const uint64_t SHAREDSTAMP = UINT64_MAX;

struct DzWordMemo {
  // the variable whose text, under its stamp, or the joined text of a
  // text owner, held (under SHAREDSTAMP) while the owner keeps it
  const void *text = nullptr;
  uint64_t stamp = 0;  // 0: nothing remembered
  std::shared_ptr<DzSharedText> shared;
  bool quotes = true;  // the text may hold a double quote
  uint64_t word = 0;   // where word u + 1 begins is ...
  uint32_t at = 0;     // ... at: the walk's place past u words
  // where that word ends (as a word part marks it), and the place past
  // u + 1 words (where the next one begins); UNKNOWN when not known
  uint32_t end = UINT32_MAX, after = UINT32_MAX;
  uint32_t afterend = UINT32_MAX;  // where the word at after ends
  // a place further on that the memo held before it stepped back (the
  // next word of an insertion sort's outer loop), past farword words,
  // moved along by edits before it that keep the words as they are
  uint64_t farword = 0;
  uint32_t farat = UINT32_MAX;
  // a word put found the variable fit for it under this stamp (see
  // DzChunk::putword)
  bool editable = false;
  // marks[k]: the place past (k + 1) * WORDSTRIDE words, each before the
  // text's end
  std::vector<uint32_t> marks;
  // the number of words of a variable's text under a stamp (countedstamp
  // 0: none known), kept apart from the place: an edit that the place
  // survives may change the count
  const void *countedtext = nullptr;
  uint64_t countedstamp = 0;
  uint64_t count = 0;
  // the count was carried across an edit of a text without a double
  // quote (it stands without the place, which the edit may have dropped)
  bool countcarried = false;
  // noteedit's count for the edit of the variable's text at notedfirst
  // from notedstamp (0: none)
  uint64_t notedstamp = 0;
  uint32_t notedfirst = 0;
  uint64_t notedcount = 0;
};

// A variable's text read by text offsets, whether its gap is open or not:
// offset p lies at b[p] before the gap and at rest[p] from it on.
struct DzGapText {
  const char *b, *rest;
  uint32_t g, len;

  // A contiguous text.
  DzGapText(const char *t, uint32_t n) : b(t), rest(t), g(n), len(n) {}
  explicit DzGapText(const DzVariable &v) {
    b = v.cell.text.ptr != nullptr ? v.cell.text.ptr : "";
    len = v.cell.text.len;
    bool open = v.gapopen();
    g = open ? v.gapat : len;
    rest = open ? b + v.gapsize : b;
  }
  // The offset of the first d at or after from; len when there is none.
  uint32_t find(char d, uint32_t from) const {
    if (from < g) {
      if (const char *q = (const char *)memchr(b + from, d, g - from))
        return (uint32_t)(q - b);
      from = g;
    }
    if (from < len)
      if (const char *q = (const char *)memchr(rest + from, d, len - from))
        return (uint32_t)(q - rest);
    return len;
  }

  // The offset just past the last d before to; 0 when there is none.
  uint32_t findback(char d, uint32_t to) const {
    if (to > g) {
      if (const char *q = (const char *)memrchr(rest + g, d, to - g))
        return (uint32_t)(q - rest) + 1;
      to = g;
    }
    const char *q = to > 0 ? (const char *)memrchr(b, d, to) : nullptr;
    return q != nullptr ? (uint32_t)(q - b) + 1 : 0;
  }
  // Where [start, end) lies when it is whole on one side of the gap; none
  // when the gap cuts it.
  const char *whole(uint32_t start, uint32_t end) const {
    if (end <= g)
      return b + start;
    if (start >= g)
      return rest + start;
    return nullptr;
  }
};

// A gap text's bytes by offset, its pointers held by value (kept in
// registers by a loop that reads byte after byte).
struct DzGapBytes {
  const char *b, *rest;
  uint32_t g;
  explicit DzGapBytes(const DzGapText &t) : b(t.b), rest(t.rest), g(t.g) {}
  char operator()(uint32_t p) const { return p < g ? b[p] : rest[p]; }
};

// lastunit: the unit of a variable's text last found, remembered with the
// variable's stamp, which is never given out twice: a memo of a variable
// that has changed or gone matches nothing, so resets keep it.
// lastword: the last word of a variable's text found (see wordplace), kept
// the same way. Defined in chunkmemo.cpp, the chunk files' table.
#define DZ_CHUNKEDIT_GLOBALS(V, O, K)                                          \
  K(DzUnitMemo, lastunit, {})                                                  \
  K(DzWordMemo, lastword, {})
DZ_GLOBALS_DECLARE(chunkedit, DZ_CHUNKEDIT_GLOBALS)

// ---- Defined in chunkmark.cpp ----

int64_t wholepart(double d);
bool partnumber(DzExpression *e, DzValueHolder &ep, uint16_t line,
                uint16_t column, uint16_t errcode, int64_t &v);
bool pureexpression(DzExpression *e);
bool purepart(DzChunkPart *p);
bool puretextparts(const DzChunk &c);
uint64_t padunits(uint64_t s, uint64_t f, bool endsdelim, bool indelim);
bool functionrange(DzChunk &c, DzValueHolder &wh, uint32_t &s, uint32_t &e);
bool replaceinobject(DzObject *obj, uint32_t parid, const DzValueHolder &marked,
                     uint32_t oldlen, uint32_t s, uint32_t e, DzSlice text,
                     DzValueHolder &ep);
bool gaplocate(const DzVariable &v, uint64_t u, uint32_t &start, uint32_t &end);
bool sameref(const DzVariableRef &a, const DzVariableRef &b);
void findsumform(DzChunkPart *p);
[[gnu::noinline]] bool evalpartnumber(DzChunkPart *p, DzValueHolder &ep,
                                      double &x);
bool sumpair(DzChunkPart *a, DzChunkPart *b);
bool unitnumber(DzChunkPart *p, DzValueHolder &ep, uint64_t &u);
bool singlepart(DzChunk &c, DzValueHolder &ep, bool chars, int32_t &type,
                char &d, uint64_t &u);

// ---- Defined in chunkmemo.cpp ----

[[gnu::noinline]] bool memowalk(const DzVariable &v, char d, uint64_t u,
                                uint32_t &start, uint32_t &end);
[[gnu::noinline]] bool backstep(const DzVariable &v, char d, DzUnitMemo &m);
bool locateunit(DzVariable &v, char d, uint64_t u, uint32_t &start,
                uint32_t &end);
void unittext(const DzVariable &v, uint32_t start, uint32_t end,
              DzValueHolder &h);
uint64_t unitsbefore(const DzVariable &v, char d, uint32_t n);
bool quoteputkeyed(const void *key, uint64_t stamp, DzSlice s);
bool quoteput(const DzVariable &v, DzSlice s);
void variableedited(const DzVariable &v, uint64_t old, uint32_t first,
                    bool quoted);
[[gnu::noinline]] void notewords(const DzVariable &v, uint32_t first,
                                 uint32_t end, DzSlice s);
[[gnu::noinline]] void noteindexes(const DzVariable &v, uint32_t first,
                                   uint32_t end, DzSlice s);
void elementedited(const DzVariable &owner, const DzArrayElement *e,
                   uint64_t old, uint32_t first, bool quoted);
uint32_t textwordplace(const void *key, uint64_t stamp, const char *text,
                       uint32_t length, uint64_t u);
void locateword(const void *text, uint64_t stamp, const DzGapText &t,
                uint64_t u, uint32_t &start, uint32_t &end);
[[gnu::noinline]] void stepforward(DzWordMemo &m, const DzGapText &t);
int64_t wordcount(const void *text, uint64_t stamp, const DzGapText &t, char d);
[[gnu::noinline]] int64_t runwords(const DzRunIndex &run, char linedelimiter);
bool wordindex(DzChunkPart *p, DzValueHolder &ep, const void *text,
               uint64_t stamp, const DzGapText &t, uint64_t &u);
bool lastwordonly(const DzChunk &c);
bool findanyword(const DzVariable &v, const DzGapText &t, double x, char d,
                 uint32_t &start, uint32_t &end);
void wordtowrite(const void *text, uint64_t stamp, const DzGapText &t,
                 uint64_t u, uint32_t &start, uint32_t &end);
void wordedited(const void *text, uint64_t stamp, const void *newtext,
                uint64_t newstamp, uint64_t u, uint32_t first, uint32_t end,
                bool quoted, DzSlice s, bool plain);

// ---- Defined in chunkread.cpp ----

DzVariableRef *plainref(DzExpression *e);
bool backnumber(DzChunkPart *p, uint64_t &k);
[[gnu::noinline]] bool backunit(const DzGapText &t, char d, uint64_t k,
                                uint32_t &start, uint32_t &end);
const DzSharedText *heldtext(DzTextOwner *owner, uint32_t parid);
bool ownerunit(DzChunk &c, DzValueHolder &ep, DzTextOwner *owner,
               uint32_t parid, bool whole, DzTextOwner::UnitPlace &at);
bool fieldlinerange(DzChunk &c, DzValueHolder &ep, DzObject *obj,
                    uint32_t parid, bool pad, uint32_t &s, uint32_t &e,
                    bool whole = false);

// ---- Defined in chunkput.cpp ----

void editvariable(DzVariable &v, uint32_t start, uint32_t end, DzSlice s);
void editchar(DzVariable &v, DzValueHolder &ep, uint64_t u, DzSlice s,
              uint16_t prep);
bool editthroughgap(DzChunk &c, DzVariable &v, DzValueHolder &ep, DzSlice s,
                    uint16_t prep, bool whole);
bool islockedstack(DzObject *obj);

// ---- Inline helpers ----

// The holder's text bytes (never null).
inline const char *textof(const DzValueHolder &ep) {
  return ep.text.ptr != nullptr ? ep.text.ptr : "";
}

// Objects whose "text" property is the chunk's text: the kinds that say so.
inline bool hastext(DzObject *o) {
  return controlkinds_has(o->gettype(), KC_HAS_TEXT);
}

// The range a preposition edits within the marked range.
inline bool preprange(uint16_t prep, uint32_t &s, uint32_t &e) {
  switch (prep) {
  case PR_AFTER:
    s = e;
    return true;
  case PR_BEFORE:
    e = s;
    return true;
  case PR_INTO:
    return true;
  default:
    fprintf(stderr, "DzChunk: ERROR bad prep in gets\n");
    return false;
  }
}

// The number of the part's start read straight from its variable when
// the start is such a sum and the variable holds a number (a loop's
// counter): what peeknumber would give, without its calls.
inline bool sumnumber(DzChunkPart *p, double &x) {
  if (p->sumform < 0)
    findsumform(p);
  if (p->sumform == 0)
    return false;
  const DzVariable *v = p->sumvariable->target();
  if (v == nullptr || (v->cell.state != VS_NUMBER && v->cell.state != VS_BOTH))
    return false;
  x = v->cell.number + p->sumconstant;
  return true;
}

// u = k - 1 for unit number x rounded; false when x is below 1 (rounded)
// or too large.
[[gnu::always_inline]] inline bool unitof(double x, uint64_t &u) {
  if (!(x >= 0.5 && x < 1e15))
    return false;
  // most numbers are whole already (floor is a call); below 1e15 the
  // signed conversion, one instruction, is exact
  int64_t k = (int64_t)x;
  if ((double)k != x)
    k = (int64_t)std::floor(x + 0.5);
  u = (uint64_t)k - 1;
  return true;
}

// k = -x for x a whole number below 0 (a unit counted from the end, -1
// the last); false for any other x.
inline bool backcount(double x, uint64_t &k) {
  if (!(x <= -1 && x >= -1e15) || (double)(int64_t)x != x)
    return false;
  k = (uint64_t)(-(int64_t)x);
  return true;
}

// u = k - 1 for a part that selects unit k by an expression (pure, as
// unitnumber checks) whose value is a number from 1 on; false when k is
// no such number (the general path then runs and reports it).
inline bool unitindex(DzChunkPart *p, DzValueHolder &ep, uint64_t &u) {
  double x;
  if (!sumnumber(p, x) && !evalpartnumber(p, ep, x))
    return false;
  return unitof(x, u);
}

// Remembers unit u + 1 under d at [start, end) of the variable's text as
// it is now. A variable never written (stamp 0, its name its text) is not
// remembered: a variable made later at its address would match it.
inline void rememberunit(const DzVariable &v, char d, uint64_t u,
                         uint32_t start, uint32_t end) {
  lastunit = DzUnitMemo{
      v.stamp != 0 ? &v : nullptr, v.stamp, d, u, start, end, UNKNOWN, UNKNOWN};
}

// Whether a unit under d was last found in the variable's text as it is
// (a memo of a variable holds a stamp it was written under, never 0).
inline bool nearunit(const DzVariable &v, char d) {
  const DzUnitMemo &m = lastunit;
  return m.variable == &v && m.stamp == v.stamp && m.delimiter == d;
}

// Finds where the unit before the last one found begins (m.before), when
// it is of up to 7 bytes (a number) and the 8 bytes before its end lie on
// one side of the gap: the step back of a loop that walks a list down by
// number (an insertion sort), one word read in the walk itself. False,
// nothing changed, otherwise; else also where text offset p lies for any
// p in those 8 bytes (at + p) and the 8 bytes themselves (word, in memory
// order).
[[gnu::always_inline]] inline bool backword(const DzVariable &v, char d,
                                            DzUnitMemo &m, const char *&at,
                                            uint64_t &word) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // the unit before ends at the delimiter just before this unit
  uint32_t e = m.start - 1;
  bool cut = v.gapopen() && e > v.gapat;
  if (e < 8 || (cut && e - 8 < v.gapat))
    return false;
  const uint64_t ones = 0x0101010101010101ull, low = ones * 0x7f;
  at = v.cell.text.ptr + (cut ? v.gapsize : 0);
  memcpy(&word, at + (e - 8), 8);
  uint64_t w = word ^ ones * (unsigned char)d;
  // the high bit of each byte that is d, exactly (no borrow between
  // bytes): the highest one is the last d
  uint64_t hit = ~(((w & low) + low) | w) & (ones << 7);
  if (hit == 0)
    return false;
  m.before = e - 8 + (uint32_t)((63 - __builtin_clzll(hit)) >> 3) + 1;
  return true;
#else
  return false;
#endif
}

// [start, end) of unit u + 1 under d found from the last unit found in
// the same text (nearunit, which the caller has asked), when that was this
// unit or one a few units away; false otherwise (also when the unit is
// missing: the caller's own search then says so). The unit itself and
// the neighbour passed last are found here without a scan. wordhere reads
// a short step back in the caller's own frame (the read of a walk down).
template <bool wordhere = false>
[[gnu::always_inline]] inline bool memolocate(const DzVariable &v, char d,
                                              uint64_t u, uint32_t &start,
                                              uint32_t &end) {
  DzUnitMemo &m = lastunit;
  const char *at;
  uint64_t word;
  if (u == m.unit) {
    start = m.start;
    end = m.end;
    return true;
  }
  if (u + 1 == m.unit &&
      (m.before != UNKNOWN || (wordhere && backword(v, d, m, at, word)) ||
       backstep(v, d, m))) {
    start = m.before;
    end = m.start - 1;
    m.after = m.end;
    m.before = UNKNOWN;
  } else if (u == m.unit + 1 && m.after != UNKNOWN) {
    start = m.end + 1;
    end = m.after;
    m.before = m.start;
    m.after = UNKNOWN;
  } else {
    return memowalk(v, d, u, start, end);
  }
  m.unit = u;
  m.start = start;
  m.end = end;
  return true;
}

// The start of the word that ends at p (p > 0, the byte before p no white
// space): the place after the last white space before p, or 0. Eight bytes
// at a time where they lie on one side of the gap: the last byte below
// '!' among them, when it is white space, is the one.
[[gnu::always_inline]] inline uint32_t wordstartbefore(const DzGapBytes &at,
                                                       uint32_t p) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint64_t ones = 0x0101010101010101ull, low = ones * 0x7f;
  while (p >= 8 && (p <= at.g || p - 8 >= at.g)) {
    uint64_t w;
    memcpy(&w, (p <= at.g ? at.b : at.rest) + (p - 8), 8);
    // the high bit of each byte below 0x21, exactly (no carry between
    // bytes)
    uint64_t hit = ~(((w & low) + ones * 0x5f) | w) & (ones << 7);
    if (hit == 0) {
      p -= 8;
      continue;
    }
    uint32_t q = p - 8 + (uint32_t)((63 - __builtin_clzll(hit)) >> 3);
    if (!util_is_word_space(at(q)))
      break;
    return q + 1;
  }
#endif
  while (p > 0 && !util_is_word_space(at(p - 1)))
    p--;
  return p;
}

// The walk down's step back in a text without a double quote (m.quotes
// false): the memo holds word u + 2, which begins before the text's end,
// and moves to word u + 1, found by scanning back from it (the place past
// it and where that word ends known on the way). False, nothing changed,
// when no word lies before.
[[gnu::always_inline]] inline bool stepback(DzWordMemo &m, const DzGapBytes &at,
                                            uint64_t u) {
  uint32_t p = m.at;
  while (p > 0 && util_is_word_space(at(p - 1)))
    p--;
  if (p == 0)
    return false;
  uint32_t end = p;
  p = wordstartbefore(at, p);
  if (m.farat == UNKNOWN || m.word > m.farword) {
    m.farword = m.word;
    m.farat = m.at;
  }
  m.afterend = m.end;
  m.after = m.at;
  m.word = u;
  m.at = p;
  m.end = end;
  return true;
}

// Both notes, asked cheaply when neither memo knows a count.
inline void noteedit(const DzVariable &v, uint32_t first, uint32_t end,
                     DzSlice s) {
  DzWordMemo &m = lastword;
  if (m.countedtext == &v && m.countedstamp == v.stamp)
    notewords(v, first, end, s);
  else
    m.notedstamp = 0;
  if (DzTextIndex::maycount(&v))
    noteindexes(v, first, end, s);
}

// The number x of word x as the part gives it, not yet rounded (see
// unitof); false when it is no number.
inline bool wordnumber(DzChunkPart *p, DzValueHolder &ep, double &x) {
  return sumnumber(p, x) || evalpartnumber(p, ep, x);
}

// [start, end) of word x of a variable's text where the memo holds that
// word, or the word after it (the walk down's step back), as locateword
// finds it, with no walk: the common read of a loop over a text's words,
// inline. x is matched against the memo's word number as it is (a whole
// number), so that nothing waits on its rounding. False, nothing
// changed, otherwise.
[[gnu::always_inline]] inline bool memoword(const DzVariable &v,
                                            const DzGapText &t, double x,
                                            uint32_t &start, uint32_t &end) {
  DzWordMemo &m = lastword;
  if (m.text != &v || m.stamp != v.stamp || m.stamp == 0)
    return false;
  double here = (double)(m.word + 1);
  if (x == here) {
    if (m.end == UNKNOWN)
      return false;
  } else if (x == here + 1) {
    if (m.end == UNKNOWN || m.at >= t.len)
      return false;
    stepforward(m, t);
  } else if (x + 1 != here || m.word == 0 || m.quotes || m.at >= t.len ||
             !stepback(m, DzGapBytes(t), m.word - 1)) {
    return false;
  }
  start = m.at;
  end = m.end;
  return true;
}

// [start, end) of word x of a variable's text (read through t), by the
// memo's step or else as locateword finds it; false when x is no word
// number (below 1 once rounded).
[[gnu::always_inline]] inline bool findword(const DzVariable &v,
                                            const DzGapText &t, double x,
                                            uint32_t &start, uint32_t &end) {
  uint64_t u;
  if (memoword(v, t, x, start, end))
    return true;
  if (!unitof(x, u))
    return false;
  locateword(&v, v.stamp, t, u, start, end);
  return true;
}

// Whether a text is one word that stays one wherever it is put: not
// empty, without white space or a double quote.
inline bool plainword(DzSlice s) {
  for (uint32_t i = 0; i < s.len; i++)
    if (util_is_word_space(s.ptr[i]) || s.ptr[i] == '"')
      return false;
  return s.len > 0;
}

[[gnu::always_inline]] inline DzVariable *DzChunk::wordsource() {
  if (wordform < 0) {
    unitread();  // works out unitsource
    wordform = wordonly() && unitsource != nullptr ? 1 : 0;
  }
  return wordform != 0 ? unitsource->target() : nullptr;
}

// editablecell's checks of the cell: a plain text in the variable's own
// buffer (not lent while a part runs script, not borrowed).
inline bool plaintextcell(const DzVariable &v) {
  const DzValueCell &cell = v.cell;
  return v.buckets == nullptr &&
         (cell.state == VS_STRING || cell.state == VS_BOTH) &&
         cell.buffer != nullptr && cell.text.ptr == cell.buffer;
}

// editablecell's check of the name, which never changes.
inline bool editablename(DzSlice n) {
  return !((n.len > 0 && n.ptr[0] == '$') ||
           (n.len == 3 && strncasecmp(n.ptr, "msg", 3) == 0));
}

// Whether a variable's plain text may be edited in place: no array, no
// environment or message-box mirror, not watched, owning its text.
inline bool editablecell(const DzVariable &v) {
  return plaintextcell(v) && editablename(v.getname()) &&
         !Dzdebuggerservice->watchactive();
}

// Whether s lies in the cell's text buffer (an edit of the cell would
// move or overwrite it).
inline bool inbufferof(const DzValueCell &cell, DzSlice s) {
  return cell.buffer != nullptr && s.ptr != nullptr &&
         s.ptr + s.len > cell.buffer && s.ptr < cell.buffer + cell.capacity;
}

// The variable of a plain text value that may be edited in place
// (editablecell), named without an index, and not the source of the new
// text.
inline DzVariable *editablevariable(DzVariableRef *ref,
                                    const DzSlice &newtext) {
  if (ref == nullptr || ref->index != nullptr)
    return nullptr;
  DzVariable *v = ref->target();
  if (v == nullptr || !editablecell(*v))
    return nullptr;
  if (inbufferof(v->cell, newtext))
    return nullptr;
  return v;
}

#endif
