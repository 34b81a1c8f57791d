// Sorting a field: its lines are its paragraphs, reordered with their
// styles by the keys the sort command makes for any container, so a field
// and a variable holding the same text sort alike; items sort as text and
// leave the field's text plain.
#include <string>
#include <vector>

#include "commands/sort.h"
#include "interpreter/valueholder.h"
#include "text/carddata.h"
#include "text/field.h"
#include "text/paragraph.h"

bool DzField::sort(uint32_t cardid, DzValueHolder &ep, int unit, int direction,
                   int kind, DzExpression *key) {
  if (flags & F_SHARED_TEXT)
    cardid = 0;
  if (unit == SORT_UNIT_ITEMS || ep.linedelimiter != '\n') {
    if (unit == SORT_UNIT_ITEMS && ep.itemdelimiter == '\0')
      return true;
    DzValueHolder vh;
    vh.copycontext(ep);
    gettext(cardid, vh);
    sort_text(vh, unit, direction, kind, key);
    settext(cardid, vh.text, false);
    return true;
  }
  bool shown = isshown(cardid);
  if (shown) {
    clearfound();
    unselect(false);
  }
  DzParagraph *ring = cardparagraphs(cardid);
  // an empty last line takes no part and stays last
  DzParagraph *trailing = ring->prev();
  if (trailing == ring || trailing->gettextsize() != 0)
    trailing = nullptr;
  DzParagraph *end = trailing != nullptr ? trailing : ring;
  if (ring->next() == end)
    return true;  // fewer than two lines
  std::vector<DzParagraph *> order;
  DzSortKeys keys;
  if (shown && linecount != 0) {
    order.reserve(linecount);
    keys.records.reserve(linecount);
  }
  // One walk makes the keys: the next paragraph is asked for before this
  // one's key is made, so that waiting for it (a long text's paragraphs
  // lie apart) overlaps the work.
  std::string text;
  DzParagraph *p = ring;
  do {
    DzParagraph *next = p->next();
    text.clear();
    field_appendparagraph(p, text);
    sort_makekey(ep, keys, kind, DzSlice(text.data(), (uint32_t)text.size()),
                 key, p);
    p = next;
  } while (p != end);
  sort_keys_finish(keys);
  util_sort(keys.records.data(), keys.records.size(), direction, kind);
  // the ring is linked again in the new order, the empty last line last
  for (const DzSortKey &k : keys.records)
    order.push_back(static_cast<DzParagraph *>(k.item));
  if (trailing != nullptr)
    order.push_back(trailing);
  DzParagraph *sorted = DzParagraph::relink(order.data(), order.size());
  // Each paragraph keeps its layout, and the text's width and height (a
  // maximum and a sum) do not depend on the order: the tally stands, so
  // that the next edit lays out only what it changes. Only the numbers
  // of the paragraphs change.
  joinedchanged();
  // the index follows the new order (its next reader would otherwise walk
  // the scattered paragraphs to make it again)
  if (!(shown || (opened == 0 && index.holds(ring))) ||
      !index.reordered(order.data(), (uint32_t)order.size()))
    index.clear();
  if (!stale.empty())
    staleafter = 0;
  if (shown) {
    paragraphs = sorted;
    linecount = (uint32_t)order.size();
    if (carddata != nullptr)
      carddata->setparagraphs(sorted);
    resettext();
    // only the view is placed again, not all the lines laid out anew
    placetop();
    resetscrollbars(false);
    redraw();
  } else {
    findcarddata(carddata, cardid != 0 ? cardid : currentcardid(), true)
        ->setparagraphs(sorted);
  }
  return true;
}
