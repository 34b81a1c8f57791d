// The paragraphs a field shows by number and by text offset: the ring in
// order, cut into blocks of at most a few hundred paragraphs, each with
// the offsets of its paragraphs within it (each paragraph's bytes and its
// line break), beside two Fenwick trees of the blocks' paragraph counts
// and byte counts. Line k, the paragraph at an offset and the offset of a
// paragraph are found in logarithmic time where a walk of the ring took
// time in proportion to the text before them; paragraphs inserted or
// removed anywhere cost the work of one block, where one array of them all
// was made again. The index is made on first use; an edit either tells it
// what changed (a paragraph resized, paragraphs replaced) or drops it, and
// the next use makes it again.
#ifndef DZ_TEXT_PARAGRAPHINDEX_H
#define DZ_TEXT_PARAGRAPHINDEX_H

#include <cstdint>
#include <memory>
#include <vector>

class DzParagraph;

class DzParagraphIndex {
public:
  // Whether the index holds the ring that begins at head.
  bool holds(const DzParagraph *head) const {
    return valid() && d->total != 0 && at(0) == head;
  }
  // Emptied.
  void clear();
  // Indexes the ring from head (none: an empty index).
  void build(DzParagraph *head);
  // The same in steps, for a walk of the ring that is made anyway: begin,
  // push each paragraph in order, finish. expected: how many will be
  // pushed, when known.
  void begin(uint32_t expected = 0);
  void push(DzParagraph *p);
  void finish();

  uint32_t count() const { return valid() ? d->total : 0; }
  // Paragraph k, from 0 (k < count).
  DzParagraph *at(uint32_t k) const;
  // The text offset at which paragraph k begins (k <= count).
  uint32_t startof(uint32_t k) const;
  // The length of the text: every paragraph and a line break between two.
  uint32_t length() const { return count() == 0 ? 0 : d->bytes - 1; }
  // The number of the paragraph holding a text offset (the last one past
  // the end).
  uint32_t find(uint32_t offset) const;
  // The number of a paragraph of the ring; false when it is not indexed.
  bool numberof(const DzParagraph *p, uint32_t &k) const;

  // Whether no paragraph holds a two-byte run: offsets in the text as
  // scripts see it (two-byte characters as one) are then the paragraphs'.
  bool plain() const { return !d || d->widecount == 0; }
  // Where a walk of the ring for an offset may start: the first paragraph
  // k of the block holding the offset (the last block past the end), with
  // the offsets at which k begins in the text as scripts read it (chars)
  // and in bytes. scriptunits: the offset counts a two-byte character as
  // one. Blocks without a two-byte run are passed by their byte counts.
  void walkstart(uint32_t offset, bool scriptunits, uint32_t &k,
                 uint32_t &chars, uint32_t &bytes) const;
  // Paragraph k changed size, and the removed paragraphs after it gave
  // way to the added ones that now follow it in the ring.
  void replaced(uint32_t k, uint32_t removed, uint32_t added);
  // The same paragraphs now lie in the order given (a sort): the index
  // follows without asking each whether it holds a two-byte run. False,
  // the index emptied, when it did not hold exactly them.
  bool reordered(DzParagraph *const *order, uint32_t count);
  // Paragraph k's runs changed, not its text: whether it holds a two-byte
  // run is read again (a font may have made one).
  void restyled(uint32_t k);

private:
  // A run of paragraphs in order: starts[i] is where paragraph i begins
  // in the block, starts[size] the block's bytes. A paragraph's indexno
  // holds its block's id and its place in the block (see encode).
  struct Block {
    std::vector<DzParagraph *> paras;
    std::vector<uint32_t> starts{0};
    std::vector<uint8_t> wide;  // whether each holds a two-byte run
    uint32_t id = 0;            // its entry in Data::byid
    uint32_t slot = 0;          // its place in Data::blocks
    uint32_t size() const { return (uint32_t)paras.size(); }
  };
  // The arrays, made at the first build: a field that is never indexed (a
  // field on each of many cards) holds a pointer, not the blocks.
  struct Data {
    std::vector<std::unique_ptr<Block>> blocks;  // in order, none empty
    std::vector<Block *> byid;                   // by id; none for a free id
    std::vector<uint32_t> freeids;
    // Fenwick trees of the blocks' paragraphs and bytes, [i] for i from 1
    std::vector<uint32_t> counttree, bytetree;
    uint32_t total = 0;  // paragraphs
    uint32_t bytes = 0;  // their bytes and line breaks
    uint32_t widecount = 0;
    bool valid = false;
    // The block located last, for the next look in the same one (a walk
    // of lines in order, a line's start after its number): its slot, its
    // first paragraph's number, when bytesknown its first byte, and the
    // place find gave last. Any change of the blocks forgets it.
    struct Seen {
      const Block *block = nullptr;  // none: nothing seen
      size_t slot = 0;
      uint32_t first = 0;
      uint32_t bytes = 0;
      uint32_t pos = 0;
      bool bytesknown = false;
    } seen;
  };
  struct Place {
    size_t slot;   // the block's place in order
    uint32_t pos;  // the paragraph's place in its block
  };
  static bool haswide(DzParagraph *p);
  Place locate(uint32_t k) const;
  uint32_t firstof(size_t slot) const;
  uint32_t bytesbefore(size_t slot) const;
  void shifted(size_t slot, int64_t count, int64_t bytes);
  void appended(DzParagraph *p, uint32_t added);
  bool editinplace(Place at, uint32_t removed, uint32_t added);
  void editblocks(Place at, uint32_t removed, uint32_t added);
  void renumber(Block &b, uint32_t from) const;
  Block &buildblock();
  uint32_t addlast(Block &b, DzParagraph *p, uint8_t wide);
  static const Block *blockof(const Data &x, const DzParagraph *p,
                              uint32_t &pos);
  void remakedirectory();
  Block &newblock(size_t slot);
  std::unique_ptr<Data> d;
  bool valid() const { return d && d->valid; }
};

#endif
