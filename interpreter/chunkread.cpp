// Evaluating a chunk: the fast reads of a variable's and a field's units
// and the general path.

#include "interpreter/chunkedit_internal.h"

// ---- Evaluation ---------------------------------------------------------------------

// e when it is a variable's reference without an index, else none.
DzVariableRef *plainref(DzExpression *e) {
  DzVariableRef *r = dynamic_cast<DzVariableRef *>(e);
  return r != nullptr && r->index == nullptr ? r : nullptr;
}

bool DzChunk::plainchar() {
  if (charform < 0) {
    DzExpression *from = sourcekind == SRC_VARIABLE     ? variable
                         : sourcekind == SRC_EXPRESSION ? source
                                                        : nullptr;
    charform = character != nullptr && cline == nullptr && item == nullptr &&
                       word == nullptr && token == nullptr &&
                       character->mode == CT_EXPRESSION && url == nullptr &&
                       object == nullptr && from != nullptr &&
                       purepart(character) && pureexpression(from)
                   ? 1
                   : 0;
    charsource = charindex = nullptr;
    if (charform != 0) {
      charsource = plainref(from);
      charindex = plainref(character->start);
    }
  }
  return charform != 0;
}

// k of "char k of" in d, read without a holder where it lies at hand.
// False, with no error recorded, when evaluating k fails.
static bool charnumber(DzChunkPart *p, DzValueHolder &ep, double &d) {
  if (p->start->peeknumber(d))
    return true;
  DzErrorLock quiet;
  int st = p->start->evalnumber(ep, d);
  return st == NR_NUMBER ||
         (st == NR_HOLDER && ep.getreal(d, 0, 0, EE_CHUNK_PART_EXPRESSION));
}

// [start, start + count) of char k of a text of len bytes: one byte, or
// none past either end (as getextents and DzMarker::chars count one char).
static void charrange(double k, int64_t len, uint32_t &first, uint32_t &count) {
  int64_t v = wholepart(k);
  int64_t start = v < 0 ? len + v : v - 1, n = 1;
  if (start < 0) {
    n += start;
    start = 0;
  }
  if (n < 0)
    n = 0;
  if (start > len)
    start = len;
  if (n > len - start)
    n = len - start;
  first = (uint32_t)start;
  count = (uint32_t)n;
}

bool DzChunk::peektext(DzValueHolder &ep, DzSlice &s) {
  // a char read has no unit part, a unit read no char part; either goes
  // on in its own function, without a frame here
  if (charform > 0 || (charform < 0 && plainchar()))
    return peekchar(ep, s);
  return peekunit(ep, s) || (word != nullptr && peekword(ep, s));
}

bool DzChunk::peekchar(DzValueHolder &ep, DzSlice &s) {
  // "char i of t", both plain variables (a loop's counter and its text),
  // read from their cells without a call through the expression nodes
  DzVariable *var = charsource != nullptr        ? charsource->target()
                    : sourcekind == SRC_VARIABLE ? variable->getvar()
                                                 : source->getvar();
  double d;
  if ((charindex == nullptr || !charindex->peeknumberhere(d)) &&
      (var == nullptr || !charnumber(character, ep, d)))
    return false;
  if (var == nullptr ||
      (var->cell.state != VS_STRING && var->cell.state != VS_BOTH))
    return false;
  const char *t = var->cell.text.ptr != nullptr ? var->cell.text.ptr : "";
  uint32_t len = var->cell.text.len, first, count = 1;
  // most indexes are whole numbers within the text
  if (d >= 1 && d <= len && (double)(first = (uint32_t)d) == d)
    first--;
  else
    charrange(d, len, first, count);
  // one character lies whole on one side of an open gap
  if (var->gapopen() && first >= var->gapat)
    t += var->gapsize;
  s = DzSlice(t + first, count);
  return true;
}

bool DzChunk::evalchar(DzValueHolder &ep, bool &ok) {
  if (!plainchar())
    return false;
  DzExpression *from = sourcekind == SRC_VARIABLE ? variable : source;
  // Neither evaluation changes anything, so k may come first, in the
  // holder that the text then replaces.
  double d;
  if (!charnumber(character, ep, d))
    return false;
  // A variable's text is read straight from its cell (the value a fetch
  // would borrow), and where it lies when its gap is open, as
  // evalthroughgap reads lines.
  DzVariable *var = from->getvar();
  bool gapped = var != nullptr && var->gapopen();
  if (gapped) {
    // sliced below
  } else if (var != nullptr &&
             (var->cell.state == VS_STRING || var->cell.state == VS_BOTH)) {
    ep.setstring(var->cell.text.ptr != nullptr ? var->cell.text
                                               : DzSlice("", 0));
  } else {
    if (!from->eval(ep)) {
      ok = fail(sourcekind == SRC_VARIABLE ? EE_CHUNK_VARIABLE
                                           : EE_CHUNK_SOURCE);
      return true;
    }
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    if (ep.state == VS_ARRAY || ep.state == VS_NONE)
      ep.setempty();
  }
  uint32_t first, count;
  charrange(d, gapped ? var->cell.text.len : ep.text.len, first, count);
  if (gapped)
    unittext(*var, first, first + count, ep);
  else
    ep.setsubrange(first, first + count);
  ok = true;
  return true;
}

// The chunk's only text part when it is line or item k with k a pure
// expression; none otherwise.
static DzChunkPart *unitpart(const DzChunk &c) {
  if (c.word != nullptr || c.token != nullptr || c.character != nullptr ||
      (c.cline != nullptr) == (c.item != nullptr))
    return nullptr;
  DzChunkPart *p = c.cline != nullptr ? c.cline : c.item;
  return p->mode == CT_EXPRESSION && p->start != nullptr && purepart(p)
             ? p
             : nullptr;
}

DzExpression *DzChunk::plainsource() const {
  return sourcekind == SRC_VARIABLE ? variable
         : sourcekind == SRC_EXPRESSION && url == nullptr && object == nullptr
             ? source
             : nullptr;
}

DzChunkPart *DzChunk::unitread() {
  if (unitform < 0) {
    unitp = unitpart(*this);
    // only a plain variable's reference names a variable
    unitsource = dynamic_cast<DzVariableRef *>(plainsource());
    if (unitsource != nullptr && unitsource->index != nullptr)
      unitsource = nullptr;
    unitform = unitp != nullptr && unitsource != nullptr ? 1 : 0;
  }
  return unitform != 0 ? unitp : nullptr;
}

template <bool wordhere>
[[gnu::always_inline]] inline bool
DzChunk::nearbyunit(DzValueHolder &ep, DzVariable *&v, uint32_t &start,
                    uint32_t &end) {
  DzChunkPart *p = unitread();
  if (p == nullptr || (v = unitsource->target()) == nullptr)
    return false;
  char d = p == cline ? ep.linedelimiter : ep.itemdelimiter;
  uint64_t u;
  return nearunit(*v, d) && unitindex(p, ep, u) &&
         memolocate<wordhere>(*v, d, u, start, end);
}

// k for a part that selects unit -k by a pure expression whose value is
// a whole number below 0 (-1 the last unit) at hand: a number written
// out, or a variable's number with a constant added. False otherwise:
// asked after the ways for numbers from 1 on, it evaluates nothing.
bool backnumber(DzChunkPart *p, uint64_t &k) {
  double x;
  if (p->backform < 0) {
    // (a variable alone is in sumform)
    bool written = p->start != nullptr &&
                   dynamic_cast<DzVariableRef *>(p->start) == nullptr &&
                   p->start->peeknumber(x) && x < 0;
    if (p->sumform < 0)
      findsumform(p);
    p->backform = p->mode == CT_EXPRESSION && purepart(p) &&
                          (written || p->sumform != 0)
                      ? 1
                      : 0;
  }
  return p->backform != 0 && (sumnumber(p, x) || p->start->peeknumber(x)) &&
         backcount(x, k);
}

// [start, end) of unit -k (k >= 1) of a text under delimiter d, found by
// scanning back from its end: the units are the runs between delimiters,
// a last delimiter ending the last unit, so unit -1 runs from the
// delimiter before it to the end (or to that last delimiter), and each one
// before it to the delimiter that begins the next. False when the text has
// fewer units (an empty text has none).
[[gnu::noinline]] bool backunit(const DzGapText &t, char d, uint64_t k,
                                uint32_t &start, uint32_t &end) {
  if (t.len == 0)
    return false;
  uint32_t e = DzGapBytes(t)(t.len - 1) == d ? t.len - 1 : t.len;
  for (;; k--) {
    uint32_t s = t.findback(d, e);
    if (k == 1) {
      start = s;
      end = e;
      return true;
    }
    if (s == 0)
      return false;
    e = s - 1;
  }
}

bool DzChunk::unitfromend(DzValueHolder &ep, DzVariable *&v, uint32_t &start,
                          uint32_t &end) {
  DzChunkPart *p = unitread();
  uint64_t k;
  if (p == nullptr || (v = unitsource->target()) == nullptr ||
      (v->cell.state != VS_STRING && v->cell.state != VS_BOTH) ||
      !backnumber(p, k))
    return false;
  return backunit(DzGapText(*v),
                  p == cline ? ep.linedelimiter : ep.itemdelimiter, k, start,
                  end);
}

bool DzChunk::evalunit(DzValueHolder &ep, bool &ok) {
  DzVariable *v;
  uint32_t start, end;
  // (a unit number that is never below 0 where it is read is not asked
  // again)
  if (!nearbyunit<false>(ep, v, start, end) &&
      (unitform <= 0 || unitp->backform == 0 ||
       !unitfromend(ep, v, start, end)))
    return false;
  unittext(*v, start, end, ep);
  ok = true;
  return true;
}

bool DzChunk::plainword() {
  wordsource();
  return wordform > 0;
}

bool DzChunk::wordonly() {
  if (wordonlyform < 0)
    wordonlyform = word != nullptr && cline == nullptr && item == nullptr &&
                           token == nullptr && character == nullptr &&
                           word->mode == CT_EXPRESSION &&
                           word->start != nullptr && purepart(word) &&
                           sourcekind != SRC_FUNCTION
                       ? 1
                       : 0;
  return wordonlyform != 0;
}

// The joined text a text owner keeps of a text (parid), for a word found
// in it: held by the word memo, which then knows it under SHAREDSTAMP.
// None when the owner keeps none.
const DzSharedText *heldtext(DzTextOwner *owner, uint32_t parid) {
  std::shared_ptr<DzSharedText> shared = owner != nullptr
                                             ? owner->sharedtext(parid)
                                             : nullptr;
  if (shared == nullptr)
    return nullptr;
  DzWordMemo &m = lastword;
  if (m.text != shared.get() || m.stamp != SHAREDSTAMP) {
    m.stamp = 0;
    m.shared = shared;
  }
  return shared.get();
}

// The one text part of a chunk that is char, word or item k of a text
// owner's text, k pure: the unit's place as the owner finds it
// (DzTextOwner::unitrange). False when the chunk or the owner is not such.
bool ownerunit(DzChunk &c, DzValueHolder &ep, DzTextOwner *owner,
               uint32_t parid, bool whole, DzTextOwner::UnitPlace &at) {
  if (owner == nullptr || c.sourcekind == SRC_FUNCTION || c.cline != nullptr ||
      c.token != nullptr ||
      (c.word != nullptr) + (c.item != nullptr) + (c.character != nullptr) != 1)
    return false;
  DzChunkPart *p = c.word != nullptr   ? c.word
                   : c.item != nullptr ? c.item
                                       : c.character;
  DzTextOwner::Unit unit = p == c.word   ? DzTextOwner::UNIT_WORD
                           : p == c.item ? DzTextOwner::UNIT_ITEM
                                         : DzTextOwner::UNIT_CHAR;
  uint64_t u, k, n;
  if (!unitnumber(p, ep, u)) {
    // unit -k or the last one: a char or a word found back from the end,
    // an item counted back from the owner's count
    if (!(p->mode == CT_LAST ? (k = 1, true) : backnumber(p, k)))
      return false;
    if (p != c.item)
      return owner->unitrange(parid,
                              p == c.word ? DzTextOwner::UNIT_WORD_BACK
                                          : DzTextOwner::UNIT_CHAR_BACK,
                              ep.linedelimiter, k - 1, whole, at);
    if (!owner->countitems(parid, ep.itemdelimiter, n) || n < k)
      return false;
    u = n - k;
  }
  return owner->unitrange(parid, unit, ep.itemdelimiter, u, whole, at);
}

bool DzChunk::fieldunit(DzValueHolder &ep, DzObject *obj, uint32_t parid) {
  DzTextOwner::UnitPlace at;
  if (!hastext(obj))
    return false;
  if (ownerunit(*this, ep, obj->textowner(), parid, false, at)) {
    obj->textowner()->gettextrange(parid, at.start, at.end, ep);
    return true;
  }
  uint32_t start, end;
  uint64_t u;
  const DzSharedText *sh;
  if (!(wordonly() || lastwordonly(*this)) ||
      (sh = heldtext(obj->textowner(), parid)) == nullptr)
    return false;
  const char *t = sh->text.data();
  DzGapText whole(t, (uint32_t)sh->text.size());
  if (!wordindex(word, ep, sh, SHAREDSTAMP, whole, u))
    return false;
  locateword(sh, SHAREDSTAMP, whole, u, start, end);
  ep.copystring(t + start, end - start);
  return true;
}

bool DzChunk::stampedunit(DzValueHolder &ep, DzObject *obj) {
  DzSlice text;
  uint64_t stamp;
  if (sourcekind == SRC_FUNCTION || token != nullptr ||
      (cline != nullptr) + (item != nullptr) + (word != nullptr) +
              (character != nullptr) !=
          1 ||
      !hastext(obj) || obj->textowner() != nullptr ||
      !obj->stampedtext(text, stamp))
    return false;
  const char *t = text.ptr != nullptr ? text.ptr : "";
  uint32_t len = text.len, start = 0, end;
  uint64_t u;
  if (word != nullptr) {
    DzGapText whole(t, len);
    if (!(wordonly() || lastwordonly(*this)) ||
        !wordindex(word, ep, obj, stamp, whole, u))
      return false;
    locateword(obj, stamp, whole, u, start, end);
  } else {
    DzChunkPart *p = cline != nullptr  ? cline
                     : item != nullptr ? item
                                       : character;
    if (!unitnumber(p, ep, u))
      return false;
    if (p == character) {
      start = u < len ? (uint32_t)u : len;
      end = u < len ? start + 1 : len;
    } else {
      char d = p == cline ? ep.linedelimiter : ep.itemdelimiter;
      if (u > 0) {
        uint64_t found;
        const char *past =
            DzTextIndex::find(obj, stamp, t, len, d).skip(u, found);
        start = past != nullptr ? (uint32_t)(past - t) : len;
      }
      const char *q = (const char *)memchr(t + start, d, len - start);
      end = q != nullptr ? (uint32_t)(q - t) : len;
    }
  }
  ep.copystring(t + start, end - start);
  return true;
}

bool DzChunk::setfieldunit(DzValueHolder &ep, uint16_t prep, DzObject *obj,
                           uint32_t parid) {
  uint64_t u;
  DzTextOwner *owner = obj->textowner();
  DzSlice text = ep.text.ptr != nullptr ? ep.text : DzSlice("", 0);
  DzTextOwner::UnitPlace at;
  if (ownerunit(*this, ep, owner, parid, false, at)) {
    // past the last unit the text goes at the end, after the delimiters
    // an item lacks (too many: the general path reports it)
    if (at.pad > CHUNK_MAX_PAD)
      return false;
    if (at.pad > 0) {
      std::string padded(at.pad, ep.itemdelimiter);
      padded.append(text.ptr, text.len);
      owner->settextindex(parid, at.len, at.len,
                          DzSlice(padded.data(), (uint32_t)padded.size()));
    } else if (preprange(prep, at.start, at.end)) {
      owner->settextindex(parid, at.start, at.end, text);
    }
    return true;
  }
  uint32_t start, end, len;
  const DzSharedText *sh;
  if (word == nullptr || prep != PR_INTO || !wordonly() ||
      (sh = heldtext(owner, parid)) == nullptr || !unitindex(word, ep, u))
    return false;
  len = (uint32_t)sh->text.size();
  wordtowrite(sh, SHAREDSTAMP, DzGapText(sh->text.data(), len), u, start, end);
  // a missing word: the general path puts the text at the end
  if (start >= len)
    return false;
  DzSlice s = text;
  owner->settextindex(parid, start, end, s);
  // the owner's text as now joined, known to the memo as the old one was
  // before the edit when it is as long as the edit made it
  std::shared_ptr<DzSharedText> now = owner->sharedtext(parid);
  DzWordMemo &m = lastword;
  if (now != nullptr && now.get() != sh &&
      now->text.size() == (size_t)len - (end - start) + s.len) {
    wordedited(sh, SHAREDSTAMP, now.get(), SHAREDSTAMP, u, start, end,
               sh->text[start] == '"', s, ::plainword(s));
    if (m.text == now.get())
      m.shared = now;
  }
  if (m.text != now.get())
    m.stamp = 0;
  return true;
}

// The variable and [start, end) of the word wordsource names, as
// locateword finds it (k below 0 counted from the end); false when the
// chunk is not such or k is neither a number from 1 on nor a whole number
// below 0 whose word the text has.
[[gnu::always_inline]] inline bool
DzChunk::nearbyword(DzValueHolder &ep, DzVariable *&v, uint32_t &start,
                    uint32_t &end, const char *&q) {
  double x;
  if ((v = wordsource()) == nullptr ||
      (v->cell.state != VS_STRING && v->cell.state != VS_BOTH) ||
      !wordnumber(word, ep, x))
    return false;
  DzGapText t(*v);
  if (!findanyword(*v, t, x, ep.linedelimiter, start, end))
    return false;
  q = t.whole(start, end);
  return true;
}

bool DzChunk::evalword(DzValueHolder &ep, bool &ok) {
  DzVariable *v;
  uint32_t start, end;
  const char *q;
  if (!nearbyword(ep, v, start, end, q))
    return false;
  if (q != nullptr)
    ep.setstring(DzSlice(q, end - start));
  else
    unittext(*v, start, end, ep);
  ok = true;
  return true;
}

bool DzChunk::peekword(DzValueHolder &ep, DzSlice &s) {
  DzVariable *v;
  uint32_t start, end;
  const char *q;
  // a word that the gap cuts would need a copy
  if (!nearbyword(ep, v, start, end, q) || q == nullptr)
    return false;
  s = DzSlice(q, end - start);
  return true;
}

// The walk down (item j, the memo holding item j + 1, j a sum of one
// variable as nearbyunit's unitindex reads it): j matched against the
// memo's unit, with none of the other ways' checks; [start, end) of item j
// in v's text, the memo moved to it, as memolocate would, with where the
// unit lies (at + start, whole on one side of an open gap) and the 8
// bytes that end where it ends (word, as backword gives them). False,
// nothing changed, otherwise.
[[gnu::always_inline]] inline bool
DzChunk::stepdown(DzValueHolder &ep, uint32_t &start, uint32_t &end,
                  const char *&at, uint64_t &word) {
  DzUnitMemo &m = lastunit;
  const DzVariable *v, *k;
  if (unitform > 0 && unitp->sumform > 0 && m.before == UNKNOWN &&
      m.unit != 0 && (v = unitsource->target()) != nullptr &&
      nearunit(*v, unitp == cline ? ep.linedelimiter : ep.itemdelimiter) &&
      (k = unitp->sumvariable->target()) != nullptr &&
      (k->cell.state == VS_NUMBER || k->cell.state == VS_BOTH) &&
      k->cell.number + unitp->sumconstant == (double)(int64_t)m.unit &&
      backword(*v, m.delimiter, m, at, word)) {
    start = m.before;
    end = m.start - 1;
    m.after = m.end;
    m.before = UNKNOWN;
    m.unit--;
    m.start = start;
    m.end = end;
    return true;
  }
  return false;
}

// s = [p, p + n), with the bytes after s.len written in the same store: a
// caller that passes s on in two registers reads len together with them,
// and a load wider than the store that wrote len waits for it to land
// (on every read of a unit into a variable).
static inline void setslice(DzSlice &s, const char *p, uint32_t n) {
  static_assert(sizeof(DzSlice) == 16 && offsetof(DzSlice, len) == 8,
                "a pointer and a length in one word after it");
  uint64_t w = n;
  s.ptr = p;
  memcpy(reinterpret_cast<char *>(&s) + offsetof(DzSlice, len), &w, sizeof w);
}

bool DzChunk::peekunit(DzValueHolder &ep, DzSlice &s) {
  uint32_t start, end;
  const char *at;
  uint64_t word;
  if (!stepdown(ep, start, end, at, word))
    return peeknear(ep, s);
  setslice(s, at + start, end - start);
  return true;
}

bool chunk_storeathand(DzVariable *v, DzSlice text) {
  double d;
  return scr_plaindigits(text, d) ? v->settextplain(text, VS_BOTH, d)
                                  : v->settextplain(text);
}

// The n bytes (1 to 7) that end the little-endian word w read as
// scr_plaindigits reads a text: true with their number when they are
// plain digits without a leading zero. All of them are tested and
// summed at once.
[[gnu::always_inline]] static inline bool shortdigits(uint64_t w, uint32_t n,
                                                      uint32_t &k) {
  const uint64_t ones = 0x0101010101010101ull;
  if (n - 1u > 6u)
    return false;
  uint32_t shift = (8 - n) * 8;
  uint64_t m = ~0ull << shift, t = w & m, digits = ones * 0x30 & m;
  // each byte 0x30 to 0x3f, then not past 0x39 (no carry leaves a byte)
  if ((t & ones * 0xf0) != digits ||
      ((t + (ones * 0x06 & m)) & ones * 0xf0) != digits ||
      ((t >> shift) & 0xff) == '0')
    return false;
  uint64_t x = t & ones * 0x0f;  // the digits, the bytes before them 0
  x = (x * 2561) >> 8;
  x = ((x & 0x00ff00ff00ff00ffull) * 6553601) >> 16;
  k = (uint32_t)(((x & 0x0000ffff0000ffffull) * 42949672960001ull) >> 32);
  return true;
}

bool DzChunk::readunitinto(DzValueHolder &ep, DzVariable &w) {
  uint32_t start, end, k;
  const char *at;
  uint64_t word;
  if (stepdown(ep, start, end, at, word)) {
    DzSlice s(at + start, end - start);
    if (shortdigits(word, s.len, k))
      return w.settextshort(s, VS_BOTH, k);
    return chunk_storeathand(&w, s);
  }
  DzSlice s;
  return peeknear(ep, s) && chunk_storeathand(&w, s);
}

bool DzChunk::peeknear(DzValueHolder &ep, DzSlice &s) {
  DzVariable *v;
  uint32_t start, end;
  if (!nearbyunit<true>(ep, v, start, end))
    return false;
  // a unit that the gap cuts would need a copy
  const char *q = DzGapText(*v).whole(start, end);
  if (q == nullptr)
    return false;
  setslice(s, q, end - start);
  return true;
}

[[gnu::always_inline]] inline bool DzChunk::peekunitnumber(DzValueHolder &ep,
                                                           double &a) {
  DzVariable *v;
  uint32_t start, end, k;
  const char *at;
  uint64_t word;
  if (stepdown(ep, start, end, at, word)) {
    if (!shortdigits(word, end - start, k))
      return false;
    a = k;
    return true;
  }
  if (!nearbyunit<true>(ep, v, start, end))
    return false;
  const char *q = DzGapText(*v).whole(start, end);
  return q != nullptr && scr_plaindigits(DzSlice(q, end - start), a);
}

bool DzChunk::unittruth(DzComparison &c, DzValueHolder &ep, bool &b) {
  const DzVariable *w = c.rightvariable()->target();
  double a;
  if (w == nullptr || w->cell.state != VS_BOTH || w->gapopen() ||
      !peekunitnumber(ep, a))
    return c.evaltruthfull(ep, b);
  b = c.digitstruth(a, w->cell.number);
  return true;
}

bool DzChunk::evalthroughgap(DzValueHolder &ep, bool &ok) {
  DzChunkPart *outer = cline != nullptr ? cline : item;
  if (outer == nullptr)
    return false;
  DzExpression *from = plainsource();
  DzVariable *v = from != nullptr ? from->getvar() : nullptr;
  char d = outer == cline ? ep.linedelimiter : ep.itemdelimiter;
  if (v == nullptr || (!v->gapopen() && !nearunit(*v, d)))
    return false;
  if (puresource < 0)
    puresource = pureexpression(from) ? 1 : 0;
  uint64_t u;
  uint32_t start, end;
  if (puresource == 0 || !unitnumber(outer, ep, u))
    return false;
  // evaluating k may have read the variable, closing its gap
  if (!nearunit(*v, d) || !memolocate(*v, d, u, start, end)) {
    if (!v->gapopen() || v->gapdelim != d || !gaplocate(*v, u, start, end))
      return false;
    rememberunit(*v, d, u, start, end);
  }
  // only a line that the gap cuts is joined
  unittext(*v, start, end, ep);
  ok = true;
  if (!hastextparts(outer))
    return true;
  // the parts within the line narrow it, as mark would after it
  uint32_t s, e;
  if (!mark(ep, s, e, false, false, nullptr, outer)) {
    fail(EE_CHUNK_MARK);
    v->closegap();
    ep.setstring(v->cell.text);
    ok = failtext(EE_CHUNK_OF_TEXT, ep.text);
    return true;
  }
  ep.setsubrange(s, e);
  return true;
}

// [a, b] (from 1) of the lines that line part p (one line or a range)
// selects in a text owner's text (parid), numbers below 0 counted from
// the end (-1 the last line) as the owner counts its lines; false when p
// is no such part or selects no line, for the general path.
static bool ownerlinespan(DzChunkPart *p, DzValueHolder &ep, DzTextOwner *owner,
                          uint32_t parid, int64_t &a, int64_t &b) {
  double x;
  if (p->mode == CT_EXPRESSION) {
    // a variable's number (with a constant added) read where it lies
    if (sumnumber(p, x))
      a = wholepart(x);
    else if (!partnumber(p->start, ep, 0, 0, EE_CHUNK_PART_EXPRESSION, a))
      return false;
    b = a;
  } else if (p->mode == CT_RANGE) {
    if (!partnumber(p->start, ep, 0, 0, EE_CHUNK_RANGE_START, a) ||
        !partnumber(p->end, ep, 0, 0, EE_CHUNK_RANGE_END, b))
      return false;
  } else if (p->mode >= CT_FIRST && p->mode <= CT_TENTH) {
    a = b = p->mode - CT_FIRST + 1;
  } else if (p->mode == CT_LAST) {
    a = b = -1;
  } else {
    return false;
  }
  if (a < 0 || b < 0) {
    int64_t n = owner->countlines(parid);
    a = a < 0 ? n + a + 1 : a;
    b = b < 0 ? n + b + 1 : b;
  }
  return a >= 1 && b >= a && b < UINT32_MAX;
}

// "line k of" (k below 0 counted from the end, or the first to tenth or
// the last line) a text owner's text under a line delimiter other than the
// line break: the owner's unit k under that delimiter, found next to the
// one found last (DzTextOwner::unitrange), as an item is; lines past the
// last read empty. False when the chunk is no such read or the owner
// cannot tell the unit so.
static bool ownerdelimitedline(DzChunk &c, DzValueHolder &ep,
                               DzTextOwner *owner, uint32_t parid) {
  DzChunkPart *p = c.cline;
  char d = ep.linedelimiter;
  double x;
  int64_t a;
  uint64_t n;
  DzTextOwner::UnitPlace at;
  DzErrorLock quiet;
  if (p->mode == CT_EXPRESSION) {
    if (!purepart(p))
      return false;
    if (sumnumber(p, x))
      a = wholepart(x);
    else if (!partnumber(p->start, ep, 0, 0, EE_CHUNK_PART_EXPRESSION, a))
      return false;
  } else if (p->mode >= CT_FIRST && p->mode <= CT_TENTH) {
    a = p->mode - CT_FIRST + 1;
  } else if (p->mode == CT_LAST) {
    a = -1;
  } else {
    return false;
  }
  if (a < 0) {
    if (!owner->countitems(parid, d, n))
      return false;
    a = (int64_t)n + a + 1;
  }
  if (a < 1 || !owner->unitrange(parid, DzTextOwner::UNIT_ITEM, d,
                                 (uint64_t)a - 1, false, at))
    return false;
  owner->gettextrange(parid, at.start, at.end, ep);
  return true;
}

// "line k of" (or lines k to m, either counted from the end where below
// 0, or the last line) an object whose text is kept by lines (a field),
// and the parts within those lines, read through the object's own lines
// without joining its whole text. False when the chunk is no such read, or a part
// within the line fails (the general path then reports it).
static bool fieldline(DzChunk &c, DzValueHolder &ep, DzObject *obj,
                      uint32_t parid) {
  if (c.cline == nullptr || c.sourcekind == SRC_FUNCTION || !hastext(obj))
    return false;
  DzTextOwner *owner = obj->textowner();
  if (owner == nullptr)
    return false;
  int64_t a, b;
  if (ep.linedelimiter != '\n') {
    if (!ownerdelimitedline(c, ep, owner, parid))
      return false;
  } else {
    // one line (the lines past the end read empty), or a range whose
    // first line the text has
    DzErrorLock quiet;
    if (!purepart(c.cline) || !ownerlinespan(c.cline, ep, owner, parid, a, b) ||
        (c.cline->end != nullptr && a > owner->countlines(parid)))
      return false;
    owner->getlines(parid, (uint32_t)a, (uint32_t)b, ep);
  }
  if (!c.hastextparts(c.cline))
    return true;
  uint32_t s, e;
  {
    DzErrorLock quiet;
    if (!c.mark(ep, s, e, false, false, nullptr, c.cline))
      return false;
  }
  ep.setsubrange(s, e);
  return true;
}

// The range of "line k of" (or "line k to m of") an object whose text is
// kept by lines (a field), narrowed by the parts within those lines, found
// through the object's own lines without joining its whole text: what
// mark would give on the joined text (pad and whole as mark's). False, nothing
// recorded, when the chunk is no such range, its parts are not pure (the
// general path then evaluates them once more), the lines do not exist or
// marking within them would pad.
bool fieldlinerange(DzChunk &c, DzValueHolder &ep, DzObject *obj,
                    uint32_t parid, bool pad, uint32_t &s, uint32_t &e,
                    bool whole) {
  DzChunkPart *l = c.cline;
  if (l == nullptr || c.sourcekind == SRC_FUNCTION ||
      ep.linedelimiter != '\n' || !hastext(obj) || !puretextparts(c))
    return false;
  DzErrorLock quiet;
  DzTextOwner *owner = obj->textowner();
  int64_t a, b;
  if (owner == nullptr || !ownerlinespan(l, ep, owner, parid, a, b))
    return false;
  uint32_t ls, le;
  if (!owner->linerange(parid, (uint32_t)a, (uint32_t)b, ls, le))
    return false;
  if (!c.hastextparts(l)) {
    s = ls;
    e = le;
    return true;
  }
  DzValueHolder wh;
  wh.copycontext(ep);
  owner->getlines(parid, (uint32_t)a, (uint32_t)b, wh);
  uint32_t len = wh.text.len, is, ie;
  if (len != le - ls || !c.mark(wh, is, ie, pad, whole, nullptr, l) ||
      wh.text.len != len)
    return false;
  s = ls + is;
  e = ls + ie;
  return true;
}

// The text owner's joined text is held while the parts run script: the
// owner lets go of it (marking it stale) when script changes its text or
// deletes it, and the holder marks it as it was. Until then, lines are
// found through the owner's own. Only the chunk is copied, never the
// whole text.
bool DzChunk::fieldtextscript(DzValueHolder &ep, DzObject *obj, uint32_t parid,
                              bool &ok) {
  if (!hastextparts() || puretextparts(*this) || sourcekind == SRC_FUNCTION ||
      !hastext(obj))
    return false;
  DzTextOwner *owner = obj->textowner();
  std::shared_ptr<DzSharedText> shared = owner != nullptr
                                             ? owner->sharedtext(parid)
                                             : nullptr;
  if (shared == nullptr)
    return false;
  DzHeldText held;
  held.shared = shared.get();
  held.parid = parid;
  // the owner's lines are the text's only when lines end with line feeds
  if (ep.linedelimiter == '\n') {
    held.owner = owner;
    held.lines = owner->countlines(parid);
  }
  ep.setstring(DzSlice(shared->text.data(), (uint32_t)shared->text.size()));
  ok = extract(ep, nullptr, &held);
  // the holder's text outlives the held one
  if (!ep.inbuffer())
    ep.ownstring();
  return true;
}

bool DzChunk::eval(DzValueHolder &ep) {
  // "char k of v" with both at hand: borrowed where it lies, as evalchar
  // would, without the walk through the general paths
  DzSlice s;
  if (charform > 0 && peekchar(ep, s)) {
    ep.setstring(s);
    return true;
  }
  bool ok;
  if (evalunit(ep, ok))
    return ok;
  return evalpaths(ep);
}

DzElementText DzChunk::sourceelement() {
  if (elementform < 0) {
    auto *ref = dynamic_cast<DzVariableRef *>(plainsource());
    elementsource = ref != nullptr && ref->index != nullptr ? ref : nullptr;
    elementform = elementsource != nullptr ? 1 : 0;
  }
  DzElementText x;
  if (elementsource != nullptr) {
    x.owner = elementsource->target();
    x.element = elementsource->lastelement;
  }
  return x;
}

bool DzChunk::evalpaths(DzValueHolder &ep) {
  bool ok;
  if (word != nullptr && evalword(ep, ok))
    return ok;
  if (evalchar(ep, ok))
    return ok;
  if (evalthroughgap(ep, ok))
    return ok;
  if (sourcekind == SRC_EXPRESSION && url == nullptr && object == nullptr) {
    if (source == nullptr || !source->eval(ep))
      return fail(EE_CHUNK_SOURCE);
  } else if (sourcekind == SRC_VARIABLE) {
    if (variable == nullptr || !variable->eval(ep))
      return fail(EE_CHUNK_VARIABLE);
  } else {
    if (url != nullptr && !fetchurl(ep))
      return false;
    // URL data alone is text: it is never read as a stack
    if (url == nullptr || hasobjectparts()) {
      DzObject *obj;
      uint32_t parid;
      if (!getobj(ep, obj, parid, true)) {
        if (url == nullptr || object != nullptr)
          return fail(EE_CHUNK_NO_OBJECT);
      } else if (fieldline(*this, ep, obj, parid)) {
        return true;
      } else if (fieldtextscript(ep, obj, parid, ok)) {
        return ok;
      } else if (fieldunit(ep, obj, parid) || stampedunit(ep, obj)) {
        return true;
      } else if (!getobjecttext(obj, parid, ep)) {
        return false;
      } else if (sourcekind == SRC_FUNCTION) {
        // a range function: its range of the field's text
        uint32_t s, e;
        if (!functionrange(*this, ep, s, e))
          return fail(EE_CHUNK_FIELD_RANGE);
        ep.setsubrange(s, e);
        return true;
      }
    }
  }
  if (hastextparts()) {
    if (ep.state == VS_ARRAY)
      ep.setempty();
    // a variable named as the source: the holder borrows its text, or
    // the text of the element of its array that it read
    DzVariable *from = nullptr;
    if (sourcekind == SRC_VARIABLE && variable != nullptr)
      from = variable->getvar();
    else if (sourcekind == SRC_EXPRESSION && url == nullptr &&
             object == nullptr && source != nullptr)
      from = source->getvar();
    DzElementText element;
    if (elementform != 0)
      element = sourceelement();
    return extract(ep, from, nullptr, elementform != 0 ? &element : nullptr);
  }
  return true;
}
