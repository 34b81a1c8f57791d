// The paragraphs a field shows by number and by text offset: an array of
// the ring in order beside a Fenwick tree of their sizes (each paragraph's
// bytes and its line break), so that line k, the paragraph at an offset
// and the offset of a paragraph are found in logarithmic time where a walk
// of the ring took time in proportion to the text before them. The index
// is made on first use; an edit either tells it what changed (a paragraph
// resized, paragraphs replaced) or drops it, and the next use makes it
// again.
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
    return d && d->valid && !d->paras.empty() && d->paras[0] == head;
  }
  // Emptied; the arrays keep their room for the next build.
  void clear() {
    if (d) {
      d->valid = false;
      d->paras.clear();
      d->tree.clear();
      d->wide.clear();
      d->widecount = 0;
    }
  }
  // Indexes the ring from head (none: an empty index).
  void build(DzParagraph *head);
  // The same in steps, for a walk of the ring that is made anyway: begin,
  // push each paragraph in order, finish. expected: how many will be
  // pushed, when known (the arrays take that much at once, not twice as
  // much as they grow).
  void begin(uint32_t expected = 0);
  void push(DzParagraph *p);
  void finish();

  uint32_t count() const { return d ? (uint32_t)d->paras.size() : 0; }
  // Paragraph k, from 0 (k < count).
  DzParagraph *at(uint32_t k) const { return d->paras[k]; }
  // The text offset at which paragraph k begins (k <= count).
  uint32_t startof(uint32_t k) const;
  // The length of the text: every paragraph and a line break between two.
  uint32_t length() const { return count() == 0 ? 0 : startof(count()) - 1; }
  // The number of the paragraph holding a text offset (the last one past
  // the end).
  uint32_t find(uint32_t offset) const;
  // The number of a paragraph of the ring; false when it is not indexed.
  bool numberof(const DzParagraph *p, uint32_t &k) const;

  // Whether no paragraph holds a two-byte run: offsets in the text as
  // scripts see it (two-byte characters as one) are then the paragraphs'.
  bool plain() const { return !d || d->widecount == 0; }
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
  void add(uint32_t k, int64_t delta);
  static bool haswide(DzParagraph *p);
  // The arrays, made at the first build: a field that is never indexed (a
  // field on each of many cards) holds a pointer, not three arrays.
  struct Data {
    std::vector<DzParagraph *> paras;
    std::vector<uint8_t> wide;  // whether each holds a two-byte run
    uint32_t widecount = 0;
    std::vector<uint32_t> tree;  // Fenwick tree, tree[i] for i from 1
    bool valid = false;
  };
  std::unique_ptr<Data> d;
  bool valid() const { return d && d->valid; }
};

#endif
