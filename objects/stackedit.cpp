// Deleting a stack and dissolving a group of one of its cards.
#include <cstdio>

#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/streamio.h"
#include "objects/card.h"
#include "objects/cardlist.h"
#include "objects/clipboard.h"
#include "objects/dispatch.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/selection.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "objects/stacktags.h"
#include "objects/undo.h"
#include "platform/streams.h"

bool DzStack::del() {
  if (parent == nullptr || scriptdepth != 0 ||
      (Dzdispatcher != nullptr && Dzdispatcher->getstacks() == this))
    return false;
  // The clipboard and the selection let go of it.
  Dzclipboarddata.freeobject(this);
  Dzdragdata.freeobject(this);
  Dzselected.remove(this);
  // Controls kept for undo belong to a stack: maybe this one.
  Dzundolist.freestate();
  if (opened != 0)
    close();
  // Its substacks go with it: the open ones close first.
  if (DzStack *sub = substacks) {
    do {
      while (sub->opened != 0)
        sub->close();
      sub = sub->nextstack();
    } while (sub != substacks);
  }
  DzCard *card = curcard != nullptr ? curcard : cards;
  if (card != nullptr)
    card->message(nt_message(MN_DELETE_STACK));
  // Going back or popping never opens a deleted stack again.
  obj_forgetstack(this);
  DzStack *main = getmainstack();
  if (main != this)
    remove(main->substacks);
  else if (Dzdispatcher != nullptr)
    Dzdispatcher->removestack(this);
  if (Dzstacks != nullptr)
    Dzstacks->remove(this);
  // Its substacks go with it: none of the family may stay the top or the
  // default stack. Some stack stays the default: the first main stack
  // when none is open.
  auto infamily = [this](DzStack *s) {
    return s != nullptr && (s == this || s->getmainstack() == this);
  };
  if (infamily(Dztopstack))
    Dztopstack = !infamily(Dzfrontstack) ? Dzfrontstack : nullptr;
  if (infamily(Dzdefaultstack))
    Dzdefaultstack = Dztopstack != nullptr     ? Dztopstack
                     : Dzdispatcher != nullptr ? Dzdispatcher->getstacks()
                                               : nullptr;
  return true;
}

// The record is written to an anonymous temporary file and read back, so
// the copy has exactly what a saved and reopened stack would have.
DzStack *DzStack::duplicate() {
  FILE *f = tmpfile();
  if (f == nullptr)
    return nullptr;
  DzStream *stream = sys_openfile(f);
  uint32_t oldversion = Dzstackfileversion;
  Dzstackfileversion = 2700;
  DzIOStatus status = save(stream);
  Dzstackfileversion = oldversion;
  // the end byte, so that the reader stops after the stack's records
  if (status == IO_NORMAL)
    status = (DzIOStatus)io_write_uint8(TAG_END, stream);
  DzStack *made = nullptr;
  uint8_t tag = 0;
  if (status == IO_NORMAL && sys_seekset(stream, 0) == IO_NORMAL &&
      io_read_uint8(tag, stream) == IO_NORMAL) {
    made = new DzStack;
    if (made->load(stream, "2.7", tag) != IO_NORMAL) {
      delete made;
      made = nullptr;
    }
  }
  sys_close(&stream);
  return made;
}

bool DzStack::ungroup(DzGroup *group) {
  DzCard *card = getcurcard();
  uint32_t layer = 0;
  if (!card->count(CT_LAYER, 0, group, layer))
    return false;
  if (!card->removecontrol(group, false, true))
    return false;
  DzControl *ring = group->takecontrols();
  // The children go into the control list where the group was, and onto
  // the card at the layers the group and its children had.
  DzObject *at = group;
  uint32_t next = layer;
  while (ring != nullptr) {
    DzControl *c = ring->remove(ring);
    DzObject *clash = findcontrolbyid(CT_LAYER, c->getid());
    if (clash != nullptr && clash != group) {
      fprintf(stderr, "ERROR: found duplicate id %u\n", c->getid());
      c->setid(newid());
    }
    at->insertafter(c);
    controlidsat = 0;  // the list by id is read again
    at = c;
    c->setparent(this);
    card->newcontrol(c);
    if (card->getopencount() != 0)
      card->relayer(c, (uint16_t)(next > 0xffff ? 0xffff : next));
    uint32_t span = 0;
    c->count(CT_LAYER, nullptr, span);
    next += span;
  }
  removecontrol(group);
  group->setlayer((uint16_t)(layer > 0xffff ? 0xffff : layer));
  group->setparent(this);
  group->prependto(Dzungroupedgroups);
  return true;
}
