// Marking the range a chunk's text parts select: the extents of lines,
// items, words, tokens and chars, the text of the objects and range
// functions a chunk names, and the single parts read straight from a
// variable's text and its gap.

#include "interpreter/chunkedit_internal.h"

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
int64_t wholepart(double d) {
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
bool partnumber(DzExpression *e, DzValueHolder &ep, uint16_t line,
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

// True when evaluating the expression can change no variable: literals,
// constants, variables (with such an index), operators over such operands
// and the built-in functions that say so over such parameters. Calls of
// handlers and of other functions, chunks and properties count as not
// pure, whatever they do.
bool pureexpression(DzExpression *e) {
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
bool purepart(DzChunkPart *p) {
  if (p == nullptr)
    return true;
  if (p->pure < 0)
    p->pure = pureexpression(p->start) && pureexpression(p->end) ? 1 : 0;
  return p->pure != 0;
}

// Whether every text part's expressions are pure.
bool puretextparts(const DzChunk &c) {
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
uint64_t padunits(uint64_t s, uint64_t f, bool endsdelim, bool indelim) {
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
bool functionrange(DzChunk &c, DzValueHolder &wh, uint32_t &s, uint32_t &e) {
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
bool replaceinobject(DzObject *obj, uint32_t parid, const DzValueHolder &marked,
                     uint32_t oldlen, uint32_t s, uint32_t e, DzSlice text,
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

// [start, end) of line (item) u + 1 of the variable's text, with the gap
// open for that delimiter; false when the text has fewer delimiters than
// u. Costs the distance from the gap, scanned at memchr speed.
bool gaplocate(const DzVariable &v, uint64_t u, uint32_t &start,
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
bool sameref(const DzVariableRef &a, const DzVariableRef &b) {
  return a.fixed == b.fixed && a.handler == b.handler && a.slot == b.slot &&
         a.param == b.param && a.index == nullptr && b.index == nullptr;
}

// Works out whether the part's start is a plain variable, or one plus or
// minus a constant number (p->sumform and the fields beside it).
void findsumform(DzChunkPart *p) {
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

// The number of the part's start evaluated in a holder of its own; false,
// with no error recorded, when it is no number. Apart, so that the common
// reads above pay nothing for the holder.
[[gnu::noinline]] bool evalpartnumber(DzChunkPart *p, DzValueHolder &ep,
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

// Whether the starts of two parts are sums of the same variable (item j
// and item j + 1), whose units are then found with the variable read once.
bool sumpair(DzChunkPart *a, DzChunkPart *b) {
  if (a->sumform < 0)
    findsumform(a);
  if (b->sumform < 0)
    findsumform(b);
  return a->sumform != 0 && b->sumform != 0 &&
         sameref(*a->sumvariable, *b->sumvariable);
}

// unitindex for a part that selects unit k by a pure expression; false
// when the part is not such.
bool unitnumber(DzChunkPart *p, DzValueHolder &ep, uint64_t &u) {
  if (p->mode != CT_EXPRESSION || p->start == nullptr || !purepart(p))
    return false;
  return unitindex(p, ep, u);
}

// The one text part of a chunk that is line, item or (with chars set)
// char k, as unitnumber takes it: the part's type, its delimiter (none
// for chars) and u = k - 1. False when the chunk is not such.
bool singlepart(DzChunk &c, DzValueHolder &ep, bool chars, int32_t &type,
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
