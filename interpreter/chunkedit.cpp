// Text ranges of chunks and the operations on them: evaluation, put,
// delete, counting and the object properties reached through a chunk.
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

// ---- Counting -----------------------------------------------------------------

void util_skip_word(const char *&sptr, const char *eptr) {
  const char *base = sptr;
  if (sptr < eptr)
    sptr = base + util_word_end([base](uint32_t i) { return base[i]; }, 0,
                                (uint32_t)(eptr - base));
}

// ---- Extents and marking --------------------------------------------------------

// A part's number rounded half away from zero and kept within a range
// that the arithmetic below cannot overflow.
static int64_t wholepart(double d) {
  // most positions are whole already
  if (d >= -1e15 && d <= 1e15 && (double)(int64_t)d == d)
    return (int64_t)d;
  if (std::isnan(d))
    d = 0;
  d = d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5);
  const double limit = 1e15;
  return d > limit ? (int64_t)limit : d < -limit ? -(int64_t)limit : (int64_t)d;
}

// A part expression's value as a whole number, rounded half away from
// zero and kept within a range that the arithmetic below cannot overflow.
static bool partnumber(DzExpression *e, DzValueHolder &ep, uint16_t line,
                       uint16_t column, uint16_t errcode, int64_t &v) {
  double d;
  if (e == nullptr)
    return false;
  if (e->peeknumber(d)) {
    v = wholepart(d);
    return true;
  }
  DzValueHolder vh;
  vh.copycontext(ep);
  // a number result needs no text in the holder
  int st = e->evalnumber(vh, d);
  if (st == NR_ERROR ||
      (st == NR_HOLDER && !vh.getreal(d, line, column, errcode)))
    return false;
  v = wholepart(d);
  return true;
}

DzTextIndex *DzRunIndex::find() const {
  if (variable == nullptr || variable->stamp != stamp)
    return nullptr;
  return &DzTextIndex::find(key, stamp, text, length, delimiter);
}

static int64_t runwords(const DzRunIndex &run, char linedelimiter);
static uint32_t textwordplace(const void *key, uint64_t stamp, const char *text,
                              uint32_t length, uint64_t u);

bool DzChunk::getextents(DzChunkPart *part, DzValueHolder &ep, const char *sptr,
                         const char *eptr, DzCountFunction counter,
                         int64_t &start, int64_t &count,
                         const DzRunIndex *index) {
  count = 1;
  start = 0;
  // n is counted only when the mode needs it
  auto units = [&]() {
    if (index != nullptr && index->units >= 0)
      return index->units;
    if (index != nullptr && index->words) {
      int64_t n = runwords(*index, ep.linedelimiter);
      return n >= 0 ? n : (int64_t)counter(ep, sptr, eptr);
    }
    DzTextIndex *x = index != nullptr ? index->find() : nullptr;
    return x != nullptr ? (int64_t)x->units()
                        : (int64_t)counter(ep, sptr, eptr);
  };
  switch (part->mode) {
  case CT_LAST:
    start = units() - 1;
    break;
  case CT_MIDDLE:
    start = units() / 2;
    break;
  case CT_ANY: {
    int64_t n = units();
    start = n > 0 ? util_random((int32_t)(n > INT32_MAX ? INT32_MAX : n)) : 0;
    break;
  }
  case CT_EXPRESSION: {
    int64_t v;
    if (!partnumber(part->start, ep, line, column, EE_CHUNK_PART_EXPRESSION, v))
      return fail(EE_CHUNK_PART_EXPRESSION);
    start = v < 0 ? units() + v : v - 1;
    break;
  }
  case CT_RANGE: {
    int64_t v, e;
    if (!partnumber(part->start, ep, line, column, EE_CHUNK_RANGE_START, v))
      return fail(EE_CHUNK_RANGE_START);
    if (!partnumber(part->end, ep, line, column, EE_CHUNK_RANGE_END, e))
      return fail(EE_CHUNK_RANGE_END);
    int64_t n = v < 0 || e < 0 ? units() : 0;
    start = v < 0 ? n + v : v - 1;
    if (e < 0)
      e += n + 1;
    count = e - start;
    break;
  }
  default:
    if (part->mode >= CT_FIRST && part->mode <= CT_TENTH) {
      start = part->mode - CT_FIRST;
    } else {
      fprintf(stderr, "DzChunk: ERROR bad extents\n");
      start = 0;
    }
    break;
  }
  if (start < 0) {
    count += start;
    start = 0;
  }
  if (count < 0)
    count = 0;
  return true;
}

// The holder's text bytes (never null).
static const char *textof(const DzValueHolder &ep) {
  return ep.text.ptr != nullptr ? ep.text.ptr : "";
}

// True when evaluating the expression can change no variable: literals,
// constants, variables (with such an index), operators over such operands
// and the built-in functions that say so over such parameters. Calls of
// handlers and of other functions, chunks and properties count as not
// pure, whatever they do.
static bool pureexpression(DzExpression *e) {
  if (e == nullptr)
    return true;
  if (DzVariableRef *v = dynamic_cast<DzVariableRef *>(e))
    return pureexpression(v->index) && v->left == nullptr &&
           v->right == nullptr;
  if (DzRowFunction *f = dynamic_cast<DzRowFunction *>(e)) {
    if (!f->def.pure || f->object != nullptr)
      return false;
    for (DzExpression *x : f->params)
      if (!pureexpression(x))
        return false;
    // a pure row only reads the parameters of its chain
    for (DzParameter *p = f->chain; p != nullptr; p = p->next)
      if (!pureexpression(p->exp))
        return false;
    return true;
  }
  bool leaf = dynamic_cast<DzLiteral *>(e) != nullptr ||
              dynamic_cast<DzConstant *>(e) != nullptr;
  bool op = dynamic_cast<DzParentheses *>(e) != nullptr ||
            dynamic_cast<DzArithmetic *>(e) != nullptr ||
            dynamic_cast<DzExponentiation *>(e) != nullptr ||
            dynamic_cast<DzConcatenator *>(e) != nullptr ||
            dynamic_cast<DzComparison *>(e) != nullptr ||
            dynamic_cast<DzAnd *>(e) != nullptr ||
            dynamic_cast<DzOr *>(e) != nullptr ||
            dynamic_cast<DzNot *>(e) != nullptr ||
            dynamic_cast<DzBitOperator *>(e) != nullptr;
  return (leaf || op) && pureexpression(e->left) && pureexpression(e->right);
}

// Whether the part's expressions are pure (worked out once per part).
static bool purepart(DzChunkPart *p) {
  if (p == nullptr)
    return true;
  if (p->pure < 0)
    p->pure = pureexpression(p->start) && pureexpression(p->end) ? 1 : 0;
  return p->pure != 0;
}

// Whether every text part's expressions are pure.
static bool puretextparts(const DzChunk &c) {
  return purepart(c.cline) && purepart(c.item) && purepart(c.word) &&
         purepart(c.token) && purepart(c.character);
}

// Whether the holder's text is the whole text of the cell, borrowed from
// the buffer the cell owns.
static bool borrowscell(const DzValueHolder &ep, const DzValueCell &cell) {
  return (cell.state == VS_STRING || cell.state == VS_BOTH) &&
         cell.buffer != nullptr && cell.text.ptr == cell.buffer &&
         (ep.state == VS_STRING || ep.state == VS_BOTH) &&
         ep.text.ptr == cell.text.ptr && ep.text.len == cell.text.len;
}

// True when the holder's text is the variable's own text (borrowed from
// its buffer) under a known stamp, so that positions found in it may be
// remembered under that stamp.
static bool borrowsfrom(const DzValueHolder &ep, const DzVariable *v) {
  return v != nullptr && v->stamp != 0 && borrowscell(ep, v->cell);
}

// The same for the text of an element of a variable's array, under the
// variable's stamp.
static bool borrowselement(const DzValueHolder &ep, const DzElementText *x) {
  return x != nullptr && x->element != nullptr && x->owner != nullptr &&
         x->owner->stamp != 0 && borrowscell(ep, x->element->value);
}

// The delimiters that a put into unit s + 1 (s > 0) pads a range with
// when it holds only f < s of them: what the range lacks, and one more
// unless the text ends with a delimiter (endsdelim), and one more again
// when the range does and holds one already (indelim).
static uint64_t padunits(uint64_t s, uint64_t f, bool endsdelim, bool indelim) {
  return (s - 1 > f ? s - 1 - f : 0) + (f >= 1 && indelim ? 1 : 0) +
         (endsdelim ? 0 : 1);
}

namespace {

// The buffer of a variable lent to a holder that borrows the variable's
// whole text, while a part expression that may run script is evaluated:
// the variable reads the same bytes meanwhile, as a text it borrows (which
// a write replaces, never edits or frees), so the text being marked stays
// as it was without a copy. settle ends the loan: a variable that was not
// written takes its buffer back, under the same stamp (its text index still
// serves); a written one's old text becomes the holder's own.
class DzBufferLoan {
public:
  DzBufferLoan() = default;
  DzBufferLoan(const DzBufferLoan &) = delete;
  DzBufferLoan &operator=(const DzBufferLoan &) = delete;
  ~DzBufferLoan() { settle(); }

  // Lends v's buffer to ep, which must borrow v's whole text from it
  // under stamp; false, nothing done, when the buffer is not one a holder
  // can own or a gap cuts the text.
  bool lend(DzValueHolder &ep, DzVariable *v, uint64_t stamp) {
    DzValueCell &cell = v->cell;
    if (v->stamp != stamp || v->gapopen() || cell.capacity > UINT32_MAX ||
        cell.buffer == nullptr || ep.text.ptr != cell.buffer ||
        ep.text.len != cell.text.len)
      return false;
    holder = &ep;
    variable = v;
    lentstamp = stamp;
    buffer = cell.buffer;
    capacity = (uint32_t)cell.capacity;
    cell.buffer = nullptr;
    cell.capacity = 0;
    return true;
  }

  // Ends the loan; true when the variable kept its text (and got its
  // buffer back), false when it was written or nothing was lent.
  bool settle() {
    if (variable == nullptr)
      return false;
    DzVariable *v = variable;
    variable = nullptr;
    if (v->stamp == lentstamp) {
      v->cell.buffer = buffer;
      v->cell.capacity = capacity;
      return true;
    }
    holder->takebuffer(buffer, capacity, holder->text.len);
    return false;
  }

private:
  DzValueHolder *holder = nullptr;
  DzVariable *variable = nullptr;  // none: nothing lent
  uint64_t lentstamp = 0;
  char *buffer = nullptr;
  uint32_t capacity = 0;
};

// Marking state: the range [rs, re) left by the parts applied so far.
struct DzMarker {
  DzChunk &c;
  DzValueHolder &ep;
  uint32_t rs, re;
  bool pad;
  DzVariable *source;      // whose text ep borrows; none: unknown
  uint64_t stamp;          // the known text's variable's stamp at the start
  const DzHeldText *held;  // the held text ep borrows; none: not such
  // The text ep borrows as the memos know it, while it serves: the cell
  // it lies in, the variable whose stamp versions it (the source, or the
  // array of an element) and what the word memo knows it by (the source,
  // or the element). None: not known.
  const DzValueCell *cell;
  const DzVariable *owner;
  const void *key;

  // Forgets the known text (its variable written, or a part's script may
  // write it).
  void forget() {
    source = nullptr;
    owner = nullptr;
  }

  // Whether the known text is a variable's with its gap open.
  bool gapped() const { return source != nullptr && source->gapopen(); }

  // Before a part expression that might change variables runs, a borrowed
  // text must stay as it is: the source's buffer is lent to the holder
  // (settled once the part's extents are known), any other borrowed text
  // becomes the holder's own, as its owner could otherwise change or free
  // it under the marker. Without a source its text index is not used.
  void guard(DzChunkPart *p, DzBufferLoan &loan) {
    if (purepart(p) || steady())
      return;
    if (source != nullptr && loan.lend(ep, source, stamp))
      return;
    forget();
    if (!ep.inbuffer())
      ep.ownstring();
  }

  // Ends the loan guard made: a source written meanwhile no longer
  // serves (the holder now owns the text it had).
  void settle(DzBufferLoan &loan) {
    if (source != nullptr && !loan.settle() && source->stamp != stamp)
      forget();
  }

  // Whether ep borrows the held text, which no script changes.
  bool steady() const {
    return held != nullptr && ep.text.ptr == held->shared->text.data();
  }

  // The lines [rs, re) of line part p, counted s (from 0) and n, found
  // through the held text's owner: when ep has the whole text it holds,
  // unchanged; false when not such or the owner cannot tell.
  bool ownerlines(const DzChunkPart *p, char delim, int64_t s, int64_t n) {
    if (held == nullptr || held->owner == nullptr || p->type != CT_LINE ||
        delim != '\n' || held->shared->stale || !steady() || rs != 0 ||
        re != held->shared->text.size() || n < 1 || s + n >= UINT32_MAX)
      return false;
    uint32_t a, b;
    if (!held->owner->linerange(held->parid, (uint32_t)s + 1, (uint32_t)(s + n),
                                a, b))
      return false;
    rs = a, re = b;
    return true;
  }

  // Whether the range is the known text whole and unchanged.
  bool indexable(const char *t) const {
    return owner != nullptr && owner->stamp == stamp && rs == 0 &&
           t == cell->text.ptr && re == cell->text.len;
  }

  // The run's index for getextents (by the known text as it is now).
  DzRunIndex runindex(const char *t, char delim) const {
    DzRunIndex x;
    if (indexable(t))
      x = DzRunIndex{owner, key, stamp, t, re, delim};
    return x;
  }

  // Just past the s-th delim (s >= 1) of the range, or none with found
  // telling how many there are, as util_skip_bytes; through the index of
  // the source's text when there is one.
  const char *skipunits(const char *t, char delim, uint64_t s, uint64_t &found,
                        DzTextIndex *index) {
    if (index != nullptr)
      return index->skip(s, found);
    return util_skip_bytes(t + rs, t + re, delim, s, found);
  }

  // The start s (from 0) and count n of part p over the range, its
  // expressions run with the text guarded; the text stays where it was
  // (a holder that took a lent text over has it at the same place). run:
  // the range's index for the part's delimiter, found for the text as it
  // is then.
  bool extents(DzChunkPart *p, DzCountFunction counter, int64_t &s, int64_t &n,
               DzRunIndex *run = nullptr, char delim = 0) {
    DzBufferLoan loan;
    guard(p, loan);
    const char *t = textof(ep);
    if (run != nullptr) {
      *run = runindex(t, delim);
      // the held text's lines were counted by its owner
      if (steady() && rs == 0 && re == held->shared->text.size() &&
          p->type == CT_LINE && delim == '\n')
        run->units = held->lines;
      // words are counted by the word memo, never by a delimiter's index
      if (p->type == CT_WORD) {
        if (run->variable != nullptr && gapped())
          *run = DzRunIndex();
        run->words = run->variable != nullptr;
      }
    }
    if (!c.getextents(p, ep, t + rs, t + re, counter, s, n, run))
      return false;
    settle(loan);
    return true;
  }

  // A line or item part with its delimiter. whole: take a delimiter along.
  bool delimited(DzChunkPart *p, char delim, DzCountFunction counter,
                 bool whole) {
    DzRunIndex run;
    int64_t s, n;
    if (!extents(p, counter, s, n, &run, delim))
      return false;
    const char *t = textof(ep);
    if (ownerlines(p, delim, s, n))
      return true;
    // a holder that took the text over has it at the same place
    DzTextIndex *index = run.find();
    if (n == 0 && p->type == CT_LINE) {
      re = rs;
      return true;
    }
    // Skip s delimiters. A step that ends at the range end adds a missing
    // delimiter, except the last step when the text there ends with one.
    uint64_t m = 0;
    uint32_t cur = rs;
    if (s > 0) {
      uint64_t f;
      const char *past = skipunits(t, delim, (uint64_t)s, f, index);
      if (past != nullptr) {
        cur = (uint32_t)(past - t);
      } else {
        cur = re;
        m = padunits((uint64_t)s, f, re > 0 && t[re - 1] == delim,
                     re > rs && t[re - 1] == delim);
      }
    }
    uint32_t start = cur, end = cur;
    if (n > 0) {
      uint64_t f;
      const char *past = util_skip_bytes(t + cur, t + re, delim, (uint64_t)n,
                                         f);
      end = past != nullptr ? (uint32_t)(past - t) - 1 : re;
    }
    if (whole) {
      // an empty item range (count 0) takes no delimiter along
      if (n == 0) {
        rs = re = start;
        return true;
      }
      if (end < re)
        end++;
      else if (start > rs && m == 0)
        start--;
      rs = start, re = end;
      return true;
    }
    if (pad && m > 0) {
      if (m > CHUNK_MAX_PAD)
        return false;
      ep.insertfill(start, delim, (uint32_t)m);
      start += (uint32_t)m;
      end += (uint32_t)m;
    }
    rs = start, re = end;
    return true;
  }

  bool words(DzChunkPart *p, bool whole) {
    int64_t s, n;
    // a count of the source's whole text is the word memo's
    DzRunIndex run;
    if (!extents(p, util_count_words, s, n,
                 rs == 0 && owner != nullptr ? &run : nullptr))
      return false;
    const char *t = textof(ep);
    const char *cur = t + rs, *end = t + re;
    auto skipspace = [&]() {
      while (cur < end && util_is_word_space(*cur))
        cur++;
    };
    if (s > 0 && indexable(t) && !gapped()) {
      // the known text whole: the word memo walks from the word it holds
      // nearest, as the walk below would from the start
      cur = t + textwordplace(key, stamp, t, re, (uint64_t)s);
    } else {
      skipspace();
      for (int64_t i = 0; i < s && cur < end; i++) {
        util_skip_word(cur, end);
        skipspace();
      }
    }
    uint32_t start = (uint32_t)(cur - t);
    for (int64_t u = 0; u < n && cur < end; u++) {
      util_skip_word(cur, end);
      if (u < n - 1)
        skipspace();
    }
    uint32_t stop = (uint32_t)(cur - t);
    // an empty word range (count 0) takes no white space along
    if (whole && n > 0) {
      skipspace();
      stop = (uint32_t)(cur - t);
      if (stop == re)
        while (start > rs + 1 && util_is_word_space(t[start - 1]))
          start--;
    } else {
      while (stop > start && util_is_word_space(t[stop - 1]))
        stop--;
    }
    rs = start, re = stop;
    return true;
  }

  bool tokens(DzChunkPart *p) {
    int64_t s, n;
    if (!extents(p, util_count_tokens, s, n))
      return false;
    const char *t = textof(ep);
    DzScanner sc(DzSlice(t + rs, re - rs));
    const char *base = sc.getposition();
    uint32_t tokstart = re - rs, tokend = re - rs;
    DzCharClass cl;
    DzErrorLock quiet;
    bool more = true;
    for (int64_t i = 0; i <= s; i++) {
      if (sc.nextacrosslines(cl) != PS_NORMAL) {
        more = false;
        break;
      }
      tokstart = (uint32_t)(sc.gettoken().ptr - base);
      tokend = tokstart + sc.gettoken().len;
    }
    for (int64_t j = 1; j < n && more; j++) {
      if (sc.nextacrosslines(cl) != PS_NORMAL)
        break;
      tokend = (uint32_t)(sc.gettoken().ptr - base) + sc.gettoken().len;
    }
    if (n == 0)
      tokend = tokstart;
    uint32_t start = rs + tokstart;
    re = rs + tokend;
    rs = start;
    return true;
  }

  bool chars(DzChunkPart *p) {
    int64_t s, n;
    if (!extents(p, util_count_chars, s, n))
      return false;
    uint32_t start = (int64_t)(re - rs) < s ? re : rs + (uint32_t)s;
    uint32_t end = (int64_t)(re - start) < n ? re : start + (uint32_t)n;
    rs = start, re = end;
    return true;
  }
};

}  // namespace

bool DzChunk::mark(DzValueHolder &ep, uint32_t &start, uint32_t &end, bool pad,
                   bool whole, DzVariable *source, const DzChunkPart *done,
                   const DzHeldText *held, const DzElementText *element) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.state == VS_ARRAY || ep.state == VS_NONE)
    ep.setempty();
  if (!borrowsfrom(ep, source))
    source = nullptr;
  const DzValueCell *cell = nullptr;
  const DzVariable *owner = nullptr;
  const void *key = nullptr;
  if (source != nullptr) {
    cell = &source->cell;
    owner = source;
    key = source;
  } else if (borrowselement(ep, element)) {
    cell = &element->element->value;
    owner = element->owner;
    key = element->element;
  }
  DzMarker mk{*this,
              ep,
              0,
              ep.text.len,
              pad,
              source,
              owner != nullptr ? owner->stamp : 0,
              held,
              cell,
              owner,
              key};
  if (cline != nullptr && cline != done &&
      !mk.delimited(cline, ep.linedelimiter, util_count_lines,
                    whole && !item && !word && !character))
    return fail(EE_CHUNK_LINE);
  if (item != nullptr && item != done &&
      !mk.delimited(item, ep.itemdelimiter, util_count_items,
                    whole && !word && !character))
    return fail(EE_CHUNK_ITEM);
  if (word != nullptr && !mk.words(word, whole && !character))
    return fail(EE_CHUNK_WORD);
  if (token != nullptr && !mk.tokens(token))
    return fail(EE_CHUNK_TOKEN);
  if (character != nullptr && !mk.chars(character))
    return fail(EE_CHUNK_CHAR);
  start = mk.rs;
  end = mk.re;
  return true;
}

bool DzChunk::extract(DzValueHolder &ep, DzVariable *source,
                      const DzHeldText *held, const DzElementText *element) {
  uint32_t s, e;
  if (!mark(ep, s, e, false, false, source, nullptr, held, element)) {
    fail(EE_CHUNK_MARK);
    return failtext(EE_CHUNK_OF_TEXT, ep.text);
  }
  ep.setsubrange(s, e);
  return true;
}

// ---- Objects' text --------------------------------------------------------------

// Objects whose "text" property is the chunk's text: the kinds that say so.
static bool hastext(DzObject *o) {
  return controlkinds_has(o->gettype(), KC_HAS_TEXT);
}

bool DzChunk::getobjecttext(DzObject *obj, uint32_t parid, DzValueHolder &ep) {
  if (!hastext(obj))
    return fail(EE_CHUNK_NO_TEXT);
  if (obj->getprop(parid, P_TEXT, ep, DzSlice(), false) != ES_NORMAL)
    return fail(EE_CHUNK_NO_TEXT);
  return true;
}

bool DzChunk::setobjecttext(DzObject *obj, uint32_t parid, DzValueHolder &ep) {
  if (obj->setprop(parid, P_TEXT, ep, DzSlice(), DzSlice(), false) != ES_NORMAL)
    return fail(EE_CHUNK_STORE);
  return true;
}

// A range function (the selectedText, the foundChunk ...) names a range
// of its field's text (the holder's): that range, narrowed by the chunk's
// text parts. False when the chunk is no such function, it names no
// range, or the parts do not mark.
static bool functionrange(DzChunk &c, DzValueHolder &wh, uint32_t &s,
                          uint32_t &e) {
  uint32_t fs, fe;
  if (c.sourcekind != SRC_FUNCTION ||
      !Dzfieldtextservice->functionrange(c.function, fs, fe))
    return false;
  fe = std::min(fe, wh.text.len);
  fs = std::min(fs, fe);
  s = fs;
  e = fe;
  if (!c.hastextparts())
    return true;
  DzValueHolder part;
  part.copycontext(wh);
  part.copystring(wh.text.ptr + fs, fe - fs);
  if (!c.mark(part, s, e, false, false))
    return false;
  s += fs;
  e += fs;
  return true;
}

// Hands a marked range of an object's text to the object's own range
// edit (a field keeps the styles of the text around); the characters that
// marking padded in are inserted first, where the old and the marked text
// part. False, nothing changed, when the object does not edit ranges.
static bool replaceinobject(DzObject *obj, uint32_t parid,
                            const DzValueHolder &marked, uint32_t oldlen,
                            uint32_t s, uint32_t e, DzSlice text,
                            DzValueHolder &ep) {
  DzTextOwner *owner = obj->textowner();
  if (marked.text.len > oldlen) {
    DzValueHolder old;
    old.copycontext(ep);
    if (obj->getprop(parid, P_TEXT, old, DzSlice(), false) != ES_NORMAL ||
        old.text.len != oldlen)
      return false;
    uint32_t a = 0;
    while (a < oldlen && old.text.ptr[a] == marked.text.ptr[a])
      a++;
    if (owner == nullptr)
      return false;
    owner->settextindex(parid, a, a,
                        DzSlice(marked.text.ptr + a, marked.text.len - oldlen));
  }
  if (owner == nullptr)
    return false;
  owner->settextindex(parid, s, e, text);
  return true;
}

bool DzChunk::fetchurl(DzValueHolder &ep) {
  if (url->start == nullptr || !url->start->eval(ep))
    return fail(EE_CHUNK_VARIABLE);
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  uint32_t prefix;
  DzUrlScheme scheme = util_url_scheme(ep.text, prefix);
  urlisfile = scheme == URL_FILE || scheme == URL_BINFILE;
  util_get_url(ep);
  return true;
}

// ---- Single parts and the gap ----------------------------------------------------

// The range a preposition edits within the marked range.
static bool preprange(uint16_t prep, uint32_t &s, uint32_t &e) {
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

// [start, end) of line (item) u + 1 of the variable's text, with the gap
// open for that delimiter; false when the text has fewer delimiters than
// u. Costs the distance from the gap, scanned at memchr speed.
static bool gaplocate(const DzVariable &v, uint64_t u, uint32_t &start,
                      uint32_t &end) {
  const char *b = v.cell.buffer;
  uint32_t len = v.cell.text.len, g = v.gapat;
  const char *rest = b + g + v.gapsize;  // the text from g on
  char d = v.gapdelim;
  if (u > v.gapunits) {
    uint64_t found;
    const char *past = util_skip_bytes(rest, rest + (len - g), d,
                                       u - v.gapunits, found);
    if (past == nullptr)
      return false;
    start = g + (uint32_t)(past - rest);
  } else if (u == 0) {
    start = 0;
  } else {
    // back from the gap to the u-th delimiter
    const char *p = b + g;
    for (uint64_t k = v.gapunits - u + 1; k > 0; k--) {
      p = (const char *)memrchr(b, d, (size_t)(p - b));
      if (p == nullptr)
        return false;
    }
    start = (uint32_t)(p - b) + 1;
  }
  if (start < g) {
    if (const char *q = (const char *)memchr(b + start, d, g - start)) {
      end = (uint32_t)(q - b);
      return true;
    }
    // the line goes on behind the gap
  }
  uint32_t from = start > g ? start - g : 0;
  const char *q = (const char *)memchr(rest + from, d, len - g - from);
  end = q != nullptr ? g + (uint32_t)(q - rest) : len;
  return true;
}

// Whether two references name the same variable of the running call.
static bool sameref(const DzVariableRef &a, const DzVariableRef &b) {
  return a.fixed == b.fixed && a.handler == b.handler && a.slot == b.slot &&
         a.param == b.param && a.index == nullptr && b.index == nullptr;
}

// Works out whether the part's start is a plain variable, or one plus or
// minus a constant number (p->sumform and the fields beside it).
static void findsumform(DzChunkPart *p) {
  p->sumform = 0;
  DzExpression *e = p->start;
  auto plain = [](DzExpression *x) {
    auto *r = dynamic_cast<DzVariableRef *>(x);
    return r != nullptr && r->index == nullptr ? r : nullptr;
  };
  double c = 0.0;
  DzVariableRef *r = plain(e);
  if (r == nullptr) {
    auto *a = dynamic_cast<DzArithmetic *>(e);
    if (a == nullptr || a->left == nullptr || a->right == nullptr ||
        (a->opcode != O_PLUS && a->opcode != O_MINUS))
      return;
    if ((r = plain(a->left)) != nullptr && a->right->fixednumber(c)) {
      // x - c is x + -c in floating point too
      if (a->opcode == O_MINUS)
        c = -c;
    } else if (a->opcode != O_PLUS || (r = plain(a->right)) == nullptr ||
               !a->left->fixednumber(c)) {
      return;
    }
  }
  p->sumvariable = r;
  p->sumconstant = c;
  p->sumform = 1;
}

// The number of the part's start read straight from its variable when
// the start is such a sum and the variable holds a number (a loop's
// counter): what peeknumber would give, without its calls.
static inline bool sumnumber(DzChunkPart *p, double &x) {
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

// The number of the part's start evaluated in a holder of its own; false,
// with no error recorded, when it is no number. Apart, so that the common
// reads above pay nothing for the holder.
[[gnu::noinline]] static bool evalpartnumber(DzChunkPart *p, DzValueHolder &ep,
                                             double &x) {
  if (p->start->peeknumber(x))
    return true;
  // a bad number is reported by the general path
  DzErrorLock quiet;
  DzValueHolder vh;
  vh.copycontext(ep);
  int st = p->start->evalnumber(vh, x);
  return st != NR_ERROR &&
         (st != NR_HOLDER || vh.getreal(x, 0, 0, EE_CHUNK_PART_EXPRESSION));
}

// u = k - 1 for unit number x rounded; false when x is below 1 (rounded)
// or too large.
[[gnu::always_inline]] static inline bool unitof(double x, uint64_t &u) {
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
static inline bool backcount(double x, uint64_t &k) {
  if (!(x <= -1 && x >= -1e15) || (double)(int64_t)x != x)
    return false;
  k = (uint64_t)(-(int64_t)x);
  return true;
}

// u = k - 1 for a part that selects unit k by an expression (pure, as
// unitnumber checks) whose value is a number from 1 on; false when k is
// no such number (the general path then runs and reports it).
static inline bool unitindex(DzChunkPart *p, DzValueHolder &ep, uint64_t &u) {
  double x;
  if (!sumnumber(p, x) && !evalpartnumber(p, ep, x))
    return false;
  return unitof(x, u);
}

// Whether the starts of two parts are sums of the same variable (item j
// and item j + 1), whose units are then found with the variable read once.
static bool sumpair(DzChunkPart *a, DzChunkPart *b) {
  if (a->sumform < 0)
    findsumform(a);
  if (b->sumform < 0)
    findsumform(b);
  return a->sumform != 0 && b->sumform != 0 &&
         sameref(*a->sumvariable, *b->sumvariable);
}

// unitindex for a part that selects unit k by a pure expression; false
// when the part is not such.
static bool unitnumber(DzChunkPart *p, DzValueHolder &ep, uint64_t &u) {
  if (p->mode != CT_EXPRESSION || p->start == nullptr || !purepart(p))
    return false;
  return unitindex(p, ep, u);
}

// The one text part of a chunk that is line, item or (with chars set)
// char k, as unitnumber takes it: the part's type, its delimiter (none
// for chars) and u = k - 1. False when the chunk is not such.
static bool singlepart(DzChunk &c, DzValueHolder &ep, bool chars, int32_t &type,
                       char &d, uint64_t &u) {
  if (c.word != nullptr || c.token != nullptr)
    return false;
  int parts = (c.cline != nullptr) + (c.item != nullptr) +
              (c.character != nullptr);
  if (parts != 1 || (c.character != nullptr && !chars))
    return false;
  DzChunkPart *p = c.cline != nullptr  ? c.cline
                   : c.item != nullptr ? c.item
                                       : c.character;
  type = p->type;
  d = type == CT_LINE   ? ep.linedelimiter
      : type == CT_ITEM ? ep.itemdelimiter
                        : 0;
  return unitnumber(p, ep, u);
}

// ---- The last unit found ----
//
// A loop that walks a text by line or item number (an insertion sort
// reading item j, then writing item j + 1, then reading item j - 1) finds
// each unit next to the one it found before. The last line or item found
// or written in a variable is remembered by its offsets in the text
// (offsets of the text, not of the buffer: the gap may move and close
// freely under them), valid while the variable keeps the stamp it had
// then; a neighbour is then found by scanning only the bytes between.
// A walk also remembers where the unit it passed last lies (the one
// before after a step forward, the one after after a step back), so that
// stepping back there costs no scan at all.

namespace {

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

}  // namespace

// lastunit: the unit of a variable's text last found, remembered with the
// variable's stamp, which is never given out twice: a memo of a variable
// that has changed or gone matches nothing, so resets keep it.
// lastword: the last word of a variable's text found (see wordplace), kept
// the same way.
#define CHUNKEDIT_PRIVATE(V, O, K)                                             \
  K(DzUnitMemo, lastunit, {})                                                  \
  K(DzWordMemo, lastword, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(chunkedit, DZ_GLOBALS_NONE, CHUNKEDIT_PRIVATE,
                               nullptr)

// Remembers unit u + 1 under d at [start, end) of the variable's text as
// it is now. A variable never written (stamp 0, its name its text) is not
// remembered: a variable made later at its address would match it.
static void rememberunit(const DzVariable &v, char d, uint64_t u,
                         uint32_t start, uint32_t end) {
  lastunit = DzUnitMemo{
      v.stamp != 0 ? &v : nullptr, v.stamp, d, u, start, end, UNKNOWN, UNKNOWN};
}

namespace {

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

}  // namespace

// Whether a unit under d was last found in the variable's text as it is
// (a memo of a variable holds a stamp it was written under, never 0).
static bool nearunit(const DzVariable &v, char d) {
  const DzUnitMemo &m = lastunit;
  return m.variable == &v && m.stamp == v.stamp && m.delimiter == d;
}

// memolocate's walk of up to NEAR units from the last unit found. The
// memo's variable, stamp and delimiter are those asked for (nearunit).
[[gnu::noinline]] static bool memowalk(const DzVariable &v, char d, uint64_t u,
                                       uint32_t &start, uint32_t &end) {
  // further away, the text index finds a unit with as little scanning
  const uint64_t NEAR = 8;
  DzUnitMemo &m = lastunit;
  uint64_t k = m.unit;
  uint32_t s = m.start, e = m.end;
  uint32_t before = UNKNOWN, after = UNKNOWN;
  if (u < k) {
    if (k - u > NEAR)
      return false;
    // unit k + 1 begins just past delimiter k, and every unit before it
    // ends at one; the first step back may be known
    if (m.before != UNKNOWN) {
      after = e;
      e = s - 1;
      s = m.before;
      k--;
    }
    if (k > u) {
      DzGapText t(v);
      do {
        after = e;
        e = s - 1;
        s = t.findback(d, e);
      } while (--k > u);
    }
  } else {
    if (u - k > NEAR)
      return false;
    if (m.after != UNKNOWN) {
      before = s;
      s = e + 1;
      e = m.after;
      k++;
    }
    if (k < u) {
      DzGapText t(v);
      do {
        if (e >= t.len)
          return false;
        before = s;
        s = e + 1;
        e = t.find(d, s);
      } while (++k < u);
    }
  }
  start = s;
  end = e;
  m.unit = u;
  m.start = s;
  m.end = e;
  m.before = before;
  m.after = after;
  return true;
}

// Finds where the unit before the last one found begins (m.before), when
// it is of up to 7 bytes (a number) and the 8 bytes before its end lie on
// one side of the gap: the step back of a loop that walks a list down by
// number (an insertion sort), one word read in the walk itself. False,
// nothing changed, otherwise; else also where text offset p lies for any
// p in those 8 bytes (at + p) and the 8 bytes themselves (word, in memory
// order).
[[gnu::always_inline]] static inline bool backword(const DzVariable &v, char d,
                                                   DzUnitMemo &m,
                                                   const char *&at,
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

// The step back of backword, or one over a unit of up to 32 bytes on one
// side of the gap, without memowalk's set-up, in a frame of its own. False,
// nothing changed, otherwise.
[[gnu::noinline]] static bool backstep(const DzVariable &v, char d,
                                       DzUnitMemo &m) {
  const char *at;
  uint64_t word;
  if (backword(v, d, m, at, word))
    return true;
  uint32_t e = m.start - 1;
  const char *t = v.cell.text.ptr;
  uint32_t stop = e > 32 ? e - 32 : 0;
  // every offset read, stop - 1 to e - 1, on one side of an open gap
  if (v.gapopen() && e > v.gapat) {
    if ((stop > 0 ? stop - 1 : 0) < v.gapat)
      return false;
    t += v.gapsize;
  }
  // the last d before e, at most 32 bytes back
  const char *q = (const char *)memrchr(t + stop, d, e - stop);
  uint32_t s = q != nullptr ? (uint32_t)(q - t) + 1 : stop;
  if (q == nullptr && stop != 0 && t[stop - 1] != d)
    return false;
  m.before = s;
  return true;
}

// [start, end) of unit u + 1 under d found from the last unit found in
// the same text (nearunit, which the caller has asked), when that was this
// unit or one a few units away; false otherwise (also when the unit is
// missing: the caller's own search then says so). The unit itself and
// the neighbour passed last are found here without a scan. wordhere reads
// a short step back in the caller's own frame (the read of a walk down).
template <bool wordhere = false>
[[gnu::always_inline]] static inline bool
memolocate(const DzVariable &v, char d, uint64_t u, uint32_t &start,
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

// [start, end) of line (item) u + 1 under d, without its delimiter, in
// the variable's text: next to the last unit found, else through the gap
// when one is open for d, else through the text's index (a gap for
// another delimiter is closed first). False when the text has fewer than
// u delimiters.
static bool locateunit(DzVariable &v, char d, uint64_t u, uint32_t &start,
                       uint32_t &end) {
  if (v.gapopen() && v.gapdelim != d)
    v.closegap();
  if (nearunit(v, d) && memolocate(v, d, u, start, end))
    return true;
  if (v.gapopen()) {
    if (!gaplocate(v, u, start, end))
      return false;
    rememberunit(v, d, u, start, end);
    return true;
  }
  v.closegap();
  const char *t = v.cell.text.ptr != nullptr ? v.cell.text.ptr : "";
  uint32_t len = v.cell.text.len;
  start = 0;
  if (u > 0) {
    uint64_t found;
    const char *past = DzTextIndex::find(&v, v.stamp, t, len, d).skip(u, found);
    if (past == nullptr)
      return false;
    start = (uint32_t)(past - t);
  }
  const char *q = (const char *)memchr(t + start, d, len - start);
  end = q != nullptr ? (uint32_t)(q - t) : len;
  rememberunit(v, d, u, start, end);
  return true;
}

// Unit [start, end) of the variable's text into the holder: borrowed
// where it lies whole on one side of the gap, else joined in a copy.
static void unittext(const DzVariable &v, uint32_t start, uint32_t end,
                     DzValueHolder &h) {
  DzGapText t(v);
  if (const char *q = t.whole(start, end)) {
    h.setstring(DzSlice(q, end - start));
  } else {
    h.copystring(t.b + start, t.g - start);
    h.append(DzSlice(t.rest + t.g, end - t.g));
  }
}

// The number of bytes equal to d before offset n of the variable's
// contiguous text.
static uint64_t unitsbefore(const DzVariable &v, char d, uint32_t n) {
  return util_count_byte(v.cell.text.ptr, v.cell.text.ptr + n, d);
}

// ---- The last word found ----
//
// Words have no delimiter to count (a quoted word runs over white space),
// so the place of word k is known only by walking the words before it. A
// loop that reads or writes the words of a variable by number finds each
// one next to the one before: the last word found is remembered with its
// variable's stamp, as the last unit is, together with where every
// WORDSTRIDE-th word begins in the part walked so far. Word u + 1 is
// then found from the nearest of these before it, or, in a text without
// a double quote (where words are the runs between white space), by a
// few steps back from the last one.

// A gap text's bytes by offset, its pointers held by value (kept in
// registers by a loop that reads byte after byte).
struct DzGapBytes {
  const char *b, *rest;
  uint32_t g;
  explicit DzGapBytes(const DzGapText &t) : b(t.b), rest(t.rest), g(t.g) {}
  char operator()(uint32_t p) const { return p < g ? b[p] : rest[p]; }
};

// The start of the word that ends at p (p > 0, the byte before p no white
// space): the place after the last white space before p, or 0. Eight bytes
// at a time where they lie on one side of the gap: the last byte below
// '!' among them, when it is white space, is the one.
[[gnu::always_inline]] static inline uint32_t
wordstartbefore(const DzGapBytes &at, uint32_t p) {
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

// Whether the word memo holds a place in the text under this stamp (a
// joined text it holds not gone stale since).
static bool memoknows(const DzWordMemo &m, const void *text, uint64_t stamp) {
  return m.text == text && m.stamp == stamp && stamp != 0 &&
         (m.shared == nullptr || !m.shared->stale);
}

// The walk down's step back in a text without a double quote (m.quotes
// false): the memo holds word u + 2, which begins before the text's end,
// and moves to word u + 1, found by scanning back from it (the place past
// it and where that word ends known on the way). False, nothing changed,
// when no word lies before.
[[gnu::always_inline]] static inline bool
stepback(DzWordMemo &m, const DzGapBytes &at, uint64_t u) {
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

// The place of a walk over the text's words past u words: white space
// skipped, then u times a word and the white space after it, stopping at
// the end (as marking a word part over the whole text does). Found from
// the last word found in the same text (text and stamp as the memo keeps
// them), the place past it, its marks, or the start; the memo then holds
// the place (and, after a step back, the place past it).
static uint32_t wordplace(const void *text, uint64_t stamp, const DzGapText &t,
                          uint64_t u) {
  DzWordMemo &m = lastword;
  const DzGapBytes at(t);
  auto space = [&](uint32_t p) {
    while (p < t.len && util_is_word_space(at(p)))
      p++;
    return p;
  };
  if (!memoknows(m, text, stamp)) {
    m.text = text;
    m.stamp = stamp;
    if (stamp != SHAREDSTAMP)
      m.shared.reset();
    m.quotes = memchr(t.b, '"', t.g) != nullptr ||
               memchr(t.rest + t.g, '"', t.len - t.g) != nullptr;
    m.word = 0;
    m.at = space(0);
    m.end = m.after = m.afterend = m.farat = UNKNOWN;
    m.editable = false;
    m.marks.clear();
    // a count carried across an edit stands for the text it counted
    if (m.countedtext != text || m.countedstamp != stamp)
      m.countedtext = nullptr;
  }
  if (u == m.word)
    return m.at;
  // the walk down's step back, the way the general one below takes it
  // when no mark is nearer
  if (u + 1 == m.word && !m.quotes && m.at < t.len && stepback(m, at, u))
    return m.at;
  uint32_t after = UNKNOWN, end = UNKNOWN;
  // one step back: the word the memo held is the one past u
  uint32_t afterend = u + 1 == m.word ? m.end : UNKNOWN;
  // the nearest known place at or before u
  uint64_t k = std::min<uint64_t>(u / WORDSTRIDE, m.marks.size());
  uint64_t w = k * WORDSTRIDE;
  uint32_t p = k > 0 ? m.marks[k - 1] : UNKNOWN;
  if (m.farat != UNKNOWN && m.farword <= u && (p == UNKNOWN || m.farword > w)) {
    w = m.farword;
    p = m.farat;
  }
  if (u == m.word + 1 && m.after != UNKNOWN) {
    w = u;
    p = m.after;
  } else if (m.word < u && m.word >= w) {
    w = m.word;
    p = m.at;
  } else if (!m.quotes && m.word > u && m.at < t.len &&
             (p == UNKNOWN || m.word - u < u - w)) {
    // back from the last word: words are the runs between white space,
    // and each one's end is passed on the way to its start
    w = m.word;
    p = m.at;
    while (w > u) {
      after = p;
      while (p > 0 && util_is_word_space(at(p - 1)))
        p--;
      end = p;
      if (p == 0)
        break;
      while (p > 0 && !util_is_word_space(at(p - 1)))
        p--;
      w--;
    }
    if (w > u) {
      w = 0;
      p = UNKNOWN;
      after = afterend = end = UNKNOWN;
    }
  }
  if (p == UNKNOWN)
    p = space(0), w = 0;
  while (w < u && p < t.len) {
    p = space(util_word_end(at, p, t.len));
    w++;
    if (w % WORDSTRIDE == 0 && m.marks.size() == w / WORDSTRIDE - 1 &&
        p < t.len)
      m.marks.push_back(p);
  }
  if (w < m.word && m.at < t.len &&
      (m.farat == UNKNOWN || m.word > m.farword)) {
    m.farword = m.word;
    m.farat = m.at;
  }
  m.word = w;
  m.at = p;
  m.end = end;
  m.after = after;
  m.afterend = after != UNKNOWN ? afterend : UNKNOWN;
  return p;
}

// Whether the word memo knows the text of key (a variable, or an element
// of its array) under stamp and s, about to be written into it, holds a
// double quote.
static bool quoteputkeyed(const void *key, uint64_t stamp, DzSlice s) {
  const DzWordMemo &m = lastword;
  return m.text == key && m.stamp == stamp && stamp != 0 && s.len > 0 &&
         memchr(s.ptr, '"', s.len) != nullptr;
}

// Whether the word memo knows v's text as it is now and s, about to be
// written into it, holds a double quote: asked before the edit, which may
// move a text that s lies in.
static bool quoteput(const DzVariable &v, DzSlice s) {
  return quoteputkeyed(&v, v.stamp, s);
}

// After an edit of the text of key from first on, from stamp old to now:
// the count notewords noted for this very edit goes to the new stamp.
static void carrycount(const void *key, uint64_t old, uint64_t now,
                       uint32_t first) {
  DzWordMemo &m = lastword;
  bool carry = m.notedstamp == old && old != 0 && m.notedfirst == first &&
               m.countedtext == key;
  m.notedstamp = 0;
  if (carry) {
    m.countedstamp = now;
    m.count = m.notedcount;
    m.countcarried = true;
  }
}

// The variable's text was edited from first on (a text written there, any
// length, in place of any bytes; quoted: it held a double quote, as
// quoteput tells) and is now under its new stamp, after old: the word
// memo keeps the places it knew before first, where the walk to them read
// no byte the edit changed; the count is taken again.
static void wordsedited(const void *key, uint64_t old, uint64_t now,
                        uint32_t first, bool quoted) {
  DzWordMemo &m = lastword;
  carrycount(key, old, now, first);
  if (m.text != key || m.stamp != old || old == 0)
    return;
  while (!m.marks.empty() && m.marks.back() >= first)
    m.marks.pop_back();
  if (m.farat != UNKNOWN && m.farat >= first)
    m.farat = UNKNOWN;
  m.quotes = m.quotes || quoted;
  m.editable = false;
  if (m.at < first) {
    // the word there may now end further on, or the next one elsewhere
    if (m.end != UNKNOWN && m.end >= first)
      m.end = UNKNOWN;
    if (m.after != UNKNOWN && m.after >= first)
      m.after = UNKNOWN;
    if (m.after == UNKNOWN || m.afterend >= first)
      m.afterend = UNKNOWN;
  } else if (!m.marks.empty()) {
    m.word = m.marks.size() * WORDSTRIDE;
    m.at = m.marks.back();
    m.end = m.after = m.afterend = UNKNOWN;
  } else {
    m.stamp = 0;
    return;
  }
  m.stamp = now;
}

// The variable's text was edited from first on, under the stamp it had
// before (old; quoted as wordsedited takes it): its text indexes and the
// word memo keep what they knew before first.
static void variableedited(const DzVariable &v, uint64_t old, uint32_t first,
                           bool quoted) {
  DzTextIndex::edited(&v, old, first, v.stamp, v.cell.text.ptr,
                      v.cell.text.len);
  wordsedited(&v, old, v.stamp, first, quoted);
}

// Before an edit of v's text that replaces [first, end) by s: when the
// word memo knows how many words the text holds and neither the text nor
// s holds a double quote, it notes how many the edit leaves, for
// wordsedited to carry. Only the words that begin from first to end (and
// from first to the end of s after the edit) can change: a word begins
// where a byte that is no white space follows white space or the start.
[[gnu::noinline]] static void notewords(const DzVariable &v, uint32_t first,
                                        uint32_t end, DzSlice s) {
  DzWordMemo &m = lastword;
  m.notedstamp = 0;
  const DzGapText t(v);
  if (m.countedtext != &v || m.countedstamp != v.stamp || v.stamp == 0 ||
      first > end || end > t.len ||
      !(m.countcarried || (memoknows(m, &v, v.stamp) && !m.quotes)) ||
      (s.len != 0 && memchr(s.ptr, '"', s.len) != nullptr))
    return;
  const DzGapBytes at(t);
  auto begins = [](char c, bool after) {
    return !util_is_word_space(c) && after;
  };
  uint64_t gone = 0, come = 0;
  for (uint32_t i = first; i <= end && i < t.len; i++)
    gone += begins(at(i), i == 0 || util_is_word_space(at(i - 1)));
  // the text after the edit: before first, s, then from end on
  uint32_t len = t.len - (end - first) + s.len;
  auto now = [&](uint32_t i) {
    return i < first           ? at(i)
           : i < first + s.len ? s.ptr[i - first]
                               : at(i - first - s.len + end);
  };
  for (uint32_t i = first; i <= first + s.len && i < len; i++)
    come += begins(now(i), i == 0 || util_is_word_space(now(i - 1)));
  m.notedcount = m.count + come - gone;
  m.notedfirst = first;
  m.notedstamp = v.stamp;
}

// Before an edit of v's text that replaces [first, end) by s: its text
// indexes that know their counts note what the edit leaves (the bytes
// between read where they lie, the gap and all), for variableedited.
[[gnu::noinline]] static void noteindexes(const DzVariable &v, uint32_t first,
                                          uint32_t end, DzSlice s) {
  struct Range {
    DzGapText t;
    uint32_t first, end;
  } r{DzGapText(v), first, end};
  DzTextIndex::noteedit(
      &v, v.stamp, r.t.len, first, end, s,
      [](const void *context, char d) -> uint64_t {
        // the bytes before the gap, then those after it
        const Range &r = *static_cast<const Range *>(context);
        uint32_t g = r.t.g, a = std::min(r.end, g), b = std::max(r.first, g);
        return (r.first < a ? util_count_byte(r.t.b + r.first, r.t.b + a, d)
                            : 0) +
               (b < r.end ? util_count_byte(r.t.rest + b, r.t.rest + r.end, d)
                          : 0);
      },
      &r);
}

// Both notes, asked cheaply when neither memo knows a count.
static inline void noteedit(const DzVariable &v, uint32_t first, uint32_t end,
                            DzSlice s) {
  DzWordMemo &m = lastword;
  if (m.countedtext == &v && m.countedstamp == v.stamp)
    notewords(v, first, end, s);
  else
    m.notedstamp = 0;
  if (DzTextIndex::maycount(&v))
    noteindexes(v, first, end, s);
}

// The same for the text of element e of owner's array (old: the owner's
// stamp before the edit).
static void elementedited(const DzVariable &owner, const DzArrayElement *e,
                          uint64_t old, uint32_t first, bool quoted) {
  DzTextIndex::edited(e, old, first, owner.stamp, e->value.text.ptr,
                      e->value.text.len);
  wordsedited(e, old, owner.stamp, first, quoted);
}

// wordplace over the contiguous whole text of variable v under stamp.
static uint32_t textwordplace(const void *key, uint64_t stamp, const char *text,
                              uint32_t length, uint64_t u) {
  return wordplace(key, stamp, DzGapText(text, length), u);
}

// The end of the word at start, as a word part marks it: white space at
// its end given back.
static uint32_t wordtail(const DzGapText &t, uint32_t start) {
  const DzGapBytes at(t);
  uint32_t end = util_word_end(at, start, t.len);
  while (end > start && util_is_word_space(at(end - 1)))
    end--;
  return end;
}

// [start, end) of word u + 1 of a text (read through t, known to the
// memo as wordplace's text and stamp), as a word part marks it; start is
// the text's length when the text has fewer words.
static void locateword(const void *text, uint64_t stamp, const DzGapText &t,
                       uint64_t u, uint32_t &start, uint32_t &end) {
  DzWordMemo &m = lastword;
  start = wordplace(text, stamp, t, u);
  if (m.end == UNKNOWN)
    m.end = wordtail(t, start);
  end = m.end;
}

// The walk up's step: the memo holds word u + 1, which begins before the
// text's end and whose end it knows, and moves to the place past it, as
// wordplace's walk would (a mark kept where one falls due), with where
// the word there ends.
[[gnu::noinline]] static void stepforward(DzWordMemo &m, const DzGapText &t) {
  uint32_t p = m.after;
  if (p == UNKNOWN) {
    const DzGapBytes at(t);
    p = m.end;
    while (p < t.len && util_is_word_space(at(p)))
      p++;
  }
  uint64_t w = m.word + 1;
  if (w % WORDSTRIDE == 0 && m.marks.size() == w / WORDSTRIDE - 1 && p < t.len)
    m.marks.push_back(p);
  m.end = m.afterend != UNKNOWN ? m.afterend : wordtail(t, p);
  m.word = w;
  m.at = p;
  m.after = m.afterend = UNKNOWN;
}

// The number x of word x as the part gives it, not yet rounded (see
// unitof); false when it is no number.
static inline bool wordnumber(DzChunkPart *p, DzValueHolder &ep, double &x) {
  return sumnumber(p, x) || evalpartnumber(p, ep, x);
}

// [start, end) of word x of a variable's text where the memo holds that
// word, or the word after it (the walk down's step back), as locateword
// finds it, with no walk: the common read of a loop over a text's words,
// inline. x is matched against the memo's word number as it is (a whole
// number), so that nothing waits on its rounding. False, nothing
// changed, otherwise.
[[gnu::always_inline]] static inline bool memoword(const DzVariable &v,
                                                   const DzGapText &t, double x,
                                                   uint32_t &start,
                                                   uint32_t &end) {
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
[[gnu::always_inline]] static inline bool findword(const DzVariable &v,
                                                   const DzGapText &t, double x,
                                                   uint32_t &start,
                                                   uint32_t &end) {
  uint64_t u;
  if (memoword(v, t, x, start, end))
    return true;
  if (!unitof(x, u))
    return false;
  locateword(&v, v.stamp, t, u, start, end);
  return true;
}

// The number of words of a text known to the memo as wordplace's text
// and stamp (read through t), as util_count_words counts them under line
// delimiter d; -1 when a quoted word may end where d is and the walk's
// line feed is not. Counted once for the text under its stamp, by a walk
// to its end that leaves marks for the reads near the end that follow.
static int64_t wordcount(const void *text, uint64_t stamp, const DzGapText &t,
                         char d) {
  DzWordMemo &m = lastword;
  if (m.countcarried && m.countedtext == text && m.countedstamp == stamp &&
      stamp != 0)
    return (int64_t)m.count;
  if (!memoknows(m, text, stamp) || m.countedtext != text ||
      m.countedstamp != stamp) {
    wordplace(text, stamp, t, UINT64_MAX - 1);
    m.countedtext = text;
    m.countedstamp = stamp;
    m.count = m.word;
    m.countcarried = false;
  }
  return d != '\n' && m.quotes ? -1 : (int64_t)m.count;
}

// wordcount for a run that is a variable's whole text; -1 also when the
// variable has changed since.
[[gnu::noinline]] static int64_t runwords(const DzRunIndex &run,
                                          char linedelimiter) {
  if (run.variable == nullptr || run.variable->stamp != run.stamp ||
      run.stamp == 0)
    return -1;
  return wordcount(run.key, run.stamp, DzGapText(run.text, run.length),
                   linedelimiter);
}

// u = count + x for word x counted from the last word (-1) of a text
// known to the memo as wordplace's text and stamp (read through t), x a
// whole number below 0: word u + 1 from the start, the word a word part
// marks, counted as wordcount counts under line delimiter d. False, for
// the general path, when there is no such word or no such count.
[[gnu::noinline]] static bool wordfromend(const void *text, uint64_t stamp,
                                          const DzGapText &t, double x, char d,
                                          uint64_t &u) {
  uint64_t back;
  int64_t n;
  if (!backcount(x, back) || stamp == 0 ||
      (n = wordcount(text, stamp, t, d)) < 0 || (uint64_t)n < back)
    return false;
  u = (uint64_t)n - back;
  return true;
}

// u = k - 1 for the word part's k, from 1 on or below 0 (then counted
// from the end of the text, as wordfromend counts), or for the last word;
// false when k is neither.
static bool wordindex(DzChunkPart *p, DzValueHolder &ep, const void *text,
                      uint64_t stamp, const DzGapText &t, uint64_t &u) {
  double x = -1;
  return (p->mode == CT_LAST || wordnumber(p, ep, x)) &&
         (unitof(x, u) || wordfromend(text, stamp, t, x, ep.linedelimiter, u));
}

// Whether the chunk is "the last word of" a text, alone.
static bool lastwordonly(const DzChunk &c) {
  return c.word != nullptr && c.word->mode == CT_LAST && c.cline == nullptr &&
         c.item == nullptr && c.token == nullptr && c.character == nullptr &&
         c.sourcekind != SRC_FUNCTION;
}

// [start, end) of word x of a variable's text (read through t) as
// findword finds it, or for x below 0 counted from the end (wordfromend,
// d the line delimiter); false when x is neither or the text has no such
// word from the end.
static bool findanyword(const DzVariable &v, const DzGapText &t, double x,
                        char d, uint32_t &start, uint32_t &end) {
  uint64_t u;
  if (findword(v, t, x, start, end))
    return true;
  if (!wordfromend(&v, v.stamp, t, x, d, u))
    return false;
  locateword(&v, v.stamp, t, u, start, end);
  return true;
}

// [start, end) of word u + 1 of a text as locateword finds it, to be
// written: the word just past the last one found (put word j of v into
// word j + 1 of v) is found without moving the memo, so that a walk down
// goes on from the word it read.
static void wordtowrite(const void *text, uint64_t stamp, const DzGapText &t,
                        uint64_t u, uint32_t &start, uint32_t &end) {
  const DzWordMemo &m = lastword;
  if (memoknows(m, text, stamp) && u == m.word + 1 && m.after != UNKNOWN) {
    start = m.after;
    end = m.afterend != UNKNOWN ? m.afterend : wordtail(t, start);
    return;
  }
  locateword(text, stamp, t, u, start, end);
}

// Whether a text is one word that stays one wherever it is put: not
// empty, without white space or a double quote.
static bool plainword(DzSlice s) {
  for (uint32_t i = 0; i < s.len; i++)
    if (util_is_word_space(s.ptr[i]) || s.ptr[i] == '"')
      return false;
  return s.len > 0;
}

// A text the memo knew (as wordplace's text and stamp) had word u + 1,
// [first, end), replaced by s, and is now known as newtext and newstamp:
// what the memo knew before first is kept, and word u + 1 begins there
// still when s begins a word. When neither that word nor s begins with a
// double quote and s is one word (plain: plainword(s)), every word after
// it stays one, moved by as many bytes as the edit added.
static void wordedited(const void *text, uint64_t stamp, const void *newtext,
                       uint64_t newstamp, uint64_t u, uint32_t first,
                       uint32_t end, bool quoted, DzSlice s, bool plain) {
  DzWordMemo &m = lastword;
  if (text == newtext)
    carrycount(text, stamp, newstamp, first);
  else
    m.notedstamp = 0;
  if (m.text != text || m.stamp != stamp || m.stamp == 0)
    return;
  if (m.farat != UNKNOWN && m.farat > first) {
    if (!quoted && plain)
      m.farat = m.farat - (end - first) + s.len;
    else
      m.farat = UNKNOWN;
  } else if (m.farat == first && (s.len == 0 || util_is_word_space(s.ptr[0]))) {
    m.farat = UNKNOWN;
  }
  while (!m.marks.empty() && m.marks.back() >= first)
    m.marks.pop_back();
  m.text = newtext;
  m.stamp = newstamp;
  m.quotes = m.quotes || (!plain && memchr(s.ptr, '"', s.len) != nullptr);
  bool begins = s.len > 0 && !util_is_word_space(s.ptr[0]);
  if (m.at < first) {
    // a word before first ends by first; the place past it stays where
    // it was when it lies before first, or is first while s begins a word
    if (m.end != UNKNOWN && m.end > first)
      m.end = UNKNOWN;
    if (m.after != UNKNOWN &&
        (m.after > first || (m.after == first && (!begins || u != m.word + 1))))
      m.after = UNKNOWN;
    // the word at after is the one written, or lies past it
    m.afterend = UNKNOWN;
    return;
  }
  m.end = m.after = m.afterend = UNKNOWN;
  if (begins) {
    m.word = u;
    m.at = first;
  } else if (!m.marks.empty()) {
    m.word = m.marks.size() * WORDSTRIDE;
    m.at = m.marks.back();
  } else {
    m.stamp = 0;
  }
}

// ---- Evaluation ---------------------------------------------------------------------

// e when it is a variable's reference without an index, else none.
static DzVariableRef *plainref(DzExpression *e) {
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
static bool backnumber(DzChunkPart *p, uint64_t &k) {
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
[[gnu::noinline]] static bool backunit(const DzGapText &t, char d, uint64_t k,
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

[[gnu::always_inline]] inline DzVariable *DzChunk::wordsource() {
  if (wordform < 0) {
    unitread();  // works out unitsource
    wordform = wordonly() && unitsource != nullptr ? 1 : 0;
  }
  return wordform != 0 ? unitsource->target() : nullptr;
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
static const DzSharedText *heldtext(DzTextOwner *owner, uint32_t parid) {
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
static bool ownerunit(DzChunk &c, DzValueHolder &ep, DzTextOwner *owner,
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
                              ep.itemdelimiter, k - 1, whole, at);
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

// "line k of" (or lines k to m, either counted from the end where below
// 0, or the last line) an object whose text is kept by lines (a field),
// and the parts within those lines, read through the object's own lines
// without joining its whole text. False when the chunk is no such read, or a part
// within the line fails (the general path then reports it).
static bool fieldline(DzChunk &c, DzValueHolder &ep, DzObject *obj,
                      uint32_t parid) {
  if (c.cline == nullptr || c.sourcekind == SRC_FUNCTION ||
      ep.linedelimiter != '\n' || !hastext(obj))
    return false;
  DzTextOwner *owner = obj->textowner();
  if (owner == nullptr)
    return false;
  // one line (the lines past the end read empty), or a range whose first
  // line the text has
  int64_t a, b;
  {
    DzErrorLock quiet;
    if (!purepart(c.cline) || !ownerlinespan(c.cline, ep, owner, parid, a, b) ||
        (c.cline->end != nullptr && a > owner->countlines(parid)))
      return false;
  }
  owner->getlines(parid, (uint32_t)a, (uint32_t)b, ep);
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
// mark would give on the joined text (pad as mark's). False, nothing
// recorded, when the chunk is no such range, its parts are not pure (the
// general path then evaluates them once more), the lines do not exist or
// marking within them would pad.
static bool fieldlinerange(DzChunk &c, DzValueHolder &ep, DzObject *obj,
                           uint32_t parid, bool pad, uint32_t &s, uint32_t &e) {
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
  if (len != le - ls || !c.mark(wh, is, ie, pad, false, nullptr, l) ||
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
      } else if (fieldunit(ep, obj, parid)) {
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

// ---- Putting ----------------------------------------------------------------------

// Replaces [start, end) of the variable's own text buffer by s, growing
// the buffer geometrically so repeated edits stay linear.
static void editcell(DzValueCell &cell, uint32_t start, uint32_t end,
                     DzSlice s) {
  uint32_t oldlen = cell.text.len;
  if (end > oldlen)
    end = oldlen;
  if (start > end)
    start = end;
  uint32_t taillen = oldlen - end;
  size_t newlen = (size_t)start + s.len + taillen;
  if (newlen <= cell.capacity) {
    if (taillen != 0)
      memmove(cell.buffer + start + s.len, cell.buffer + end, taillen);
    if (s.len != 0)
      memcpy(cell.buffer + start, s.ptr, s.len);
  } else {
    // the buffer grows in place; the tail then moves within it
    size_t cap = newlen + newlen / 2 + 16;
    cell.buffer = util_resizetext(cell.buffer, cap);
    cell.capacity = cap;
    if (taillen != 0)
      memmove(cell.buffer + start + s.len, cell.buffer + end, taillen);
    if (s.len != 0)
      memcpy(cell.buffer + start, s.ptr, s.len);
  }
  cell.text = DzSlice(cell.buffer, (uint32_t)newlen);
  cell.state = VS_STRING;
}

// Replaces [start, end) of the variable's own text by s in place; its
// text indexes and the word memo keep what lies before the edit.
static void editvariable(DzVariable &v, uint32_t start, uint32_t end,
                         DzSlice s) {
  v.closegap();
  // editcell's own bounds: the text before first stays as it was
  uint32_t len = v.cell.text.len;
  uint32_t first = start < end ? start : end;
  if (first > len)
    first = len;
  uint64_t old = v.stamp;
  bool quoted = quoteput(v, s);
  if (start <= end)
    noteedit(v, start, end, s);
  editcell(v.cell, start, end, s);
  v.touch();
  variableedited(v, old, first, quoted);
}

// editablecell's checks of the cell: a plain text in the variable's own
// buffer (not lent while a part runs script, not borrowed).
static inline bool plaintextcell(const DzVariable &v) {
  const DzValueCell &cell = v.cell;
  return v.buckets == nullptr &&
         (cell.state == VS_STRING || cell.state == VS_BOTH) &&
         cell.buffer != nullptr && cell.text.ptr == cell.buffer;
}

// editablecell's check of the name, which never changes.
static inline bool editablename(DzSlice n) {
  return !((n.len > 0 && n.ptr[0] == '$') ||
           (n.len == 3 && strncasecmp(n.ptr, "msg", 3) == 0));
}

// Whether a variable's plain text may be edited in place: no array, no
// environment or message-box mirror, not watched, owning its text.
static inline bool editablecell(const DzVariable &v) {
  return plaintextcell(v) && editablename(v.getname()) &&
         !Dzdebuggerservice->watchactive();
}

// Whether s lies in the cell's text buffer (an edit of the cell would
// move or overwrite it).
static inline bool inbufferof(const DzValueCell &cell, DzSlice s) {
  return cell.buffer != nullptr && s.ptr != nullptr &&
         s.ptr + s.len > cell.buffer && s.ptr < cell.buffer + cell.capacity;
}

// The variable of a plain text value that may be edited in place
// (editablecell), named without an index, and not the source of the new
// text.
static inline DzVariable *editablevariable(DzVariableRef *ref,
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

// editthroughgap for a chunk of parts within line (item) k, every part
// pure: the line is found as a single part is, and the parts within it
// are marked on its text alone (padding included), so that the edit
// moves no more than the gap does. False, with nothing changed, when the
// chunk is not such, the line is missing or a part fails (the general
// path then runs and reports it).
static bool editwithinunit(DzChunk &c, DzVariable &v, DzValueHolder &ep,
                           DzSlice s, uint16_t prep, bool whole) {
  DzChunkPart *outer = c.cline != nullptr ? c.cline : c.item;
  // equal delimiters would let a part look past the line's end
  if (outer == nullptr || !c.hastextparts(outer) || !puretextparts(c) ||
      ep.itemdelimiter == ep.linedelimiter)
    return false;
  char d = outer == c.cline ? ep.linedelimiter : ep.itemdelimiter;
  uint64_t u;
  uint32_t start, end;
  if (!unitnumber(outer, ep, u) || !locateunit(v, d, u, start, end))
    return false;
  DzValueHolder wh;
  wh.copycontext(ep);
  unittext(v, start, end, wh);
  DzSlice was = wh.text;
  uint32_t ms, me;
  {
    DzErrorLock quiet;
    if (!c.mark(wh, ms, me, true, whole, nullptr, outer))
      return false;
  }
  if (!preprange(prep, ms, me))
    return true;
  uint64_t old = v.stamp;
  bool quoted;
  if (wh.text.ptr == was.ptr && wh.text.len == was.len) {
    start += ms;
    quoted = quoteput(v, s);
    noteedit(v, start, start + (me - ms), s);
    v.gapedit(start, start + (me - ms), s, d, u);
  } else {
    // padded: the line's own new text replaces it
    wh.replacerange(s, ms, me);
    quoted = quoteput(v, wh.text);
    noteedit(v, start, end, wh.text);
    v.gapedit(start, end, wh.text, d, u);
  }
  variableedited(v, old, start, quoted);
  return true;
}

// Puts s into, before or after (prep) char u + 1 of a plain variable,
// or deletes it (s empty, prep PR_INTO), through the gap of its text.
static void editchar(DzVariable &v, DzValueHolder &ep, uint64_t u, DzSlice s,
                     uint16_t prep) {
  // chars keep the gap's delimiter, or open one for lines
  char d = v.gapopen() ? v.gapdelim : ep.linedelimiter;
  uint32_t len = v.cell.text.len;
  uint32_t start = u < len ? (uint32_t)u : len;
  uint32_t end = start < len ? start + 1 : len;
  if (!preprange(prep, start, end))
    return;
  uint64_t units = v.gapopen() ? 0 : unitsbefore(v, d, start);
  uint64_t old = v.stamp;
  bool quoted = quoteput(v, s);
  noteedit(v, start, end, s);
  v.gapedit(start, end, s, d, units);
  variableedited(v, old, start, quoted);
}

// editthroughgap's edit of line or item -k of a plain variable, the
// chunk's only part: found from the end (backunit) and edited in place,
// the text before it and its indexes kept. False, nothing done, when the
// chunk is not such or the text has fewer units.
static bool editfromend(DzChunk &c, DzVariable &v, DzValueHolder &ep, DzSlice s,
                        uint16_t prep, bool whole) {
  DzChunkPart *p = c.cline != nullptr ? c.cline : c.item;
  uint64_t k;
  uint32_t start, end;
  if (c.word != nullptr || c.token != nullptr || c.character != nullptr ||
      (c.cline != nullptr) == (c.item != nullptr) || !backnumber(p, k))
    return false;
  v.closegap();
  char d = p == c.cline ? ep.linedelimiter : ep.itemdelimiter;
  if (!backunit(DzGapText(v), d, k, start, end))
    return false;
  if (whole) {
    // the unit's own delimiter goes, or the one before the last unit
    if (end < v.cell.text.len)
      end++;
    else if (start > 0)
      start--;
  } else if (!preprange(prep, start, end)) {
    return true;
  }
  editvariable(v, start, end, s);
  return true;
}

// Puts s into, before or after line or item u + 1 (under d) of a plain
// variable whose text has fewer: at the end, after the delimiters that
// make the text reach that unit, as marking pads it, the text before as
// it was. False, nothing done, when the text has that unit after all or
// more delimiters are missing than a text is padded with.
static bool putpastend(DzVariable &v, char d, uint64_t u, DzSlice s) {
  v.closegap();
  const char *t = v.cell.text.ptr != nullptr ? v.cell.text.ptr : "";
  uint32_t len = v.cell.text.len;
  uint64_t f;
  if (u == 0 || DzTextIndex::find(&v, v.stamp, t, len, d).skip(u, f) != nullptr)
    return false;
  bool ends = len > 0 && t[len - 1] == d;
  uint64_t m = padunits(u, f, ends, ends);
  if (m > CHUNK_MAX_PAD)
    return false;
  std::string tail(m, d);
  tail.append(s.ptr != nullptr ? s.ptr : "", s.len);
  editvariable(v, len, len, DzSlice(tail.data(), (uint32_t)tail.size()));
  return true;
}

// Puts s into, before or after (prep) or, with whole set, deletes (s
// empty) line, item or char k of a plain variable, k a positive number,
// as the only text part: the edit goes through the gap of the variable's
// text, so that a run of edits at nearby places moves only the bytes
// between one edit and the next. whole takes a delimiter along with a
// line or item, as mark does. False, with nothing changed, when the chunk
// is not such or the line is missing (padding).
static bool editthroughgap(DzChunk &c, DzVariable &v, DzValueHolder &ep,
                           DzSlice s, uint16_t prep, bool whole) {
  int32_t type;
  char d;
  uint64_t u;
  if (!singlepart(c, ep, true, type, d, u))
    return editfromend(c, v, ep, s, prep, whole) ||
           editwithinunit(c, v, ep, s, prep, whole);
  if (type == CT_CHARACTER) {
    editchar(v, ep, u, s, prep);
    return true;
  }
  // evaluating k may have read the variable, closing its gap
  uint32_t start, end;
  if (!locateunit(v, d, u, start, end))
    return !whole && putpastend(v, d, u, s);
  uint64_t units = u;  // delimiters d before start
  if (whole) {
    // the line's own delimiter goes, or the one before the last line
    if (end < v.cell.text.len) {
      end++;
    } else if (start > 0) {
      start--;
      units--;
    }
  } else if (!preprange(prep, start, end)) {
    return true;
  }
  // a line (item) replaced by a text without d is still that unit, and
  // one of the same length is written where it lies, moving nothing
  bool sameunit = !whole && prep == PR_INTO &&
                  (s.len == 0 || memchr(s.ptr, d, s.len) == nullptr);
  uint64_t old = v.stamp;
  if (sameunit && s.len == end - start) {
    v.overwrite(start, s);
    DzTextIndex::overwritten(&v, old, start, v.stamp, v.cell.text.ptr, d);
  } else {
    bool quoted = quoteput(v, s);
    noteedit(v, start, end, s);
    v.gapedit(start, end, s, d, units);
    variableedited(v, old, start, quoted);
  }
  if (sameunit)
    rememberunit(v, d, u, start, start + s.len);
  return true;
}

// The existing element of a plain array that a destination with a pure
// index names, when its text may be edited in place: owned by the
// element, not the source of the new text, and no environment mirror,
// message box or watch involved. The index is evaluated (once, as it is
// pure) in a holder of its own; owner is the array's variable.
static DzArrayElement *editableelement(DzVariableRef *ref, DzValueHolder &ep,
                                       const DzSlice &newtext,
                                       DzVariable *&owner) {
  if (ref == nullptr || ref->index == nullptr || !pureexpression(ref->index))
    return nullptr;
  owner = ref->target();
  if (owner == nullptr || owner->cell.state != VS_ARRAY ||
      owner->buckets == nullptr || DzVariable::specialname(owner->getname()) ||
      Dzdebuggerservice->watchactive())
    return nullptr;
  DzValueHolder kh;
  kh.copycontext(ep);
  {
    // a bad index is reported by the general path
    DzErrorLock quiet;
    if (!ref->index->eval(kh))
      return nullptr;
  }
  if (kh.state == VS_NUMBER)
    kh.numbertostring();
  else if (kh.state == VS_NONE || kh.state == VS_ARRAY)
    kh.setempty();
  DzArrayElement *e = owner->lookupelement(kh.text, ep.casesensitive, false);
  if (e == nullptr)
    return nullptr;
  DzValueCell &cell = e->value;
  if ((cell.state != VS_STRING && cell.state != VS_BOTH) ||
      cell.buffer == nullptr || cell.text.ptr != cell.buffer)
    return nullptr;
  if (inbufferof(cell, newtext))
    return nullptr;
  return e;
}

// A put (whole unset) or delete (whole set, s empty) of text parts of an
// array element, every part pure: the element's text is edited in place
// instead of being copied out, changed and stored back. False, with
// nothing done, when the element is not such; else the result in ok.
bool DzChunk::editelement(DzValueHolder &ep, DzSlice s, uint16_t prep,
                          bool whole, bool &ok) {
  DzVariable *owner = nullptr;
  if (!puretextparts(*this))
    return false;
  DzArrayElement *e = editableelement(variable, ep, s, owner);
  if (e == nullptr)
    return false;
  DzValueHolder wh;
  wh.copycontext(ep);
  wh.setstring(e->value.text);
  uint32_t ms, me;
  // the memos know the element's text by the element
  DzElementText known{owner, e};
  if (!mark(wh, ms, me, true, whole, nullptr, nullptr, nullptr, &known)) {
    ok = fail(EE_CHUNK_MARK);
    return true;
  }
  ok = true;
  if (!preprange(prep, ms, me))
    return true;
  owner->closegap();
  uint64_t old = owner->stamp;
  bool quoted = quoteputkeyed(e, old, s);
  uint32_t first = ms;
  if (wh.text.ptr != e->value.text.ptr || wh.text.len != e->value.text.len) {
    // padded: the holder has its own text
    wh.replacerange(s, ms, me);
    editcell(e->value, 0, e->value.text.len, wh.text);
    first = 0;
  } else {
    editcell(e->value, ms, me, s);
  }
  owner->touch();
  elementedited(*owner, e, old, first, quoted);
  return true;
}

bool chunk_prepend(DzVariableRef *ref, DzValueHolder &ep) {
  if (ep.state != VS_STRING && ep.state != VS_BOTH)
    return false;
  DzVariable *v = editablevariable(ref, ep.text);
  if (v == nullptr)
    return false;
  // the gap kept at the front: a run of them moves only what each one puts
  // there, not the whole text
  char d = v->gapopen() ? v->gapdelim : ep.linedelimiter;
  uint64_t old = v->stamp;
  bool quoted = quoteput(*v, ep.text);
  noteedit(*v, 0, 0, ep.text);
  v->gapprepend(ep.text, d);
  variableedited(*v, old, 0, quoted);
  return true;
}

bool DzChunk::setvariablefast(DzValueHolder &ep, uint16_t prep, bool &done) {
  done = false;
  DzVariable *v = editablevariable(variable, ep.text);
  if (v == nullptr)
    return true;
  if (editthroughgap(*this, *v, ep, ep.text, prep, false)) {
    done = true;
    return true;
  }
  v->closegap();
  DzValueHolder wh;
  wh.copycontext(ep);
  wh.setstring(v->cell.text);
  uint32_t s, e;
  if (!mark(wh, s, e, true, false, v))
    return fail(EE_CHUNK_MARK);
  done = true;
  if (wh.text.ptr != v->cell.text.ptr || wh.text.len != v->cell.text.len) {
    // padded, or copied before a part expression ran: the holder has its
    // own text
    if (preprange(prep, s, e))
      wh.replacerange(ep.text, s, e);
    return v->set(wh, DzSlice(), false, false, false) != 0 ||
           fail(EE_CHUNK_STORE);
  }
  if (preprange(prep, s, e))
    editvariable(*v, s, e, ep.text);
  return true;
}

// Whether a variable may have a unit written in place: as editablecell,
// and a text as long as the variable's name may be its unset value, which
// the general path clears first. A unit write that found it so under the
// memo's stamp is taken at its word.
static inline bool unitwritable(const DzVariable &v, char d,
                                const DzUnitMemo &m) {
  if (v.gapopen() && v.gapdelim != d)
    return false;
  if (m.editable)
    return plaintextcell(v) && !Dzdebuggerservice->watchactive();
  return editablecell(v) && v.cell.text.len != v.getname().len;
}

bool DzChunk::setunit(DzValueHolder &ep, uint16_t prep) {
  if (prep != PR_INTO || (ep.state != VS_STRING && ep.state != VS_BOTH))
    return false;
  return setunittext(ep, ep.text.ptr != nullptr ? ep.text : DzSlice("", 0));
}

// Whether the short text s (up to 16 bytes) holds the byte d, read a word
// or two at a time where memchr would be a call.
[[gnu::always_inline]] static inline bool shorthas(DzSlice s, char d) {
  const uint64_t ones = 0x0101010101010101ull, low = ones * 0x7f;
  auto has = [&](uint64_t w) {
    w ^= ones * (unsigned char)d;
    return (~(((w & low) + low) | w) & (ones << 7)) != 0;
  };
  uint32_t n = s.len;
  if (n >= 8 && n <= 16) {
    uint64_t a, b;
    memcpy(&a, s.ptr, 8);
    memcpy(&b, s.ptr + n - 8, 8);
    return has(a) || has(b);
  }
  if (n >= 4 && n < 8) {
    uint32_t a, b;
    memcpy(&a, s.ptr, 4);
    memcpy(&b, s.ptr + n - 4, 4);
    return has(a | (uint64_t)b << 32);
  }
  return n != 0 && memchr(s.ptr, d, n) != nullptr;
}

bool DzChunk::setunittext(DzValueHolder &ep, DzSlice s) {
  // the unit after the one last read (put w into item j + 1 of v, the walk
  // down at item j), as setunitother writes it, with its checks in one
  // frame: j + 1 is that unit's number exactly
  // (m.editable: a unit write found the variable fit under the memo's
  // stamp, which it still has: a plain text in its own buffer, its gap
  // closed or open for the delimiter; only a write changes that)
  DzUnitMemo &m = lastunit;
  DzVariable *v;
  double x;
  if (unitform > 0 && unitsource == variable && m.editable &&
      m.after != UNKNOWN && (v = variable->target()) == m.variable &&
      v != nullptr && m.stamp == v->stamp &&
      m.delimiter == (unitp == cline ? ep.linedelimiter : ep.itemdelimiter) &&
      sumnumber(unitp, x) && x == (double)(int64_t)(m.unit + 2) &&
      s.len == m.after - m.end - 1 && !Dzdebuggerservice->watchactive() &&
      !shorthas(s, m.delimiter)) {
    uint64_t old = v->stamp;
    v->overwrite(m.end + 1, s);
    m.stamp = v->stamp;
    // last, as a tail call: nothing is kept over a call
    return DzTextIndex::overwritten(v, old, m.end + 1, v->stamp,
                                    v->cell.text.ptr, m.delimiter);
  }
  return setunitother(ep, s);
}

bool DzChunk::setunitother(DzValueHolder &ep, DzSlice s) {
  DzChunkPart *p;
  if ((p = unitread()) == nullptr || unitsource != variable)
    return false;
  DzVariable *v = variable->target();
  char d = p == cline ? ep.linedelimiter : ep.itemdelimiter;
  if (v == nullptr || !nearunit(*v, d) || !unitwritable(*v, d, lastunit))
    return false;
  uint64_t u;
  uint32_t start, end;
  // the new text may lie in the variable's own buffer (put item j of v
  // into item j + 1 of v): overwrite takes it from there
  if (!unitindex(p, ep, u))
    return false;
  // the unit after the one last read (put item j of v into item j + 1 of
  // v) is written without moving the memo: the walk goes on down from j
  const DzUnitMemo &m = lastunit;
  if (u == m.unit + 1 && m.after != UNKNOWN) {
    start = m.end + 1;
    end = m.after;
  } else if (!memolocate(*v, d, u, start, end)) {
    return false;
  }
  if (s.len != end - start || shorthas(s, d))
    return false;
  uint64_t old = v->stamp;
  v->overwrite(start, s);
  DzTextIndex::overwritten(v, old, start, v->stamp, v->cell.text.ptr, d);
  // the memo holds this unit or the one before; no delimiter has moved,
  // so it and its neighbours stay where they are under the new stamp
  lastunit.stamp = v->stamp;
  lastunit.editable = true;
  return true;
}

// The longest word a word put copies out of the variable's own text on
// the stack.
enum : uint32_t { WORDCOPY = 64 };

// putword of a word as long as the one it replaces, neither beginning
// with a double quote, s one word (plain: plainword(s)): the text is
// written where the word lies, and every word stays where it was (the
// memo with them), when neither holds the line
// delimiter or the gap's. False, nothing done, otherwise.
[[gnu::always_inline]] static inline bool
overwriteword(DzVariable &v, DzValueHolder &ep, const DzGapText &t,
              uint32_t start, DzSlice s, bool plain) {
  const char *q = t.whole(start, start + s.len);
  char d = ep.linedelimiter, g = v.gapopen() ? v.gapdelim : d;
  if (q == nullptr || s.len == 0)
    return false;
  // one pass over both words (short): s is one plain word (plainword),
  // and neither holds either delimiter. Delimiters that are white space
  // (a line feed) are in no such word: the word replaced, unquoted, has
  // none, and s then needs no look beyond its own.
  if (util_is_word_space(d) && util_is_word_space(g)) {
    if (!plain)
      return false;
  } else {
    for (uint32_t i = 0; i < s.len; i++) {
      char x = s.ptr[i], y = q[i];
      if (util_is_word_space(x) || x == '"' || x == d || x == g || y == d ||
          y == g)
        return false;
    }
  }
  uint64_t old = v.stamp;
  v.overwrite(start, s);
  DzTextIndex::overwritten(&v, old, start, v.stamp, v.cell.text.ptr, d);
  DzWordMemo &m = lastword;
  if (m.text == &v && m.stamp == old) {
    m.stamp = v.stamp;
    m.editable = true;
  }
  return true;
}

// putwordat's edit of word u + 1, [start, end), through the gap (see
// putwordat: quoted, the word begins with a double quote; plain,
// plainword(s)). False, nothing done, when s lies in the variable's buffer
// and is too long to copy on the stack.
[[gnu::noinline]] static bool gapword(DzVariable &v, DzValueHolder &ep,
                                      uint64_t u, uint32_t start, uint32_t end,
                                      bool quoted, DzSlice s, bool plain) {
  // the gap takes s from outside the buffer
  char copy[WORDCOPY];
  if (inbufferof(v.cell, s)) {
    if (s.len > sizeof copy)
      return false;
    memcpy(copy, s.ptr, s.len);
    s.ptr = copy;
  }
  char d = v.gapopen() ? v.gapdelim : ep.linedelimiter;
  uint64_t units = v.gapopen() ? 0 : unitsbefore(v, d, start);
  uint64_t old = v.stamp;
  noteedit(v, start, end, s);
  v.gapedit(start, end, s, d, units);
  DzTextIndex::edited(&v, old, start, v.stamp, v.cell.text.ptr,
                      v.cell.text.len);
  wordedited(&v, old, &v, v.stamp, u, start, end, quoted, s, plain);
  DzWordMemo &m = lastword;
  m.editable = m.text == &v && m.stamp == v.stamp;
  return true;
}

[[gnu::always_inline]] inline bool DzChunk::wordputfit(DzVariable &v) {
  const DzWordMemo &m = lastword;
  // a put that found the variable fit under the memo's stamp is taken at
  // its word for what only a write could change (as unitwritable)
  return (m.text == &v && m.stamp == v.stamp && m.editable
              ? plaintextcell(v) && !Dzdebuggerservice->watchactive()
              // s may lie in v's buffer: copied where needed
              : editablevariable(variable, DzSlice(nullptr, 0)) == &v) &&
         v.cell.text.len != v.getname().len;
}

bool DzChunk::putbesideword(DzVariable &v, DzValueHolder &ep, DzSlice s,
                            uint16_t prep) {
  double x;
  uint32_t start, end;
  if (!wordnumber(word, ep, x) || !wordputfit(v))
    return false;
  DzGapText t(v);
  if (!findanyword(v, t, x, ep.linedelimiter, start, end))
    return false;
  // a missing word: the general path puts the text at the end
  if (start >= t.len)
    return false;
  // the gap takes s from outside the buffer
  std::string copy;
  if (inbufferof(v.cell, s)) {
    copy.assign(s.ptr, s.len);
    s = DzSlice(copy.data(), s.len);
  }
  uint32_t at = prep == PR_BEFORE ? start : end;
  char d = v.gapopen() ? v.gapdelim : ep.linedelimiter;
  uint64_t units = v.gapopen() ? 0 : unitsbefore(v, d, at);
  bool quoted = quoteput(v, s);
  uint64_t old = v.stamp;
  noteedit(v, at, at, s);
  v.gapedit(at, at, s, d, units);
  variableedited(v, old, at, quoted);
  return true;
}

[[gnu::always_inline]] inline bool DzChunk::putwordat(DzVariable &v,
                                                      DzValueHolder &ep,
                                                      double x, DzSlice s,
                                                      bool plain) {
  DzWordMemo &m = lastword;
  bool known = m.text == &v && m.stamp == v.stamp;
  if (!wordputfit(v))
    return false;
  uint32_t start, end;
  uint64_t u;
  DzGapText t(v);
  // the word past the memo's (put word j of v into word j + 1 of v) at
  // hand, x matched as memoword matches it; else as wordtowrite finds it
  if (known && x == (double)(m.word + 2) && m.after != UNKNOWN &&
      m.afterend != UNKNOWN) {
    u = m.word + 1;
    start = m.after;
    end = m.afterend;
  } else {
    if (!unitof(x, u))
      return false;
    wordtowrite(&v, v.stamp, t, u, start, end);
  }
  // a missing word: the general path puts the text at the end
  if (start >= t.len)
    return false;
  bool quoted = DzGapBytes(t)(start) == '"';
  // plain from here on: whether s is one plain word
  plain = plain || ::plainword(s);
  if (!quoted && s.len == end - start &&
      overwriteword(v, ep, t, start, s, plain))
    return true;
  return gapword(v, ep, u, start, end, quoted, s, plain);
}

bool DzChunk::putword(DzVariable &v, DzValueHolder &ep, DzSlice s, bool plain) {
  double x;
  return wordnumber(word, ep, x) && putwordat(v, ep, x, s, plain);
}

bool DzChunk::setword(DzValueHolder &ep, uint16_t prep) {
  DzVariable *v;
  if ((prep != PR_INTO && prep != PR_BEFORE && prep != PR_AFTER) ||
      (ep.state != VS_STRING && ep.state != VS_BOTH) ||
      (v = wordsource()) == nullptr || unitsource != variable)
    return false;
  if (prep != PR_INTO)
    return putbesideword(
        *v, ep, ep.text.ptr != nullptr ? ep.text : DzSlice("", 0), prep);
  // the new text may be a word of this very variable: a long one is
  // copied first (putword copies a short one when the edit moves it)
  DzSlice s = ep.text.ptr != nullptr ? ep.text : DzSlice("", 0);
  if (s.len > WORDCOPY && inbufferof(v->cell, s)) {
    ep.ownstring();
    s = ep.text;
  }
  return putword(*v, ep, s, false);
}

// setwordfrom's move of word x - 1 onto word x when the memo holds the
// first and knows where the second lies (a walk down's word j into word
// j + 1, the word j read last), in a text without a double quote, both
// words as long, the variable found fit for a word put under the memo's
// stamp and the delimiters white space: the word is written where the
// other lies, as putwordat's overwriteword writes it, with nothing found
// again. False, nothing done, otherwise.
[[gnu::always_inline]] static inline bool
moveup(DzVariable &v, DzValueHolder &ep, double fx, double x) {
  DzWordMemo &m = lastword;
  if (m.text != &v || m.stamp != v.stamp || !m.editable || m.quotes ||
      m.end == UNKNOWN || m.after == UNKNOWN || m.afterend == UNKNOWN)
    return false;
  double here = (double)(m.word + 1);
  uint32_t fs = m.at, n = m.end - fs, start = m.after;
  char d = ep.linedelimiter;
  if (fx != here || x != here + 1 || m.afterend - start != n || n == 0 ||
      !plaintextcell(v) || Dzdebuggerservice->watchactive() ||
      v.cell.text.len == v.getname().len || !util_is_word_space(d) ||
      (v.gapopen() && !util_is_word_space(v.gapdelim)))
    return false;
  const char *q = DzGapText(v).whole(fs, fs + n);
  if (q == nullptr)
    return false;
  uint64_t old = v.stamp;
  v.overwrite(start, DzSlice(q, n));
  m.stamp = v.stamp;
  return DzTextIndex::overwritten(&v, old, start, v.stamp, v.cell.text.ptr, d);
}

bool DzChunk::setwordfrom(DzChunk &from, DzValueHolder &ep) {
  // from names the variable this chunk names (learnmove's move 4 or 5)
  DzVariable *v = unitsource->target();
  if (v == nullptr || (v->cell.state != VS_STRING && v->cell.state != VS_BOTH))
    return false;
  // the two words' numbers: both read from their one variable (move 5,
  // word j and word j + 1), else each evaluated (pure: the order is free)
  double fx, x;
  const DzVariable *k;
  if (moveform == 5 && (k = word->sumvariable->target()) != nullptr &&
      (k->cell.state == VS_NUMBER || k->cell.state == VS_BOTH)) {
    fx = k->cell.number + from.word->sumconstant;
    x = k->cell.number + word->sumconstant;
  } else if (!wordnumber(from.word, ep, fx) || !wordnumber(word, ep, x)) {
    return false;
  }
  if (moveup(*v, ep, fx, x))
    return true;
  uint32_t fs, fe;
  DzGapText t(*v);
  if (!findword(*v, t, fx, fs, fe) || fe - fs > WORDCOPY)
    return false;
  // the word read, where it lies; in a text without a double quote it is
  // one plain word (none past the last one)
  const char *q = t.whole(fs, fe);
  return q != nullptr &&
         putwordat(*v, ep, x, DzSlice(q, fe - fs), !lastword.quotes && fe > fs);
}

// setunitfrom's checks of the parts against a put's source chunk, made
// once (see moveform), and then the move.
bool DzChunk::learnmove(DzChunk &from, DzValueHolder &ep) {
  DzChunkPart *p0, *fp0;
  movefrom = &from;
  moveform = (p0 = unitread()) != nullptr && unitsource == variable &&
                     (fp0 = from.unitread()) != nullptr &&
                     (p0 == cline) == (fp0 == from.cline) &&
                     sameref(*from.unitsource, *unitsource)
                 ? 1
                 : 0;
  if (moveform != 0 && sumpair(fp0, p0))
    moveform = p0->sumconstant - fp0->sumconstant == 1.0 ? 3 : 2;
  // 4: a word of a variable into a word of the same
  if (moveform == 0 && wordsource() != nullptr &&
      from.wordsource() != nullptr && unitsource == variable &&
      sameref(*from.unitsource, *unitsource))
    moveform = 4;
  // 5: both words' numbers sums of one variable (word j into word j + 1)
  if (moveform == 4 && sumpair(from.word, word))
    moveform = 5;
  return setunitfrom(from, ep);
}

bool DzChunk::setunitfrom(DzChunk &from, DzValueHolder &ep) {
  // the parts and the variables named never change once parsed: a put
  // checks them against its source chunk once (2: both parts are sums of
  // one variable; 3: the second one more, item j and item j + 1)
  if (movefrom != &from)
    return learnmove(from, ep);
  if (moveform == 3) {
    // item j into item j + 1 when the memo holds item j, read last, and
    // item j + 1 past it, under the stamp of a unit write that found the
    // variable fit for it: what the general way checks again is taken
    // from the memo, j read once and matched against the memo's unit;
    // the index's update last, as a tail call.
    DzUnitMemo &m = lastunit;
    DzVariable *v = variable->target();
    const DzVariable *k = from.unitp->sumvariable->target();
    char d = unitp == cline ? ep.linedelimiter : ep.itemdelimiter;
    if (v == nullptr || k == nullptr || !nearunit(*v, d) || !m.editable ||
        m.after == UNKNOWN ||
        (k->cell.state != VS_NUMBER && k->cell.state != VS_BOTH) ||
        // j is the memo's unit (whole, so item j + 1 is the next one)
        k->cell.number + from.unitp->sumconstant != (double)(m.unit + 1))
      return setunitfromany(from, ep);
    if (!plaintextcell(*v) || Dzdebuggerservice->watchactive())
      return setunitfromany(from, ep);
    DzValueCell &cell = v->cell;
    uint32_t fs = m.start, n = m.end - fs, start = m.end + 1;
    if (m.after - start != n || n - 4u > 12u)
      return setunitfromany(from, ep);
    // each unit whole on one side of an open gap (for d)
    char *src = cell.buffer + fs, *to = cell.buffer + start;
    bool gapped = v->gapopen();
    if (gapped) {
      uint32_t g = v->gapat;
      if (v->gapdelim != d || (fs < g && m.end > g) ||
          (start < g && m.after > g))
        return setunitfromany(from, ep);
      if (fs >= g)
        src += v->gapsize;
      if (start >= g)
        to += v->gapsize;
    }
    if (n >= 8)
      var_copytwo<uint64_t>(to, src, n);
    else
      var_copytwo<uint32_t>(to, src, n);
    uint64_t old = v->stamp;
    cell.state = VS_STRING;
    v->touch();
    if (gapped)
      v->gapstamp = v->stamp;
    m.stamp = v->stamp;
    return DzTextIndex::overwritten(v, old, start, v->stamp, cell.text.ptr, d);
  }
  if (moveform >= 4)
    return setwordfrom(from, ep);
  return moveform != 0 && setunitfromany(from, ep);
}

bool DzChunk::setunitfromany(DzChunk &from, DzValueHolder &ep) {
  DzChunkPart *p = unitp, *fp = from.unitp;
  DzVariable *v = variable->target();
  char d = p == cline ? ep.linedelimiter : ep.itemdelimiter;
  DzUnitMemo &m = lastunit;
  if (v == nullptr || !nearunit(*v, d) || !unitwritable(*v, d, m))
    return false;
  // the unit read, where peekunit finds it; it holds no delimiter
  uint64_t fu, u;
  uint32_t fs, fe, start, end;
  // both numbers at once when both parts are sums of one variable (item j
  // and item j + 1), else each evaluated (pure, so the order is free)
  const DzVariable *k;
  if (moveform >= 2 && (k = fp->sumvariable->target()) != nullptr &&
      (k->cell.state == VS_NUMBER || k->cell.state == VS_BOTH)) {
    double x = k->cell.number + fp->sumconstant;
    if (!unitof(x, fu))
      return false;
    // the unit after (item j + 1): the next whole number, when j is whole
    if (moveform == 3 && (double)(int64_t)x == x && x + 1 < 1e15)
      u = fu + 1;
    else if (!unitof(k->cell.number + p->sumconstant, u))
      return false;
  } else if (!unitindex(fp, ep, fu) || !unitindex(p, ep, u)) {
    return false;
  }
  if (!memolocate(*v, d, fu, fs, fe))
    return false;
  const char *src = DzGapText(*v).whole(fs, fe);
  if (src == nullptr)
    return false;
  // the unit written, where setunit finds it
  if (u == m.unit + 1 && m.after != UNKNOWN) {
    start = m.end + 1;
    end = m.after;
  } else if (!memolocate(*v, d, u, start, end)) {
    return false;
  }
  if (fe - fs != end - start)
    return false;
  uint64_t old = v->stamp;
  v->overwrite(start, DzSlice(src, fe - fs));
  DzTextIndex::overwritten(v, old, start, v->stamp, v->cell.text.ptr, d);
  m.stamp = v->stamp;
  m.editable = true;
  return true;
}

bool DzChunk::set(DzValueHolder &ep, uint16_t prep) {
  return setunit(ep, prep) || setpaths(ep, prep);
}

bool DzChunk::setpaths(DzValueHolder &ep, uint16_t prep) {
  if (word != nullptr) {
    // a number goes into a word as its text, as into any text part below
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    if (setword(ep, prep))
      return true;
  }
  if (variable != nullptr) {
    // The new text may be borrowed from that very variable (put t into
    // item 2 of t, t unset): copy it before the variable is emptied.
    if ((ep.state == VS_STRING || ep.state == VS_BOTH) && !ep.inbuffer())
      ep.ownstring();
    variable->clearifunset();
  }
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  if (variable == nullptr && url == nullptr) {
    if (!getobj(ep, obj, parid, true))
      return fail(EE_CHUNK_DEST_OBJECT);
    if (!hastext(obj))
      return fail(EE_CHUNK_DEST_NO_TEXT);
  }
  if (!hastextparts() && sourcekind != SRC_FUNCTION && prep == PR_INTO)
    return setwholetext(ep, obj, parid);
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.state == VS_ARRAY)
    return fail(EE_CHUNK_STORE);
  if (ep.state == VS_NONE)
    ep.setempty();
  if (variable != nullptr && !hastextparts() && prep == PR_AFTER)
    return variable->set(ep, true) || fail(EE_CHUNK_STORE);
  // The new text may be borrowed from a variable that a part expression
  // changes: it is then copied first.
  if (!ep.inbuffer() && !puretextparts(*this))
    ep.ownstring();
  if (variable != nullptr)
    return setvariablerange(ep, prep);
  if (url != nullptr)
    return seturlrange(ep, prep);
  return setobjectrange(ep, prep, obj, parid);
}

// put into a whole variable, URL or object text.
bool DzChunk::setwholetext(DzValueHolder &ep, DzObject *obj, uint32_t parid) {
  if (variable != nullptr)
    return variable->set(ep, false) || fail(EE_CHUNK_STORE);
  if (url != nullptr) {
    DzValueHolder uh;
    uh.copycontext(ep);
    if (url->start == nullptr || !url->start->eval(uh))
      return fail(EE_CHUNK_PART_EXPRESSION);
    util_put_url(uh, ep);
    return true;
  }
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  return setobjecttext(obj, parid, ep);
}

// put into (before, after) the range the text parts name in the
// variable's text: edited in place where it can be, else the text is read,
// changed and stored.
bool DzChunk::setvariablerange(DzValueHolder &ep, uint16_t prep) {
  bool done;
  if (!setvariablefast(ep, prep, done))
    return false;
  if (done)
    return true;
  bool ok;
  if (editelement(ep, ep.text, prep, false, ok))
    return ok;
  DzValueHolder wh;
  wh.copycontext(ep);
  uint32_t s = 0, e = 0;
  if (!variable->eval(wh))
    return fail(EE_CHUNK_VARIABLE_READ);
  if (!mark(wh, s, e, true, false))
    return fail(EE_CHUNK_MARK);
  if (!preprange(prep, s, e))
    return true;
  wh.replacerange(ep.text, s, e);
  return variable->set(wh, false) || fail(EE_CHUNK_STORE);
}

// put into (before, after) the range the text parts name in a URL's
// contents: the contents are got, changed and put back.
bool DzChunk::seturlrange(DzValueHolder &ep, uint16_t prep) {
  DzValueHolder wh, uh;
  wh.copycontext(ep);
  uh.copycontext(ep);
  uint32_t s = 0, e = 0;
  if (url->start == nullptr || !url->start->eval(uh))
    return fail(EE_CHUNK_PART_EXPRESSION);
  uh.ownstring();
  wh.copystring(textof(uh), uh.text.len);
  util_get_url(wh);
  if (!mark(wh, s, e, true, false))
    return fail(EE_CHUNK_MARK);
  if (!preprange(prep, s, e))
    return true;
  wh.replacerange(ep.text, s, e);
  util_put_url(uh, wh);
  return true;
}

bool DzChunk::fieldlinepastend(DzValueHolder &ep, DzObject *obj,
                               uint32_t parid) {
  DzTextOwner *owner = hastext(obj) ? obj->textowner() : nullptr;
  int64_t a;
  uint32_t zero, len, ls, le;
  if (owner == nullptr || cline == nullptr || hastextparts(cline) ||
      sourcekind == SRC_FUNCTION || ep.linedelimiter != '\n' ||
      cline->mode != CT_EXPRESSION || !purepart(cline) ||
      !owner->linerange(parid, 0, 0, zero, len))
    return false;
  {
    DzErrorLock quiet;
    if (!partnumber(cline->start, ep, 0, 0, EE_CHUNK_PART_EXPRESSION, a))
      return false;
  }
  // the joined text's line feeds: one fewer than its paragraphs, the last
  // of which may be an empty one that the lines do not count
  uint64_t n = owner->countlines(parid);
  bool lastempty = owner->linerange(parid, (uint32_t)n + 1, (uint32_t)n + 1, ls,
                                    le);
  uint64_t paragraphs = n + (lastempty ? 1 : 0);
  if (a <= (int64_t)paragraphs || a >= UINT32_MAX)
    return false;
  uint64_t m = padunits((uint64_t)a - 1, paragraphs - 1, len > 0 && lastempty,
                        len > 0 && lastempty);
  if (m > CHUNK_MAX_PAD)
    return false;
  std::string padded(m, '\n');
  padded.append(ep.text.ptr != nullptr ? ep.text.ptr : "", ep.text.len);
  owner->settextindex(parid, len, len,
                      DzSlice(padded.data(), (uint32_t)padded.size()));
  return true;
}

// put into (before, after) the range the text parts or the range function
// name in an object's text: a field replaces the range itself where it
// can, else the object's text is read, changed and set.
bool DzChunk::setobjectrange(DzValueHolder &ep, uint16_t prep, DzObject *obj,
                             uint32_t parid) {
  if (setfieldunit(ep, prep, obj, parid))
    return true;
  uint32_t s = 0, e = 0;
  // a line of a field, or the place before or after its text, without
  // joining the text
  bool whole = !hastextparts() && sourcekind != SRC_FUNCTION;
  DzTextOwner *owner = obj->textowner();
  if ((whole && owner != nullptr && owner->linerange(parid, 0, 0, s, e)) ||
      (!whole && fieldlinerange(*this, ep, obj, parid, true, s, e))) {
    if (!preprange(prep, s, e))
      return true;
    if (owner != nullptr) {
      owner->settextindex(parid, s, e, ep.text);
      return true;
    }
  }
  if (!whole && fieldlinepastend(ep, obj, parid))
    return true;
  DzValueHolder wh;
  wh.copycontext(ep);
  if (!getobjecttext(obj, parid, wh))
    return false;
  uint32_t oldlen = wh.text.len;
  if (sourcekind == SRC_FUNCTION) {
    if (!functionrange(*this, wh, s, e))
      return fail(EE_CHUNK_FIELD_RANGE);
  } else if (!mark(wh, s, e, true, false)) {
    return fail(EE_CHUNK_MARK);
  }
  if (!preprange(prep, s, e))
    return true;
  if (replaceinobject(obj, parid, wh, oldlen, s, e, ep.text, ep))
    return true;
  wh.replacerange(ep.text, s, e);
  return setobjecttext(obj, parid, wh);
}

// A password-protected stack that was not unlocked: its objects are not
// cut or copied, and the result says so.
static bool islockedstack(DzObject *obj) {
  DzStack *stack = obj->getstack();
  if (stack == nullptr || !stack->haspassword() || stack->isunlocked())
    return false;
  if (Dzresultvar != nullptr)
    Dzresultvar->setstring(
        DzSlice::fromcstr("can't cut object (stack is password protected)"));
  return true;
}

// ---- Deleting and counting ----------------------------------------------------------

bool DzChunk::delchar(DzValueHolder &ep) {
  if (sourcekind != SRC_VARIABLE ||
      !(charform > 0 || (charform < 0 && plainchar())) || charindex == nullptr)
    return false;
  double x;
  if (!charindex->peeknumberhere(x) || !(x >= 1 && x < 1e15))
    return false;
  uint64_t k = (uint64_t)x;
  DzVariable *v;
  if ((double)k != x ||
      (v = editablevariable(variable, DzSlice("", 0))) == nullptr)
    return false;
  editchar(*v, ep, k - 1, DzSlice("", 0), PR_INTO);
  return true;
}

bool DzChunk::del(DzValueHolder &ep) {
  if (delchar(ep))
    return true;
  if (variable != nullptr && hastextparts()) {
    DzSlice none("", 0);
    if (DzVariable *v = editablevariable(variable, none)) {
      if (editthroughgap(*this, *v, ep, none, PR_INTO, true))
        return true;
      v->closegap();
      DzValueHolder wh;
      wh.copycontext(ep);
      wh.setstring(v->cell.text);
      uint32_t s, e;
      if (!mark(wh, s, e, true, true, v))
        return fail(EE_CHUNK_MARK);
      if (wh.text.ptr == v->cell.text.ptr && wh.text.len == v->cell.text.len) {
        editvariable(*v, s, e, none);
        return true;
      }
      // padded, or copied before a part expression ran: the holder has
      // its own text
      wh.replacerange(none, s, e);
      return v->set(wh, DzSlice(), false, false, false) != 0 ||
             fail(EE_CHUNK_STORE);
    }
    bool ok;
    if (editelement(ep, none, PR_INTO, true, ok))
      return ok;
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!variable->eval(wh))
      return fail(EE_CHUNK_VARIABLE_READ);
    uint32_t s, e;
    if (!mark(wh, s, e, true, true))
      return fail(EE_CHUNK_MARK);
    wh.replacerange(none, s, e);
    return variable->set(wh, false) || fail(EE_CHUNK_STORE);
  }
  // A bare variable is no text range: its value must name the object to
  // delete (only "delete variable" deletes the variable itself).
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION) {
    if (!hastext(obj))
      return fail(EE_CHUNK_NOT_TEXT);
    // a char, word or item of a field, found without joining its text
    DzTextOwner::UnitPlace at;
    DzTextOwner *owner = obj->textowner();
    if (ownerunit(*this, ep, owner, parid, true, at) && at.start < at.len) {
      owner->settextindex(parid, at.start, at.end, DzSlice("", 0));
      return true;
    }
    // lines of a field, found through its own lines: their own line
    // break goes with them, or the one before the last line, as marking
    // the joined text takes it
    uint32_t s, e, zero, len;
    if (cline != nullptr && !hastextparts(cline) && owner != nullptr &&
        fieldlinerange(*this, ep, obj, parid, false, s, e) &&
        owner->linerange(parid, 0, 0, zero, len)) {
      if (e < len)
        e++;
      else if (s > 0)
        s--;
      owner->settextindex(parid, s, e, DzSlice("", 0));
      return true;
    }
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!getobjecttext(obj, parid, wh))
      return false;
    uint32_t oldlen = wh.text.len;
    if (sourcekind == SRC_FUNCTION) {
      if (!functionrange(*this, wh, s, e))
        return fail(EE_CHUNK_FIELD_RANGE);
    } else if (!mark(wh, s, e, true, true)) {
      return fail(EE_CHUNK_MARK);
    }
    if (replaceinobject(obj, parid, wh, oldlen, s, e, DzSlice("", 0), ep))
      return true;
    wh.replacerange(DzSlice("", 0), s, e);
    return setobjecttext(obj, parid, wh);
  }
  if (!obj->del())
    return fail(EE_CHUNK_CANT_DELETE);
  if (obj->gettype() == CT_STACK && Dzpendingstacks != nullptr)
    Dzpendingstacks->remove(static_cast<DzStack *>(obj));
  obj->appendto(Dzpendingdeletes);
  return true;
}

// The unit counter of a text chunk type (57-61).
static DzCountFunction counterof(int32_t type) {
  static const DzCountFunction counters[] = {
      util_count_lines, util_count_items, util_count_words, util_count_tokens,
      util_count_chars};
  return counters[type - CT_LINE];
}

int DzChunk::countobjectunits(int32_t type, DzValueHolder &ep) {
  // the object a general eval would read its whole text from (evalpaths)
  if ((type != CT_LINE && type != CT_WORD && type != CT_ITEM) ||
      sourcekind != SRC_PARTS || object == nullptr || url != nullptr ||
      hastextparts() || (type == CT_LINE && ep.linedelimiter != '\n'))
    return 0;
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true)) {
    fail(EE_CHUNK_NO_OBJECT);
    return -1;
  }
  DzTextOwner *owner = hastext(obj) ? obj->textowner() : nullptr;
  if (owner != nullptr && type == CT_LINE) {
    // an object that keeps its text by lines counts them without joining
    ep.setnumber(owner->countlines(parid));
    return 1;
  }
  uint64_t items;
  if (type == CT_ITEM) {
    // or its items, kept until its text changes
    if (owner != nullptr && owner->countitems(parid, ep.itemdelimiter, items)) {
      ep.setnumber((double)items);
      return 1;
    }
    return getobjecttext(obj, parid, ep) ? 2 : -1;
  }
  // the joined text a text owner keeps: its words counted by the word memo
  const DzSharedText *sh = owner != nullptr ? heldtext(owner, parid) : nullptr;
  int64_t n = sh != nullptr ? wordcount(sh, SHAREDSTAMP,
                                        DzGapText(sh->text.data(),
                                                  (uint32_t)sh->text.size()),
                                        ep.linedelimiter)
                            : -1;
  if (n >= 0) {
    ep.setnumber((double)n);
    return 1;
  }
  return getobjecttext(obj, parid, ep) ? 2 : -1;
}

// The number of lines, items or words of the text of a variable named
// alone (the number of words of v): its text index's count, or the word
// memo's, kept under its stamp. False when the chunk is not such.
static bool countvariable(DzChunk &c, int32_t type, DzValueHolder &ep) {
  if ((type != CT_LINE && type != CT_ITEM && type != CT_WORD) ||
      c.hastextparts() || c.url != nullptr || c.object != nullptr)
    return false;
  DzVariableRef *r = c.sourcekind == SRC_VARIABLE     ? plainref(c.variable)
                     : c.sourcekind == SRC_EXPRESSION ? plainref(c.source)
                                                      : nullptr;
  DzVariable *v = r != nullptr ? r->target() : nullptr;
  if (v == nullptr || v->stamp == 0 ||
      (v->cell.state != VS_STRING && v->cell.state != VS_BOTH) ||
      v->cell.text.len == 0)
    return false;
  if (v->gapopen()) {
    // a count the text's index kept across the edit that opened the gap;
    // else the text is read whole, as the general path would read it, and
    // its index counts it for the edits to come
    char d = type == CT_LINE ? ep.linedelimiter : ep.itemdelimiter;
    DzGapText t(*v);
    int64_t n = type == CT_WORD
                    ? -1
                    : DzTextIndex::knownunits(v, v->stamp, t.len, d,
                                              DzGapBytes(t)(t.len - 1) == d);
    if (n >= 0) {
      ep.setnumber((double)n);
      return true;
    }
    v->closegap();
  }
  const DzSlice &t = v->cell.text;
  if (type == CT_WORD) {
    int64_t n = wordcount(v, v->stamp, DzGapText(t.ptr, t.len),
                          ep.linedelimiter);
    if (n < 0)
      return false;
    ep.setnumber((double)n);
    return true;
  }
  char d = type == CT_LINE ? ep.linedelimiter : ep.itemdelimiter;
  ep.setnumber((double)DzTextIndex::find(v, v->stamp, t.ptr, t.len, d).units());
  return true;
}

bool DzChunk::count(int32_t type, int32_t owner, DzValueHolder &ep) {
  if (countvariable(*this, type, ep))
    return true;
  // the lines of a value known without its text (the keys of an array)
  uint64_t lines;
  if (type == CT_LINE && sourcekind == SRC_EXPRESSION && source != nullptr &&
      !hastextparts() && url == nullptr && object == nullptr &&
      ep.linedelimiter == '\n' && source->peeklines(lines)) {
    ep.setnumber((double)lines);
    return true;
  }
  if (type >= CT_LINE && type <= CT_CHARACTER) {
    int fromobject = countobjectunits(type, ep);
    if (fromobject < 0)
      return false;
    if (fromobject == 1)
      return true;
    if (fromobject == 0 && !eval(ep))
      return false;
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    if (ep.state == VS_ARRAY || ep.state == VS_NONE || ep.text.len == 0) {
      ep.setnumber(0);
      return true;
    }
    const char *t = textof(ep);
    ep.setnumber(counterof(type)(ep, t, t + ep.text.len));
    return true;
  }
  DzObject *obj = nullptr;
  uint32_t parid;
  bool found;
  if (stacks != nullptr) {
    found = getobj(ep, obj, parid, true);
    if (!found)
      return false;
  } else {
    DzErrorLock quiet;
    found = getobj(ep, obj, parid, true);
  }
  if (!found)
    obj = Dzdefaultstack;
  uint32_t n = 0;
  if (obj != nullptr && DzControl::iscontroltype((uint16_t)type) &&
      type != CT_MENU) {
    // Controls of a card (descending into its groups), or of a group.
    if (obj->gettype() == CT_GROUP) {
      DzControl *first = static_cast<DzGroup *>(obj)->getcontrols(), *c = first;
      if (c != nullptr)
        do {
          c->count((uint16_t)type, nullptr, n);
          c = c->nextcontrol();
        } while (c != first);
    } else {
      DzCard *cd = obj->gettype() == CT_CARD ? static_cast<DzCard *>(obj)
                   : obj->gettype() == CT_STACK
                       ? static_cast<DzStack *>(obj)->getcurcard()
                       : nullptr;
      if (cd != nullptr)
        // counted as the same words address them
        cd->count((uint16_t)type, (uint16_t)owner, nullptr, n, true);
    }
  } else if (obj != nullptr && obj->gettype() == CT_GROUP &&
             (type == CT_CARD || type == CT_MARKED)) {
    // the cards (or marked cards) of the stack that hold the group
    DzStack *st = obj->getstack();
    if (st != nullptr) {
      bool was = st->getstate(CS_STACK_MARKED_ONLY);
      st->setstate(was || type == CT_MARKED, CS_STACK_MARKED_ONLY);
      st->setbackgroundfilter(obj);
      n = st->countcards(nullptr);
      st->clearbackgroundfilter();
      st->setstate(was, CS_STACK_MARKED_ONLY);
    }
  } else if (obj != nullptr && obj->gettype() == CT_STACK &&
             type == CT_BACKGROUND) {
    DzObject *first = static_cast<DzStack *>(obj)->getcontrols(), *c = first;
    if (c != nullptr)
      do {
        n += c->gettype() == CT_GROUP &&
             static_cast<DzGroup *>(c)->isbackground();
        c = static_cast<DzObject *>(c->getnext());
      } while (c != first);
  } else if (obj != nullptr && controlkinds_isclip(type)) {
    // the clips of the object's stack
    DzStack *st = obj->getstack();
    if (st != nullptr)
      n = st->countclips((uint16_t)type);
  } else if (obj != nullptr && obj->gettype() == CT_STACK) {
    DzStack *st = static_cast<DzStack *>(obj);
    if (type == CT_CARD) {
      n = st->countcards(nullptr);
    } else if (type == CT_MARKED) {
      bool was = st->getstate(CS_STACK_MARKED_ONLY);
      st->setstate(true, CS_STACK_MARKED_ONLY);
      n = st->countcards(nullptr);
      st->setstate(was, CS_STACK_MARKED_ONLY);
    } else if (type == CT_STACK) {
      DzStack *first = st->getsubstacks(), *s = first;
      while (s != nullptr) {
        n++;
        s = s->nextstack();
        if (s == first)
          break;
      }
    }
  }
  ep.setnumber(n);
  return true;
}

// ---- Properties -------------------------------------------------------------------

// The range the text parts mark in an object's text, without padding;
// false when the object has no text or marking fails.
static bool textrange(DzChunk &c, DzObject *obj, uint32_t parid,
                      DzValueHolder &ep, uint32_t &s, uint32_t &e) {
  if (!hastext(obj))
    return false;
  if (fieldlinerange(c, ep, obj, parid, false, s, e))
    return true;
  DzValueHolder wh;
  wh.copycontext(ep);
  if (obj->getprop(parid, P_TEXT, wh, DzSlice(), false) != ES_NORMAL)
    return false;
  if (c.sourcekind == SRC_FUNCTION)
    return functionrange(c, wh, s, e);
  return c.mark(wh, s, e, false, false);
}

bool DzChunk::getprop(uint16_t which, DzValueHolder &ep, DzSlice key,
                      bool effective) {
  if (url != nullptr && !fetchurl(ep))
    return false;
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION) {
    // text attributes of a range: the kinds that keep them answer
    uint32_t s, e;
    if (!textrange(*this, obj, parid, ep, s, e))
      return fail(EE_CHUNK_NOT_TEXT);
    DzTextOwner *owner = obj->textowner();
    if (owner == nullptr)
      return fail(EE_CHUNK_NOT_TEXT);
    return owner->gettextatt(parid, which, ep, effective, s, e) ||
           fail(EE_CHUNK_FIELD_ATTRIBUTE);
  }
  if (obj->getprop(parid, which, ep, key, effective) != ES_NORMAL)
    return fail(EE_CHUNK_PROPERTY);
  return true;
}

bool DzChunk::setprop(uint16_t which, DzValueHolder &ep, DzSlice name,
                      DzSlice key, bool effective) {
  DzObject *obj;
  uint32_t parid;
  bool found;
  if (url != nullptr) {
    // The fetched stack comes in a holder of its own: ep holds the value.
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!fetchurl(wh))
      return false;
    found = getobj(wh, obj, parid, true);
  } else {
    found = getobj(ep, obj, parid, true);
  }
  if (!found)
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION) {
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    if (controlkinds_can(obj, KC_MENU_ITEMS)) {
      // a menu item's enabled, disabled or hilite: its marker
      bool flag;
      if (!util_text_to_boolean(ep.text, flag))
        return failtext(EE_CHUNK_NOT_BOOLEAN, ep.text);
      if (which == P_ENABLED)
        which = P_DISABLED, flag = !flag;
      return setboolprop(ep, which, flag);
    }
    uint32_t s, e;
    if (!textrange(*this, obj, parid, ep, s, e))
      return fail(EE_CHUNK_NOT_TEXT);
    DzTextOwner *owner = obj->textowner();
    if (owner == nullptr)
      return fail(EE_CHUNK_NOT_TEXT);
    return owner->settextatt(parid, which, ep.text, s, e) ||
           fail(EE_CHUNK_SET_ATTRIBUTE);
  }
  if (obj->setprop(parid, which, ep, name, key, effective) != ES_NORMAL)
    return fail(EE_CHUNK_PROPERTY);
  return true;
}

// The markers of a button's menu items (lines of its text) from s: "(" at
// the start disables an item; "!c"/"!n" check and clear a check mark,
// "!r"/"!u" a radio mark. Answers whether the text changed.
static bool setmenumarker(DzValueHolder &wh, uint32_t s, uint16_t which,
                          bool flag) {
  const char *t = wh.text.ptr;
  uint32_t len = wh.text.len;
  bool open = s < len && t[s] == '(';
  if (which == P_DISABLED) {
    if (flag == open)
      return false;
    if (flag)
      wh.replacerange(DzSlice("(", 1), s, s);
    else
      wh.replacerange(DzSlice(), s, s + 1);
    return true;
  }
  uint32_t at = s + (open ? 1 : 0) + 1;
  if (at >= len)
    return false;
  static const char from[] = {'n', 'u', 'c', 'r'};
  static const char to[] = {'c', 'r', 'n', 'u'};
  for (int i = flag ? 0 : 2, end = i + 2; i < end; i++) {
    if (t[at] == from[i]) {
      char c = to[i];
      wh.replacerange(DzSlice(&c, 1), at, at + 1);
      return true;
    }
  }
  return false;
}

bool DzChunk::setboolprop(DzValueHolder &ep, uint16_t which, bool flag) {
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_BOOL_TARGET);
  if (hastextparts()) {
    // lines of a button are its menu items
    if (!controlkinds_can(obj, KC_MENU_ITEMS))
      return fail(EE_CHUNK_BOOL_TARGET);
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!getobjecttext(obj, parid, wh))
      return false;
    uint32_t s, e;
    if (!mark(wh, s, e, true, false))
      return fail(EE_CHUNK_MARK);
    if (!setmenumarker(wh, s, which, flag))
      return true;
    return setobjecttext(obj, parid, wh);
  }
  DzValueHolder vh;
  vh.setstring(flag ? Dztruestring : Dzfalsestring);
  if (obj->setprop(parid, which, vh, DzSlice(), DzSlice(), false) != ES_NORMAL)
    return fail(EE_CHUNK_BOOL_TARGET);
  return true;
}

// The cut or copy command on a range of an object's text (text parts or a
// range function): the range (whole units for a cut) goes to the object's
// own copy or cut; error 65 when the object keeps no text ranges.
bool DzChunk::copytextrange(DzObject *obj, uint32_t parid, DzValueHolder &ep,
                            bool cut) {
  if (!hastext(obj))
    return fail(EE_CHUNK_NOT_TEXT);
  DzValueHolder wh;
  wh.copycontext(ep);
  if (!getobjecttext(obj, parid, wh))
    return false;
  uint32_t s = 0, e = 0;
  if (sourcekind == SRC_FUNCTION) {
    if (!functionrange(*this, wh, s, e))
      return fail(EE_CHUNK_FIELD_RANGE);
  } else if (!mark(wh, s, e, false, cut)) {
    return fail(EE_CHUNK_MARK);
  }
  DzTextOwner *owner = obj->textowner();
  if (owner == nullptr)
    return fail(EE_CHUNK_NOT_TEXT);
  owner->copytextrange(parid, s, e, cut);
  return true;
}

bool DzChunk::cut(DzValueHolder &ep, bool home) {
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true) || obj->gettype() == CT_STACK)
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION)
    return copytextrange(obj, parid, ep, true);
  if (islockedstack(obj))
    return true;
  return obj->cut(home) || fail(EE_CHUNK_NO_OBJECT);
}

bool DzChunk::copy(DzValueHolder &ep) {
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_NO_OBJECT);
  if (hastextparts() || sourcekind == SRC_FUNCTION)
    return copytextrange(obj, parid, ep, false);
  // The command emptied the clipboard: every object of its list joins.
  if (!islockedstack(obj))
    obj->copy(false);
  return true;
}

bool DzChunk::select(DzValueHolder &ep, uint16_t where, bool wholetext,
                     bool first) {
  DzObject *obj;
  uint32_t parid;
  if (!getobj(ep, obj, parid, true))
    return fail(EE_CHUNK_NO_OBJECT);
  if (obj->getopencount() == 0 && obj->getid() != 0)
    return fail(EE_CHUNK_CANT_SELECT);
  if (wholetext || hastextparts() || where != 3 || sourcekind == SRC_FUNCTION) {
    // a range of the text: the kinds that keep a text selection take it
    if (!hastext(obj))
      return fail(EE_CHUNK_NOT_TEXT);
    DzValueHolder wh;
    wh.copycontext(ep);
    if (!getobjecttext(obj, parid, wh))
      return false;
    uint32_t s = 0, e = wh.text.len;
    if (sourcekind == SRC_FUNCTION && !wholetext) {
      if (!functionrange(*this, wh, s, e))
        return fail(EE_CHUNK_FIELD_RANGE);
    } else if (hastextparts() && !mark(wh, s, e, false, false)) {
      return fail(EE_CHUNK_MARK);
    }
    if (where == PR_BEFORE)
      e = s;
    else if (where == PR_AFTER)
      s = e;
    DzTextOwner *owner = obj->textowner();
    if (owner == nullptr)
      return fail(EE_CHUNK_NOT_TEXT);
    owner->selectrange(s, e, true);
    return true;
  }
  if (first)
    Dzselected.clear(false);
  Dzselected.add(obj);
  return true;
}
