// The memos of the last line or item and of the last word found in a
// variable's text, and how they follow the edits of that text.

#include "interpreter/chunkedit_internal.h"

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

DZ_GLOBALS_DEFINE(chunkedit, DZ_CHUNKEDIT_GLOBALS, nullptr)

// memolocate's walk of up to NEAR units from the last unit found. The
// memo's variable, stamp and delimiter are those asked for (nearunit).
[[gnu::noinline]] bool memowalk(const DzVariable &v, char d, uint64_t u,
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

// The step back of backword, or one over a unit of up to 32 bytes on one
// side of the gap, without memowalk's set-up, in a frame of its own. False,
// nothing changed, otherwise.
[[gnu::noinline]] bool backstep(const DzVariable &v, char d, DzUnitMemo &m) {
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

// [start, end) of line (item) u + 1 under d, without its delimiter, in
// the variable's text: next to the last unit found, else through the gap
// when one is open for d, else through the text's index (a gap for
// another delimiter is closed first). False when the text has fewer than
// u delimiters.
bool locateunit(DzVariable &v, char d, uint64_t u, uint32_t &start,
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
void unittext(const DzVariable &v, uint32_t start, uint32_t end,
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
uint64_t unitsbefore(const DzVariable &v, char d, uint32_t n) {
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

// Whether the word memo holds a place in the text under this stamp (a
// joined text it holds not gone stale since).
static bool memoknows(const DzWordMemo &m, const void *text, uint64_t stamp) {
  return m.text == text && m.stamp == stamp && stamp != 0 &&
         (m.shared == nullptr || !m.shared->stale);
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
bool quoteputkeyed(const void *key, uint64_t stamp, DzSlice s) {
  const DzWordMemo &m = lastword;
  return m.text == key && m.stamp == stamp && stamp != 0 && s.len > 0 &&
         memchr(s.ptr, '"', s.len) != nullptr;
}

// Whether the word memo knows v's text as it is now and s, about to be
// written into it, holds a double quote: asked before the edit, which may
// move a text that s lies in.
bool quoteput(const DzVariable &v, DzSlice s) {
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
void variableedited(const DzVariable &v, uint64_t old, uint32_t first,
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
[[gnu::noinline]] void notewords(const DzVariable &v, uint32_t first,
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
[[gnu::noinline]] void noteindexes(const DzVariable &v, uint32_t first,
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

// The same for the text of element e of owner's array (old: the owner's
// stamp before the edit).
void elementedited(const DzVariable &owner, const DzArrayElement *e,
                   uint64_t old, uint32_t first, bool quoted) {
  DzTextIndex::edited(e, old, first, owner.stamp, e->value.text.ptr,
                      e->value.text.len);
  wordsedited(e, old, owner.stamp, first, quoted);
}

// wordplace over the contiguous whole text of variable v under stamp.
uint32_t textwordplace(const void *key, uint64_t stamp, const char *text,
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
void locateword(const void *text, uint64_t stamp, const DzGapText &t,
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
[[gnu::noinline]] void stepforward(DzWordMemo &m, const DzGapText &t) {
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

// The number of words of a text known to the memo as wordplace's text
// and stamp (read through t), as util_count_words counts them under line
// delimiter d; -1 when a quoted word may end where d is and the walk's
// line feed is not. Counted once for the text under its stamp, by a walk
// to its end that leaves marks for the reads near the end that follow.
int64_t wordcount(const void *text, uint64_t stamp, const DzGapText &t,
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
[[gnu::noinline]] int64_t runwords(const DzRunIndex &run, char linedelimiter) {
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
bool wordindex(DzChunkPart *p, DzValueHolder &ep, const void *text,
               uint64_t stamp, const DzGapText &t, uint64_t &u) {
  double x = -1;
  return (p->mode == CT_LAST || wordnumber(p, ep, x)) &&
         (unitof(x, u) || wordfromend(text, stamp, t, x, ep.linedelimiter, u));
}

// Whether the chunk is "the last word of" a text, alone.
bool lastwordonly(const DzChunk &c) {
  return c.word != nullptr && c.word->mode == CT_LAST && c.cline == nullptr &&
         c.item == nullptr && c.token == nullptr && c.character == nullptr &&
         c.sourcekind != SRC_FUNCTION;
}

// [start, end) of word x of a variable's text (read through t) as
// findword finds it, or for x below 0 counted from the end (wordfromend,
// d the line delimiter); false when x is neither or the text has no such
// word from the end.
bool findanyword(const DzVariable &v, const DzGapText &t, double x, char d,
                 uint32_t &start, uint32_t &end) {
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
void wordtowrite(const void *text, uint64_t stamp, const DzGapText &t,
                 uint64_t u, uint32_t &start, uint32_t &end) {
  const DzWordMemo &m = lastword;
  if (memoknows(m, text, stamp) && u == m.word + 1 && m.after != UNKNOWN) {
    start = m.after;
    end = m.afterend != UNKNOWN ? m.afterend : wordtail(t, start);
    return;
  }
  locateword(text, stamp, t, u, start, end);
}

// A text the memo knew (as wordplace's text and stamp) had word u + 1,
// [first, end), replaced by s, and is now known as newtext and newstamp:
// what the memo knew before first is kept, and word u + 1 begins there
// still when s begins a word. When neither that word nor s begins with a
// double quote and s is one word (plain: plainword(s)), every word after
// it stays one, moved by as many bytes as the edit added.
void wordedited(const void *text, uint64_t stamp, const void *newtext,
                uint64_t newstamp, uint64_t u, uint32_t first, uint32_t end,
                bool quoted, DzSlice s, bool plain) {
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
