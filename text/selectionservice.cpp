// What the core asks of the text layer beyond one field's own text
// (objects/services.h): the active field's selection copied, dropped and
// described, the found text, find over a card's fields, the caret's blink
// and an input method's composition. A field's own text by ranges it
// offers itself (objects/textowner.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/group.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/fieldpointer.h"
#include "text/fieldregister.h"
#include "text/paragraph.h"

namespace {
using DzFindHints = std::unordered_map<DzField *, DzCardData *>;
}  // namespace

// During a walk over the cards for find: findhints, where each field's next
// lookup starts (nothing changes the fields' card nodes while the walk
// runs); findfields, the fields of the card searched last (kept for the
// next card).
#define SELECTIONSERVICE_PRIVATE(V, O, K)                                      \
  V(DzFindHints, findhints, {})                                                \
  V(std::vector<DzField *>, findfields, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(selectionservice, DZ_GLOBALS_NONE,
                               SELECTIONSERVICE_PRIVATE, nullptr)

namespace {

// "field n" of a field (never the "card field" form).
void fieldname(DzField *f, DzValueHolder &ep) {
  char buf[32];
  snprintf(buf, sizeof buf, "field %u", f->scriptnumber());
  ep.copystring(buf, (uint32_t)strlen(buf));
}

// The texts of the hilited lines of a list field, one per line.
void hilitedtext(DzField *f, DzValueHolder &ep) {
  std::string out;
  DzParagraph *ring = f->getparagraphs();
  if (ring != nullptr) {
    DzParagraph *p = ring;
    bool first = true;
    do {
      if (p->isselected()) {
        if (!first)
          out += '\n';
        first = false;
        DzValueHolder line;
        uint32_t s = f->paragraphoffset(ring, p);
        f->rangetext(line, s, s + p->gettextsize());
        out.append(line.text.ptr != nullptr ? line.text.ptr : "",
                   line.text.len);
      }
      p = p->next();
    } while (p != ring);
  }
  ep.copystring(out.data(), (uint32_t)out.size());
}

// One described range: chunk, line, location or text.
void describerange(DzField *f, int form, uint32_t s, uint32_t e,
                   DzValueHolder &ep) {
  switch (form) {
  case 0:
    f->charchunk(ep, s, e);
    break;
  case 1:
    f->linechunk(ep, s, e);
    break;
  case 2:
    f->charloc(ep, s);
    break;
  default:
    f->rangetext(ep, s, e);
    break;
  }
}

// The fields of a card in layer order, descending into groups; a group
// with dontSearch keeps its fields out.
void searchablefields(DzControl *c, std::vector<DzField *> &out) {
  if (c == nullptr)
    return;
  if (c->gettype() == CT_FIELD) {
    out.push_back(static_cast<DzField *>(c));
  } else if (c->gettype() == CT_GROUP) {
    DzGroup *g = static_cast<DzGroup *>(c);
    if (g->getflag(F_GROUP_DONT_SEARCH) || g->getcontrols() == nullptr)
      return;
    DzControl *child = g->getcontrols();
    do {
      searchablefields(child, out);
      child = child->nextcontrol();
    } while (child != g->getcontrols());
  }
}

// The range grown to the whole lines it touches (without the last line
// break).
bool wholelines(DzField *f, uint32_t &start, uint32_t &end) {
  DzParagraph *ring = f->getparagraphs();
  if (ring == nullptr)
    return false;
  // the last character of the range, or the caret
  uint32_t last = end > start ? end - 1 : end;
  uint32_t s = start, e = start;
  DzParagraph *p = f->indextoparagraph(ring, s, e);
  uint32_t offset = f->paragraphoffset(ring, p);
  start = offset;
  while (offset + p->gettextsize() < last && p->next() != ring) {
    offset += p->gettextsize() + 1u;
    p = p->next();
  }
  end = offset + p->gettextsize();
  return true;
}

class DzFieldTexts : public DzFieldTextService {
public:
  bool findincard(DzCard *card, int mode, DzSlice text, DzObject *field,
                  bool casesensitive, bool record) override {
    if (card->getflag(F_CARD_DONT_SEARCH) || card->getrefs() == nullptr)
      return false;
    card->purgerefsifmoved();
    std::vector<DzField *> &fields = findfields;
    fields.clear();
    DzControlRef *r = card->getrefs();
    if (r == nullptr)
      return false;
    do {
      searchablefields(DzControl::ascontrol(r->getcontrol()), fields);
      r = r->nextref();
    } while (r != card->getrefs());
    // a find after a find on this card goes on after the text found last
    uint32_t cardid = card->getid();
    bool continuing = false;
    if (record && Dzfoundfield != nullptr) {
      if (Dzfoundcard == cardid &&
          std::find(fields.begin(), fields.end(), Dzfoundfield) != fields.end())
        continuing = true;
      else
        Dzfoundfield->clearfound();
    }
    for (DzField *f : fields) {
      if (continuing) {
        if (f != Dzfoundfield)
          continue;
        continuing = false;
      }
      if (field != nullptr && f != field)
        continue;
      if (f->find(cardid, mode, text, casesensitive, record, &findhints[f])) {
        if (record)
          Dzfoundcard = cardid;
        return true;
      }
      if (record)
        f->clearfound();
    }
    return false;
  }

private:
  void beginsearch() override { findhints.clear(); }

  void clearfound() override {
    if (Dzfoundfield != nullptr)
      Dzfoundfield->clearfound();
  }

  void showfound() override {
    if (Dzfoundfield != nullptr)
      Dzfoundfield->centerfound();
  }

  bool copyselection(bool cut) override {
    DzField *f = Dzactivefield;
    if (f == nullptr)
      return false;
    if (cut)
      DzFieldEdit::cuttext(*f);
    else
      DzFieldEdit::copytext(*f);
    return true;
  }

  bool deleteselection() override {
    if (Dzactivefield == nullptr)
      return false;
    DzFieldEdit::cleartext(*Dzactivefield);
    return true;
  }

  void unselect() override {
    if (Dzactivefield != nullptr)
      Dzactivefield->unselect(true);
  }

  DzObject *functionobject(uint16_t code) override {
    DzField *f = selectionfield(code);
    return f != nullptr ? f : fieldpointer_object(code);
  }

  // The field the selection and found-text functions name: the active
  // field, the field of the found text; none for any other code.
  static DzField *selectionfield(uint16_t code) {
    switch (code) {
    case F_SELECTEDCHUNK:
    case F_SELECTEDFIELD:
    case F_SELECTEDLINE:
    case F_SELECTEDTEXT:
      return Dzactivefield;
    case F_FOUNDCHUNK:
    case F_FOUNDFIELD:
    case F_FOUNDLINE:
    case F_FOUNDTEXT:
      return Dzfoundfield;
    default:
      return nullptr;
    }
  }

  // The range in the text as scripts read it.
  bool functionrange(uint16_t code, uint32_t &start, uint32_t &end) override {
    DzField *f = fieldpointer_object(code);
    if (f == nullptr)
      f = selectionfield(code);
    if (f == nullptr || !byterange(f, code, start, end))
      return false;
    if (end != UINT32_MAX)  // not the whole field
      f->bytestoscript(0, start, end);
    return true;
  }

  // The same in the field's text offsets.
  static bool byterange(DzField *f, uint16_t code, uint32_t &start,
                        uint32_t &end) {
    if (fieldpointer_object(code) != nullptr)
      return fieldpointer_range(code, start, end);
    switch (code) {
    case F_SELECTEDFIELD:
    case F_FOUNDFIELD:
      start = 0;
      end = UINT32_MAX;
      return true;
    case F_SELECTEDCHUNK:
    case F_SELECTEDTEXT:
      return f->selectedrange(false, start, end);
    case F_SELECTEDLINE:
      return f->selectedrange(false, start, end) && wholelines(f, start, end);
    case F_FOUNDLINE:
      return f->foundrange(start, end) && wholelines(f, start, end);
    default:
      return f->foundrange(start, end);
    }
  }

  bool describe(uint16_t code, DzValueHolder &ep) override {
    int form;
    switch (code) {
    case F_SELECTEDFIELD:
      if (Dzactivefield != nullptr)
        fieldname(Dzactivefield, ep);
      else
        ep.setempty();
      return true;
    case F_FOUNDFIELD:
      if (Dzfoundfield != nullptr && Dzfoundfield->foundlength != 0)
        fieldname(Dzfoundfield, ep);
      else
        ep.setempty();
      return true;
    case F_SELECTEDCHUNK:
    case F_SELECTEDLINE:
    case F_SELECTEDLOC:
    case F_SELECTEDTEXT:
      if (Dzactivefield != nullptr)
        return Dzactivefield->describeselection(code, ep);
      ep.setempty();
      return true;
    case F_FOUNDCHUNK:
      form = 0;
      break;
    case F_FOUNDLINE:
      form = 1;
      break;
    case F_FOUNDLOC:
      form = 2;
      break;
    case F_FOUNDTEXT:
      form = 3;
      break;
    default:
      return fieldpointer_describe(code, ep);
    }
    ep.setempty();
    uint32_t s, e;
    if (Dzfoundfield != nullptr && Dzfoundfield->foundrange(s, e))
      describerange(Dzfoundfield, form, s, e, ep);
    return true;
  }

  double blink(double now) override { return DzFieldEdit::blink(now); }

  bool compose(DzSlice utf8, uint32_t caret) override {
    DzField *f = Dzactivefield;
    if (f == nullptr || !f->getstate(CS_KFOCUSED) ||
        (f->getflags() & F_LOCK_TEXT))
      return false;
    DzFieldEdit::showcomposition(*f, utf8, caret);
    return true;
  }
};

DzFieldTexts service;

}  // namespace

// A selection description of the field's own selection: empty without
// one, the hilited lines' texts for selectedText of a list field.
bool DzField::describeselection(uint16_t code, DzValueHolder &ep) {
  int form;
  switch (code) {
  case F_SELECTEDCHUNK:
    form = 0;
    break;
  case F_SELECTEDLINE:
    form = 1;
    break;
  case F_SELECTEDLOC:
    form = 2;
    break;
  case F_SELECTEDTEXT:
    form = 3;
    break;
  default:
    return false;
  }
  ep.setempty();
  uint32_t s, e;
  DzField *f = this;
  if (f->getparagraphs() == nullptr)
    return true;
  if (form == 3 && f->getflag(F_LIST_BEHAVIOR)) {
    hilitedtext(f, ep);
    return true;
  }
  if (f->selectedrange(false, s, e))
    describerange(f, form, s, e, ep);
  return true;
}

void fieldservice_register() {
  dz_register_globals(&selectionservice_globals);
  Dzfieldtextservice.install(&service);
}
