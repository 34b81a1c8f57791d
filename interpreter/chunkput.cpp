// Putting into a chunk: edits of a variable's text in place, of its
// array's elements, and of the text of objects and URLs.

#include "interpreter/chunkedit_internal.h"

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
void editvariable(DzVariable &v, uint32_t start, uint32_t end, DzSlice s) {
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
void editchar(DzVariable &v, DzValueHolder &ep, uint64_t u, DzSlice s,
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
bool editthroughgap(DzChunk &c, DzVariable &v, DzValueHolder &ep, DzSlice s,
                    uint16_t prep, bool whole) {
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
bool islockedstack(DzObject *obj) {
  DzStack *stack = obj->getstack();
  if (stack == nullptr || !stack->haspassword() || stack->isunlocked())
    return false;
  if (Dzresultvar != nullptr)
    Dzresultvar->setstring(
        DzSlice::fromcstr("can't cut object (stack is password protected)"));
  return true;
}
