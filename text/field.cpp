/*
 * Moves a field's text between its per-card nodes and the ring shown, keeps the sizes of the
 * layout, and reads and writes the field's record. While the field is open, paragraphs is the ring
 * taken from the head node of carddata, and givebackparagraphs hands it back before the nodes are
 * copied, saved or deleted. In a card change open runs for the new card before close runs for the
 * old one, so the old ring waits in oldparagraphs between the two. recompute lays the whole text
 * out and counts its sizes; untally, tally and finishtally then keep those counts right for edits
 * of a few paragraphs.
 */
#include "text/field.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/drawcontext.h"
#include "objects/stack.h"
#include "objects/stacktags.h"
#include "platform/streams.h"
#include "text/block.h"
#include "text/carddata.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"

// ---- Construction -----------------------------------------------------------

DzField::DzField() {
  flags |= F_TRAVERSAL_ON | F_FIXED_HEIGHT;
  for (int16_t &m : margins)
    m = FIELD_MARGIN;
  topy = focusedy = FIELD_MARGIN;
}

// Reads the text from the nodes, not from src.paragraphs, so an open source must have given its
// shown paragraphs back first, as clone does. The opened count, the selection and the remembered
// card scrolls are not copied.
DzField::DzField(const DzField &src)
    : DzControl(src), firstindent(src.firstindent),
      scrollbarwidth(src.scrollbarwidth), tabs(src.tabs) {
  topy = focusedy = margins[2];
  if (src.vscrollbar != nullptr)
    adoptscrollbar(vscrollbar = src.vscrollbar->clone(false, PLACE_AS_IS),
                   SB_LOOKS);
  if (src.hscrollbar != nullptr)
    adoptscrollbar(hscrollbar = src.hscrollbar->clone(false, PLACE_AS_IS),
                   SB_LOOKS);
  if (src.carddata != nullptr) {
    DzCardData *n = src.carddata;
    do {
      DzCardData *copy = new DzCardData(*n);
      if (DzParagraph *ring = copy->peekparagraphs()) {
        DzParagraph *p = ring;
        do {
          // The copied paragraphs must ask this field, not the source, for their fonts, margins
          // and tabs.
          p->setparent(this);
          p = p->next();
        } while (p != ring);
      }
      // The walk starts at the source's head and appends, so the copy's head is the node of the
      // same card.
      copy->appendto(carddata);
      n = n->next();
    } while (n != src.carddata);
  }
  if (src.label != nullptr)
    label.reset(new std::string(*src.label));
}

// Freeing a field's text of every card, paragraph by paragraph, took a
// large part of the time putting it there had; at the process end the
// ring goes with the cards, reachable from carddataleftatend (made at the
// first) for the leak checker. It belongs to the process's end and is
// kept by resets.
#define FIELD_PRIVATE(V, O, K)                                                 \
  K(std::vector<DzCardData *> *, carddataleftatend, nullptr)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(field, DZ_GLOBALS_NONE, FIELD_PRIVATE, nullptr)

static void leavecarddata(DzCardData *&ring) {
  if (carddataleftatend == nullptr)
    carddataleftatend = new std::vector<DzCardData *>;
  if (ring != nullptr)
    carddataleftatend->push_back(ring);
  // With the ring cleared, the destructor's loop finds no nodes and frees none.
  ring = nullptr;
}

DzField::~DzField() {
  joinedchanged();  // a reader holding the joined text sees it is old
  fieldedit_forget(this);
  if (Dzactivefield == this)
    Dzactivefield = nullptr;
  if (Dzfoundfield == this)
    Dzfoundfield = nullptr;
  // Both rings the field holds go back to their nodes first, so that the nodes are whole when they
  // are deleted or left to the process end.
  if (opened != 0 && paragraphs != nullptr) {
    closeparagraphs(paragraphs);
    givebackparagraphs();
  }
  // Parked text is there when the field goes in the middle of a card change, after the second open
  // and before its close.
  if (oldparagraphs != nullptr && oldcarddata != nullptr) {
    closeparagraphs(oldparagraphs);
    oldcarddata->setparagraphs(oldparagraphs);
  }
  paragraphs = oldparagraphs = nullptr;
  if (stack_leavingcards())
    leavecarddata(carddata);
  // remove takes the head out and moves carddata on, to null after the last node, which ends the
  // loop.
  while (carddata != nullptr) {
    DzCardData *n = carddata->remove(carddata);
    delete n;
  }
  delete vscrollbar;
  delete hscrollbar;
}

uint16_t DzField::gettype() const { return CT_FIELD; }
const char *DzField::gettypestring() const { return "field"; }

DzControl *DzField::clone(bool attach, uint16_t placement) {
  // The copy constructor sees the nodes alone, so the text shown is handed to the head node first;
  // this field stays open and goes on using it.
  if (opened != 0)
    givebackparagraphs();
  DzField *copy = new DzField(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}

// A scrollbar of the scrollbar kind with its defaults; none while no
// such kind is registered.
static DzControl *newscrollbar() {
  const DzControlKind *kind = Dzcontrolkinds.bytype(CT_SCROLLBAR);
  return kind != nullptr ? DzControl::ascontrol(kind->make()) : nullptr;
}

// A new own scrollbar, as wide as the field's scrollbarWidth.
DzControl *DzField::makescrollbar(bool vertical) {
  DzControl *sb = newscrollbar();
  if (sb == nullptr)
    return nullptr;
  DzRect r = sb->getrect();
  if (vertical) {
    r.width = scrollbarwidth;
    // The long side is never shorter than the thickness: with a scrollbarwidth of 20 a default
    // height of 15 becomes 20, while 100 stays 100.
    r.height = std::max<uint16_t>(r.height, r.width);
  } else {
    r.height = scrollbarwidth;
    r.width = std::max<uint16_t>(r.width, r.height);
  }
  sb->setrect(r);
  adoptscrollbar(sb, SB_LOOKS);
  return sb;
}

void DzField::setscrollbar(bool vertical, bool on) {
  DzControl *&sb = vertical ? vscrollbar : hscrollbar;
  uint32_t bit = vertical ? F_VSCROLLBAR : F_HSCROLLBAR;
  // Flag and scrollbar must both agree with the wish. A flag that is set without a scrollbar, as
  // when no scrollbar kind was registered, goes on and tries again to make one.
  if (on == ((flags & bit) != 0) && on == (sb != nullptr))
    return;
  if (on) {
    flags |= bit;
    if (sb == nullptr) {
      sb = makescrollbar(vertical);
      // The new scrollbar is opened as often as the field is, twice during a card change, so that
      // the closes that follow match in number.
      if (sb != nullptr)
        for (uint8_t i = 0; i < opened; i++)
          sb->open();
    }
  } else {
    flags &= ~bit;
    if (sb != nullptr) {
      while (sb->getopencount() != 0)
        sb->close();
      delete sb;
      sb = nullptr;
    }
    // Without its scrollbar the field goes back to the start of that direction.
    if (vertical)
      scrolly = 0;
    else
      scrollx = 0;
  }
  // The scrollbar takes or frees room beside the text, so the rects are set first and the text is
  // then laid out in the new area.
  if (opened != 0) {
    setsbrects();
    recompute();
  }
}

// ---- Opening and closing ----------------------------------------------------

uint32_t DzField::currentcardid() {
  DzStack *stack = getstack();
  DzCard *card = stack != nullptr ? stack->getcurcard() : nullptr;
  // Without a stack or a current card the id is 0, the id that shared text is kept under too.
  return card != nullptr ? card->getid() : 0;
}

void DzField::rememberscroll(uint32_t cardid) {
  for (auto &e : cardscrolls)
    if (e.first == cardid) {
      e.second = scrolly;
      return;
    }
  // A card without an entry counts as unscrolled, so 0 is not stored for a new card; an entry
  // already there is overwritten above even with 0, or the old scroll would come back.
  if (scrolly != 0)
    cardscrolls.emplace_back(cardid, scrolly);
}

void DzField::givebackparagraphs() {
  // Relies on the head of carddata being the card shown, so it must run before another node is
  // moved to the front.
  if (carddata != nullptr && paragraphs != nullptr)
    carddata->setparagraphs(paragraphs);
}

void DzField::openparagraphs() {
  if (paragraphs == nullptr)
    return;
  uint8_t keep = opened;
  opened = 0;  // nothing redraws while the paragraphs open
  DzParagraph *p = paragraphs;
  uint32_t count = 0;
  do {
    p->setparent(this);
    p->open();
    p = p->next();
    count++;
  } while (p != paragraphs);
  linecount = count;
  opened = keep;
  // Cleared so that resettext does not look for a selection in the paragraphs of the ring shown
  // before.
  focusedpara = nullptr;
  resettext();
}

void DzField::closeparagraphs(DzParagraph *ring) {
  if (ring == nullptr)
    return;
  // From both ends at once, meeting in the middle: after a sort the
  // paragraphs lie all over memory, and two walks wait on two at a time.
  DzParagraph *a = ring, *b = ring->prev();
  // The neighbours are read before either end is closed. An odd ring ends at a == b: of 5 the
  // pairs are 1 and 5, 2 and 4, then 3 alone, closed once. An even ring ends at an == b: of 4 the
  // pairs are 1 and 4, then 2 and 3. A single paragraph meets itself at once.
  for (;;) {
    DzParagraph *an = a->next(), *bp = b->prev();
    a->close();
    if (a == b)
      break;
    b->close();
    if (an == b)
      break;
    a = an;
    b = bp;
  }
}

void DzField::placetop() {
  firstselpara = lastselpara = nullptr;
  toppara = paragraphs;
  // With a top margin of 8, a scroll of 50 and paragraphs 20 high, topy starts at -42 and passes
  // two paragraphs to -2; the third ends at 18, inside the view, and becomes toppara. The loop
  // stops at the last paragraph at the latest, so toppara is null only for an empty ring.
  topy = margins[2] - scrolly;
  // the top paragraph is the first one that reaches into the view
  while (toppara != nullptr && toppara->next() != paragraphs) {
    int32_t h = toppara->getheight(fixedheight);
    if (topy + h > 0)
      break;
    topy += h;
    toppara = toppara->next();
  }
  // The caret paragraph follows the top one, since any earlier place may lie in a ring that is
  // gone.
  focusedpara = toppara;
  focusedy = topy;
}

void DzField::resettext() {
  // Hilites and selection are read as line numbers and offsets before placetop clears the pointers
  // they are found by, and are put back afterwards on whatever paragraphs are there then.
  std::string hilites;
  bool list = (flags & F_LIST_BEHAVIOR) != 0;
  if (list)
    hilitedlines(hilites);
  // the active field keeps its selected range over the new text
  uint32_t start = 0, end = 0;
  bool selected = !list && Dzactivefield == this && focusedpara != nullptr &&
                  selectedrange(true, start, end);
  scrollx = scrolly = 0;
  placetop();
  if (list && !hilites.empty())
    sethilitedlines(DzSlice(hilites.data(), (uint32_t)hilites.size()));
  else if (selected && end != 0 && paragraphs != nullptr)
    selectrange(start, end);
}

void DzField::open() {
  textchanged();
  DzControl::open();
  if (hscrollbar != nullptr)
    hscrollbar->open();
  if (vscrollbar != nullptr)
    vscrollbar->open();
  if (opened > 1) {
    // a card change: the text of the card left is parked until it closes
    oldparagraphs = paragraphs;
    oldcarddata = carddata;
    // carddata is still the card being left here; movetofront below changes the head.
    if ((flags & F_VSCROLLBAR) && carddata != nullptr)
      rememberscroll(carddata->getid());
  } else {
    oldparagraphs = nullptr;
    setsbrects();
  }
  // Shared text has one node, under id 0, whichever card is shown.
  uint32_t cardid = (flags & F_SHARED_TEXT) ? 0 : currentcardid();
  DzCardData *node = findcarddata(carddata, cardid, true);
  // Must come before movetofront, while the head is still the node that the old ring belongs to.
  if (oldparagraphs != nullptr && node != oldcarddata)
    givebackparagraphs();
  paragraphs = node->getparagraphs();
  node->movetofront(carddata);
  // The new card shows the same ring, as with shared text, so it stays open as it is. Clearing
  // oldparagraphs keeps close from closing the ring that is on show.
  if (paragraphs == oldparagraphs) {
    oldparagraphs = nullptr;
    return;
  }
  droplayout();  // what was put off belonged to the card left
  openparagraphs();
  layoutlater();
  if (flags & F_VSCROLLBAR)
    for (auto &e : cardscrolls)
      if (e.first == cardid) {
        // openparagraphs set the scroll to 0, so the card's own scroll is put back after it.
        // placetop needs the paragraph heights, and they are there because layoutlater lays a
        // field with a scrollbar out at once.
        scrolly = e.second;
        placetop();
        resetscrollbars(true);
        break;
      }
}

void DzField::close() {
  if (opened == 0)
    return;
  DzFieldEdit::leavetext(*this);
  textchanged();
  DzControl::close();
  if (opened != 0) {
    // the end of a card change: the card left gets its text back
    if (oldparagraphs != nullptr) {
      closeparagraphs(oldparagraphs);
      if (oldcarddata != nullptr)
        oldcarddata->setparagraphs(oldparagraphs);
      oldparagraphs = nullptr;
      oldcarddata = nullptr;
    }
  } else {
    // This was the last close: the shown ring is closed and returned while carddata still has that
    // card at its head, and its scroll is kept for the next open.
    if (paragraphs != nullptr) {
      closeparagraphs(paragraphs);
      givebackparagraphs();
      if ((flags & F_VSCROLLBAR) && carddata != nullptr)
        rememberscroll(carddata->getid());
      paragraphs = nullptr;
    }
    toppara = focusedpara = firstselpara = lastselpara = nullptr;
    droplayout();
    fieldedit_forget(this);
    if (Dzactivefield == this)
      Dzactivefield = nullptr;
  }
  for (DzControl *sb : {hscrollbar, vscrollbar})
    if (sb != nullptr && sb->getopencount() > opened)
      sb->close();
}

// ---- Layout -----------------------------------------------------------------

void DzField::layoutlater() {
  if (opened == 0 || paragraphs == nullptr)
    return;
  if ((flags & (F_VSCROLLBAR | F_HSCROLLBAR)) || vscrollbar != nullptr ||
      hscrollbar != nullptr || Dzactivefield == this || (state & CS_KFOCUSED)) {
    recompute();
    return;
  }
  layoutpending = true;
}

void DzField::recompute() {
  // Read before droplayout clears it; the scroll to the found range has to wait until the new
  // sizes are known.
  bool center = centerpending;
  droplayout();
  if (opened == 0 || paragraphs == nullptr)
    return;
  const char *name;
  uint16_t height, size, style;
  DzObject::getfontattrs(name, height, size, style);
  DzFont *font = getfont();
  // The maxima, their counts and the height start again from 0 because addsizes adds each
  // paragraph to them in the pass below.
  contentwidth = rawascent = maxdescent = 0;
  widecount = ascentcount = descentcount = 0;
  layoutheight = 0;
  fixedheight = (flags & F_FIXED_HEIGHT) ? height : 0;
  bool nowrap = (flags & F_DONT_WRAP) != 0;
  // one pass lays each paragraph out and takes its sizes (and its place in
  // the index, when that is to be made) while its nodes are at hand
  bool indexing = !index.holds(paragraphs);
  if (indexing)
    index.begin(linecount);
  DzParagraph *p = paragraphs;
  {
    // a run kept with its font record finds its font again (one answer
    // for the lines of one style)
    FontMemoScope memo(*this);
    do {
      if (nowrap)
        p->noflow(font);
      else
        p->flow(font);
      addsizes(p);
      if (indexing)
        index.push(p);
      p = p->next();
    } while (p != paragraphs);
  }
  if (indexing)
    index.finish();
  tallied = true;
  // The order matters: placetop reads the new paragraph heights, and the scrollbars follow the
  // content size that takesizes sets.
  takesizes();
  placetop();
  resetscrollbars(false);
  if (center)
    scrollfound(false);
}

void DzField::addsizes(DzParagraph *p) {
  uint16_t w, a, d;
  p->getmaxsizes(w, a, d);
  // Keeps a maximum and how many paragraphs reach it: widths 40, 60 and 60 give 60 with a count of
  // 2. A width of 0 equals the starting maximum and is counted too, so a count is 0 only when no
  // paragraph reaches the maximum.
  auto most = [](uint16_t v, uint16_t &max, uint32_t &count) {
    if (v > max) {
      max = v;
      count = 1;
    } else if (v == max) {
      count++;
    }
  };
  most(w, contentwidth, widecount);
  most(a, rawascent, ascentcount);
  most(d, maxdescent, descentcount);
  layoutheight += p->getheight(fixedheight);
}

void DzField::takesizes() {
  maxascent = rawascent;
  // With a fixed line height the ascent is what the descent leaves: 16 with a descent of 4 gives
  // 12, and a descent of 20 gives 0 instead of wrapping round. rawascent keeps the measured value,
  // which the tally compares with.
  if (flags & F_FIXED_HEIGHT)
    maxascent = (uint16_t)(fixedheight > maxdescent ? fixedheight - maxdescent
                                                    : 0);
  // The sum is kept in 64 bits and cut to the largest 32-bit value here.
  contentheight = (int32_t)std::min<int64_t>(layoutheight, INT32_MAX);
}

// Must run before the paragraph changes, while it still gives the sizes it was added with. The
// maxima stay and only their counts fall; a count that reaches 0 tells finishtally to measure
// again.
void DzField::untally(DzParagraph *p) {
  uint16_t w, a, d;
  p->getmaxsizes(w, a, d);
  if (w == contentwidth)
    widecount--;
  if (a == rawascent)
    ascentcount--;
  if (d == maxdescent)
    descentcount--;
  layoutheight -= p->getheight(fixedheight);
}

void DzField::tally(DzParagraph *p, DzFont *font) {
  p->setparent(this);
  if (flags & F_DONT_WRAP)
    p->noflow(font);
  else
    p->flow(font);
  addsizes(p);
}

bool DzField::quietlayout() {
  if (scrollx != 0 || centerpending || (state & CS_KFOCUSED) ||
      Dzactivefield == this)
    return false;
  if (scrolly == 0)
    return true;
  // Scrolled: a layout made now would keep the scroll unless the text
  // became too short for it (the scroll then moves, and says so). With a
  // fixed line height every paragraph is at least a line high, so while
  // that many lines reach past the view no restyle can move it.
  if (scrolly < 0 || fixedheight == 0 || !index.holds(paragraphs))
    return false;
  // A worked case: 100 paragraphs at a line height of 16 with margins of 8 give 1600 + 16 - 12 =
  // 1604. In a view 200 high, a scroll up to 1404 is certain to stand.
  int64_t least = (int64_t)index.count() * fixedheight + margins[2] +
                  margins[3] - 12;
  return least - scrollrect().height >= (int64_t)scrolly;
}

void DzField::restylelater(DzParagraph *p, uint32_t k) {
  // The mark keeps a paragraph restyled twice from being listed twice, which would add its sizes
  // to the tally twice. The caller must have taken it out of the tally already, since
  // relayoutstale adds it again.
  if (!p->stale) {
    p->stale = true;
    stale.push_back(p);
  }
  staleafter = std::min(staleafter, k);
}

void DzField::relayoutstale() {
  // Kept in a local because staleafter is reset before finishtally needs the number.
  uint32_t k = staleafter;
  {
    FontMemoScope memo(*this);
    DzFont *font = getfont();
    for (DzParagraph *p : stale)
      if (p->stale)  // not laid out since by an edit that could not wait
        tally(p, font);
  }
  // emptied before finishtally, which reads the layout through
  // ensurelayout again
  std::vector<DzParagraph *>().swap(stale);
  staleafter = UINT32_MAX;
  finishtally(k);
}

void DzField::finishtally(uint32_t k) {
  if (widecount == 0 || ascentcount == 0 || descentcount == 0) {
    // a largest size left with the paragraphs that held it: the rest are
    // measured again (their layout stands)
    contentwidth = rawascent = maxdescent = 0;
    widecount = ascentcount = descentcount = 0;
    // The summed height is already right and addsizes would add every paragraph to it a second
    // time, so it is saved and put back.
    int64_t keep = layoutheight;
    DzParagraph *p = paragraphs;
    do {
      addsizes(p);
      p = p->next();
    } while (p != paragraphs);
    layoutheight = keep;
  }
  takesizes();
  // the top paragraph stands when the edit began below it
  uint32_t top;
  // With the first edited paragraph at number 10, a top paragraph at 4 keeps its place, because
  // nothing in it or above it changed height. At 10 or later the heights above may have moved it,
  // so it is looked up from the start.
  if (toppara != nullptr && index.numberof(toppara, top) && top < k) {
    firstselpara = lastselpara = nullptr;
    focusedpara = toppara;
    focusedy = topy;
  } else {
    placetop();
  }
  resetscrollbars(false);
}

void DzField::setrect(const DzRect &r) {
  DzControl::setrect(r);
  setsbrects();
}

void DzField::redrawrect(const DzRect &r, bool force) {
  if (state & FS_SETTING_GEOMETRY)
    return;
  DzControl::redrawrect(r, force);
}

void DzField::changestack(DzStack *oldstack) {
  textchanged();
  // The head node must hold the shown text before the ring is taken apart, for the head is the one
  // node that is kept.
  if (opened != 0)
    givebackparagraphs();
  carddatachanged();
  if (carddata != nullptr) {
    DzCardData *head = carddata->remove(carddata);
    while (carddata != nullptr) {
      DzCardData *n = carddata->remove(carddata);
      delete n;
    }
    DzParagraph *ring = head->getparagraphs();
    DzParagraph *p = ring;
    do {
      // the runs' fonts join the new stack's font table
      p->setparent(this);
      DzBlock *b = p->blocks();
      if (b != nullptr && oldstack != nullptr && getstack() != nullptr)
        do {
          if ((b->flags & BF_FONT) && b->atts != nullptr) {
            const char *name;
            uint16_t size, style;
            // A font index means something in one stack's table only. The old table gives name,
            // size and style, and addfont finds or makes the index for them in the new one.
            oldstack->getfontattrs(b->atts->fontindex, name, size, style);
            uint16_t index = addfont(name, size, style);
            // The name is read back from the new stack's table, so that fontname does not go on
            // pointing at the old stack's string.
            getstack()->getfontattrs(index, name, size, style);
            DzBlockAtts &a = b->atts.own();
            a.fontindex = index;
            a.fontname = name;
          }
          b = b->next();
        } while (b != p->blocks());
      p = p->next();
    } while (p != ring);
    // The text that is left now belongs to the current card of the new stack; shared text keeps
    // its id.
    if (!(flags & F_SHARED_TEXT))
      head->setid(currentcardid());
    carddata = head;
  }
  DzControl::changestack(oldstack);
  if (opened != 0) {
    // The pointer is taken again from the node, and the text is laid out anew because its fonts
    // may have changed.
    paragraphs = carddata != nullptr ? carddata->getparagraphs() : nullptr;
    resettext();
    recompute();
  }
}

// ---- What the paragraphs ask ------------------------------------------------

void DzField::getfontattrs(const char *&name, uint16_t &size, uint16_t &style) {
  FontMemo *m = fontmemo.get();  // there while a scope stands
  if (m != nullptr && m->haveattrs) {
    name = m->name;
    size = m->size;
    style = m->style;
    return;
  }
  uint16_t height;
  DzObject::getfontattrs(name, height, size, style);
  if (m != nullptr) {
    m->haveattrs = true;
    m->name = name;
    m->size = size;
    m->style = style;
  }
}

uint16_t DzField::addfont(const char *name, uint16_t size, uint16_t style) {
  FontMemo *m = fontmemo.get();  // there while a scope stands
  // The same pointer is taken as the same name without comparing the strings; another pointer with
  // equal text is found by the second test.
  if (m != nullptr && m->haveadded && m->addedsize == size &&
      m->addedstyle == style && (name == m->addedfrom || m->addedname == name))
    return m->addedindex;
  DzStack *stack = getstack();
  uint16_t index = stack != nullptr ? stack->addfont(name, size, style) : 0;
  // The 0 answered without a stack is no index of a table and is not remembered.
  if (m != nullptr && stack != nullptr) {
    m->haveadded = true;
    m->addedfrom = name;
    m->addedname = name;
    m->addedsize = size;
    m->addedstyle = style;
    m->addedindex = index;
  }
  return index;
}

bool DzField::fontfits(uint16_t index) {
  DzStack *stack = getstack();
  return stack == nullptr || stack->fontfits(index);
}

void DzField::getfontentry(uint16_t index, const char *&name, uint16_t &size,
                           uint16_t &style, DzFont *&font) {
  FontMemo *m = fontmemo.get();  // there while a scope stands
  if (m != nullptr && m->haveentry && m->entryindex == index) {
    name = m->entryname;
    size = m->entrysize;
    style = m->entrystyle;
    font = m->entryfont;
    return;
  }
  DzStack *stack = getstack();
  if (stack == nullptr) {
    DzParagraphOwner::getfontentry(index, name, size, style, font);
    return;
  }
  stack->getfontattrs(index, name, size, style);
  font = stack->getfont(index);
  // One entry is remembered, the last: runs with the indexes 1, 1, 1, 2 ask the stack twice, while
  // runs that alternate between two indexes ask it each time.
  if (m != nullptr) {
    m->haveentry = true;
    m->entryindex = index;
    m->entryname = name;
    m->entrysize = size;
    m->entrystyle = style;
    m->entryfont = font;
  }
}

void DzField::getcolor(uint16_t slot, DzColor &colour) {
  static DzDrawContext plain;  // answers the look's black and white
  DzDrawable *pattern = nullptr;
  int16_t x, y;
  if (!geteffectivecolor(slot, false, slot == DZ_SLOT_BACK, colour, pattern, x,
                         y, &plain, this))
    DzParagraphOwner::getcolor(slot, colour);
}

void DzField::draw3dhilite(DzDrawContext *context, const DzRect &r) {
  if (!(flags & F_3D_HILITE))
    return;
  DzObject::draw3dborder(context, r, 2, borderwidth);
  if (parent != nullptr)
    parent->setforeground(context, 0, false);
}

void DzField::draw3dborder(DzDrawContext *context, const DzRect &r) {
  DzObject::draw3dborder(context, r, 0, 1);
}

uint16_t DzField::getmarginwidth() {
  int32_t w = margins[0] + margins[1];
  // Margins are signed. Margins of -5 and 3 sum to -2, which would become 65534 as an unsigned
  // width without the clamp.
  return (uint16_t)std::max(0, w);
}

int16_t DzField::getfirstindent() {
  return (flags & F_DONT_WRAP) ? 0 : firstindent;
}

void DzField::gettabs(const uint16_t *&stops, uint16_t &count, bool &columns) {
  columns = (flags & F_VGRID) != 0;
  if (!tabs.empty()) {
    // The stops point into the field's own vector and hold only until tabs is changed.
    stops = tabs.data();
    count = (uint16_t)tabs.size();
    return;
  }
  stops = nullptr;  // one stop every 8 spaces
  count = 0;
}

// ---- The record -------------------------------------------------------------

DzIOStatus DzField::loadrecord(DzStream *stream, const char *version) {
  DzRecordReader r(stream);
  r.read([&](DzStream *s) { return load(s, version); });
  for (int16_t &m : margins)
    r.readint16(m);
  r.readint16(firstindent);
  tabs.clear();
  if (r.ok() && (flags & F_TABSTOPS)) {
    uint16_t n = 0;
    r.readuint16(n);
    for (uint16_t i = 0; i < n && r.ok(); i++) {
      uint16_t t = 0;
      r.readuint16(t);
      tabs.push_back(t);
    }
  }
  if (!r.ok())
    return r.status();
  // Compares three characters, so "2.0.1" counts as 2.0 and "2.1" as newer. Records up to 2.0 get
  // their rect inset by the focus width, and their lists get traversalOn.
  if (strncmp(version, "2.0", 3) <= 0) {
    rect = util_inset_rect(rect, FIELD_FOCUS_WIDTH);
    if (flags & F_LIST_BEHAVIOR)
      flags |= F_TRAVERSAL_ON;
  }
  if (flags & F_VGRID)
    flags |= F_DONT_WRAP;
  topy = focusedy = margins[2];
  if (!r.read([this](DzStream *s) { return loadpropsets(s); }).ok())
    return r.status();
  for (;;) {
    // Reads the parts that follow the record until a tag comes that is not the field's.
    uint8_t tag;
    int s = io_read_uint8(tag, stream);
    if (s != IO_NORMAL)
      return (DzIOStatus)s;
    if (tag == TAG_FIELD_CARDDATA) {
      DzCardData *node = new DzCardData();
      if ((s = node->load(stream, this, CT_FIELD, version)) != IO_NORMAL) {
        // The node is not yet in the ring, so it is freed here; nodes appended earlier stay with
        // the field.
        delete node;
        return (DzIOStatus)s;
      }
      node->appendto(carddata);
      carddatachanged();
      continue;
    }
    // The first scrollbar record goes to the vertical place when its flag is set, the next to the
    // horizontal one, the order saverecord writes them in. Once the flagged places are filled, a
    // further scrollbar is not the field's own and its tag is put back.
    bool wantv = (flags & F_VSCROLLBAR) && vscrollbar == nullptr;
    bool wanth = (flags & F_HSCROLLBAR) && hscrollbar == nullptr;
    DzControl *sb = tag == TAG_SCROLLBAR && (wantv || wanth) ? newscrollbar()
                                                             : nullptr;
    if (sb != nullptr) {
      sb->setparent(this);
      if ((s = sb->loadrecord(stream, version)) != IO_NORMAL) {
        delete sb;
        return (DzIOStatus)s;
      }
      // The record's disabled bit stands: a scrollbar whose thumb covers
      // its whole range was saved disabled.
      bool disabled = sb->getflag(F_DISABLED);
      adoptscrollbar(sb, SB_LOOKS);
      sb->setflag(disabled, F_DISABLED);
      if (wantv) {
        vscrollbar = sb;
        scrollbarwidth = sb->getrect().width;
      } else {
        hscrollbar = sb;
        // The vertical scrollbar decides the common width; the horizontal one gives it only when
        // there is no vertical one.
        if (!(flags & F_VSCROLLBAR))
          scrollbarwidth = sb->getrect().height;
      }
      continue;
    }
    // The tag belongs to whatever follows the field, so the caller must find it unread.
    sys_unreadbyte(stream, tag);
    return IO_NORMAL;
  }
}

DzIOStatus DzField::saverecord(DzStream *stream) {
  // The flag is made to match the list, because loadrecord reads a count of tab stops exactly when
  // the flag is set.
  if (tabs.empty())
    flags &= ~F_TABSTOPS;
  else
    flags |= F_TABSTOPS;
  DzRecordWriter w(stream);
  w.writeuint8(TAG_FIELD).write([this](DzStream *s) { return save(s); });
  for (int16_t m : margins)
    w.writeint16(m);
  w.writeint16(firstindent);
  if (flags & F_TABSTOPS) {
    w.writeuint16((uint16_t)tabs.size());
    for (uint16_t t : tabs)
      w.writeuint16(t);
  }
  w.write([this](DzStream *s) { return savepropsets(s); });
  int32_t oldx = scrollx, oldy = scrolly;
  if (carddata != nullptr) {
    if (opened != 0)
      givebackparagraphs();
    DzCardData *n = carddata;
    do {
      w.write([n](DzStream *s) { return n->save(s, TAG_FIELD_CARDDATA); });
      n = n->next();
    } while (n != carddata);
  }
  // Vertical before horizontal: loadrecord tells the two apart by their order and the flags alone.
  if (vscrollbar != nullptr)
    w.write([this](DzStream *s) { return vscrollbar->saverecord(s); });
  if (hscrollbar != nullptr)
    w.write([this](DzStream *s) { return hscrollbar->saverecord(s); });
  if (opened != 0 && w.ok()) {
    // saving merged the runs: lay out again where the field was
    recompute();
    // The scroll calls take a distance, so the old offset less the present one is passed, which is
    // 0 when the layout did not move it.
    hscroll(oldx - scrollx, false);
    vscroll(oldy - scrolly, false);
    resetscrollbars(true);
    redraw();
  }
  return w.status();
}

// ---- Registration -----------------------------------------------------------

DzField *field_template() {
  // The cast checks nothing and relies on the template of kind CT_FIELD being a DzField.
  return static_cast<DzField *>(controlkinds_template(CT_FIELD));
}
