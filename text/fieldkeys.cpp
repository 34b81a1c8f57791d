// The field's key maps and the editing they run when no script took a key:
// typing, deleting, line breaks, caret moves with or without extending the
// selection, the focus keys, the cut-to-end sequence, the wheel, and the
// undo records that typing and deleting leave.
#include <algorithm>
#include <cstring>
#include <string>

#include "objects/card.h"
#include "objects/nametable.h"
#include "objects/stack.h"
#include "objects/undo.h"
#include "text/block.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"

namespace {

// A key and its actions in the plain and the command map.
struct KeyRow {
  uint32_t key;
  // KA_TYPE in the command column means that the key has no command action: editkey then answers
  // false and leaves the key to its caller.
  uint16_t plain, command;
};
// lookupkey takes the first row whose key matches, so a key needs one row here. Letters stand in
// lower case because lookupkey folds capitals before it searches.
const KeyRow keymap[] = {
    {0xff50, KA_LINE_START, KA_TEXT_START},
    {0xff51, KA_LEFT_CHAR, KA_LEFT_WORD},
    {0xff52, KA_UP, KA_TEXT_START},
    {0xff53, KA_RIGHT_CHAR, KA_RIGHT_WORD},
    {0xff54, KA_DOWN, KA_TEXT_END},
    {0xff55, KA_PAGE_UP, KA_PAGE_UP},
    {0xff56, KA_PAGE_DOWN, KA_PAGE_DOWN},
    {0xff57, KA_LINE_END, KA_TEXT_END},
    {0xff60, KA_LINE_END_SELECT, KA_FOCUS_LAST},
    {0xff08, KA_DELETE_CHAR_BACK, KA_DELETE_WORD_BACK},
    {0xffff, KA_DELETE_CHAR_FORWARD, KA_DELETE_WORD_FORWARD},
    {0xff63, KA_PASTE, KA_COPY},
    {0xff09, KA_TAB, KA_TAB},
    {0xff0d, KA_RETURN, KA_FOCUS_NEXT},
    {0xff8d, KA_RETURN, KA_FOCUS_NEXT},
    {0xffbe, KA_UNDO, KA_UNDO},
    {0xffbf, KA_CUT, KA_CUT},
    {0xffc0, KA_COPY, KA_COPY},
    {0xffc1, KA_PASTE, KA_PASTE},
    {0x1004ff6a, KA_HELP, KA_HELP},
    {0x1004ff03, KA_CUT, KA_CUT},
    {0x1004ff02, KA_COPY, KA_COPY},
    {0x1004ff04, KA_PASTE, KA_PASTE},
    {0x1004ff65, KA_UNDO, KA_UNDO},
    {0xff1d, KA_SCROLL_UP, KA_TYPE},
    {0xff1c, KA_SCROLL_DOWN, KA_TYPE},
    {'c', KA_TYPE, KA_COPY},
    {'v', KA_TYPE, KA_PASTE},
    {'x', KA_TYPE, KA_CUT},
    {'z', KA_TYPE, KA_UNDO},
};

// The map read while control is held (letters in either case).
struct ControlRow {
  uint32_t key;
  uint16_t action;
};
// A key missing here does not fall back to keymap: with control held, lookupkey answers KA_TYPE
// for it.
const ControlRow controlmap[] = {
    {0xff50, KA_FOCUS_FIRST},
    {0xff51, KA_LEFT_WORD},
    {0xff52, KA_FOCUS_PREVIOUS},
    {0xff53, KA_RIGHT_WORD},
    {0xff54, KA_FOCUS_NEXT},
    {0xff55, KA_PAGE_UP},
    {0xff56, KA_PAGE_DOWN},
    {0xff57, KA_FOCUS_LAST},
    {0xff60, KA_FOCUS_LAST},
    {0xff08, KA_DELETE_WORD_BACK},
    {0xffff, KA_DELETE_WORD_BACK},
    {0xff63, KA_COPY},
    {0xff09, KA_TAB},
    {0xff89, KA_TAB},
    {0xff0d, KA_FOCUS_NEXT},
    {0xff8d, KA_FOCUS_NEXT},
    {0xffbe, KA_UNDO},
    {0xffbf, KA_CUT},
    {0xffc0, KA_COPY},
    {0xffc1, KA_PASTE},
    {0x1004ff6a, KA_HELP},
    {0x1004ff03, KA_CUT},
    {0x1004ff02, KA_COPY},
    {0x1004ff04, KA_PASTE},
    {0x1004ff65, KA_UNDO},
    {'a', KA_LINE_START},
    {'b', KA_LEFT_CHAR},
    {'d', KA_DELETE_CHAR_FORWARD},
    {'e', KA_LINE_END},
    {'f', KA_RIGHT_CHAR},
    {'h', KA_DELETE_CHAR_BACK},
    {'k', KA_CUT_TO_END},
    {'l', KA_CENTER},
    {'n', KA_DOWN},
    {'p', KA_UP},
    {'v', KA_PAGE_DOWN},
    {'y', KA_PASTE},
    {'[', KA_LINE_START},
    {']', KA_LINE_END},
};

uint16_t alignment(const DzField &f) {
  return (uint16_t)(f.getflags() & F_ALIGNMENT);
}

// Answers null when the field has no stack, so callers test the card before they move the focus.
DzCard *cardof(DzField &f) {
  DzStack *stack = f.getstack();
  return stack != nullptr ? stack->getcurcard() : nullptr;
}

}  // namespace

// Control is tested before command, so with both held controlmap decides. Capitals are folded by
// adding 32: 'C' is 67 and becomes 99, which is 'c'.
uint16_t DzFieldEdit::lookupkey(uint32_t key, uint16_t modifiers) {
  uint32_t k = key >= 'A' && key <= 'Z' ? key + 32 : key;
  if (modifiers & MS_CONTROL) {
    for (const ControlRow &row : controlmap)
      if (row.key == k)
        return row.action;
    return KA_TYPE;
  }
  bool command = (modifiers & MS_COMMAND) != 0;
  for (const KeyRow &row : keymap)
    if (row.key == k)
      return command ? row.command : row.plain;
  return KA_TYPE;
}

// Answers true when the key is used up, even if it changed nothing, and false when the field has
// no caret paragraph or a command key has no action here. Modifiers come from the global
// Dzmodifierstate, which the handlers called from here read again for shift.
bool DzFieldEdit::editkey(DzField &f, const char *string, uint32_t key) {
  if (f.focusedpara == nullptr)
    return false;
  uint16_t action = lookupkey(key, Dzmodifierstate);
  if (action == KA_TYPE && (Dzmodifierstate & MS_COMMAND))
    return false;
  // A locked field never reaches the switch below, so typing, deleting, cutting and pasting are
  // not dispatched. Whatever is not a tab or a wheel step goes to movekey.
  if (f.flags & F_LOCK_TEXT) {
    if (action == KA_TAB)
      tabkey(f, string);
    else if (action == KA_SCROLL_UP || action == KA_SCROLL_DOWN)
      wheelkey(f, action);
    else
      movekey(f, action);
    return true;
  }
  switch (action) {
  case KA_TYPE: {
    // Keys without text, and the control characters of keys such as
    // Escape, type nothing.
    size_t n = strlen(string);
    // The cast matters where char is signed: a byte such as 0xE9 would read as -23 there and pass
    // for a control character.
    if (n == 0 || (key >= 0xff00 && (unsigned char)string[0] < 32))
      return true;
    typetext(f, DzSlice(string, (uint32_t)n), false);
    break;
  }
  case KA_DELETE_CHAR_BACK:
  case KA_DELETE_WORD_BACK:
  case KA_DELETE_CHAR_FORWARD:
  case KA_DELETE_WORD_FORWARD:
    deletekey(f, action);
    break;
  case KA_HELP:
    f.message(nt_message(MN_HELP));
    break;
  case KA_UNDO:
    Dzundolist.undo();
    break;
  case KA_CUT:
    cuttext(f);
    break;
  case KA_CUT_TO_END:
    killline(f);
    break;
  case KA_COPY:
    copytext(f);
    break;
  case KA_PASTE:
    pastekey(f);
    break;
  case KA_TAB:
    tabkey(f, string);
    break;
  case KA_FOCUS_FIRST:
  case KA_FOCUS_LAST:
  case KA_FOCUS_NEXT:
  case KA_FOCUS_PREVIOUS:
    focuskey(f, action);
    break;
  case KA_RETURN:
    returnkey(f);
    break;
  case KA_CENTER:
    centerline(f);
    break;
  case KA_SCROLL_UP:
  case KA_SCROLL_DOWN:
    wheelkey(f, action);
    break;
  default:
    movekey(f, action);
    break;
  }
  return true;
}

// ---- Typing -------------------------------------------------------------------

void DzFieldEdit::typetext(DzField &f, DzSlice text, bool twobyte) {
  if (text.len == 0 || f.focusedpara == nullptr)
    return;
  f.state |= FS_CHANGED;
  removecursor(f);
  deleteselection(f, true);
  deletecomposition(f);
  uint32_t old, e;
  // Read after the selection and the composition are gone, so old is the offset in the whole field
  // at which the new text begins. The composition range and the undo record are both built on it.
  f.selectedrange(true, old, e);
  if (Dzcomposing && !twobyte)
    stopcomposition(f, false, false);
  DzParagraph *p = f.focusedpara;
  uint32_t pstart = f.paragraphoffset(f.paragraphs, p);
  uint16_t at = p->focusedindex;
  uint32_t breaks = 0;
  bool split = p->insertstring(text, &breaks);
  // The caret's offset after the insertion, counted over the whole field. The breaks reported by
  // insertstring are added because text.len does not cover them.
  uint32_t now = old + text.len + breaks;
  if (twobyte) {
    const char *name;
    uint16_t size, style;
    f.getfontattrs(name, size, style);
    std::string font = std::string(name) + ",Unicode";
    // The end is held to the paragraph's size because a text that was split leaves just its first
    // part in p.
    p->setatts(at,
               (uint16_t)std::min<uint32_t>(at + text.len, p->gettextsize()),
               P_RUN_TEXTFONT, font.c_str(), 0, 0, nullptr, nullptr, 0);
  } else if (!split) {
    // Bytes typed after two-byte characters would join their run as half
    // a character: they take the run's font in its one-byte form.
    DzBlock *b = p->indextoblock(at);
    const char *name;
    uint16_t size, style;
    if (b != nullptr && (b->flags & BF_UNICODE)) {
      if (!b->getfontattrs(name, size, style) || name == nullptr)
        f.getfontattrs(name, size, style);
      std::string font(name != nullptr ? name : "");
      // Cuts the name at the comma: "Times,Unicode" gives "Times". Without a comma find answers
      // npos and substr keeps the whole name.
      font = font.substr(0, font.find(','));
      p->setatts(at,
                 (uint16_t)std::min<uint32_t>(at + text.len, p->gettextsize()),
                 P_RUN_TEXTFONT, font.c_str(), 0, 0, nullptr, nullptr, 0);
    }
  }
  // While composing, the inserted range is remembered so that it can be replaced, and the return
  // further down leaves the undo list alone.
  if (Dzcomposing) {
    Dzcompstart = old;
    Dzcomplength = (uint16_t)(now - old);
  }
  if (split) {
    recompute(f);
    // rel goes in as an offset in the field and comes back as an index in q. The layout is
    // recomputed first, because focusedy is taken from the position of q.
    uint32_t rel = now;
    DzParagraph *q = offsetparagraph(f, rel);
    f.focusedpara = q;
    f.focusedy = f.paragraphy(q);
    q->focusedindex = (uint16_t)rel;
  } else {
    (void)pstart;
    updateparagraph(f, true, false, true);
  }
  showcursor(f, true, true);
  if (Dzcomposing)
    return;
  uint16_t n = (uint16_t)(now - old);
  DzUndostate *u = Dzundolist.getobject() == &f ? Dzundolist.getstate()
                                                : nullptr;
  // Typing after a deletion takes over its record. The deleted paragraphs stay in it, so a single
  // undo removes the typed text and brings the deleted text back.
  if (u != nullptr && u->kind == UK_TEXT_DELETED) {
    u->kind = UK_TEXT_TYPED;
    u->length = n;
  } else if (u != nullptr && u->kind == UK_TEXT_TYPED &&
             u->start + u->length == old) {
    // Typing that goes on where the record ends extends it: with start 10 and length 3, a
    // character typed at 13 makes the length 4. Typing elsewhere starts a new record.
    u->length += n;
  } else {
    Dzundolist.freestate();
    u = new DzUndostate;
    u->kind = UK_TEXT_TYPED;
    u->start = old;
    u->length = n;
    Dzundolist.savestate(&f, u);
  }
}

// ---- Deleting -----------------------------------------------------------------

// Joins the caret paragraph with the next one.
void DzFieldEdit::joinparagraph(DzField &f) {
  // p must not be the last paragraph: the ring would give the first one as its next. Both heights
  // come off contentheight before the join, while the second paragraph still exists; the callers
  // then run updateparagraph on the joined one.
  DzParagraph *p = f.focusedpara;
  f.contentheight -= p->getheight(f.fixedheight) +
                     p->next()->getheight(f.fixedheight);
  p->join();
  p->deletelines();
  f.textchanged();
}

// A selection is deleted as a whole, whatever the action. Without one, deletefocus works inside
// the caret paragraph and reports when the deletion has to cross a paragraph border, which is then
// done by joining two paragraphs.
void DzFieldEdit::deletekey(DzField &f, uint16_t action) {
  if (Dzmodifierstate & MS_SHIFT) {
    cuttext(f);
    return;
  }
  removecursor(f);
  DzParagraph *p = f.focusedpara;
  // The width before the edit. If it equals contentwidth at the end, this paragraph may have been
  // the widest, and the content width has to be worked out anew.
  uint16_t w = p->getwidth();
  if (!deleteselection(f, true)) {
    p->removeemptyblocks();
    DzParagraph *deleted = nullptr;
    // A negative result asks for a join with the paragraph before, a positive one for a join with
    // the next. Zero means that the deletion stayed in p, with the removed text, if there is some,
    // in deleted.
    int16_t r = p->deletefocus(action, deleted);
    DzUndostate *u = new DzUndostate;
    u->kind = UK_TEXT_DELETED;
    if (r < 0) {
      if (p == f.paragraphs) {
        delete u;
        showcursor(f, true, true);
        return;
      }
      DzParagraph *q = p->prev();
      // The caret moves to the end of the previous paragraph before the join, as joinparagraph
      // works on focusedpara. If that paragraph holds 5 characters, the caret stays at index 5,
      // where the two texts meet.
      f.focusedy -= q->getheight(f.fixedheight);
      f.focusedpara = q;
      q->focusedindex = q->gettextsize();
      joinparagraph(f);
      // A removed line break leaves no paragraphs to keep. A nonzero end marks this case, and undo
      // then splits the paragraph at start.
      u->end = 1;
      updateparagraph(f, true, true);
    } else if (r > 0) {
      // The paragraphs form a ring, so the last one is known by its next being the first. Nothing
      // follows it to join, and the unused record is deleted.
      if (p->next() == f.paragraphs) {
        delete u;
        showcursor(f, true, true);
        return;
      }
      joinparagraph(f);
      u->end = 1;
      updateparagraph(f, true, true);
    } else {
      if (deleted != nullptr)
        deleted->setparent(&f);
      u->paragraphs = deleted;
      updateparagraph(f, true, false, true);
    }
    // Taken after the deletion, so start is the place where undo has to put the text or the break
    // back.
    uint32_t s, e;
    f.selectedrange(true, s, e);
    u->start = s;
    Dzundolist.freestate();
    Dzundolist.savestate(&f, u);
  }
  if (f.contentwidth == w) {
    recompute(f);
  }
  showcursor(f, true, true);
  f.state |= FS_CHANGED;
}

// ---- Return, Tab and the focus keys ---------------------------------------------

void DzFieldEdit::returnkey(DzField &f) {
  // Leaves the field when another line would not fit. With the caret at 90, a caret height of 12,
  // the field at 10 and a text area of 100, 114 exceeds 110 and the focus moves on without a line
  // break.
  if ((f.flags & F_AUTO_TAB) &&
      Dzcarety + 2 * Dzcaretheight > f.rect.y + f.textareaheight()) {
    if (DzCard *card = cardof(f))
      card->focusnext(false);
    return;
  }
  removecursor(f);
  if (!deleteselection(f, true))
    f.focusedpara->removeemptyblocks();
  // Fetched again because deleting the selection may have changed the caret paragraph.
  DzParagraph *p = f.focusedpara;
  f.contentheight -= p->getheight(f.fixedheight);
  p->split();
  p->setselectionindex(0xffff, 0xffff, false, false);
  f.paragraphresized(p, 1);
  updateparagraph(f, true, false, true);
  // Needs the height of p after the split and its update; focusedy then matches the new caret
  // paragraph set on the next line.
  f.focusedy += p->getheight(f.fixedheight);
  f.focusedpara = p->next();
  updateparagraph(f, true, true, true);
  showcursor(f, true, true);
  f.state |= FS_CHANGED;
}

void DzFieldEdit::tabkey(DzField &f, const char *string) {
  // The message goes out first, and a handler that takes it ends the key here. Otherwise an
  // unlocked field with tab stops types the tab, and the other fields pass the focus on.
  if (f.messagewithstring(nt_message(MN_TAB_KEY), DzSlice::fromcstr(string)) ==
      ES_NORMAL)
    return;
  if (!f.tabs.empty() && !(f.flags & F_LOCK_TEXT)) {
    typetext(f, DzSlice::fromcstr("\t"), false);
    return;
  }
  if (DzCard *card = cardof(f)) {
    if (Dzmodifierstate & MS_SHIFT)
      card->focusprev(false);
    else
      card->focusnext(false);
  }
}

void DzFieldEdit::focuskey(DzField &f, uint16_t action) {
  DzCard *card = cardof(f);
  if (card == nullptr)
    return;
  switch (action) {
  case KA_FOCUS_FIRST:
    // With true the card starts from its end of the order instead of from this field:
    // focusnext(true) gives the first, focusprev(true) the last.
    card->focusnext(true);
    break;
  case KA_FOCUS_LAST:
    card->focusprev(true);
    break;
  case KA_FOCUS_NEXT:
    card->focusnext(false);
    break;
  default:
    card->focusprev(false);
    break;
  }
}

// ---- Moving the caret ---------------------------------------------------------

// An arrow or page key in a list field: the hilite moves as a click on
// the line before or after (or a page away) would. Other keys do nothing.
void DzFieldEdit::listmovekey(DzField &f, uint16_t action, int32_t page) {
  int32_t y0 = f.focusedy;
  int32_t y;
  switch (action) {
  case KA_LEFT_CHAR:
  case KA_UP:
    // The point is placed just outside the current line, so that startselection hits the
    // neighbouring one.
    y = y0 - 8;
    break;
  case KA_RIGHT_CHAR:
  case KA_DOWN:
    y = y0 + f.focusedpara->getheight(f.fixedheight) + 4;
    break;
  case KA_PAGE_UP:
    y = y0 - page;
    break;
  case KA_PAGE_DOWN:
    y = y0 + page;
    break;
  case KA_LINE_END_SELECT:
    y = page;
    break;
  // Leaves before unselect, so a key with no meaning in a list keeps the hilite.
  default:
    return;
  }
  f.unselect(false);
  startselection(f, 0, y, false);
  // startselection sets this flag as for a pressed button and starts the timer that follows the
  // pointer. No release comes after a key, so the flag is cleared here, and the timer does not go
  // on selecting.
  f.state &= ~FS_EXTENDING;
  resetmodes();
  showcursor(f, true, false);
  f.message(nt_message(MN_SELECTION_CHANGED));
}

// Before the caret moves: with shift held the selection extends from the
// caret; else a left or right arrow collapses a selection to its start or
// end (and the caret moves no further: action becomes 0), and any other
// key drops it. Answers the caret's paragraph.
DzParagraph *DzFieldEdit::startmove(DzField &f, DzParagraph *p,
                                    uint16_t &action) {
  if ((Dzmodifierstate & MS_SHIFT) != 0) {
    f.state |= FS_EXTENDING;
    if (f.firstselpara == nullptr) {
      f.firstselpara = f.lastselpara = p;
      f.firstsely = f.focusedy;
    }
    // a caret placed by editing anchors the extension where it is
    if (!hasselection(f))
      p->setselectionindex(p->focusedindex, p->focusedindex, false, false);
  } else if ((action == KA_LEFT_CHAR || action == KA_RIGHT_CHAR) &&
             hasselection(f)) {
    uint32_t s, e;
    f.selectedrange(true, s, e);
    f.unselect(false);
    // With 4 to 9 selected, the left arrow puts the caret at 4 and the right arrow at 9.
    uint32_t at = action == KA_LEFT_CHAR ? s : e;
    f.selectrange(at, at);
    // selectrange may have put the caret in another paragraph, so the caller must go on with this
    // one.
    p = f.focusedpara;
    action = 0;
  } else {
    f.unselect(false);
  }
  return p;
}

// Moves the caret in p by a character, word, sentence or to the paragraph's
// end; a move past p's start or end goes on into the paragraph before or
// after. Sets px, py to the caret's place relative to p's top, where r is
// the caret's rectangle before the move.
void DzFieldEdit::movewithin(DzField &f, DzParagraph *p, uint16_t action,
                             const DzRect &r, DzFont *font, int32_t &px,
                             int32_t &py) {
  // movefocus answers the part of the move that p could not carry out, or 0 when it was done. For
  // action 0 the caret stays and just its place is read.
  uint16_t m = action != 0 ? p->movefocus(action) : 0;
  DzRect c = p->getcursorrect(-1, alignment(f), f.fixedheight, font);
  px = c.x;
  py = c.y;
  bool atstart = m == KA_LEFT_CHAR || m == KA_LEFT_WORD ||
                 m == KA_SENTENCE_BACK || m == KA_PARAGRAPH_START;
  bool atend = m == KA_RIGHT_CHAR || m == KA_RIGHT_WORD ||
               m == KA_SENTENCE_FORWARD || m == KA_PARAGRAPH_END;
  if (atstart && p != f.paragraphs) {
    DzParagraph *q = p->prev();
    q->movefocus(KA_PARAGRAPH_END);
    // Crossing the line break is itself the move of one character, so a character move stops at
    // the end of q. Longer moves go on from there.
    if (m != KA_LEFT_CHAR)
      q->movefocus(m);
    DzRect qc = q->getcursorrect(-1, alignment(f), f.fixedheight, font);
    // Still relative to the top of p, hence negative as a rule: with r.y 2, a height of 40 for q
    // and its caret at 26, py is 2 - (40 - 26) = -12. focusedpara is left as it is; movekey's
    // setcaretat does the change.
    py = r.y - (q->getheight(f.fixedheight) - qc.y);
    px = qc.x;
  } else if (atend && p->next() != f.paragraphs) {
    DzParagraph *q = p->next();
    py = p->getheight(f.fixedheight);
    q->movefocus(KA_PARAGRAPH_START);
    if (m != KA_RIGHT_CHAR)
      q->movefocus(m);
    DzRect qc = q->getcursorrect(-1, alignment(f), f.fixedheight, font);
    py += qc.y;
    px = qc.x;
  }
}

// A caret-moving key: works out where the caret goes (relative to its
// paragraph's top) and puts it there as a click would.
void DzFieldEdit::movekey(DzField &f, uint16_t action) {
  DzParagraph *p = f.focusedpara;
  if (p == nullptr)
    return;
  const char *name;
  uint16_t textheight, textsize, style;
  f.DzObject::getfontattrs(name, textheight, textsize, style);
  // A page is the text area less one text size, so some text stays in view: 200 high with size 12
  // gives 188.
  int32_t page = (int32_t)f.textareaheight() - textsize;
  if (f.flags & F_LIST_BEHAVIOR) {
    listmovekey(f, action, page);
    return;
  }
  removecursor(f);
  // Both p and action may come back changed, so what follows must use the new values.
  p = startmove(f, p, action);
  DzFont *font = f.getfont();
  DzRect r = p->getcursorrect(-1, alignment(f), f.fixedheight, font);
  int32_t px = r.x, py = r.y;
  switch (action) {
  case KA_UP:
    py = r.y - 4;
    // Aims at Dzgoalx instead of the caret's own x, so that passing a short line does not lose the
    // column. The other terms cancel those added to fx below, which leaves Dzgoalx + focus.
    px = Dzgoalx - f.alignx() + f.scrollx - f.borderwidth + 2;
    break;
  case KA_DOWN:
    py = r.y + r.height + 4;
    px = Dzgoalx - f.alignx() + f.scrollx - f.borderwidth + 2;
    break;
  case KA_PAGE_UP:
    py = r.y - page;
    break;
  case KA_PAGE_DOWN:
    py = r.y + page;
    break;
  case KA_LINE_START:
    // A negative first indent starts the line left of 0 and has to be reached: -20 gives -20,
    // while 20 gives 0.
    px = -f.scrollx + std::min<int32_t>(0, f.firstindent);
    break;
  case KA_LINE_END:
  case KA_LINE_END_SELECT:
    // A point well to the right of the text, meant to land at the line's end.
    px = f.rect.width + f.contentwidth + f.margins[0] + f.firstindent;
    break;
  case KA_TEXT_START:
    px = -f.scrollx - f.rect.width;
    // focusedy is taken off here and added again for fy, so the point ends up 1 above the first
    // paragraph wherever the caret was.
    py = f.paragraphy(f.paragraphs) - f.focusedy - 1;
    break;
  case KA_TEXT_END: {
    DzParagraph *last = f.paragraphs->prev();
    px = f.contentwidth + f.margins[0];
    py = f.paragraphy(last) + last->getheight(f.fixedheight) - f.focusedy + 1;
    break;
  }
  default:
    movewithin(f, p, action, r, font, px, py);
    break;
  }
  uint16_t focus = f.focusborder();
  // From the paragraph's coordinates to the field's. The 2 and 6 taken off here are the ones
  // paragraphat adds when it goes the other way, so they must change together.
  int32_t fx = px + f.alignx() - f.scrollx + f.borderwidth + focus - 2;
  int32_t fy = py + f.focusedy + f.borderwidth + focus - 6;
  setcaretat(f, fx, fy);
  showcursor(f, true, action != KA_UP && action != KA_DOWN);
  // The flag has to last until setcaretat has run, since it makes the move extend the selection.
  // It is cleared now because no button release will do it.
  if (f.state & FS_EXTENDING) {
    f.state &= ~FS_EXTENDING;
    Dzundolist.freestate();
    f.message(nt_message(MN_SELECTION_CHANGED));
  }
}

void DzFieldEdit::centerline(DzField &f) {
  DzRect r = f.focusedpara->getcursorrect(-1, alignment(f), f.fixedheight,
                                          f.getfont());
  int32_t y = r.y + f.focusedy;
  // vscroll takes a distance, not a position: a caret at 150 in a text area of 200 scrolls by 50,
  // one at 30 by -70.
  f.vscroll(y - (int32_t)(f.textareaheight() / 2u), true);
  f.resetscrollbars(true);
}

// One step of the wheel scrolls the field by 15% of its text area; the
// scroll sends "scrollbarDrag" itself when the field moved.
void DzFieldEdit::wheelkey(DzField &f, uint16_t action) {
  int32_t d = action == KA_SCROLL_DOWN ? 1 : -1;
  // Multiplying before dividing keeps the whole-number result exact enough: 200 gives 30 per step.
  // Shift turns the step sideways.
  if (Dzmodifierstate & MS_SHIFT)
    f.hscroll(d * f.textareawidth() * 15 / 100, true);
  else
    f.vscroll(d * f.textareaheight() * 15 / 100, true);
  f.resetscrollbars(true);
}

// ---- Undo ---------------------------------------------------------------------

// A copy of the text between two offsets, as a ring of paragraphs.
DzParagraph *DzFieldEdit::copyrange(DzField &f, uint32_t start, uint32_t end) {
  uint32_t s = start;
  DzParagraph *p = offsetparagraph(f, s);
  if (p == nullptr)
    return nullptr;
  DzParagraph *ring = nullptr;
  uint32_t left = end > start ? end - start : 0;
  for (;;) {
    uint32_t size = p->gettextsize();
    uint32_t e = std::min<uint32_t>(size, s + left);
    DzParagraph *c = p->copystring((uint16_t)s, (uint16_t)e);
    c->setparent(&f);
    c->appendto(ring);
    // For paragraphs of 5 and 4 characters, the range 3 to 8 takes 2 characters and a break,
    // leaving 2 for the second paragraph. The range 3 to 6 ends just after the break and adds an
    // empty paragraph, which is how the ring records that break.
    uint32_t took = e - s + 1;  // and the line break
    if (left < took || p->next() == f.paragraphs)
      break;
    left -= took;
    s = 0;
    p = p->next();
  }
  return ring;
}

// Deletes the text between two offsets; the caret goes to start.
void DzFieldEdit::deleterange(DzField &f, uint32_t start, uint32_t end) {
  uint32_t s = start, e = end;
  DzParagraph *first = offsetparagraph(f, s);
  DzParagraph *last = offsetparagraph(f, e);
  if (first == nullptr)
    return;
  // Done first because firstselpara or lastselpara may be among the paragraphs deleted below.
  f.unselect(false);
  if (first == last) {
    first->deletestring((uint16_t)s, (uint16_t)e);
  } else {
    first->deletestring((uint16_t)s, first->gettextsize());
    last->deletestring(0, (uint16_t)e);
    // The loop relies on a deleted paragraph leaving the ring, so that next() moves closer to
    // last.
    while (first->next() != last)
      delete first->next();
    first->join();
  }
  first->deletelines();
  first->focusedindex = (uint16_t)s;
  f.focusedpara = first;
  f.textchanged();
}

void DzFieldEdit::undo(DzField &f, DzUndostate *u) {
  if (f.opened == 0 || f.paragraphs == nullptr)
    return;
  if (!(f.state & CS_KFOCUSED))
    if (DzStack *stack = f.getstack())
      stack->setfocus(&f);
  removecursor(f);
  // Counts a line break after each paragraph, the last included, so callers take 1 off: two
  // paragraphs of 2 characters give 6, for a text of 5. The ring must not be null.
  auto total = [](DzRing *ring) {
    uint32_t n = 0;
    DzRing *p = ring;
    do {
      n += static_cast<DzParagraph *>(p)->gettextsize() + 1u;
      p = p->getnext();
    } while (p != ring);
    return n;
  };
  auto caretat = [&](uint32_t offset) {
    f.unselect(false);
    uint32_t o = offset;
    DzParagraph *p = offsetparagraph(f, o);
    f.focusedpara = p;
    p->focusedindex = (uint16_t)o;
  };
  switch (u->kind) {
  // Each undo swaps the text in the field with the text in the record. With "abc" typed over "xy"
  // at 10, it removes 10 to 13, puts "xy" back, and keeps length 2 and "abc" for the next undo.
  case UK_TEXT_TYPED: {
    // the typed or pasted bytes run from start; what they replaced comes
    // back, and they are kept for the next undo to put in again
    uint32_t s = u->start;
    DzParagraph *copy = nullptr;
    if (u->length != 0) {
      // The copy has to be made before deleterange destroys the text.
      copy = copyrange(f, s, s + u->length);
      deleterange(f, s, s + u->length);
    }
    u->length = 0;
    caretat(s);
    DzParagraph *back = static_cast<DzParagraph *>(u->paragraphs);
    if (back != nullptr) {
      u->length = total(back) - 1;
      recompute(f);
      insertparagraphs(f, back);
      // The ring still belongs to the record after the insertion, so it is emptied here, one
      // paragraph at a time, before copy takes its place.
      while (back != nullptr)
        delete back->remove(back);
      f.selectrange(s, s + u->length);
    }
    u->paragraphs = copy;
    break;
  }
  case UK_TEXT_DELETED: {
    caretat(u->start);
    DzParagraph *back = static_cast<DzParagraph *>(u->paragraphs);
    if (back != nullptr) {
      recompute(f);
      insertparagraphs(f, back);
      f.selectrange(u->start, u->start + total(back) - 1);
      // The ring stays in the record: the next undo measures it to know how much to delete again,
      // then returns the kind to UK_TEXT_DELETED.
      u->kind = UK_TEXT_REINSERTED;
    } else if (u->end != 0) {
      DzParagraph *p = f.focusedpara;
      p->split();
      p->setselectionindex(0xffff, 0xffff, false, false);
      p->deletelines();
      f.focusedpara = p->next();
      f.focusedpara->focusedindex = 0;
      f.textchanged();
    }
    f.state |= FS_CHANGED;
    break;
  }
  case UK_TEXT_REINSERTED: {
    uint32_t n = u->paragraphs != nullptr ? total(u->paragraphs) : 1;
    deleterange(f, u->start, u->start + n - 1);
    u->kind = UK_TEXT_DELETED;
    f.state |= FS_CHANGED;
    break;
  }
  default:
    break;
  }
  recompute(f);
  showcursor(f, true, true);
}
