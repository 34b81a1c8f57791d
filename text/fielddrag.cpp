// Text dragged and dropped within the engine: a field that takes dragged
// text shows a drop caret under the pointer; the drop moves the text from
// the field it was dragged from (copies it with the copy key: option under
// the Macintosh look, command under the others), keeping its styles. Also
// the caret's blink, which the display's wait drives while real windows
// show.
#include <algorithm>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/clipboard.h"
#include "objects/display.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/undo.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/fieldregister.h"
#include "text/paragraph.h"

namespace {

bool copykeyheld() {
  uint16_t key = Dzlookandfeel == 4 ? MS_OPTION : MS_COMMAND;
  return (Dzmodifierstate & key) != 0;
}

// The length of a ring's text as scripts see it.
uint32_t ringlength(DzParagraph *ring) {
  uint32_t n = 0;
  if (ring == nullptr)
    return 0;
  DzParagraph *p = ring;
  do {
    n += p->gettextsize() + 1u;
    p = p->next();
  } while (p != ring);
  return n - 1;
}

void freering(DzParagraph *ring) {
  while (ring != nullptr)
    delete ring->remove(ring);
}

}  // namespace

// ---- The drop caret -------------------------------------------------------------

void DzFieldEdit::removedropcaret(DzField &f) {
  if (Dzdropcaretfield != &f)
    return;
  Dzdropcaretfield = nullptr;
  f.redrawrect(f.rect);
}

void DzFieldEdit::setdropcaret(DzField &f) {
  if (f.opened == 0 || f.paragraphs == nullptr)
    return;
  uint32_t at = offsetat(f, Dzmousex, Dzmousey);
  if (Dzdropcaretfield == &f && Dzdropcaretoffset == at)
    return;
  if (Dzdropcaretfield != nullptr && Dzdropcaretfield != &f)
    removedropcaret(*Dzdropcaretfield);
  Dzdropcaretfield = &f;
  Dzdropcaretoffset = at;
  f.redrawrect(f.rect);
}

// ---- A drop in the field the text came from -----------------------------------

// The selection's range as the drag took it: with a whole last line the
// line break after it goes too.
static void draggedrange(DzField &f, uint32_t &start, uint32_t &end,
                         DzParagraph *copy) {
  f.selectedrange(true, start, end);
  if (copy != nullptr && copy->next() != copy &&
      copy->prev()->gettextsize() == 0 && f.firstselpara == f.lastselpara)
    end++;
}

void DzFieldEdit::dropinside(DzField &f) {
  removedropcaret(f);
  f.state &= ~FS_DRAG_OVER;
  uint32_t drop = offsetat(f, f.mx, f.my);
  uint32_t s, e;
  f.selectedrange(true, s, e);
  if (drop >= s && drop <= e) {
    // dropped on itself: only the caret moves there
    f.unselect(false);
    f.state &= ~FS_EXTENDING;
    setcaretat(f, f.mx - f.rect.x, f.my - f.rect.y);
    showcursor(f, true, true);
    restartblink();
    return;
  }
  DzParagraph *copy = copyselectedparagraphs(f);
  if (copy == nullptr)
    return;
  draggedrange(f, s, e, copy);
  uint32_t length = ringlength(copy);
  if (!copykeyheld() && !(f.flags & F_LOCK_TEXT)) {
    removecursor(f);
    f.unselect(false);
    deleterange(f, s, e);
    recompute(f);
    f.state |= FS_CHANGED;
    if (drop > e)
      drop -= e - s;
  }
  f.selectrange(drop, drop);
  pasteparagraphs(f, copy, true);
  f.selectrange(drop, drop + length);
  showcursor(f, true, true);
}

// ---- What the core asks of the field during a drag -------------------------------

bool DzField::dragenter() {
  DzField *f = this;
  if ((f->getflags() & F_LOCK_TEXT) || Dzdragdata.gettype() != CB_TEXT)
    return false;
  f->setstate(true, FS_DRAG_OVER);
  f->setstate(false, CS_MFOCUSED);
  DzFieldEdit::setdropcaret(*f);
  return true;
}

void DzField::dragleave() {
  DzField *f = this;
  f->setstate(false, FS_DRAG_OVER | CS_MFOCUSED);
  DzFieldEdit::removedropcaret(*f);
}

bool DzField::dragmovable() {
  DzField *f = this;
  if (!(f->getstate() & FS_DRAG_SOURCE))
    return false;
  f->setstate(false, FS_DRAG_SOURCE);
  return true;
}

bool DzField::droppoint(uint32_t &offset) {
  DzField *f = this;
  if (!(f->getstate() & FS_DRAG_OVER))
    return false;
  offset = DzFieldEdit::offsetat(*f, Dzmousex, Dzmousey);
  return true;
}

void DzField::deletedragged() {
  DzField *f = this;
  if (f->getopencount() == 0 || (f->getflags() & F_LOCK_TEXT))
    return;
  DzParagraph *copy = DzFieldEdit::copyselectedparagraphs(*f);
  uint32_t s, e;
  draggedrange(*f, s, e, copy);
  freering(copy);
  if (s >= e)
    return;
  DzFieldEdit::removecursor(*f);
  f->unselect(false);
  DzFieldEdit::deleterange(*f, s, e);
  DzFieldEdit::recompute(*f);
  f->setstate(true, FS_CHANGED);
  if (Dzactivefield == f)
    Dzactivefield = nullptr;
}

void DzField::droptext(uint32_t offset) {
  DzField *f = this;
  f->setstate(false, FS_DRAG_OVER);
  DzFieldEdit::removedropcaret(*f);
  DzParagraph *ring = static_cast<DzParagraph *>(Dzdragdata.getparagraphs());
  DzParagraph *made = nullptr;
  if (ring == nullptr) {
    // Text another application dragged here.
    DzValueHolder held;
    if (!Dzdragdata.getdata(CB_TEXT, held))
      return;
    made = ring = DzFieldEdit::plainparagraphs(*f, util_holder_text(held));
    if (ring == nullptr)
      return;
  }
  uint32_t length = ringlength(ring);
  f->selectrange(offset, offset);
  DzFieldEdit::pasteparagraphs(*f, ring, false);
  f->selectrange(offset, offset + length);
  freering(made);
}
