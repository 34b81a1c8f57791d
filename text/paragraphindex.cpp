// The paragraphs a field shows, indexed by number and text offset.
#include "text/paragraphindex.h"

#include "text/block.h"
#include "text/paragraph.h"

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
  if (!d)
    d.reset(new Data);
  auto &paras = d->paras;
  auto &wide = d->wide;
  auto &tree = d->tree;
  paras.clear();
  wide.clear();
  d->widecount = 0;
  tree.assign(1, 0);
  d->valid = false;
  if (expected != 0) {
    paras.reserve(expected);
    wide.reserve(expected);
    tree.reserve((size_t)expected + 1);
  }
}

void DzParagraphIndex::push(DzParagraph *p) {
  auto &paras = d->paras;
  auto &wide = d->wide;
  auto &tree = d->tree;
  uint32_t &widecount = d->widecount;
  p->indexno = (uint32_t)paras.size();
  paras.push_back(p);
  wide.push_back(haswide(p));
  widecount += wide.back();
  tree.push_back(p->gettextsize() + 1u);
}

void DzParagraphIndex::finish() {
  auto &paras = d->paras;
  auto &tree = d->tree;
  // each node takes its share into its parent: a tree in linear time
  size_t n = paras.size();
  for (size_t i = 1; i <= n; i++) {
    size_t parent = i + (i & (~i + 1));
    if (parent <= n)
      tree[parent] += tree[i];
  }
  d->valid = true;
}

uint32_t DzParagraphIndex::startof(uint32_t k) const {
  if (k == 0)
    return 0;
  const auto &tree = d->tree;
  uint32_t sum = 0;
  for (size_t i = k; i > 0; i &= i - 1)
    sum += tree[i];
  return sum;
}

uint32_t DzParagraphIndex::find(uint32_t offset) const {
  if (!d)
    return 0;
  const auto &paras = d->paras;
  const auto &tree = d->tree;
  size_t n = paras.size();
  if (n == 0)
    return 0;
  // the most paragraphs whose sizes together stay at or below offset
  size_t pos = 0, step = 1;
  while (step * 2 <= n)
    step *= 2;
  for (; step != 0; step /= 2)
    if (pos + step <= n && tree[pos + step] <= offset) {
      pos += step;
      offset -= tree[pos];
    }
  return pos < n ? (uint32_t)pos : (uint32_t)n - 1;
}

bool DzParagraphIndex::numberof(const DzParagraph *p, uint32_t &k) const {
  if (!valid() || p == nullptr || p->indexno >= d->paras.size() ||
      d->paras[p->indexno] != p)
    return false;
  k = p->indexno;
  return true;
}

bool DzParagraphIndex::reordered(DzParagraph *const *order, uint32_t count) {
  if (!valid() || count != d->paras.size() || d->tree.size() != count + 1u) {
    clear();
    return false;
  }
  // One pass in the new order, each paragraph's flag taken by its old
  // number: after a sort the paragraphs lie all over memory, and asking
  // each for its runs would wait on them again.
  std::vector<DzParagraph *> was;
  std::vector<uint8_t> waswide;
  was.swap(d->paras);
  waswide.swap(d->wide);
  std::vector<DzParagraph *> &paras = d->paras;
  std::vector<uint8_t> &wide = d->wide;
  std::vector<uint32_t> &tree = d->tree;
  paras.reserve(count);
  wide.reserve(count);
  const uint32_t ahead = 16;  // the paragraphs asked for this far ahead
  for (uint32_t i = 0; i < count; i++) {
    if (i + ahead < count)
      __builtin_prefetch(order[i + ahead], 1);
    DzParagraph *p = order[i];
    uint32_t old = p->indexno;
    if (old >= count || was[old] != p) {
      clear();
      return false;
    }
    paras.push_back(p);
    wide.push_back(waswide[old]);
    tree[i + 1] = p->gettextsize() + 1u;
    p->indexno = i;
  }
  finish();
  return true;
}

void DzParagraphIndex::add(uint32_t k, int64_t delta) {
  auto &tree = d->tree;
  for (size_t i = k + 1; i < tree.size(); i += i & (~i + 1))
    tree[i] = (uint32_t)(tree[i] + delta);
}

void DzParagraphIndex::restyled(uint32_t k) {
  if (!valid() || k >= d->paras.size())
    return;
  auto &paras = d->paras;
  auto &wide = d->wide;
  uint32_t &widecount = d->widecount;
  widecount -= wide[k];
  wide[k] = haswide(paras[k]);
  widecount += wide[k];
}

void DzParagraphIndex::replaced(uint32_t k, uint32_t removed, uint32_t added) {
  if (!valid() || (uint64_t)k + 1 + removed > d->paras.size()) {
    clear();
    return;
  }
  auto &paras = d->paras;
  auto &wide = d->wide;
  auto &tree = d->tree;
  uint32_t &widecount = d->widecount;
  DzParagraph *p = paras[k];
  uint32_t old = startof(k + 1) - startof(k);
  widecount -= wide[k];
  wide[k] = haswide(p);
  widecount += wide[k];
  if (removed == 0 && k + 1 == paras.size()) {
    // added at the end: each new node sums its range from the nodes below
    add(k, (int64_t)p->gettextsize() + 1 - old);
    DzParagraph *q = p;
    for (uint32_t j = 0; j < added; j++) {
      q = q->next();
      q->indexno = (uint32_t)paras.size();
      paras.push_back(q);
      wide.push_back(haswide(q));
      widecount += wide.back();
      size_t i = paras.size();
      uint32_t sum = q->gettextsize() + 1u;
      for (size_t c = i - 1, low = i - (i & (~i + 1)); c > low; c &= c - 1)
        sum += tree[c];
      tree.push_back(sum);
    }
    return;
  }
  if (removed == 0 && added == 0) {
    add(k, (int64_t)p->gettextsize() + 1 - old);
    return;
  }
  // paragraphs moved: the array is spliced and the tree made again
  std::vector<DzParagraph *> fresh;
  std::vector<uint8_t> freshwide;
  fresh.reserve(added);
  freshwide.reserve(added);
  DzParagraph *q = p;
  for (uint32_t j = 0; j < added; j++) {
    q = q->next();
    fresh.push_back(q);
    freshwide.push_back(haswide(q));
    widecount += freshwide.back();
  }
  for (uint32_t j = 0; j < removed; j++)
    widecount -= wide[k + 1 + j];
  paras.erase(paras.begin() + k + 1, paras.begin() + k + 1 + removed);
  paras.insert(paras.begin() + k + 1, fresh.begin(), fresh.end());
  wide.erase(wide.begin() + k + 1, wide.begin() + k + 1 + removed);
  wide.insert(wide.begin() + k + 1, freshwide.begin(), freshwide.end());
  size_t n = paras.size();
  tree.assign(n + 1, 0);
  for (size_t i = 0; i < n; i++) {
    paras[i]->indexno = (uint32_t)i;
    tree[i + 1] += paras[i]->gettextsize() + 1u;
    size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
    if (parent <= n)
      tree[parent] += tree[i + 1];
  }
}
