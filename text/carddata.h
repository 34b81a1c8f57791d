// One card's share of a control that sits in a background: a field's text
// on that card (its paragraphs, or plain text from an old record that is
// split into paragraphs on first use) or a button's hilite. A control
// keeps a ring of them, one per card it was shown on; a field with
// sharedText keeps one node, card id 0, for every card.
#ifndef DZ_TEXT_CARDDATA_H
#define DZ_TEXT_CARDDATA_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/dllist.h"
#include "platform/cellpool.h"

struct DzStream;
class DzParagraph;
class DzParagraphOwner;

// Record tags of per-card data: a button's hilite, a field's text.
enum : uint8_t { TAG_BUTTON_CARDDATA = 9, TAG_FIELD_CARDDATA = 11 };

class DzCardData : public DzDLList {
public:
  DZ_CELL_POOLED

  // Bit of the id word: the node holds plain text not yet split.
  enum : uint32_t { PLAIN_TEXT = 0x80000000u };

  explicit DzCardData(uint32_t cardid = 0) : id(cardid) {}
  // The same id; a copy of the paragraphs (each closed), the plain text
  // or the hilite.
  DzCardData(const DzCardData &src);
  // Frees the plain text or deletes every paragraph of the ring.
  ~DzCardData() override;
  DzCardData &operator=(const DzCardData &) = delete;

  DzCardData *next() const { return static_cast<DzCardData *>(getnext()); }

  uint32_t getid() const { return id & ~PLAIN_TEXT; }
  void setid(uint32_t cardid) {
    id = (id & PLAIN_TEXT) | (cardid & ~PLAIN_TEXT);
  }

  // The paragraph ring, never none: stored plain text is split at line
  // feeds first (runs of line feeds count as one, so empty lines are not
  // kept), and a node without text gets one empty paragraph. The node
  // keeps owning the ring; the paragraphs' parent is not set here.
  DzParagraph *getparagraphs();
  // The node owns the ring from now on; the old data is not freed (the
  // caller took or freed it).
  void setparagraphs(DzParagraph *ring);
  // The ring as it is (none for a node that has none yet), nothing split.
  DzParagraph *peekparagraphs() const { return paragraphs; }

  bool gethilite() const { return hilite; }
  void sethilite(bool on) { hilite = on; }

  // The record after its tag: the id, then the hilite byte for a button
  // (owner type 47), else the plain text or the paragraph records, each
  // read with owner as its parent. A failing read answers its status and
  // keeps nothing of the text.
  int load(DzStream *stream, DzParagraphOwner *owner, uint16_t ownertype,
           const char *version);
  // The record with its tag (9 button, 11 field).
  int save(DzStream *stream, uint8_t tag);

private:
  void freedata();

  // Laid out to fill a pool cell of 48 bytes: a field on many cards keeps
  // one node on each.
  uint32_t id = 0;
  bool hilite = false;
  DzParagraph *paragraphs = nullptr;  // owned ring
  // The plain text's bytes as read, terminator kept; none once split (only
  // old records hold one).
  std::unique_ptr<std::string> plain;
};

// The nodes of a ring by card id, for a control on many cards. Nothing is
// ever taken out: the owner empties the index wherever a node leaves its
// ring or changes its id.
class DzCardDataIndex {
public:
  bool empty() const { return !d || (d->runids.empty() && d->hashed == 0); }
  void clear() { d.reset(); }
  // The node of the id, none when it has none.
  DzCardData *find(uint32_t id) const;
  // Adds the node; false (nothing added) when the id has one already.
  bool insert(uint32_t id, DzCardData *node);

private:
  // Made at the first insert: a control on one card holds a pointer.
  struct Data {
    // Nodes added in rising id order (cards made one after another) go to
    // the end of the run, searched by halving its ids: they lie together,
    // so a search reads a few cache lines and no node (nodes lie apart,
    // each read a miss). Any other node goes to the hash table: each node
    // by itself (its id read from it), a power of two of them, at most
    // three quarters used; none: a free slot.
    std::vector<uint32_t> runids;
    std::vector<DzCardData *> runnodes;
    std::vector<DzCardData *> slots;
    size_t hashed = 0;
    // The highest id held: a card made after the others has a higher one,
    // and is known to have no node without a search.
    uint32_t maxid = 0;
    // The node last found or added: a new card's text is asked for as the
    // card opens and again as a script fills it.
    DzCardData *last = nullptr;
    size_t home(uint32_t id) const {
      return (size_t)((id * 0x9E3779B1u) >> 7) & (slots.size() - 1);
    }
    void hash(DzCardData *node);
  };
  std::unique_ptr<Data> d;
};

// Deletes every paragraph of a ring and sets it to none.
void carddata_freeparagraphs(DzParagraph *&ring);

#endif
