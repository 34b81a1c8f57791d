// Field text on the clipboard: the selection copied as a ring of paragraphs
// with their style runs, cut and copy, the paste of a ring at the caret
// with its undo record, the cut-to-end sequence, and the clipboard's text
// types made from a ring (plain, Unicode, HTML, RTF) or from text of
// another type.
#include <algorithm>
#include <cstring>
#include <string>

#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/clipboard.h"
#include "objects/stack.h"
#include "objects/undo.h"
#include "text/block.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/paragraph.h"
#include "text/styledtext.h"

namespace {

bool hostisbig() {
  const uint16_t one = 1;
  return *(const uint8_t *)&one == 0;
}

// The pointer comes by reference because remove moves it on as it unlinks a paragraph. It ends as
// null, and a ring that is null from the start is accepted.
void freeparagraphs(DzParagraph *&ring) {
  while (ring != nullptr)
    delete ring->remove(ring);
}

// Whether a paragraph holds two-byte text.
bool hastwobyte(DzParagraph *p) {
  if (!p->mixedruns())
    return false;
  DzBlock *b = p->blocks();
  if (b == nullptr)
    return false;
  do {
    if (b->getcharsize() == 2 && b->size != 0)
      return true;
    b = b->next();
  } while (b != p->blocks());
  return false;
}

// The field with the keyboard focus: the active field when it has it, else
// the focused field of the default stack's card.
DzField *focusedfield() {
  if (Dzactivefield != nullptr && (Dzactivefield->getstate() & CS_KFOCUSED))
    return Dzactivefield;
  DzStack *stack = Dzdefaultstack;
  DzCard *card = stack != nullptr ? stack->getcurcard() : nullptr;
  DzControl *c = card != nullptr ? card->getfocused() : nullptr;
  // A focused group is resolved one level each turn: the walk up from the caret field finds the
  // object whose parent is this group. With group A holding group B holding the caret field, c
  // goes from A to B to the field. If the caret field lies outside the group, inner stays null and
  // no field is answered.
  while (c != nullptr && c->gettype() == CT_GROUP) {
    DzControl *inner = nullptr;
    for (DzObject *o = Dzcaretfield; o != nullptr; o = o->getparent())
      if (o->getparent() == c)
        inner = static_cast<DzControl *>(o);
    c = inner;
  }
  if (c == nullptr || c->gettype() != CT_FIELD ||
      !(c->getstate() & CS_KFOCUSED))
    return nullptr;
  return static_cast<DzField *>(c);
}

// A ring of paragraphs (owner as parent) from text of a type.
DzParagraph *importtext(DzParagraphOwner *owner, uint16_t type,
                        const std::string &text) {
  DzSlice s(text.data(), (uint32_t)text.size());
  if (type == CB_HTML)
    return html_import(owner, s, nullptr, nullptr);
  if (type == CB_RTF)
    return rtf_import(owner, s);
  DzStyledBuilder b(owner, styled_fieldcharset(owner));
  if (type == CB_UNICODE) {
    // Without a byte order mark the units are read high byte first, the order exporttext writes.
    // The mark FF FE switches to low byte first; either mark is skipped.
    bool big = true;
    size_t i = 0;
    if (text.size() >= 2 && (uint8_t)text[0] == 0xff &&
        (uint8_t)text[1] == 0xfe) {
      big = false;
      i = 2;
    } else if (text.size() >= 2 && (uint8_t)text[0] == 0xfe &&
               (uint8_t)text[1] == 0xff) {
      i = 2;
    }
    // An odd byte at the end is dropped, as it makes no whole unit. A line feed ends the paragraph
    // and a carriage return is left out, so a CR LF pair gives one break, not two.
    for (; i + 1 < text.size(); i += 2) {
      uint8_t a = (uint8_t)text[i], c = (uint8_t)text[i + 1];
      uint16_t unit = big ? (uint16_t)(a << 8 | c) : (uint16_t)(c << 8 | a);
      if (unit == 10)
        b.endparagraph();
      else if (unit != 13)
        b.addunicode(unit);
    }
  } else {
    for (char c : text) {
      if (c == '\n')
        b.endparagraph();
      else
        b.addbyte((uint8_t)c);
    }
  }
  return b.finish();
}

// The ring as text of a type; false when it gives none.
bool exporttext(DzParagraph *ring, uint16_t type, std::string &out) {
  out.clear();
  if (ring == nullptr)
    return false;
  DzParagraphOwner *owner = ring->owner();
  switch (type) {
  case CB_HTML:
    html_export(owner, ring, ring->prev(), out);
    return true;
  case CB_RTF:
    rtf_export(owner, ring, ring->prev(), out);
    return true;
  case CB_STYLED:
    styl_export(owner, ring, ring->prev(), false, out);
    return true;
  case CB_TEXT:
  case CB_UNICODE: {
    bool unicode = type == CB_UNICODE;
    // Unicode is given only when some paragraph holds two-byte text; for one-byte text alone the
    // answer is false and out stays empty.
    if (unicode) {
      bool any = false;
      DzParagraph *p = ring;
      do {
        any = any || hastwobyte(p);
        p = p->next();
      } while (p != ring && !any);
      if (!any)
        return false;
    }
    DzParagraph *p = ring;
    do {
      // The break goes before each paragraph but the first, so "ab" and "c" give "ab", a line feed
      // and "c", with none at the end. For Unicode it is the two bytes 0 and 10, high byte first.
      if (p != ring) {
        if (unicode)
          out.append("\0\n", 2);
        else
          out += '\n';
      }
      std::string buf((size_t)p->gettextsize() * 2u + 2u, '\0');
      uint32_t n = p->copytext(&buf[0], unicode);
      // copytext gives units in the host's order, while the output is high byte first: on a
      // little-endian host an "A" held as 41 00 becomes 00 41. n counts bytes, not units.
      if (unicode && !hostisbig())
        for (uint32_t i = 0; i + 1 < n; i += 2)
          std::swap(buf[i], buf[i + 1]);
      out.append(buf.data(), n);
      p = p->next();
    } while (p != ring);
    return true;
  }
  default:
    return false;
  }
}

class DzFieldClipboardService : public DzClipboardTextService {
public:
  bool totext(DzRing *ring, uint16_t type, std::string &out) override {
    return exporttext(static_cast<DzParagraph *>(ring), type, out);
  }
  bool convert(uint16_t from, const std::string &text, uint16_t type,
               std::string &out) override {
    DzParagraph *ring = importtext(field_template(), from, text);
    bool ok = exporttext(ring, type, out);
    freeparagraphs(ring);
    return ok;
  }
  DzRing *importstyled(const std::string &text, const std::string &styles,
                       bool unicode) override {
    // With the focused field as owner, a later paste there finds the same stack on both sides, and
    // insertparagraphs leaves the runs' fonts as they are.
    DzParagraphOwner *owner = focusedfield();
    if (owner == nullptr)
      owner = styled_convertowner();
    return styl_import(owner, DzSlice(text.data(), (uint32_t)text.size()),
                       DzSlice(styles.data(), (uint32_t)styles.size()),
                       unicode);
  }
  void freering(DzRing *ring) override {
    // Only this local copy is set to null; the caller's own pointer still names the deleted ring
    // and must not be used again.
    DzParagraph *p = static_cast<DzParagraph *>(ring);
    freeparagraphs(p);
  }
  bool refersto(DzRing *ring, DzObject *object) override {
    DzParagraphOwner *owner = static_cast<DzParagraph *>(ring)->owner();
    DzField *f = dynamic_cast<DzField *>(owner);
    if (f == nullptr)
      return false;
    for (DzObject *o = f; o != nullptr; o = o->getparent())
      if (o == object)
        return true;
    return false;
  }
  bool paste(DzRing *ring) override {
    DzField *f = focusedfield();
    if (f == nullptr)
      return false;
    // Passing false leaves the ring with the caller: the field inserts copies, so the same ring
    // can be pasted again. The answer true means a field had the focus, even when pasteparagraphs
    // refuses because the text is locked.
    DzFieldEdit::pasteparagraphs(*f, static_cast<DzParagraph *>(ring), false);
    return true;
  }
  bool selectiontext(std::string &out) override {
    out.clear();
    DzField *f = Dzactivefield;
    uint32_t s, e;
    if (f == nullptr || !f->selectedrange(false, s, e) || s >= e)
      return false;
    DzValueHolder vh;
    f->rangetext(vh, s, e);
    if (vh.text.ptr != nullptr)
      out.assign(vh.text.ptr, vh.text.len);
    return !out.empty();
  }
  bool pastetext(uint16_t from, const std::string &text) override {
    DzField *f = focusedfield();
    if (f == nullptr)
      return false;
    DzParagraph *ring = importtext(f, from, text);
    // The ring is given away here: pasteparagraphs frees it on each of its paths, the refusal
    // included.
    DzFieldEdit::pasteparagraphs(*f, ring, true);
    return true;
  }
};
DzFieldClipboardService clipboardtext;

}  // namespace

void fieldclipboard_register() {
  Dzclipboardtextservice.install(&clipboardtext);
}

DzParagraph *DzFieldEdit::plainparagraphs(DzField &f, const std::string &text) {
  return importtext(&f, CB_TEXT, text);
}

// ---- Copy and cut -------------------------------------------------------------

DzParagraph *DzFieldEdit::copyselectedparagraphs(DzField &f) {
  DzParagraph *p = f.focusedpara;
  if (p == nullptr)
    return nullptr;
  DzParagraph *ring = nullptr;
  if (f.flags & F_LIST_BEHAVIOR) {
    DzParagraph *q = f.paragraphs;
    do {
      if (q->isselected()) {
        DzParagraph *c = new DzParagraph(*q);
        c->setparent(&f);
        c->appendto(ring);
      }
      q = q->next();
    } while (q != f.paragraphs);
    return ring;
  }
  if (!hasselection(f) || (f.firstselpara == nullptr && !p->isselection()))
    return nullptr;
  DzParagraph *first = f.firstselpara != nullptr ? f.firstselpara : p;
  DzParagraph *last = f.lastselpara != nullptr ? f.lastselpara : p;
  for (DzParagraph *q = first;; q = q->next()) {
    uint16_t s, e;
    q->getselectionindex(s, e);
    DzParagraph *c = q->copystring(s, e);
    c->setparent(&f);
    c->appendto(ring);
    // The second test ends the walk at the field's last paragraph, since the ring would lead back
    // to the first.
    if (q == last || q->next() == f.paragraphs) {
      // the line break after a whole line goes too
      if (((q->state & PS_BACK) ||
           (s == 0 && e != 0 && e == q->gettextsize())) &&
          q->next() != f.paragraphs) {
        // An empty last paragraph stands for the break. With "abc" wholly selected in mid-field, s
        // is 0 and e is 3, the text size, so the ring holds "abc" and an empty paragraph.
        // draggedrange recognises the extra break by it.
        DzParagraph *empty = new DzParagraph(&f);
        empty->appendto(ring);
      }
      break;
    }
  }
  return ring;
}

void DzFieldEdit::copytext(DzField &f) {
  if (!hasselection(f) && !(f.flags & F_LIST_BEHAVIOR))
    return;
  DzParagraph *ring = copyselectedparagraphs(f);
  if (ring == nullptr)
    return;
  Dzclipboarddata.clear();
  Dzclipboarddata.addparagraphs(ring);
}

bool DzFieldEdit::cuttext(DzField &f) {
  copytext(f);
  return cleartext(f);
}

bool DzFieldEdit::cleartext(DzField &f) {
  bool done = deleteselection(f, true);
  if (done) {
    f.state |= FS_CHANGED;
    showcursor(f, true, true);
  }
  return done;
}

void DzFieldEdit::pastekey(DzField &f) {
  (void)f;
  DzObject *pasted = nullptr;
  Dzclipboarddata.paste(pasted);
}

// ---- Paste --------------------------------------------------------------------

void DzFieldEdit::pasteparagraphs(DzField &f, DzParagraph *ring, bool owned) {
  DzStack *stack = f.getstack();
  if ((f.flags & F_LOCK_TEXT) || ring == nullptr || f.focusedpara == nullptr ||
      (stack != nullptr && stack->getflag(F_STACK_CANT_MODIFY))) {
    if (owned)
      freeparagraphs(ring);
    return;
  }
  removecursor(f);
  // The old undo record goes first, so that a record found for this field below is the one the
  // deletion has just left.
  Dzundolist.freestate();
  deleteselection(f, true);
  uint32_t start, end;
  f.selectedrange(true, start, end);
  // The deletion's record is reused when there is one, so that replacing a selection leaves a
  // single record for the removed and the pasted text.
  DzUndostate *u = Dzundolist.getobject() == &f ? Dzundolist.getstate()
                                                : nullptr;
  if (u == nullptr) {
    u = new DzUndostate;
    u->start = start;
    Dzundolist.savestate(&f, u);
  }
  uint32_t count = 0;
  DzParagraph *p = ring;
  do {
    // One more is counted for each paragraph's break, and the last break is taken off below: "ab"
    // and "c" give 3 + 2 - 1 = 4.
    count += p->gettextsize() + 1u;
    p = p->next();
  } while (p != ring);
  u->kind = UK_TEXT_TYPED;
  u->start = start;
  u->length = count != 0 ? count - 1 : 0;
  insertparagraphs(f, ring);
  if (owned)
    freeparagraphs(ring);
  showcursor(f, true, true);
}

// The caret paragraph is split, copies of the ring are linked in between its halves, and two joins
// close the gaps. With the caret in the middle of "abcd" and a ring of "X" and "Y", the field
// passes through "ab", "X", "Y", "cd" to "abX" and "Ycd". The ring itself is neither changed nor
// freed.
void DzFieldEdit::insertparagraphs(DzField &f, DzParagraph *ring) {
  if (ring == nullptr || f.focusedpara == nullptr)
    return;
  deleteselection(f, false);
  DzParagraph *p = f.focusedpara;
  // the runs' fonts come from the stack of the field they were copied in
  DzField *source = dynamic_cast<DzField *>(ring->owner());
  DzStack *from = source != nullptr ? source->getstack() : nullptr;
  DzStack *to = f.getstack();
  f.contentheight -= p->getheight(f.fixedheight);
  p->split();
  DzParagraph *tail = p->next();
  DzParagraph *after = p;
  DzParagraph *q = ring;
  uint32_t n = 0;
  do {
    DzParagraph *c = new DzParagraph(*q);
    c->setparent(&f);
    DzBlock *b = c->blocks();
    if (b != nullptr && from != nullptr && to != nullptr && from != to)
      do {
        // A font index has meaning only within its stack. The font is looked up in the source
        // stack, added through the field, then read back from the target stack, so that index and
        // name both come from the target.
        if ((b->flags & BF_FONT) && b->atts != nullptr) {
          const char *name;
          uint16_t size, style;
          from->getfontattrs(b->atts->fontindex, name, size, style);
          uint16_t index = f.addfont(name, size, style);
          to->getfontattrs(index, name, size, style);
          DzBlockAtts &a = b->atts.own();
          a.fontindex = index;
          a.fontname = name;
        }
        b = b->next();
      } while (b != c->blocks());
    if (f.opened != 0)
      c->open();
    after->insertafter(c);
    after = c;
    n++;
    q = q->next();
  } while (q != ring);
  // the first copy joins the caret paragraph, the last one the tail
  p->join();
  // With a single copy the first join has already merged it into p, so "after" no longer stands
  // for a paragraph of the field.
  DzParagraph *last = n == 1 ? p : after;
  // Measured before the tail joins: this is the end of the pasted text, where the caret goes.
  uint16_t c = last->gettextsize();
  last->join();
  for (DzParagraph *r = p;; r = r->next()) {
    r->deletelines();
    if (r == last)
      break;
  }
  (void)tail;
  f.textchanged();
  recompute(f);
  f.focusedpara = last;
  f.focusedy = f.paragraphy(last);
  last->setselectionindex(0xffff, 0xffff, false, false);
  last->focusedindex = c;
  f.state |= FS_CHANGED;
}

// ---- Cut to the end of the line -------------------------------------------------

void DzFieldEdit::killline(DzField &f) {
  // The first cut of a sequence empties the clipboard; while FS_KILLING stays set, further cuts
  // add to it.
  if (!(f.state & FS_KILLING))
    Dzclipboarddata.clear();
  f.unselect(false);
  DzParagraph *p = f.focusedpara;
  removecursor(f);
  int32_t h = p->getheight(f.fixedheight);
  // With the caret in the middle of "abcd" and "ef" on the next line, the first call cuts "cd" and
  // sets FS_KILLED_EOL. The second finds no tail, joins "ef" to the paragraph, adds an empty
  // paragraph for the break and clears the flag. The third cuts "ef", calling trimtext first
  // because the flag is clear.
  DzParagraph *tail = p->splitoff();
  if (tail == nullptr) {
    if (p->next() == f.paragraphs)
      return;
    f.contentheight -= h + p->next()->getheight(f.fixedheight);
    p->join();
    if (p->gettextsize() != 0)
      f.state &= ~FS_KILLED_EOL;
    tail = new DzParagraph(&f);
  } else {
    tail->setparent(&f);
    tail->close();
    if (!(f.state & FS_KILLED_EOL))
      Dzclipboarddata.trimtext();
    f.state |= FS_KILLED_EOL;
    f.contentheight -= h;
  }
  p->deletelines();
  updateparagraph(f, true, true);
  Dzclipboarddata.addparagraphs(tail);
  f.state |= FS_KILLING | FS_CHANGED;
  showcursor(f, true, true);
}
