// The paragraphs a field shows, indexed by number and text offset.
#include "text/paragraphindex.h"

#include <algorithm>
#include <cstring>

#include "text/block.h"
#include "text/paragraph.h"

namespace {

// A block holds at most MOST paragraphs (its places fit POS_BITS); a
// build fills each to FILL, leaving room for inserts; an edit leaves none
// below LEAST while there is another block to join.
const uint32_t POS_BITS = 8;
const uint32_t MOST = 1u << POS_BITS;
const uint32_t FILL = MOST * 3 / 4;
const uint32_t LEAST = MOST / 4;
const uint32_t MOST_IDS = 1u << (32 - POS_BITS);

uint32_t encode(uint32_t id, uint32_t pos) { return id << POS_BITS | pos; }

// Fenwick trees over the blocks, values from slot 0 at [1].
uint32_t prefix(const std::vector<uint32_t> &tree, size_t n) {
  uint32_t sum = 0;
  for (size_t i = n; i > 0; i &= i - 1)
    sum += tree[i];
  return sum;
}

void addto(std::vector<uint32_t> &tree, size_t slot, int64_t delta) {
  for (size_t i = slot + 1; i < tree.size(); i += i & (~i + 1))
    tree[i] = (uint32_t)(tree[i] + delta);
}

// The slot of the block that holds value (below the total), and what the
// blocks before it hold taken from value.
size_t descend(const std::vector<uint32_t> &tree, uint32_t &value) {
  size_t n = tree.size() - 1, pos = 0, step = 1;
  while (step * 2 <= n)
    step *= 2;
  // without branches: a random look would mispredict half the steps
  for (; step != 0; step /= 2) {
    size_t next = pos + step;
    uint32_t t = tree[next <= n ? next : n];
    bool take = next <= n && t <= value;
    pos = take ? next : pos;
    value -= take ? t : 0;
  }
  return pos;
}

}  // namespace

bool DzParagraphIndex::haswide(DzParagraph *p) {
  if (!p->mixedruns())
    return false;
  DzBlock *b = p->blocks();
  if (b != nullptr)
    do {
      if (b->flags & BF_UNICODE)
        return true;
      b = b->next();
    } while (b != p->blocks());
  return false;
}

void DzParagraphIndex::clear() {
  if (d)
    d.reset(new Data);
}

void DzParagraphIndex::build(DzParagraph *head) {
  begin();
  if (head != nullptr) {
    DzParagraph *p = head;
    do {
      push(p);
      p = p->next();
    } while (p != head);
  }
  finish();
}

void DzParagraphIndex::begin(uint32_t expected) {
  d.reset(new Data);
  d->blocks.reserve(expected / FILL + 1);
}

// A new empty block at slot, with an id of its own.
DzParagraphIndex::Block &DzParagraphIndex::newblock(size_t slot) {
  auto b = std::make_unique<Block>();
  if (!d->freeids.empty()) {
    b->id = d->freeids.back();
    d->freeids.pop_back();
    d->byid[b->id] = b.get();
  } else {
    b->id = (uint32_t)d->byid.size();
    d->byid.push_back(b.get());
  }
  Block &made = *b;
  d->blocks.insert(d->blocks.begin() + (ptrdiff_t)slot, std::move(b));
  return made;
}

// The last block of a build while it holds fewer than FILL paragraphs,
// else a new one after it, with room for FILL.
DzParagraphIndex::Block &DzParagraphIndex::buildblock() {
  if (d->blocks.empty() || d->blocks.back()->size() == FILL) {
    Block &made = newblock(d->blocks.size());
    made.paras.reserve(FILL);
    made.wide.reserve(FILL);
    made.starts.reserve(FILL + 1);
  }
  return *d->blocks.back();
}

// p added at the end of block b with its flag; answers its bytes.
uint32_t DzParagraphIndex::addlast(Block &b, DzParagraph *p, uint8_t wide) {
  b.paras.push_back(p);
  b.wide.push_back(wide);
  d->widecount += wide;
  uint32_t size = p->gettextsize() + 1u;
  b.starts.push_back(b.starts.back() + size);
  return size;
}

// The block of d's holding p, with p's place in it; none when p is not
// one of its paragraphs.
const DzParagraphIndex::Block *
DzParagraphIndex::blockof(const Data &x, const DzParagraph *p, uint32_t &pos) {
  uint32_t id = p->indexno >> POS_BITS;
  pos = p->indexno & (MOST - 1);
  const Block *b = id < x.byid.size() ? x.byid[id] : nullptr;
  return b != nullptr && pos < b->size() && b->paras[pos] == p ? b : nullptr;
}

void DzParagraphIndex::push(DzParagraph *p) {
  Block &b = buildblock();
  p->indexno = encode(b.id, b.size());
  addlast(b, p, haswide(p));
}

void DzParagraphIndex::finish() {
  remakedirectory();
  // beyond the ids a paragraph can hold (no field has so many lines) the
  // index stays empty and the field walks its ring
  d->valid = d->byid.size() <= MOST_IDS;
}

// The blocks' slots, the trees and the totals, made again from the blocks
// in linear time.
void DzParagraphIndex::remakedirectory() {
  d->seen.block = nullptr;
  auto &blocks = d->blocks;
  size_t n = blocks.size();
  auto &counts = d->counttree, &bytes = d->bytetree;
  counts.assign(n + 1, 0);
  bytes.assign(n + 1, 0);
  d->total = d->bytes = 0;
  for (size_t i = 1; i <= n; i++) {
    Block &b = *blocks[i - 1];
    b.slot = (uint32_t)(i - 1);
    counts[i] += b.size();
    bytes[i] += b.starts.back();
    d->total += b.size();
    d->bytes += b.starts.back();
    // each node takes its share into its parent: a tree in linear time
    size_t parent = i + (i & (~i + 1));
    if (parent <= n) {
      counts[parent] += counts[i];
      bytes[parent] += bytes[i];
    }
  }
}

DzParagraphIndex::Place DzParagraphIndex::locate(uint32_t k) const {
  Data::Seen &seen = d->seen;
  uint32_t within = k - seen.first;  // past every place when k is before
  if (seen.block != nullptr && within < seen.block->size())
    return {seen.slot, within};
  uint32_t rem = k;
  size_t slot = d->blocks.size() == 1 ? 0 : descend(d->counttree, rem);
  seen.block = d->blocks[slot].get();
  seen.slot = slot;
  seen.first = k - rem;
  seen.bytesknown = false;
  return {slot, rem};
}

// The number of the first paragraph of the block at slot.
uint32_t DzParagraphIndex::firstof(size_t slot) const {
  const Data::Seen &seen = d->seen;
  if (seen.block != nullptr && seen.slot == slot)
    return seen.first;
  return prefix(d->counttree, slot);
}

// The bytes of the blocks before slot.
uint32_t DzParagraphIndex::bytesbefore(size_t slot) const {
  Data::Seen &seen = d->seen;
  if (seen.block == nullptr || seen.slot != slot)
    return prefix(d->bytetree, slot);
  if (!seen.bytesknown) {
    seen.bytes = prefix(d->bytetree, slot);
    seen.bytesknown = true;
  }
  return seen.bytes;
}

DzParagraph *DzParagraphIndex::at(uint32_t k) const {
  if (k == 0)
    return d->blocks[0]->paras[0];
  Place at = locate(k);
  return d->blocks[at.slot]->paras[at.pos];
}

void DzParagraphIndex::walkstart(uint32_t offset, bool scriptunits, uint32_t &k,
                                 uint32_t &chars, uint32_t &bytes) const {
  k = chars = bytes = 0;
  if (!valid() || d->total == 0)
    return;
  for (size_t slot = 0; slot < d->blocks.size(); slot++) {
    const Block &b = *d->blocks[slot];
    uint32_t blockbytes = b.starts.back(), blockchars = blockbytes;
    if (memchr(b.wide.data(), 1, b.wide.size()) != nullptr)
      for (uint32_t i = 0; i < b.size(); i++)
        if (b.wide[i])
          blockchars -= (uint32_t)(b.paras[i]->gettextsize() -
                                   b.paras[i]->gettextlength());
    uint32_t before = scriptunits ? chars : bytes;
    if (offset < before + (scriptunits ? blockchars : blockbytes) ||
        slot + 1 == d->blocks.size())
      return;
    chars += blockchars;
    bytes += blockbytes;
    k += b.size();
  }
}

uint32_t DzParagraphIndex::startof(uint32_t k) const {
  if (k == 0 || !valid())
    return 0;
  if (k >= d->total)
    return d->bytes;
  Place at = locate(k);
  return bytesbefore(at.slot) + d->blocks[at.slot]->starts[at.pos];
}

uint32_t DzParagraphIndex::find(uint32_t offset) const {
  if (!valid() || d->total == 0)
    return 0;
  if (offset >= d->bytes)
    return d->total - 1;
  // the block seen last, when it holds the offset; else the tree's
  Data::Seen &seen = d->seen;
  if (!(seen.block != nullptr && seen.bytesknown && offset >= seen.bytes &&
        offset - seen.bytes < seen.block->starts.back())) {
    uint32_t rem = offset;
    size_t slot = descend(d->bytetree, rem);
    seen.block = d->blocks[slot].get();
    seen.slot = slot;
    seen.first = prefix(d->counttree, slot);
    seen.bytes = offset - rem;
    seen.bytesknown = true;
    seen.pos = 0;
  }
  offset -= seen.bytes;
  const Block &b = *seen.block;
  // the paragraph found last or the next (a walk of the text in order),
  // else the last one that begins at or before the offset
  uint32_t pos = seen.pos;
  if (pos < b.size() && b.starts[pos] <= offset) {
    if (offset >= b.starts[pos + 1])
      pos++;
    if (pos < b.size() && offset >= b.starts[pos + 1])
      pos = b.size();
  } else {
    pos = b.size();
  }
  if (pos == b.size()) {
    auto begins = b.starts.begin();
    pos = (uint32_t)(std::upper_bound(begins, begins + b.size(), offset) -
                     begins) -
          1;
  }
  seen.pos = pos;
  return seen.first + pos;
}

bool DzParagraphIndex::numberof(const DzParagraph *p, uint32_t &k) const {
  uint32_t pos;
  const Block *b = valid() && p != nullptr ? blockof(*d, p, pos) : nullptr;
  if (b == nullptr)
    return false;
  k = firstof(b->slot) + pos;
  return true;
}

bool DzParagraphIndex::reordered(DzParagraph *const *order, uint32_t count) {
  if (!valid() || count != d->total) {
    clear();
    return false;
  }
  // One pass in the new order, each paragraph's flag taken from its old
  // place: after a sort the paragraphs lie all over memory, and asking
  // each for its runs would wait on them again.
  std::unique_ptr<Data> was = std::move(d);
  begin(count);
  const uint32_t ahead = 16;  // the paragraphs asked for this far ahead
  for (uint32_t i = 0; i < count; i++) {
    if (i + ahead < count)
      __builtin_prefetch(order[i + ahead], 1);
    DzParagraph *p = order[i];
    uint32_t pos;
    const Block *old = blockof(*was, p, pos);
    if (old == nullptr) {
      // not one of the paragraphs indexed: the rest keep their old
      // numbers, which no longer name them
      clear();
      return false;
    }
    addlast(buildblock(), p, old->wide[pos]);
  }
  // the numbers change only once every paragraph was found in the old
  // index, which they name until then
  for (auto &b : d->blocks)
    renumber(*b, 0);
  finish();
  return true;
}

void DzParagraphIndex::restyled(uint32_t k) {
  if (!valid() || k >= d->total)
    return;
  Place at = locate(k);
  Block &b = *d->blocks[at.slot];
  d->widecount -= b.wide[at.pos];
  b.wide[at.pos] = haswide(b.paras[at.pos]);
  d->widecount += b.wide[at.pos];
}

// The indexno of each paragraph of b from place from on.
void DzParagraphIndex::renumber(Block &b, uint32_t from) const {
  for (uint32_t i = from; i < b.size(); i++)
    b.paras[i]->indexno = encode(b.id, i);
}

// After the block at slot changed by count paragraphs and bytes bytes:
// the block seen last keeps its first number and byte when it lies at or
// before slot, and moves with them after it.
void DzParagraphIndex::shifted(size_t slot, int64_t count, int64_t bytes) {
  Data::Seen &seen = d->seen;
  addto(d->counttree, slot, count);
  addto(d->bytetree, slot, bytes);
  d->total = (uint32_t)(d->total + count);
  d->bytes = (uint32_t)(d->bytes + bytes);
  if (seen.block != nullptr && seen.slot > slot) {
    seen.first = (uint32_t)(seen.first + count);
    seen.bytes = (uint32_t)(seen.bytes + bytes);
  }
}

void DzParagraphIndex::replaced(uint32_t k, uint32_t removed, uint32_t added) {
  if (!valid() || (uint64_t)k + 1 + removed > d->total) {
    clear();
    return;
  }
  Place at = locate(k);
  Block &b = *d->blocks[at.slot];
  DzParagraph *p = b.paras[at.pos];
  d->widecount -= b.wide[at.pos];
  b.wide[at.pos] = haswide(p);
  d->widecount += b.wide[at.pos];
  int64_t grown = (int64_t)p->gettextsize() + 1 -
                  (b.starts[at.pos + 1] - b.starts[at.pos]);
  if (grown != 0) {
    for (uint32_t i = at.pos + 1; i <= b.size(); i++)
      b.starts[i] = (uint32_t)(b.starts[i] + grown);
    shifted(at.slot, 0, grown);
  }
  if (removed == 0 && added == 0)
    return;
  if (removed == 0 && k + 1 == d->total)
    appended(p, added);
  else if (!editinplace(at, removed, added))
    editblocks(at, removed, added);
}

// replaced's paragraphs added after the last one: each goes at the end of
// the last block, or of a new one after it when that is full; the trees
// grow as they grow with the blocks, without being made again.
void DzParagraphIndex::appended(DzParagraph *p, uint32_t added) {
  DzParagraph *q = p;
  for (uint32_t j = 0; j < added; j++) {
    q = q->next();
    if (d->blocks.back()->size() == MOST) {
      if (d->byid.size() >= MOST_IDS && d->freeids.empty()) {
        clear();
        return;
      }
      Block &b = newblock(d->blocks.size());
      b.slot = (uint32_t)(d->blocks.size() - 1);
      // the new node of each tree sums its range from the nodes below
      for (std::vector<uint32_t> *tree : {&d->counttree, &d->bytetree}) {
        size_t i = tree->size();
        uint32_t sum = 0;
        for (size_t c = i - 1, low = i - (i & (~i + 1)); c > low; c &= c - 1)
          sum += (*tree)[c];
        tree->push_back(sum);
      }
    }
    Block &b = *d->blocks.back();
    q->indexno = encode(b.id, b.size());
    shifted(b.slot, 1, addlast(b, q, haswide(q)));
  }
}

// replaced's paragraphs gone and come when all of them lie in the block
// of the paragraph at at, which keeps between LEAST and MOST paragraphs
// (or is the only block): the block alone changes. False, nothing
// changed, otherwise.
bool DzParagraphIndex::editinplace(Place at, uint32_t removed, uint32_t added) {
  Block &b = *d->blocks[at.slot];
  uint32_t from = at.pos + 1;
  uint64_t size = (uint64_t)b.size() - removed + added;
  if ((uint64_t)from + removed > b.size() || size > MOST ||
      (size < LEAST && d->blocks.size() > 1))
    return false;
  uint32_t gonebytes = b.starts[from + removed] - b.starts[from];
  for (uint32_t i = from; i < from + removed; i++)
    d->widecount -= b.wide[i];
  b.paras.erase(b.paras.begin() + from, b.paras.begin() + from + removed);
  b.wide.erase(b.wide.begin() + from, b.wide.begin() + from + removed);
  b.starts.erase(b.starts.begin() + from + 1,
                 b.starts.begin() + from + 1 + removed);
  // the added paragraphs follow the edited one in the ring; starts[from]
  // stands, and each later start moves by what came and went
  b.paras.insert(b.paras.begin() + from, added, nullptr);
  b.wide.insert(b.wide.begin() + from, added, 0);
  b.starts.insert(b.starts.begin() + from + 1, added, 0);
  DzParagraph *q = b.paras[at.pos];
  for (uint32_t j = from; j < from + added; j++) {
    b.paras[j] = q = q->next();
    b.wide[j] = haswide(q);
    d->widecount += b.wide[j];
    b.starts[j + 1] = b.starts[j] + q->gettextsize() + 1u;
  }
  int64_t moved = (int64_t)(b.starts[from + added] - b.starts[from]) -
                  gonebytes;
  for (uint32_t i = from + added + 1; i <= b.size(); i++)
    b.starts[i] = (uint32_t)(b.starts[i] + moved);
  renumber(b, from);
  shifted(at.slot, (int64_t)added - removed, moved);
  return true;
}

// replaced's paragraphs gone and come in the general case: the blocks
// from the one of the paragraph at at to the one of the last paragraph
// removed (and a neighbour, when they would hold too few) are cut again
// into blocks of at most MOST, as even as may be, and the directory is
// made again.
void DzParagraphIndex::editblocks(Place at, uint32_t removed, uint32_t added) {
  auto &blocks = d->blocks;
  size_t first = at.slot, last = at.slot;
  if (removed != 0)
    last = locate(firstof(at.slot) + at.pos + removed).slot;
  // from: the place after the paragraph at at among the blocks taken
  size_t from = at.pos + 1, size = added;
  for (size_t s = first; s <= last; s++)
    size += blocks[s]->size();
  size -= removed;
  // too few for a block of their own: the next block (or the one before)
  // joins them
  while (size < LEAST && (last + 1 < blocks.size() || first > 0)) {
    if (last + 1 < blocks.size()) {
      size += blocks[++last]->size();
    } else {
      size += blocks[--first]->size();
      from += blocks[first]->size();
    }
  }
  // the paragraphs of the new blocks in order, with their flags
  std::vector<std::pair<DzParagraph *, uint8_t>> run;
  run.reserve(size);
  for (size_t s = first; s <= last; s++) {
    const Block &b = *blocks[s];
    for (uint32_t i = 0; i < b.size(); i++)
      run.emplace_back(b.paras[i], b.wide[i]);
  }
  DzParagraph *q = run[from - 1].first;
  run.erase(run.begin() + (ptrdiff_t)from,
            run.begin() + (ptrdiff_t)(from + removed));
  // the added paragraphs follow the edited one in the ring
  std::vector<std::pair<DzParagraph *, uint8_t>> come(added);
  for (uint32_t j = 0; j < added; j++) {
    q = q->next();
    come[j] = {q, haswide(q)};
  }
  run.insert(run.begin() + (ptrdiff_t)from, come.begin(), come.end());
  // the old blocks go, their ids free and their flags counted out; the
  // paragraphs are cut anew, each flag counted in again
  for (size_t s = first; s <= last; s++) {
    d->byid[blocks[s]->id] = nullptr;
    d->freeids.push_back(blocks[s]->id);
    for (uint8_t w : blocks[s]->wide)
      d->widecount -= w;
  }
  blocks.erase(blocks.begin() + (ptrdiff_t)first,
               blocks.begin() + (ptrdiff_t)(last + 1));
  size_t n = run.size(), pieces = (n + MOST - 1) / MOST;
  for (size_t j = 0, i = 0; j < pieces; j++) {
    size_t end = n * (j + 1) / pieces;
    Block &b = newblock(first + j);
    for (; i < end; i++)
      addlast(b, run[i].first, run[i].second);
    renumber(b, 0);
  }
  remakedirectory();
  if (d->byid.size() > MOST_IDS)
    clear();
}
