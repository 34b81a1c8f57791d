/*
 * Holds one card's text or hilite for a control, reads and writes it as a record, and finds a
 * card's node by its id. A field node keeps either plain text, marked by the PLAIN_TEXT bit of its
 * id word, or a ring of paragraphs. getparagraphs() turns the first form into the second and
 * clears the bit, and save() writes the form the bit names. The index puts rising ids in a sorted
 * run and the others in a hash table, and remembers the node last found or added.
 */
#include "text/carddata.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "interpreter/scrambler.h"
#include "interpreter/streamio.h"
#include "platform/streams.h"
#include "text/paragraph.h"

// Record tag of a paragraph, and the type code of the button.
enum : uint8_t { TAG_PARAGRAPH = 12 };
enum : uint16_t { CARDDATA_BUTTON_TYPE = 47 };

DzCardData *DzCardDataIndex::find(uint32_t id) const {
  if (empty() || id > d->maxid)
    return nullptr;
  // The const of find() does not reach through the pointer d, so a lookup can still note its node
  // in last.
  Data &x = *d;
  if (x.last != nullptr && x.last->getid() == id)
    return x.last;
  if (!x.runids.empty() && id >= x.runids.front()) {
    auto at = std::lower_bound(x.runids.begin(), x.runids.end(), id);
    // A miss here is not final: after inserting 10, 20 and 15 the run holds 10 and 20, the search
    // for 15 stops at 20, and the hash table has it.
    if (at != x.runids.end() && *at == id)
      return x.last = x.runnodes[(size_t)(at - x.runids.begin())];
  }
  // Without hashed nodes slots is empty, and the mask slots.size() - 1 below would wrap around.
  if (x.hashed == 0)
    return nullptr;
  // Probing goes from slot to slot until the id or a free slot turns up; it ends because insert()
  // keeps a quarter of the slots free.
  for (size_t i = x.home(id);; i = (i + 1) & (x.slots.size() - 1)) {
    DzCardData *n = x.slots[i];
    if (n == nullptr || n->getid() == id)
      return n != nullptr ? x.last = n : nullptr;
  }
}

void DzCardDataIndex::Data::hash(DzCardData *node) {
  size_t i = home(node->getid());
  while (slots[i] != nullptr)
    i = (i + 1) & (slots.size() - 1);
  slots[i] = node;
}

bool DzCardDataIndex::insert(uint32_t id, DzCardData *node) {
  // An id above maxid cannot be held yet, so it is appended without a search and the run stays
  // sorted. The id must be the node's own, as later lookups read it from the node.
  if (empty() || id > d->maxid) {
    if (!d)
      d.reset(new Data);
    d->runids.push_back(id);
    d->runnodes.push_back(node);
    d->maxid = id;
  } else {
    if (find(id) != nullptr)
      return false;
    Data &x = *d;
    // With 64 slots the 48th node still fits (192 > 192 is false) and the 49th doubles the table.
    // Every node is placed anew because its home slot depends on the table's size.
    if ((x.hashed + 1) * 4 > x.slots.size() * 3) {
      std::vector<DzCardData *> old;
      old.swap(x.slots);
      x.slots.assign(old.empty() ? 64 : old.size() * 2, nullptr);
      for (DzCardData *n : old)
        if (n != nullptr)
          x.hash(n);
    }
    x.hash(node);
    x.hashed++;
  }
  d->last = node;
  return true;
}

void carddata_freeparagraphs(DzParagraph *&ring) {
  // Takes the last paragraph each time; remove() gets the ring by reference, and the loop ends
  // once that is none.
  while (ring != nullptr) {
    DzParagraph *p = ring->prev();
    p->remove(ring);
    delete p;
  }
}

DzCardData::DzCardData(const DzCardData &src)
    : id(src.id), hilite(src.hilite),
      plain(src.plain != nullptr ? new std::string(*src.plain) : nullptr) {
  if (src.paragraphs == nullptr)
    return;
  DzParagraph *p = src.paragraphs;
  do {
    DzParagraph *copy = new DzParagraph(*p);
    copy->appendto(paragraphs);
    p = p->next();
  } while (p != src.paragraphs);
}

DzCardData::~DzCardData() { freedata(); }

void DzCardData::freedata() {
  carddata_freeparagraphs(paragraphs);
  plain.reset();
  id &= ~PLAIN_TEXT;
}

DzParagraph *DzCardData::getparagraphs() {
  if (id & PLAIN_TEXT) {
    // The text ends at its first NUL; each run of line feeds is one break.
    const char *t = plain != nullptr ? plain->data() : "";
    size_t n = plain != nullptr ? strnlen(t, plain->size()) : 0;
    size_t i = 0;
    DzParagraph *ring = nullptr;
    while (i < n) {
      // "a\n\nb\n" gives the paragraphs "a" and "b": the doubled feed is skipped at once, and
      // after the last one i equals s, which ends the loop.
      while (i < n && t[i] == '\n')
        i++;
      size_t s = i;
      while (i < n && t[i] != '\n')
        i++;
      if (i == s)
        break;
      DzParagraph *p = new DzParagraph();
      p->settext(t + s, (uint16_t)(i - s));
      p->appendto(ring);
    }
    plain.reset();
    id &= ~PLAIN_TEXT;
    paragraphs = ring;
  }
  // Also reached when the plain text was empty or held only line feeds.
  if (paragraphs == nullptr) {
    DzParagraph *p = new DzParagraph();
    p->makedefault();
    paragraphs = p;
  }
  return paragraphs;
}

void DzCardData::setparagraphs(DzParagraph *ring) {
  paragraphs = ring;
  if (plain != nullptr)  // old records only
    plain.reset();
  id &= ~PLAIN_TEXT;
}

int DzCardData::load(DzStream *stream, DzParagraphOwner *owner,
                     uint16_t ownertype, const char *version) {
  int s = io_read_uint32(id, stream);
  if (s != IO_NORMAL)
    return s;
  if (ownertype == CARDDATA_BUTTON_TYPE) {
    uint8_t h;
    if ((s = io_read_uint8(h, stream)) != IO_NORMAL)
      return s;
    hilite = h != 0;
    return IO_NORMAL;
  }
  if (id & PLAIN_TEXT) {
    // The bytes as stored (the terminator kept), so that saving writes
    // the same record back; a text of 255 bytes may have none.
    char *bytes = nullptr;
    uint32_t length = 0;
    if ((s = io_read_string(bytes, length, false, 1, stream)) != IO_NORMAL)
      return s;
    std::unique_ptr<char[]> owned(bytes);
    if (bytes != nullptr)
      plain.reset(new std::string(bytes, (size_t)length + 1));
    if (Dziostackkey != nullptr && plain != nullptr)
      plain->back() = '\0';  // the writer leaves the terminator unscrambled
    return IO_NORMAL;
  }
  for (;;) {
    uint8_t tag;
    if ((s = io_read_uint8(tag, stream)) != IO_NORMAL)
      break;
    if (tag != TAG_PARAGRAPH) {
      // The tag belongs to the record that follows, so it goes back for the caller to read.
      sys_unreadbyte(stream, tag);
      return IO_NORMAL;
    }
    DzParagraph *p = new DzParagraph(owner);
    if ((s = p->load(stream, version)) != IO_NORMAL) {
      delete p;
      break;
    }
    p->appendto(paragraphs);
  }
  // Paragraphs read before the failure are dropped too, so no partial text remains.
  carddata_freeparagraphs(paragraphs);
  return s;
}

int DzCardData::save(DzStream *stream, uint8_t tag) {
  int s = io_write_uint8(tag, stream);
  if (s == IO_NORMAL)
    s = io_write_uint32(id, stream);
  if (s != IO_NORMAL)
    return s;
  if (tag == TAG_BUTTON_CARDDATA)
    return io_write_uint8(hilite ? 1 : 0, stream);
  if (id & PLAIN_TEXT) {
    if (plain == nullptr || plain->empty())
      return io_write_uint8(0, stream);
    size_t n = plain->size();
    // "Home" with its terminator has n = 5 and is passed with length 4.
    if (plain->back() == '\0')
      return io_write_string(plain->data(), (uint32_t)(n - 1), false, 1,
                             stream);
    // A full record without terminator goes back as it came.
    if ((s = io_write_uint8((uint8_t)n, stream)) != IO_NORMAL)
      return s;
    if (Dziostackkey != nullptr) {
      std::unique_ptr<char[]> scrambled(
          cipher_scramble(DzSlice(plain->data(), (uint32_t)n), Dziostackkey));
      return io_write(scrambled.get(), 1, n, stream);
    }
    return io_write(plain->data(), 1, n, stream);
  }
  // Reads the ring directly, not through getparagraphs(), so saving a node without text writes
  // just tag and id and adds no paragraph to it.
  DzParagraph *p = paragraphs;
  if (p == nullptr)
    return IO_NORMAL;
  do {
    if ((s = p->save(stream)) != IO_NORMAL)
      return s;
    p = p->next();
  } while (p != paragraphs);
  return IO_NORMAL;
}
