#include "text/paragraph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interpreter/charsets.h"
#include "interpreter/scrambler.h"
#include "interpreter/streamio.h"
#include "objects/fonts.h"
#include "platform/macroman.h"
#include "platform/streams.h"
#include "text/block.h"
#include "text/line.h"
#include "text/paragraphowner.h"

// A field holds a paragraph for each line of its text (and, for a line
// that is styled, drawn or wraps, its runs and laid-out lines), each a cell
// of the node pool: a member more may take a larger cell.
static_assert(sizeof(void *) != 8 || sizeof(DzParagraph) <= 72,
              "a paragraph outgrows its 72-byte cell");

namespace {

// A buffer size for n bytes: rounded down to 32 after 33 more, at most the
// 16-bit limit.
uint16_t roundedsize(uint32_t n) {
  uint32_t s = (n + 33) & ~31u;
  if (s == 0)
    s = 1;
  return (uint16_t)std::min<uint32_t>(s, DZ_PARAGRAPH_MAX);
}

// Text buffers come from the pool of the field's nodes: a field of many
// short lines takes them from slabs rather than one heap block each. The
// size given back is the size asked for (buffersize), an empty buffer
// counting as one byte.
char *textalloc(size_t n) { return (char *)sys_cellalloc(n != 0 ? n : 1); }

void textfree(char *buffer, size_t n) { sys_cellfree(buffer, n != 0 ? n : 1); }

char *textresize(char *buffer, size_t oldsize, size_t keep, size_t n) {
  char *fresh = textalloc(n);
  if (buffer != nullptr) {
    memcpy(fresh, buffer, std::min(keep, n));
    textfree(buffer, oldsize);
  }
  return fresh;
}

}  // namespace

DzParagraph::DzParagraph(const DzParagraph &o)
    : DzRing(), parent(o.parent), buffersize(o.textsize), textsize(o.textsize) {
  if (o.textsize) {
    text = textalloc(o.textsize);
    memcpy(text, o.text, o.textsize);
  }
  // a kept run is copied as its bits (a closed copy's run is not open),
  // and its record deeply, as a run's is
  keptrun = o.keptrun;
  if (o.keptrun & PR_FONT) {
    DzAttsRef copy;
    copy.copy(*o.keptatts);
    keptatts = copy.release();
  } else if (o.ring()) {
    DzBlock *b = o.runring;
    do {
      DzBlock *copy = new DzBlock(*b);
      copy->parent = this;
      copy->appendto(runring);
      b = b->next();
    } while (b != o.runring);
  }
}

DzParagraph::~DzParagraph() {
  while (opened)
    close();
  deletelines();
  deleteblocks();
  textfree(text, buffersize);
}

DzParagraphOwner *DzParagraph::owner() const {
  return parent ? parent : text_defaultowner();
}

bool DzParagraph::mixedruns() const {
  if (keptrun)
    return (keptrun & PR_UNICODE) != 0;
  return runring != nullptr &&
         (runring->next() != runring || runring->flags & BF_UNICODE);
}

void DzParagraph::makerun() {
  uint8_t bits = keptrun;
  DzBlockAtts *record = bits & PR_FONT ? keptatts : nullptr;
  keptrun = 0;
  DzBlock *b = new DzBlock(this);
  b->flags = (bits & PR_UNICODE ? (uint32_t)BF_UNICODE : 0u) |
             (bits & PR_HASTAB ? (uint32_t)BF_HASTAB : 0u);
  b->size = textsize;
  // a plain run's open does nothing but count; one with a font record
  // finds its font again (the font its edit or its open found)
  b->opened = opened ? 1 : 0;
  if (record != nullptr) {
    b->flags |= BF_FONT;
    b->atts.adopt(record);
    b->resolvefont();
    b->flags = (b->flags & ~BF_UNICODE) |
               (bits & PR_UNICODE ? (uint32_t)BF_UNICODE : 0u);
  }
  runring = b;  // a ring of one
}

void DzParagraph::keeprun() {
  DzBlock *b = ring();
  if (b == nullptr || b->next() != b || b->index != 0 || b->size != textsize ||
      b->opened != (opened ? 1 : 0))
    return;
  // plain, or with a font record alone (found again when made)
  uint32_t other = b->flags & ~(BF_UNICODE | BF_HASTAB | BF_FONT);
  bool font = (b->flags & BF_FONT) != 0;
  if (other != 0 || font != (b->atts != nullptr))
    return;
  keptrun = (uint8_t)(PR_KEPT | (b->flags & BF_UNICODE ? PR_UNICODE : 0) |
                      (b->flags & BF_HASTAB ? PR_HASTAB : 0) |
                      (font ? PR_FONT : 0));
  runring = nullptr;
  if (font)
    keptatts = b->atts.release();
  delete b;
}

// ---- Record -----------------------------------------------------------------

int DzParagraph::load(DzStream *stream, const char *version) {
  uint16_t length;
  int s = io_read_uint16(length, stream);
  if (s != IO_NORMAL)
    return s;
  deletelines();
  deleteblocks();
  textfree(text, buffersize);
  text = nullptr;
  buffersize = textsize = 0;
  if (length) {
    text = textalloc(length);
    size_t count = length;
    if ((s = io_read(text, 1, count, stream)) != IO_NORMAL) {
      textfree(text, length);
      text = nullptr;
      return s;
    }
    if (Dziostackkey)
      cipher_unscramble(text, Dziostackkey, length);
    buffersize = length;
    textsize = strncmp(version, "2.7", 3) <= 0 ? length - 1 : length;
  }
  bool anyrun = false;
  int status = IO_NORMAL;
  for (;;) {
    uint8_t tag;
    if ((status = io_read_uint8(tag, stream)) != IO_NORMAL)
      break;
    if (tag != 13) {
      if (!anyrun && Dziocharsetmap && text)
        io_latin1_to_macroman(text, textsize);
      sys_unreadbyte(stream, tag);
      break;
    }
    DzBlock *b = new DzBlock(this);
    if ((status = b->load(stream, version)) != IO_NORMAL) {
      delete b;
      break;
    }
    anyrun = true;
    b->appendto(blocks());
  }
  // Runs that do not cover the text from start to end, in order, or a
  // two-byte run of an odd size, are dropped: the text stays, plain.
  if (hasruns()) {
    bool sound = blocks()->index == 0;
    DzBlock *b = blocks();
    do {
      DzBlock *n = b->next();
      if ((b->flags & BF_UNICODE && b->size & 1) ||
          (n != blocks() && n->index != b->end()) ||
          (n == blocks() && b->end() != textsize))
        sound = false;
      b = n;
    } while (b != blocks() && sound);
    if (!sound)
      deleteblocks();
  }
  if (hasruns()) {
    DzBlock *b = blocks();
    do {
      if (b->flags & BF_UNICODE) {
        if (Dziobyteswap)
          for (uint16_t i = b->index; i + 1 < b->end(); i += 2)
            std::swap(text[i], text[i + 1]);
      } else if (Dziocharsetmap)
        io_latin1_to_macroman(text + b->index, b->size);
      b->setindex(text, b->index, b->size);  // BF_HASTAB from the text
      b = b->next();
    } while (b != blocks());
  }
  return status;
}

int DzParagraph::save(DzStream *stream) {
  if (ring())
    mergeblocks();
  bool runs = mixedruns() || keptrun & PR_FONT || (ring() && ring()->hasatts());
  auto swapunicode = [&] {
    DzBlock *b = blocks();
    do {
      if (b->flags & BF_UNICODE)
        for (uint16_t i = b->index; i + 1 < b->end(); i += 2)
          std::swap(text[i], text[i + 1]);
      b = b->next();
    } while (b != blocks());
  };
  if (runs && Dziobyteswap)
    swapunicode();
  int s = io_write_uint8(12, stream);
  uint32_t length = textsize ? textsize + 1u : 0;
  if (s == IO_NORMAL)
    s = io_write_uint16((uint16_t)std::min<uint32_t>(length, 65535), stream);
  if (s == IO_NORMAL && textsize) {
    if (buffersize < textsize + 1u) {
      text = textresize(text, buffersize, textsize, textsize + 1u);
      buffersize = (uint16_t)std::min<uint32_t>(textsize + 1u, 65535);
    }
    text[textsize] = 0;
    if (Dziostackkey) {
      char *scrambled = cipher_scramble(DzSlice(text, textsize), Dziostackkey);
      s = io_write(scrambled, 1, textsize + 1u, stream);
      delete[] scrambled;
    } else
      s = io_write(text, 1, textsize + 1u, stream);
  }
  if (runs) {
    DzBlock *b = blocks();
    do {
      if (s == IO_NORMAL)
        s = b->save(stream);
      b = b->next();
    } while (b != blocks());
    if (Dziobyteswap)
      swapunicode();
  }
  return s;
}

// ---- Open and close ---------------------------------------------------------

void DzParagraph::open() {
  if (opened++)
    return;
  state = 0;
  if (!hasruns()) {
    makedefault();
    return;
  }
  if (keptrun)
    return;
  DzBlock *b = blocks();
  do {
    b->open();
    b = b->next();
  } while (b != blocks());
}

void DzParagraph::close() {
  if (opened == 0 || --opened)
    return;
  if (ring())
    mergeblocks();
  deletelines();
  startindex = endindex = anchorindex = 0xffff;
  if (!ring())
    return;
  DzBlock *b = blocks();
  do {
    b->close();
    b = b->next();
  } while (b != blocks());
}

// ---- Text -------------------------------------------------------------------

uint16_t DzParagraph::gettextsize() {
  if (!hasruns())
    makedefault();
  return textsize;
}

const char *DzParagraph::gettext() {
  if (!hasruns())
    makedefault();
  return text;
}

uint16_t DzParagraph::gettextlength() {
  if (!hasruns())
    makedefault();
  if (keptrun)
    return keptrun & PR_UNICODE ? textsize / 2 : textsize;
  uint32_t n = 0;
  DzBlock *b = blocks();
  do {
    n += b->getcharcount();
    b = b->next();
  } while (b != blocks());
  return (uint16_t)n;
}

uint16_t DzParagraph::chartoindex(uint16_t position) {
  if (!hasruns())
    return position;
  if (keptrun && !(keptrun & PR_UNICODE))
    return std::min(position, textsize);
  DzBlock *b = blocks();
  while (b->getcharcount() < position && b->next() != blocks()) {
    position = (uint16_t)(position - b->getcharcount());
    b = b->next();
  }
  position = std::min(position, b->getcharcount());
  return b->chartobyte(position);
}

uint16_t DzParagraph::indextochar(uint16_t offset) {
  if (!hasruns())
    return offset;
  if (keptrun)
    return keptrun & PR_UNICODE ? offset / 2 : offset;
  uint32_t count = 0;
  DzBlock *b = blocks();
  while (b->size < offset && b->next() != blocks()) {
    offset = (uint16_t)(offset - b->size);
    count += b->getcharcount();
    b = b->next();
  }
  return (uint16_t)(count + b->bytetochar(offset));
}

uint32_t DzParagraph::copytext(char *destination, bool unicode) {
  if (!hasruns())
    makedefault();
  uint32_t at = 0;
  DzBlock *b = blocks();
  do {
    const char *p = text + b->index;
    if (((b->flags & BF_UNICODE) != 0) == unicode) {
      if (b->size != 0)  // a text read empty from a file has no buffer
        memcpy(destination + at, p, b->size);
      at += b->size;
    } else if (unicode) {
      for (uint16_t i = 0; i < b->size; i++) {
        uint16_t u = (uint16_t)sys_macromantounicode((uint8_t)p[i]);
        memcpy(destination + at, &u, 2);
        at += 2;
      }
    } else {
      for (uint16_t i = 0; i + 1 < b->size; i += 2) {
        uint16_t u;
        memcpy(&u, p + i, 2);
        int c = util_roman_byte(u);
        destination[at++] = (char)(c < 0 ? '?' : c);
      }
    }
    b = b->next();
  } while (b != blocks());
  return at;
}

bool DzParagraph::hasatts() {
  if (keptrun)
    return (keptrun & PR_FONT) != 0;
  if (!hasruns())
    return false;
  return blocks()->next() != blocks() || blocks()->hasatts();
}

void DzParagraph::settext(const char *bytes, uint16_t length) {
  deletelines();
  // A text put over a plain one of about its size (a field's line put on
  // each card, or again and again) keeps the buffer and the one run.
  if (text != nullptr && sys_samecell(buffersize != 0 ? buffersize : 1,
                                      length != 0 ? length : 1)) {
    if (length != 0)
      memmove(text, bytes, length);
  } else {
    char *fresh = textalloc(length);
    if (length != 0)
      memcpy(fresh, bytes, length);
    textfree(text, buffersize);
    text = fresh;
  }
  buffersize = textsize = length;
  // The text becomes one plain run, not open: in a closed paragraph, one
  // kept as bits.
  if (opened == 0) {
    keepplain();
    return;
  }
  DzBlock *b = blocks();
  if (b != nullptr && b->next() == b && (b->flags & ~BF_HASTAB) == 0 &&
      b->atts == nullptr && b->opened == 0) {
    b->parent = this;
    b->font = nullptr;
  } else {
    deleteblocks();
    b = new DzBlock(this);
    b->appendto(blocks());
  }
  b->setindex(text, 0, length);
}

DzParagraph *DzParagraph::relink(DzParagraph *const *order, size_t count) {
  // Each link written once, with no walk: after a sort the paragraphs lie
  // all over memory, and a walk would wait on each in turn.
  const size_t ahead = 16;  // the links asked for this far ahead
  for (size_t i = 0; i < count; i++) {
    if (i + ahead < count)
      __builtin_prefetch(order[i + ahead], 1);
    order[i]->DzRing::next = order[i + 1 < count ? i + 1 : 0];
    order[i]->DzRing::prev = order[i != 0 ? i - 1 : count - 1];
  }
  return count != 0 ? order[0] : nullptr;
}

void DzParagraph::makedefault() {
  if (!text) {
    text = textalloc(1);
    text[0] = 0;
    textsize = buffersize = 0;
  }
  deletelines();
  if (!opened) {
    keepplain();
    return;
  }
  deleteblocks();
  DzBlock *b = new DzBlock(this);
  b->setindex(text, 0, textsize);
  b->appendto(blocks());
  b->open();
}

void DzParagraph::keepplain() {
  deleteblocks();
  keptrun =
      (uint8_t)(PR_KEPT |
                (textsize != 0 && memchr(text, 9, textsize) ? PR_HASTAB : 0));
}

// ---- Runs -------------------------------------------------------------------

DzBlock *DzParagraph::indextoblock(uint16_t i) {
  if (!hasruns())
    makedefault();
  if (i == 0xffff)
    i = 0;
  DzBlock *b = blocks();
  do {
    if (b->index <= i && i <= b->end() &&
        (i != b->end() || b->next() == blocks()))
      return b;
    b = b->next();
  } while (b != blocks());
  return blocks()->prev();
}

namespace {

// Unlinks and deletes a run; lines that began or ended with it lose it
// and are marked, to be laid out again.
void dropblock(DzParagraph *p, DzBlock *b) {
  if (DzLine *first = p->haslines() ? p->getlines() : nullptr) {
    DzLine *l = first;
    do {
      if (l->firstblock == b || l->lastblock == b) {
        l->firstblock = l->lastblock = nullptr;
        l->makedirty();
      }
      l = l->next();
    } while (l != first);
  }
  b->remove(p->blocks());
  delete b;
}

}  // namespace

bool DzParagraph::removeemptyblocks() {
  if (ring() == nullptr || runring->next() == runring)
    return false;
  bool removed = false;
  DzBlock *b = blocks();
  do {
    DzBlock *n = b->next();
    bool wasfirst = b == blocks();
    if (b->size == 0 && blocks()->next() != blocks()) {
      dropblock(this, b);
      removed = true;
      if (wasfirst)
        break;
    }
    b = n;
  } while (b != blocks());
  return removed;
}

void DzParagraph::mergeblocks() {
  if (ring() == nullptr)  // none, or one kept
    return;
  DzBlock *b = blocks();
  do {
    while (b->next() != blocks() && b->sameatts(b->next())) {
      DzBlock *n = b->next();
      uint16_t grown = (uint16_t)(b->size + n->size);
      dropblock(this, n);
      b->setindex(text, b->index, grown);
    }
    b = b->next();
  } while (b != blocks());
}

DzBlock *DzParagraph::indextoblockfromend(uint16_t i) {
  if (!hasruns())
    makedefault();
  // Runs cover the text without gaps: the run holding i is the one with
  // index <= i < end, or the last run from its index on.
  DzBlock *last = blocks()->prev();
  if (last->index <= i)
    return last;
  for (DzBlock *b = last->prev(); b != blocks(); b = b->prev())
    if (b->index <= i && i < b->end())
      return b;
  return indextoblock(i);
}

void DzParagraph::mergeblocksover(uint16_t from, uint16_t to) {
  if (ring() == nullptr)  // none, or one kept
    return;
  // the run that ends at from (or holds it), then each boundary up to to
  DzBlock *b = blocks();
  if (from != 0) {
    b = indextoblockfromend((uint16_t)(from - 1));
    while (b != blocks() && b->index >= from)
      b = b->prev();
  }
  while (b->next() != blocks() && b->next()->index <= to) {
    if (b->sameatts(b->next())) {
      DzBlock *n = b->next();
      uint16_t grown = (uint16_t)(b->size + n->size);
      dropblock(this, n);
      b->setindex(text, b->index, grown);
    } else {
      b = b->next();
    }
  }
}

void DzParagraph::deleteblocks() {
  if (keptrun & PR_FONT) {
    DzAttsRef record;
    record.adopt(keptatts);
  }
  if (keptrun) {
    keptrun = 0;
    runring = nullptr;
  }
  while (runring) {
    DzBlock *b = runring;
    b->remove(runring);
    delete b;
  }
}

void DzParagraph::deletelines() {
  if (single) {
    single = false;
    lines = nullptr;
  }
  while (lines) {
    DzLine *l = lines;
    l->remove(lines);
    delete l;
  }
}

// ---- Editing ----------------------------------------------------------------

uint16_t DzParagraph::linefeedat(uint16_t i) {
  if (i >= textsize)
    return 0;
  DzBlock *b = indextoblock(i);
  return b->textcomparechar(i, 10) ? b->getcharsize() : 0;
}

bool DzParagraph::insertstring(DzSlice slice, uint32_t *breaks) {
  if (breaks != nullptr)
    *breaks = 0;
  if (!hasruns())
    makedefault();
  if ((uint32_t)textsize + slice.len <= DZ_PARAGRAPH_INSERTMAX)
    return insertdirect(slice);
  // Too long for one paragraph: the text after the caret goes into a
  // paragraph of its own, the text fills paragraphs up to the limit one
  // line at a time, a line longer than the room left going on in a new
  // paragraph, and the last paragraph takes the text after the caret back
  // when it has room for it. Nothing is left out.
  // the characters are as wide as those of the run that takes them
  uint16_t cs = insertrun(std::min(focusedindex, textsize))->getcharsize();
  split();
  DzParagraph *tail = next();
  DzParagraph *p = this;
  p->focusedindex = p->textsize;
  while (slice.len) {
    uint32_t lf = 0;
    while (lf + cs <= slice.len &&
           !(cs == 1 ? slice.ptr[lf] == '\n'
                     : slice.ptr[lf] == '\n' && slice.ptr[lf + 1] == 0))
      lf += cs;
    bool last = lf + cs > slice.len;
    uint32_t line = std::min(lf, (uint32_t)slice.len);
    // a paragraph may already hold more than an insertion makes (setting
    // the text fills one further): it then takes nothing more
    uint32_t room = p->textsize < DZ_PARAGRAPH_INSERTMAX
                        ? DZ_PARAGRAPH_INSERTMAX - p->textsize
                        : 0;
    room -= room % cs;
    if (line > room) {
      // the line goes on in a paragraph of its own
      p->insertdirect(DzSlice(slice.ptr, room));
      p->focusedindex = p->textsize;
      p->split();
      if (breaks != nullptr)
        ++*breaks;
      p = p->next();
      slice = DzSlice(slice.ptr + room, slice.len - room);
      continue;
    }
    // the whole line; its line feed starts the next paragraph
    if (line != 0)
      p->insertdirect(DzSlice(slice.ptr, line));
    if (last)
      break;
    p->focusedindex = p->textsize;
    p->split();
    p = p->next();
    slice = DzSlice(slice.ptr + line + cs, slice.len - line - cs);
  }
  // the caret goes to the end of the text, where the text after it joins
  uint16_t caret = p->textsize;
  if (p->join()) {
    p->focusedindex = caret;
  } else {
    if (breaks != nullptr)
      ++*breaks;
    p = tail;
    p->focusedindex = 0;
  }
  for (DzParagraph *q = this;; q = q->next()) {
    if (q != p)
      q->focusedindex = 0;
    q->startindex = q->endindex = q->anchorindex = q == p ? q->focusedindex
                                                          : 0xffff;
    if (q == p)
      break;
  }
  return true;
}

DzBlock *DzParagraph::insertrun(uint16_t caret) {
  DzBlock *r = indextoblock(caret);
  if (r->size > 0)
    r = indextoblock(caret ? (uint16_t)(caret - 1) : 0);
  return r;
}

bool DzParagraph::twobyteat(uint16_t caret) {
  if (!hasruns())
    makedefault();
  DzBlock *r = insertrun(std::min(caret, textsize));
  return (r->flags & (BF_UNICODE | BF_IMAGE)) == BF_UNICODE;
}

bool DzParagraph::insertdirect(DzSlice slice) {
  uint16_t caret = std::min(focusedindex, textsize);
  uint16_t len = (uint16_t)slice.len;
  DzBlock *r = insertrun(caret);
  if (r->flags & BF_IMAGE) {
    // Text never goes into an image run: a new empty run beside it takes it.
    DzBlock *copy = new DzBlock(*r);
    if (opened)
      copy->open();
    copy->setindex(text, caret, 0);
    if (r->end() <= caret)
      r->insertafter(copy);
    else if (r == blocks())
      copy->prependto(blocks());
    else
      r->prev()->insertafter(copy);
    r = copy;
  }
  if ((uint32_t)textsize + len + 1 > buffersize) {
    uint16_t newsize = roundedsize((uint32_t)textsize + len);
    text = textresize(text, buffersize, textsize, newsize);
    buffersize = newsize;
  }
  memmove(text + caret + len, text + caret, textsize - caret);
  if (len)
    memcpy(text + caret, slice.ptr, len);
  textsize = (uint16_t)(textsize + len);
  // the run that took the bytes has a tab when it had one or they bring
  // one: its whole text is not read again (a two-byte run's is)
  if (r->flags & BF_UNICODE) {
    r->moveindex(text, 0, len);
  } else {
    bool tab = (r->flags & BF_HASTAB) ||
               (len != 0 && memchr(slice.ptr, '\t', len) != nullptr);
    r->moveindex(nullptr, 0, len);
    if (tab)
      r->flags |= BF_HASTAB;
  }
  for (DzBlock *b = r->next(); b != blocks(); b = b->next())
    b->moveindex(text, len, 0);
  if (opened && single)
    markone();
  else if (opened && lines)
    indextoline(caret)->makedirty();
  // Line feeds start new paragraphs.
  DzParagraph *p = this;
  uint32_t from = caret, stop = (uint32_t)caret + len;
  bool didsplit = false;
  while (from < stop) {
    const char *hit = (const char *)memchr(p->text + from, '\n', stop - from);
    if (!hit)
      break;
    uint16_t at = (uint16_t)(hit - p->text);
    DzBlock *b = p->indextoblock(at);
    uint16_t lf = b->alignindex(at);
    if (!b->textcomparechar(lf, 10)) {
      from = at + 1u;
      continue;
    }
    uint16_t lfsize = b->getcharsize();
    p->focusedindex = lf;
    p->split();
    didsplit = true;
    stop -= lf + lfsize;
    from = 0;
    p = p->next();
  }
  if (didsplit) {
    p->focusedindex = p->startindex = p->endindex = p->anchorindex =
        (uint16_t)stop;
    focusedindex = 0;
    startindex = endindex = anchorindex = 0xffff;
  } else
    focusedindex = startindex = endindex = anchorindex = (uint16_t)(caret +
                                                                    len);
  state = 0;
  return didsplit;
}

void DzParagraph::deletestring(uint16_t start, uint16_t end) {
  if (!hasruns())
    makedefault();
  if (end > textsize || start >= end)
    return;
  DzBlock *sb = indextoblock(start);
  DzBlock *eb = indextoblock(end);
  uint16_t n = (uint16_t)(end - start);
  if (focusedindex >= end)
    focusedindex = (uint16_t)(focusedindex - n);
  else if (focusedindex > start)
    focusedindex = start;
  startindex = endindex = anchorindex = focusedindex;
  // the text moves first: the runs read their tab bits from it
  memmove(text + start, text + end, textsize - end);
  textsize = (uint16_t)(textsize - n);
  if (sb == eb)
    sb->moveindex(text, 0, -n);
  else {
    DzBlock *b = sb;
    if (sb->index < start) {
      sb->setindex(text, sb->index, (uint16_t)(start - sb->index));
      b = sb->next();
    }
    while (b != eb) {
      DzBlock *next = b->next();
      dropblock(this, b);
      b = next;
    }
    eb->setindex(text, start, (uint16_t)(eb->end() - end));
  }
  for (DzBlock *b = eb->next(); b != blocks(); b = b->next())
    b->moveindex(text, -n, 0);
  removeemptyblocks();
}

void DzParagraph::split() {
  if (!hasruns())
    makedefault();
  uint16_t caret = std::min(focusedindex, textsize);
  DzBlock *r = indextoblock(caret);
  uint16_t d = linefeedat(caret);
  DzParagraph *np = new DzParagraph(parent);
  // The new paragraph takes the old buffer, this one a new one.
  char *head = textalloc(caret);
  memcpy(head, text, caret);
  np->text = text;
  np->buffersize = buffersize;
  np->textsize = (uint16_t)(textsize - caret);
  memmove(np->text, np->text + caret, np->textsize);
  text = head;
  buffersize = caret ? caret : 1;
  textsize = caret;
  // The run at the caret is cut in two; the second part and the runs after
  // it move to the new paragraph.
  uint16_t rend = r->end();
  DzBlock *copy = new DzBlock(*r);
  copy->parent = np;
  copy->setindex(np->text, 0, (uint16_t)(rend - caret));
  DzBlock *after = r->next() == blocks() ? nullptr : r->next();
  r->setindex(text, r->index, (uint16_t)(caret - r->index));
  if (after) {
    DzBlock *first = blocks();
    first->splitat(after);  // this ring ends with r, the other starts at after
    np->blocks() = after;
    DzBlock *b = after;
    do {
      b->parent = np;
      b->moveindex(np->text, -caret, 0);
      b->setindex(np->text, b->index, b->size);
      b = b->next();
    } while (b != after);
  }
  copy->prependto(np->blocks());
  if (opened) {
    np->opened = 1;
    copy->open();
  }
  insertafter(np);
  deletelines();
  if (d) {
    np->deletestring(0, d);
  }
  np->focusedindex = 0;
  np->startindex = np->endindex = np->anchorindex = 0xffff;
}

bool DzParagraph::join() {
  DzParagraph *n = next();
  if (n == this)
    return false;
  if (!hasruns())
    makedefault();
  if (!n->hasruns())
    n->makedefault();
  if ((uint32_t)textsize + n->textsize > DZ_PARAGRAPH_INSERTMAX)
    return false;
  blocks();  // a kept run is made while it spans the text
  uint16_t old = textsize;
  if ((uint32_t)textsize + n->textsize + 1 > buffersize) {
    uint16_t newsize = roundedsize((uint32_t)textsize + n->textsize);
    text = textresize(text, buffersize, textsize, newsize);
    buffersize = newsize;
  }
  memcpy(text + textsize, n->text, n->textsize);
  textsize = (uint16_t)(textsize + n->textsize);
  focusedindex = old;
  DzBlock *nb = n->blocks();
  n->blocks() = nullptr;
  DzBlock *b = nb;
  do {
    b->parent = this;
    b->moveindex(text, old, 0);
    b = b->next();
  } while (b != nb);
  blocks()->prev()->insertafter(nb);
  // The moved runs were opened with the other paragraph.
  if (n->opened && !opened) {
    b = nb;
    do {
      b->close();
      b = b->next();
    } while (b != blocks());
  } else if (opened && !n->opened) {
    b = nb;
    do {
      b->open();
      b = b->next();
    } while (b != blocks());
  }
  n->opened = 0;
  delete n;
  removeemptyblocks();
  deletelines();
  return true;
}

DzParagraph *DzParagraph::copystring(uint16_t start, uint16_t end) {
  uint16_t size = gettextsize();
  end = std::min(end, size);
  start = std::min(start, end);
  DzParagraph *copy = new DzParagraph(*this);
  if (end != size) {
    copy->focusedindex = end;
    copy->split();
    delete copy->next();
  }
  if (start != 0) {
    copy->focusedindex = start;
    copy->split();
    DzParagraph *head = copy;
    copy = copy->next();
    delete head;
  }
  copy->focusedindex = 0;
  copy->startindex = copy->endindex = copy->anchorindex = 0xffff;
  return copy;
}

DzParagraph *DzParagraph::splitoff() {
  if (focusedindex >= gettextsize())
    return nullptr;
  split();
  DzParagraph *n = next();
  DzParagraph *head = n;
  n->remove(head);
  return n;
}

void DzParagraph::deleteselection() {
  if (startindex != endindex && startindex != 0xffff && endindex != 0xffff) {
    focusedindex = startindex;
    deletestring(startindex, endindex);
  }
  state = 0;
  startindex = endindex = anchorindex = 0xffff;
}

void DzParagraph::setatts(uint16_t start, uint16_t end, uint16_t property,
                          const char *value, uint16_t size, uint16_t style,
                          const DzColor *colour, const char *colourname,
                          int16_t shift, DzRunShare *share) {
  if (!hasruns())
    makedefault();
  end = std::min(end, textsize);
  if (start > end)
    return;
  // A kept plain run that takes the font record of the edit whole stays
  // kept, with the record (the run's setatts, open again if it was).
  if ((keptrun & PR_FONT) == 0 && keptrun != 0 && start == 0 &&
      end == textsize && share != nullptr && share->have &&
      share->atts != nullptr &&
      (property == P_RUN_TEXTSIZE || property == P_RUN_TEXTSTYLE ||
       (property == P_RUN_TEXTFONT && value != nullptr && *value)) &&
      (share->unicode != 0) == ((keptrun & PR_UNICODE) != 0)) {
    DzAttsRef record;
    record.share(share->atts);
    keptatts = record.release();
    keptrun |= PR_FONT;
    return;
  }
  // one run: nothing to merge, and it holds start (a long styled range
  // meets mostly such paragraphs)
  DzBlock *r = blocks();
  if (r->next() != r) {
    mergeblocks();
    r = indextoblock(start);
  }
  applyatts(r, start, end, property, value, size, style, colour, colourname,
            shift, share);
}

void DzParagraph::setattsinorder(DzAttsOrder &order, uint16_t start,
                                 uint16_t end, uint16_t property,
                                 const char *value, uint16_t size,
                                 uint16_t style, const DzColor *colour,
                                 const char *colourname, int16_t shift) {
  if (!hasruns())
    makedefault();
  end = std::min(end, textsize);
  if (start > end)
    return;
  // Only the runs about the range set last can have become equal: the rest
  // were merged before that call and have not changed since.
  if (order.started)
    mergeblocksover(order.start, order.end);
  else
    mergeblocks();
  order.started = true;
  order.start = start;
  order.end = end;
  applyatts(indextoblockfromend(start), start, end, property, value, size,
            style, colour, colourname, shift);
}

void DzParagraph::applyatts(DzBlock *r, uint16_t start, uint16_t end,
                            uint16_t property, const char *value, uint16_t size,
                            uint16_t style, const DzColor *colour,
                            const char *colourname, int16_t shift,
                            DzRunShare *share) {
  for (;;) {
    uint16_t ri = r->index, rs = r->size;
    if (ri < start) {
      DzBlock *copy = new DzBlock(*r);
      copy->freerefs();
      r->insertafter(copy);
      r->setindex(text, ri, (uint16_t)(start - ri));
      copy->setindex(text, start, (uint16_t)(ri + rs - start));
      r = copy;
      ri = r->index;
      rs = r->size;
    } else
      r->close();
    if (ri + rs > end) {
      DzBlock *copy = new DzBlock(*r);
      copy->freerefs();
      if (opened)
        copy->open();
      r->insertafter(copy);
      r->setindex(text, ri, (uint16_t)(end - ri));
      copy->setindex(text, end, (uint16_t)(ri + rs - end));
    }
    bool last = ri + rs >= end;
    bool shared = false;
    switch (property) {
    case P_RUN_FORECOLOR:
    case P_RUN_BACKCOLOR:
      r->setcolor(property, colour, colourname);
      break;
    case P_RUN_TEXTSHIFT:
      r->setshift(shift);
      break;
    case P_RUN_IMAGESOURCE: {
      r->setatts(property, value, size, style);
      DzBlock *after = new DzBlock(*r);
      after->freerefs();
      if (opened)
        after->open();
      after->setindex(text, end, 0);
      r->insertafter(after);
      last = true;  // the image stands for one character
      break;
    }
    default:
      shared = r->setatts(property, value, size, style, share);
    }
    if (opened && shared && r->opened == 0)
      r->openshared();
    else if (opened)
      r->open();
    if (last)
      break;
    r = r->next();
  }
}
