// The field's text as scripts see it: each card's paragraphs joined by line
// feeds, read and replaced whole (plain and formatted), and the per-card
// nodes taken out, put back, dropped and re-homed.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/charsets.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/group.h"
#include "objects/stack.h"
#include "text/block.h"
#include "text/carddata.h"
#include "text/field.h"
#include "text/line.h"
#include "text/paragraph.h"
#include "text/styledtext.h"

DzCardData *DzField::findcarddata(DzCardData *&ring, uint32_t cardid,
                                  bool create) {
  if (flags & F_SHARED_TEXT)
    cardid = 0;
  // cardindex covers only the field's own ring, recognised by the address of the member itself;
  // another ring passed in is walked each time.
  bool indexed = &ring == &carddata;
  // Once the index is in use it is taken as complete, so a miss needs no walk and goes straight to
  // the create step.
  if (indexed && !cardindex.empty()) {
    if (DzCardData *found = cardindex.find(cardid))
      return found;
  } else if (ring != nullptr) {
    DzCardData *found = nullptr;
    DzCardData *n = ring;
    size_t steps = 0;
    do {
      if (n->getid() == cardid) {
        found = n;
        break;
      }
      n = n->next();
      steps++;
    } while (n != ring);
    if (indexed && steps >= 32) {
      // a long walk: the ring is indexed, unless two nodes share an id
      // (a damaged file), where the walk stays to find the first from the
      // head
      n = ring;
      do {
        if (!cardindex.insert(n->getid(), n)) {
          cardindex.clear();
          break;
        }
        n = n->next();
      } while (n != ring);
    }
    if (found != nullptr)
      return found;
  }
  if (!create)
    return nullptr;
  DzCardData *n = new DzCardData(cardid);
  n->appendto(ring);
  // An empty index means that the ring is walked, so one node alone must not start it: the others
  // would then be missed.
  if (indexed && !cardindex.empty())
    cardindex.insert(cardid, n);
  return n;
}

void field_appendparagraph(DzParagraph *p, std::string &out) {
  uint16_t n = p->gettextsize();
  if (p->mixedruns()) {
    std::string buf((size_t)n * 2u + 2u, '\0');
    uint32_t w = p->copytext(&buf[0], false);
    out.append(buf.data(), w);
  } else {
    out.append(p->gettext(), n);
  }
}

// Appends the paragraphs' texts joined by line feeds.
static void jointext(DzParagraph *ring, std::string &out) {
  if (ring == nullptr)
    return;
  size_t total = 0;
  DzParagraph *p = ring;
  do {
    total += p->gettextsize() + 1u;
    p = p->next();
  } while (p != ring);
  out.reserve(out.size() + total);
  p = ring;
  do {
    if (p != ring)
      out += '\n';
    field_appendparagraph(p, out);
    p = p->next();
  } while (p != ring);
}

// Whether a card id names the text shown (0 does).
bool DzField::isshown(uint32_t cardid) {
  // While the field is open, the head of carddata is the node of the text on screen, so a card is
  // shown when its id is the head's. Code that replaces or moves nodes must keep this order.
  return opened != 0 && paragraphs != nullptr &&
         (cardid == 0 || (flags & F_SHARED_TEXT) ||
          (carddata != nullptr && carddata->getid() == cardid));
}

std::shared_ptr<DzSharedText> DzField::sharedtext(uint32_t cardid) {
  // the joined text is of the ring shown, or of the closed field's ring
  // indexed
  DzParagraph *ring = isshown(cardid) ? paragraphs : nullptr;
  if (ring == nullptr && opened == 0) {
    ring = cardparagraphs(cardid);
    if (!index.holds(ring))
      ring = nullptr;
  }
  if (ring == nullptr)
    return nullptr;
  // The joined text is built at the first request and the same object goes to later callers, who
  // must not change it. A null result tells the caller to join the ring itself, as gettext does.
  if (joined == nullptr) {
    joined = std::make_shared<DzSharedText>();
    jointext(ring, joined->text);
  }
  return joined;
}

void DzField::gettext(uint32_t cardid, DzValueHolder &vh) {
  if (std::shared_ptr<DzSharedText> shown = sharedtext(cardid)) {
    vh.copystring(shown->text.data(), (uint32_t)shown->text.size());
    return;
  }
  // With create set, reading a card that has no node yet adds one to carddata.
  DzParagraph *ring = findcarddata(carddata,
                                   cardid != 0 ? cardid : currentcardid(), true)
                          ->getparagraphs();
  std::string text;
  jointext(ring, text);
  vh.copystring(text.data(), (uint32_t)text.size());
}

void DzField::getformattedtext(DzValueHolder &vh) {
  ensurelayout();
  if (opened == 0 || paragraphs == nullptr) {
    vh.setempty();
    return;
  }
  std::string text;
  DzParagraph *p = paragraphs;
  do {
    if (p != paragraphs)
      text += '\n';
    size_t at = text.size();
    field_appendparagraph(p, text);
    // the last byte of every laid-out line but the last becomes a break
    if (p->countlines() > 1) {
      DzLine *first = p->getlines(), *l = first;
      while (l->next() != first) {
        uint16_t i, s;
        l->getindex(i, s);
        // For "one two" broken after the space, the first line has i = 0 and s = 4, so byte 3, the
        // space, becomes the line feed. An empty line must not touch the byte before it, hence the
        // test of s.
        if (s != 0 && at + i + s - 1 < text.size())
          text[at + i + s - 1] = '\n';
        l = l->next();
      }
    }
    p = p->next();
  } while (p != paragraphs);
  vh.copystring(text.data(), (uint32_t)text.size());
}

// ring must hold at least one paragraph, an empty text being one empty paragraph, and belongs to
// the node afterwards; the paragraphs it replaces are freed.
DzCardData *DzField::setparagraphs(DzParagraph *ring, uint32_t cardid) {
  textchanged();
  if (cardid == 0 && !(flags & F_SHARED_TEXT))
    cardid = currentcardid();
  DzCardData *node = findcarddata(carddata, cardid, true);
  bool shown = opened != 0 && node == carddata;
  DzParagraph *old = node->peekparagraphs();
  if (shown) {
    old = paragraphs;
    closeparagraphs(old);
  }
  // oldparagraphs, paragraphs and the node let go of the old ring before it is freed, so that none
  // of them is left pointing at freed paragraphs.
  if (old == oldparagraphs)
    oldparagraphs = nullptr;
  if (old == paragraphs)
    paragraphs = nullptr;
  node->setparagraphs(nullptr);
  carddata_freeparagraphs(old);
  node->setparagraphs(ring);
  if (shown) {
    paragraphs = ring;
    droplayout();  // the old text's layout is not wanted
    openparagraphs();
    layoutlater();
    redraw();
  } else {
    DzParagraph *p = ring;
    do {
      p->setparent(this);
      p = p->next();
    } while (p != ring);
  }
  return node;
}

// Quick path of settext for one plain line: the lone paragraph is reused instead of building a
// ring. False means that the text is unchanged and the caller has to take the long way.
bool DzField::settextline(uint32_t cardid, DzSlice text) {
  if (text.len > DZ_PARAGRAPH_SETMAX ||
      (text.len != 0 && memchr(text.ptr, '\n', text.len) != nullptr))
    return false;
  if (cardid == 0 && !(flags & F_SHARED_TEXT))
    cardid = currentcardid();
  DzCardData *node = findcarddata(carddata, cardid, false);
  DzParagraph *p = node != nullptr ? node->peekparagraphs() : nullptr;
  bool shown = opened != 0 && node == carddata;
  if (shown)
    p = paragraphs;
  if (p == nullptr || p->next() != p || p == oldparagraphs)
    return false;
  textchanged();
  while (p->opened != 0)
    p->close();
  // as the paragraph settext makes: the text in one plain run, the caret
  // at its start, nothing selected
  p->settext(text.ptr != nullptr ? text.ptr : "", (uint16_t)text.len);
  p->setparent(this);
  p->focusedindex = 0;
  p->startindex = p->endindex = p->anchorindex = 0xffff;
  p->state = 0;
  if (shown) {
    droplayout();
    openparagraphs();
    layoutlater();
    redraw();
  }
  return true;
}

void DzField::settext(uint32_t cardid, DzSlice text, bool formatted) {
  state &= ~FS_CHANGED;
  if (opened != 0) {
    clearfound();
    givebackparagraphs();
  }
  if (!formatted && settextline(cardid, text))
    return;
  DzParagraph *ring = nullptr;
  auto add = [&](const char *bytes, size_t n) {
    // a line longer than a paragraph holds goes on in the next one
    do {
      // The loop runs at least once, so an empty line still makes a paragraph. A line of
      // DZ_PARAGRAPH_SETMAX + 5 bytes makes two, the second of 5 bytes.
      size_t take = n < (size_t)DZ_PARAGRAPH_SETMAX
                        ? n
                        : (size_t)DZ_PARAGRAPH_SETMAX;
      DzParagraph *p = new DzParagraph(this);
      p->settext(bytes, (uint16_t)take);
      p->appendto(ring);
      bytes += take;
      n -= take;
    } while (n != 0);
  };
  const char *t = text.ptr != nullptr ? text.ptr : "";
  size_t len = text.len;
  if (len == 0) {
    add("", 0);
  } else if (!formatted) {
    size_t i = 0;
    for (;;) {
      const char *lf = (const char *)memchr(t + i, '\n', len - i);
      size_t end = lf != nullptr ? (size_t)(lf - t) : len;
      add(t + i, end - i);
      if (lf == nullptr)
        break;
      i = end + 1;
      // A closing line feed makes an empty last paragraph: "a\n" becomes "a" and "", which
      // jointext turns back into the same text.
      if (i == len) {
        add("", 0);
        break;
      }
    }
  } else {
    // a paragraph ends at two line feeds in a row; one is a space
    std::string para;
    size_t i = 0;
    while (i < len) {
      if (t[i] == '\n') {
        // "a\nb\n\nc" becomes the two paragraphs "a b" and "c".
        if (i + 1 < len && t[i + 1] == '\n') {
          add(para.data(), para.size());
          para.clear();
          i += 2;
          continue;
        }
        para += ' ';
      } else {
        para += t[i];
      }
      i++;
    }
    add(para.data(), para.size());
  }
  setparagraphs(ring, cardid);
}

// The caller owns the node returned in every case: a new empty one, a copy, or the card's own
// taken out of the ring.
DzCardData *DzField::getcarddata(uint32_t cardid, bool copy) {
  textchanged();
  if (flags & F_SHARED_TEXT)
    cardid = 0;
  DzCardData *node = findcarddata(carddata, cardid, false);
  if (node == nullptr)
    return new DzCardData(cardid);
  if (copy) {
    if (opened != 0 && node == carddata)
      givebackparagraphs();
    return new DzCardData(*node);
  }
  if (cardid == 0)
    return new DzCardData(0);  // the shared text is never taken out
  carddatachanged();
  // The paragraphs leave with the node, so the pointers into them are cleared. The field is then
  // open with no paragraphs until it is given others, as replacecarddata does.
  if (opened != 0 && node == carddata) {
    closeparagraphs(paragraphs);
    givebackparagraphs();
    paragraphs = nullptr;
    toppara = focusedpara = firstselpara = lastselpara = nullptr;
  }
  node->remove(carddata);
  return node;
}

void DzField::replacecarddata(DzCardData *&ring, uint32_t cardid) {
  textchanged();
  carddatachanged();
  if (ring == nullptr)
    return;
  if (flags & F_SHARED_TEXT) {
    if (ring->getid() == 0) {
      DzCardData *n = ring->remove(ring);
      delete n;
      return;
    }
    cardid = 0;
  }
  if (opened != 0 && paragraphs != nullptr) {
    closeparagraphs(paragraphs);
    givebackparagraphs();
    paragraphs = nullptr;
    toppara = focusedpara = firstselpara = lastselpara = nullptr;
  }
  // Created if missing, so that there is always an old node to remove. The new node takes the
  // card's id, since it may come from another card, and goes to the front, where an open field
  // reads its text from.
  DzCardData *old = findcarddata(carddata, cardid, true);
  old->remove(carddata);
  delete old;
  DzCardData *n = ring->remove(ring);
  n->setid(cardid);
  n->prependto(carddata);
  if (opened != 0) {
    paragraphs = carddata->getparagraphs();
    openparagraphs();
    recompute();
    redraw();
  }
}

void DzField::copycarddata(uint32_t fromcard, uint32_t tocard, bool move) {
  // The source is looked up first, since getcarddata would answer a missing card with an empty
  // node and that would wipe the target. For a move the node itself is taken; for a copy the
  // source stays.
  if ((flags & F_SHARED_TEXT) || fromcard == tocard ||
      findcarddata(carddata, fromcard, false) == nullptr)
    return;
  DzCardData *ring = getcarddata(fromcard, !move);
  replacecarddata(ring, tocard);
}

void DzField::purgecarddata() {
  if (carddata == nullptr)
    return;
  carddatachanged();
  // A card counts the outermost group, not the fields inside it, so the test below uses that
  // group's id.
  DzObject *outer = this;
  while (outer->getparent() != nullptr &&
         outer->getparent()->gettype() == CT_GROUP)
    outer = outer->getparent();
  DzStack *stack = getstack();
  DzCardData *n = carddata;
  // The last node is fixed before the walk, because removing the head moves carddata and the start
  // could no longer end the loop.
  DzCardData *last = carddata->getprev() != nullptr
                         ? static_cast<DzCardData *>(carddata->getprev())
                         : carddata;
  for (;;) {
    DzCardData *next = n->next();
    bool end = n == last;
    uint32_t cid = n->getid();
    if (cid != 0 && (opened == 0 || n != carddata)) {
      DzCard *card = stack != nullptr ? stack->findcardbyid(cid) : nullptr;
      bool holds = card != nullptr && card->iscounted(outer->getid(), false);
      if ((flags & F_SHARED_TEXT) || !holds) {
        n->remove(carddata);
        delete n;
      }
    }
    if (end || carddata == nullptr)
      break;
    n = next;
  }
}

void DzField::rehometext() {
  textchanged();
  if (opened == 0 || carddata == nullptr)
    return;
  uint32_t cardid = (flags & F_SHARED_TEXT) ? 0 : currentcardid();
  DzCardData *head = carddata;
  DzCardData *node = findcarddata(carddata, cardid, true);
  if (node == head)
    return;
  // the text on screen stays, now as the shared (or this card's) text
  DzParagraph *theirs = node->getparagraphs();
  // The two nodes trade paragraphs: when F_SHARED_TEXT is turned on while card 7 is shown, node 0
  // gets the text on screen and node 7 what node 0 held. Moving node 0 to the front keeps the
  // shown text at the head.
  head->setparagraphs(theirs);
  node->setparagraphs(paragraphs);
  node->movetofront(carddata);
  resettext();
}

// ---- Hilited lines of a list field ------------------------------------------

enum : uint16_t { EE_FIELD_BAD_HILITES = 201 };

void DzField::hilitedlines(std::string &out) {
  out.clear();
  if (opened == 0 || paragraphs == nullptr || !(flags & F_LIST_BEHAVIOR))
    return;
  uint32_t n = 1;
  DzParagraph *p = paragraphs;
  do {
    if (p->isselected()) {
      if (!out.empty())
        out += ',';
      out += std::to_string(n);
    }
    n++;
    p = p->next();
  } while (p != paragraphs);
}

bool DzField::sethilitedlines(DzSlice text) {
  if (!(flags & F_LIST_BEHAVIOR) || opened == 0 || paragraphs == nullptr)
    return true;
  // The whole list is read before any line changes, so a bad number leaves the hilites as they
  // were. Numbers below 1 are ignored.
  std::vector<uint32_t> lines;
  const char *at = text.ptr != nullptr ? text.ptr : "";
  uint32_t left = text.len;
  while (left != 0) {
    const char *piece = at;
    bool ok;
    int32_t v = util_scan_integer(at, left, ',', ok, false, false);
    if (!ok) {
      Dzexecerrors.add(EE_FIELD_BAD_HILITES, 0, 0,
                       DzSlice(piece, text.len - (uint32_t)(piece - text.ptr)));
      return false;
    }
    if (v > 0)
      lines.push_back((uint32_t)v);
  }
  std::sort(lines.begin(), lines.end());
  uint32_t n = 1;
  size_t k = 0;
  DzParagraph *p = paragraphs;
  do {
    while (k < lines.size() && lines[k] < n)
      k++;
    bool on = k < lines.size() && lines[k] == n;
    if (on != p->isselected())
      p->setselected(on);
    n++;
    p = p->next();
  } while (p != paragraphs);
  return true;
}

// Returns how many hilites were dropped. Nothing is redrawn here; selectrange redraws after its
// new lines are set.
uint32_t DzField::clearhilites() {
  uint32_t count = 0;
  if (paragraphs == nullptr)
    return 0;
  DzParagraph *p = paragraphs;
  do {
    if (p->isselected()) {
      p->setselected(false);
      count++;
    }
    p = p->next();
  } while (p != paragraphs);
  return count;
}

// ---- Unicode text -----------------------------------------------------------
// Scripts see two-byte text big-endian; paragraphs hold it in host order.

void DzField::getunicodetext(uint32_t cardid, DzValueHolder &vh) {
  DzParagraph *ring = cardparagraphs(cardid);
  std::string out;
  unicode_export(ring, ring->prev(), out);
  vh.copystring(out.data(), (uint32_t)out.size());
}

void DzField::setunicodetext(uint32_t cardid, DzSlice text) {
  // The new ring is built before the old text is let go, which setparagraphs frees.
  DzParagraph *ring = unicode_import(this, text);
  state &= ~FS_CHANGED;
  if (opened != 0)
    givebackparagraphs();
  setparagraphs(ring, cardid);
}
