/*
 * Holds a group's child controls and passes on to them what happens to the group: opening, moving,
 * copying, lookups and the stack-file record. The children form a circular list starting at
 * controls, and the two scrollbars the group owns stay outside it, so they are handled separately.
 * Adding or removing a single child ends in computeminrect, which measures the children through
 * fitminrect and then resizes the group and the groups around it, or only resets the scrollbars
 * when the location is locked. After loading, the scroll offsets are unknown until the first open
 * works them out from where the children lie.
 */
#include "objects/group.h"

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/recordio.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/util_objectname.h"
#include "interpreter/util_rect.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/dispatch.h"
#include "objects/nametable.h"
#include "objects/ordinal.h"
#include "objects/stack.h"
#include "objects/stacktags.h"
#include "platform/streams.h"

static DzObject *makegroup() { return new DzGroup; }

void group_register() {
  DzControlKind row;
  row.type = CT_GROUP;
  row.word = "group";
  row.plural = "groups";
  row.shortword = "grp";
  row.shortplural = "grps";
  row.tag = TAG_GROUP;
  row.make = makegroup;
  row.templateword = F_TEMPLATEGROUP;
  row.newmessage = "newGroup";
  row.deletemessage = "deleteGroup";
  row.caps = KC_CONTAINER;
  row.props = group_proplink();
  controlkinds_register(row);
}

DzGroup *group_template() {
  return static_cast<DzGroup *>(controlkinds_template(CT_GROUP));
}

// loaddepth: the groups being read, one inside the other.
#define GROUP_PRIVATE(V, O, K) V(uint32_t, loaddepth, 0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(group, DZ_GROUP_GLOBALS, GROUP_PRIVATE, nullptr)

void group_freelist(DzGroup *&list) {
  // remove unlinks the head and moves list on to the next group, so g has left the ring before it
  // is deleted and the loop ends on null.
  while (list != nullptr) {
    DzGroup *g = list;
    g->remove(list);
    delete g;
  }
}

// Calls f on every child in layer order; f may not unlink the child.
template <class F> static void eachchild(DzControl *controls, F f) {
  // The ring has no null end: the walk is over when it is back at the first control, so the body
  // has to run before the test. There is no early exit, which is why the searching callers keep a
  // found value and skip the remaining children themselves.
  DzControl *c = controls;
  if (c == nullptr)
    return;
  do {
    f(c);
    c = c->nextcontrol();
  } while (c != controls);
}

void DzGroup::radiohilite(uint32_t cardid, DzControl *button) {
  // The style bits of a button's flags: 4 is a radio button.
  enum : uint32_t { BUTTON_STYLE = 0x7, BUTTON_RADIO = 4 };
  if (!(flags & F_GROUP_RADIO_BEHAVIOR) || button == nullptr ||
      !controlkinds_can(button, KC_RADIO_CHOICE) ||
      (button->getflags() & BUTTON_STYLE) != BUTTON_RADIO)
    return;
  // A press with the pointer still inside counts as a choice even when the button has no hilite on
  // this card yet. Once the pointer is dragged off, only the stored hilite decides.
  bool pressed = (button->getstate() & CS_MFOCUSED) &&
                 util_point_in_rect(button->getrect(), mx, my);
  if (!pressed && button->gethilite(cardid) == 0)
    return;
  // Only direct children are visited, so buttons in a nested group keep their hilite. Siblings are
  // tested for their kind and not for the radio style.
  eachchild(controls, [&](DzControl *c) {
    if (c != button && controlkinds_can(c, KC_RADIO_CHOICE))
      c->sethilite(cardid, 0);
  });
}

DzGroup::DzGroup() {
  flags |= F_GROUP_NOT_BACKGROUND | F_TRAVERSAL_ON | F_GROUP_RADIO_BEHAVIOR;
  flags &= ~(F_SHOW_BORDER | F_OPAQUE);
}

// The focus references are not taken over, since they would point at the source's children. The
// layer also starts at its default, so the copy has no remembered place on a card.
DzGroup::DzGroup(const DzGroup &src)
    : DzControl(src), offsetsunknown(src.offsetsunknown), label(src.label),
      minrect(src.minrect), hscroll(src.hscroll), vscroll(src.vscroll),
      scrollbarwidth(src.scrollbarwidth) {
  eachchild(src.controls, [this](DzControl *c) {
    DzControl *copy = c->clone(false, PLACE_AS_IS);
    // A child that cannot be cloned is left out and the copy goes on with the others.
    if (copy == nullptr)
      return;
    copy->setparent(this);
    copy->appendto(controls);
  });
  if (src.hscrollbar != nullptr &&
      (hscrollbar = src.hscrollbar->clone(false, PLACE_AS_IS)) != nullptr)
    adoptscrollbar(hscrollbar, SB_LOOKS);
  if (src.vscrollbar != nullptr &&
      (vscrollbar = src.vscrollbar->clone(false, PLACE_AS_IS)) != nullptr)
    adoptscrollbar(vscrollbar, SB_LOOKS);
}

DzGroup::~DzGroup() {
  // opened counts the opens, so one close may not be enough. This has to happen here, while the
  // children still exist and a call to close still reaches the group's own version.
  while (opened != 0)
    close();
  while (controls != nullptr) {
    DzControl *c = controls;
    c->remove(controls);
    delete c;
  }
  delete hscrollbar;
  delete vscrollbar;
}

uint16_t DzGroup::gettype() const { return CT_GROUP; }

const char *DzGroup::gettypestring() const { return "group"; }

DzStack *DzGroup::getstack() {
  return parent != nullptr ? parent->getstack() : Dzdefaultstack;
}

// Opens nest: the focus state is reset and the layout measured only when the count goes from 0 to
// 1, while the children are opened each time so that their counts match the group's.
void DzGroup::open() {
  if (opened == 0) {
    kfocused = oldkfocused = newkfocused = mfocused = nullptr;
    mousedownchild = false;
  }
  DzControl::open();
  eachchild(controls, [this](DzControl *c) {
    c->setparent(this);
    c->open();
  });
  for (DzControl *bar : {hscrollbar, vscrollbar})
    if (bar != nullptr)
      bar->open();
  // The strip's thickness is the height of a horizontal scrollbar but the width of a vertical one.
  // With both present the vertical one is read last and decides.
  if (hscrollbar != nullptr)
    scrollbarwidth = hscrollbar->getrect().height;
  if (vscrollbar != nullptr)
    scrollbarwidth = vscrollbar->getrect().width;
  if (opened == 1) {
    // The rect a file gave stays as it was: only what the children need
    // is measured, and where they lie tells a locked group's offsets.
    fitminrect();
    // The offsets must be known before setsbrects places the scrollbars and sets their values from
    // them. An unlocked group skips this step and keeps the offsets it has.
    if (offsetsunknown && (flags & F_LOCK_LOCATION))
      offsetsfromchildren();
    offsetsunknown = false;
    setsbrects();
  }
}

// The children close before the group does, and a close without a matching open does nothing.
void DzGroup::close() {
  if (opened == 0)
    return;
  eachchild(controls, [](DzControl *c) { c->close(); });
  for (DzControl *bar : {hscrollbar, vscrollbar})
    if (bar != nullptr)
      bar->close();
  DzControl::close();
}

// The shift and the corner test both need the old rect, so they come before the assignment. With x
// 10 and width 100, a new x of 30 and width of 80 keeps the right edge at 110 and, if the bottom
// stays too, the children stay put; x 30 with width 100 moves them by 20.
void DzGroup::setrect(const DzRect &r) {
  int16_t dx = (int16_t)(r.x - rect.x), dy = (int16_t)(r.y - rect.y);
  bool keepscorner = r.x + r.width == rect.x + rect.width &&
                     r.y + r.height == rect.y + rect.height;
  if (controls != nullptr && !keepscorner && (dx != 0 || dy != 0))
    shiftchildren(dx, dy);
  rect = r;
  setsbrects();
  if (DzGroup *g = getgroup())
    g->computeminrect();
}

// Moves every child, at any depth, by dx, dy (the group moved with them).
void DzGroup::shiftchildren(int16_t dx, int16_t dy) {
  minrect.x = (int16_t)(minrect.x + dx);
  minrect.y = (int16_t)(minrect.y + dy);
  eachchild(controls, [dx, dy](DzControl *c) {
    DzRect cr = c->getrect();
    cr.x = (int16_t)(cr.x + dx);
    cr.y = (int16_t)(cr.y + dy);
    // The base setrect is called by name so that a nested group does not shift its own children as
    // well, which the recursion below does, and so that no bounds are recomputed halfway through
    // the walk.
    c->DzObject::setrect(cr);
    if (c->gettype() == CT_GROUP)
      static_cast<DzGroup *>(c)->shiftchildren(dx, dy);
  });
}

void DzGroup::recompute() {
  eachchild(controls, [](DzControl *c) { c->recompute(); });
}

void DzGroup::newmessage() {
  message("newGroup");
  message(nt_message(MN_NEW_BACKGROUND));
}

void DzGroup::giveids(DzStack *stack) {
  DzControl::giveids(stack);
  eachchild(controls, [stack](DzControl *c) { c->giveids(stack); });
}

void DzGroup::copycarddata(uint32_t fromcard, uint32_t tocard, bool move) {
  eachchild(controls, [fromcard, tocard, move](DzControl *c) {
    c->copycarddata(fromcard, tocard, move);
  });
}

// ---- Children ------------------------------------------------------------

void DzGroup::setcontrols(DzControl *ring) {
  // The former ring is overwritten without being closed or deleted, so the group must be empty or
  // its children already taken. Nothing is opened or measured here either; makegroup calls
  // computeminrect afterwards.
  controls = ring;
  object_controlsmoved();
  eachchild(controls, [this](DzControl *c) { c->setparent(this); });
}

// The children come back closed but still have this group as their parent, so the caller must give
// them a new owner.
DzControl *DzGroup::takecontrols() {
  DzControl *ring = controls;
  kfocused = oldkfocused = newkfocused = mfocused = nullptr;
  mousedownchild = false;
  if (opened != 0)
    eachchild(ring, [](DzControl *c) { c->close(); });
  controls = nullptr;
  object_controlsmoved();
  return ring;
}

void DzGroup::appendcontrol(DzControl *control) {
  control->setparent(this);
  control->appendto(controls);
  object_controlsmoved();
  // The bounds are settled before the control opens and is redrawn, since measuring may resize
  // this group and the ones around it.
  computeminrect();
  if (opened != 0) {
    control->open();
    control->redrawrect(control->getrect(), true);
  }
}

// The control must not be in another ring, and after must be a child of this group. Only prependto
// is handed controls, because only a new bottom child changes where the ring starts.
void DzGroup::insertcontrol(DzControl *control, DzControl *after) {
  control->setparent(this);
  if (after == nullptr)
    control->prependto(controls);
  else
    after->insertafter(control);
  object_controlsmoved();
  computeminrect();
  if (opened != 0) {
    control->open();
    control->redrawrect(control->getrect(), true);
  }
}

void DzGroup::removecontrol(DzControl *control, bool clearfocus) {
  // The focus references never outlive the child, asked or not.
  (void)clearfocus;
  this->clearfocus(control);
  control->remove(controls);
  object_controlsmoved();
  if (opened != 0) {
    // The redraw comes while the control is still open and still has the group as its parent; both
    // end just below. The control is not deleted, so it passes to the caller.
    control->redrawrect(control->getrect(), true);
    control->close();
  }
  control->setparent(getstack());
  computeminrect();
}

// A group without groups in it answers 1, the one around it 2, and so on outwards. The deepest
// branch decides, not the number of groups.
uint32_t DzGroup::nesting() const {
  uint32_t deepest = 0;
  eachchild(controls, [&](DzControl *c) {
    if (c->gettype() == CT_GROUP) {
      uint32_t n = static_cast<DzGroup *>(c)->nesting();
      if (n > deepest)
        deepest = n;
    }
  });
  return deepest + 1;
}

uint32_t DzGroup::depth(const DzControl *control) {
  uint32_t n = 0;
  for (DzGroup *g = control->getgroup(); g != nullptr; g = g->getgroup())
    n++;
  return n;
}

// The group itself and its own scrollbars do not count as children.
bool DzGroup::haschild(const DzControl *control) const {
  bool found = false;
  eachchild(controls, [&](DzControl *c) {
    if (found)
      return;
    if (c == control || (c->gettype() == CT_GROUP &&
                         static_cast<const DzGroup *>(c)->haschild(control)))
      found = true;
  });
  return found;
}

// With a child at 20,30 of 100 by 40, margins of 4 and a border of 2, minrect becomes 14,24 and
// 112 by 52. When F_GROUP_MINRECT is set, minrect is fixed and stays untouched.
void DzGroup::fitminrect() {
  if (!(flags & F_GROUP_MINRECT)) {
    minrect.x = (int16_t)(rect.x + margins[0]);
    minrect.y = (int16_t)(rect.y + margins[2]);
    minrect.width = minrect.height = 0;
    eachchild(controls, [this](DzControl *c) {
      if (!c->getflag(F_VISIBLE))
        return;
      // A width of 0 stands for no rect taken yet, so the first visible child replaces the
      // starting point instead of being united with it.
      minrect = minrect.width == 0 ? c->getrect()
                                   : util_union_rects(minrect, c->getrect());
    });
    // The margins are stored in the order left, right, top, bottom.
    minrect.x = (int16_t)(minrect.x - margins[0]);
    minrect.y = (int16_t)(minrect.y - margins[2]);
    minrect.width = (uint16_t)(minrect.width + margins[0] + margins[1]);
    minrect.height = (uint16_t)(minrect.height + margins[2] + margins[3]);
    if (flags & F_SHOW_BORDER) {
      minrect.x = (int16_t)(minrect.x - borderwidth);
      minrect.y = (int16_t)(minrect.y - borderwidth);
      minrect.width = (uint16_t)(minrect.width + 2 * borderwidth);
      minrect.height = (uint16_t)(minrect.height + 2 * borderwidth);
    }
  }
}

void DzGroup::computeminrect() {
  fitminrect();
  if (flags & F_LOCK_LOCATION) {
    resetscrollbars(false);
    return;
  }
  // rect is assigned directly: going through setrect would shift the children by the change in
  // position, although they are what was just measured.
  rect = minrect;
  // The own scrollbars take their strips beside what the children need.
  if (hscrollbar != nullptr)
    rect.height = (uint16_t)(rect.height + scrollbarwidth);
  if (vscrollbar != nullptr)
    rect.width = (uint16_t)(rect.width + scrollbarwidth);
  // An unlocked group is as large as its children need, so nothing is left to scroll.
  hscroll = vscroll = 0;
  setsbrects();
  // The new size can change what the outer group needs. The chain runs outwards until a locked
  // group or the outermost one is reached.
  if (DzGroup *outer = getgroup())
    outer->computeminrect();
}

void DzGroup::makegroup(DzControl *ring, DzObject *owner) {
  DzStack *newstack = owner->getstack();
  // A group already owned by this stack keeps its id as long as no other has taken it, so one that
  // was dissolved and is made again can still be found by its old id. The test needs the old
  // parent and therefore precedes setparent.
  if (newstack != nullptr &&
      (parent != newstack ||
       newstack->findcontrolbyid(CT_LAYER, id) != nullptr))
    id = newstack->newid();
  setparent(owner);
  object_refsmoved();
  object_controlsmoved();
  setcontrols(ring);
  computeminrect();
  // Read before attach so that relayer gets the layer the group had, whatever attaching does to
  // the field.
  uint16_t oldlayer = layer;
  attach(PLACE_AS_IS);
  if (owner->gettype() == CT_CARD)
    static_cast<DzCard *>(owner)->relayer(this, oldlayer);
}

// ---- Lookups -------------------------------------------------------------

static bool isgrouptype(uint16_t type) {
  return type == CT_GROUP || type == CT_LAYER;
}

DzControl *DzGroup::clone(bool attach, uint16_t placement) {
  DzGroup *copy = new DzGroup(*this);
  if (attach)
    copy->attach(placement);
  return copy;
}

// The counter is zero-based and shared along the whole walk. If group A holds groups B and C, a
// search for group number 2 leaves 1 after A and 0 after B, and C is the match.
DzControl *DzGroup::findnum(uint16_t type, uint32_t &counter) {
  if (isgrouptype(type)) {
    if (counter == 0)
      return this;
    counter--;
  }
  DzControl *found = nullptr;
  eachchild(controls, [&](DzControl *c) {
    if (found == nullptr)
      found = c->findnum(type, counter);
  });
  return found;
}

DzControl *DzGroup::findname(uint16_t type, DzSlice findname) {
  if (isgrouptype(type) &&
      util_match_object_name(findname, CT_GROUP, DzSlice::fromcstr(getname())))
    return this;
  DzControl *found = nullptr;
  eachchild(controls, [&](DzControl *c) {
    if (found == nullptr)
      found = c->findname(type, findname);
  });
  return found;
}

DzControl *DzGroup::findid(uint16_t type, uint32_t findid, bool alt) {
  if (isgrouptype(type) && (findid == id || (alt && findid == altid)))
    return this;
  if (!alt && !controlkinds_has(type, KC_ID_IN_GROUPS))
    return nullptr;
  DzControl *found = nullptr;
  eachchild(controls, [&](DzControl *c) {
    if (found == nullptr)
      found = c->findid(type, findid, alt);
  });
  return found;
}

// The stop control is itself counted before the walk ends, so the counter finishes as its
// one-based number: stopping at C in a group A that holds groups B and C gives 3. With a null stop
// everything is counted.
bool DzGroup::count(uint16_t type, DzControl *stop, uint32_t &counter) {
  if (isgrouptype(type))
    counter++;
  if (stop == this)
    return true;
  bool reached = false;
  eachchild(controls, [&](DzControl *c) {
    if (!reached)
      reached = c->count(type, stop, counter);
  });
  return reached;
}

void DzGroup::changestack(DzStack *oldstack) {
  eachchild(controls, [oldstack](DzControl *c) { c->changestack(oldstack); });
  DzControl::changestack(oldstack);
}

DzControl *DzGroup::getchild(int32_t mode, DzSlice text, uint16_t type) {
  if (type <= CT_CARD || controls == nullptr)
    return nullptr;
  // Counts among the children only, so the group is not its own first child when groups are asked
  // for.
  auto counted = [&] {
    uint32_t n = 0;
    eachchild(controls, [&](DzControl *c) { c->count(type, nullptr, n); });
    return n;
  };
  DzOrdinalAddress a;
  if (!ordinal_address(mode, text, counted, a))
    return nullptr;
  uint32_t counter = a.index;
  DzControl *found = nullptr;
  eachchild(controls, [&](DzControl *c) {
    if (found != nullptr)
      return;
    switch (a.by) {
    case DzOrdinalAddress::BY_ID:
      // Passing true for alt lets the search go down into nested groups for types whose ids are
      // otherwise not looked up there.
      found = c->findid(type, a.id, true);
      break;
    case DzOrdinalAddress::BY_NAME:
      found = c->findname(type, text);
      break;
    default:
      found = c->findnum(type, counter);
    }
  });
  return found;
}

// ---- Deleting --------------------------------------------------------------

bool group_controlrunning(DzControl *c) {
  if (c->getscriptdepth() != 0)
    return true;
  if (c->gettype() != CT_GROUP)
    return false;
  bool any = false;
  eachchild(static_cast<DzGroup *>(c)->getcontrols(), [&](DzControl *child) {
    any = any || group_controlrunning(child);
  });
  return any;
}

bool DzGroup::del() {
  bool busy = false;
  eachchild(controls,
            [&](DzControl *c) { busy = busy || group_controlrunning(c); });
  // The refusal comes before the base del, so a group that may not go is left as it was. A running
  // handler is reported in preference to cantDelete when both apply.
  if ((flags & F_GROUP_CANT_DELETE) || busy) {
    const char *why = busy ? "a handler of one of its controls is running"
                           : "the group is cantDelete";
    Dzexecerrors.add(EE_OBJECT_CANT_DELETE, 0, 0, DzSlice::fromcstr(why));
    return false;
  }
  return DzControl::del();
}

// ---- Stack-file record ---------------------------------------------------

DzIOStatus DzGroup::loadrecord(DzStream *stream, const char *version) {
  offsetsunknown = true;
  DzRecordReader r(stream);
  // This must be read first, because the flags it brings in decide which of the optional fields
  // follow. The order of the fields has to match saverecord exactly.
  r.read([&](DzStream *s) { return load(s, version); });
  if (r.ok() && (flags & F_GROUP_LABEL))
    r.read([this](DzStream *s) { return io_read_text(label, 2, s); });
  if (r.ok() && (flags & F_GROUP_MARGINS)) {
    for (int16_t &m : margins)
      r.readint16(m);
    // If the values read amount to no margins, the bit is dropped and the next save leaves them
    // out.
    if (!hasmargins())
      flags &= ~F_GROUP_MARGINS;
  }
  if (r.ok() && (flags & F_GROUP_MINRECT))
    r.readint16(minrect.x)
        .readint16(minrect.y)
        .readuint16(minrect.width)
        .readuint16(minrect.height);
  if (!r.read([this](DzStream *s) { return loadpropsets(s); }).ok())
    return r.status();
  int status;
  for (;;) {
    uint8_t tag = 0;
    if ((status = io_read_uint8(tag, stream)) != IO_NORMAL)
      return (DzIOStatus)status;
    if (tag == TAG_GROUP_END)
      return IO_NORMAL;
    // A group holds the records of the control kinds (not of clips); any
    // other tag ends its children.
    const DzControlKind *kind = Dzcontrolkinds.bytag(tag);
    DzObject *made = kind != nullptr && kind->list == RL_CONTROLS ? kind->make()
                                                                  : nullptr;
    DzControl *child = DzControl::ascontrol(made);
    if (child == nullptr) {
      delete made;
      // The tag belongs to whoever reads the stream next, so it is put back and the group ends
      // normally.
      sys_unreadbyte(stream, tag);
      return IO_NORMAL;
    }
    child->setparent(this);
    // The own scrollbars come first: vertical, then horizontal, each while
    // its flag is set and it is still missing.
    DzControl **own = nullptr;
    if (controlkinds_can(child, KC_GROUP_SCROLLBAR)) {
      if ((flags & F_GROUP_VSCROLLBAR) && vscrollbar == nullptr)
        own = &vscrollbar;
      else if ((flags & F_GROUP_HSCROLLBAR) && hscrollbar == nullptr)
        own = &hscrollbar;
    }
    if (own != nullptr) {
      if ((status = child->loadrecord(stream, version)) != IO_NORMAL) {
        delete child;
        return (DzIOStatus)status;
      }
      // The record's disabled bit stands: a scrollbar whose thumb covers
      // its whole range was saved disabled.
      bool disabled = child->getflag(F_DISABLED);
      adoptscrollbar(child, SB_LOOKS);
      // SB_LOOKS includes F_DISABLED, so adoptscrollbar may overwrite the bit, which is why it is
      // put back afterwards.
      child->setflag(disabled, F_DISABLED);
      *own = child;
      scrollbarwidth = own == &vscrollbar ? child->getrect().width
                                          : child->getrect().height;
      continue;
    }
    // The outermost group reads its children at loaddepth 0, so a group at level 1000 reads at 999
    // and may not hold another.
    if (child->gettype() == CT_GROUP && loaddepth >= GROUP_MAX_DEPTH - 1) {
      delete child;
      return IO_ERROR;
    }
    loaddepth++;
    status = child->loadrecord(stream, version);
    // Lowered before the status is looked at, so a failed record leaves the count right for the
    // next load.
    loaddepth--;
    if (status != IO_NORMAL) {
      delete child;
      return (DzIOStatus)status;
    }
    // A child joins the ring only once its record is complete. Those read before a failure stay in
    // the group and are deleted with it.
    child->appendto(controls);
    object_controlsmoved();
  }
}

DzIOStatus DzGroup::saverecord(DzStream *stream) {
  DzRecordWriter w(stream);
  // loadrecord does not read this tag: its caller has already consumed it to choose the kind.
  w.writeuint8(TAG_GROUP).write([this](DzStream *s) { return save(s); });
  if (flags & F_GROUP_LABEL)
    w.write([this](DzStream *s) {
      return io_write_string(label.data(), (uint32_t)label.size(), false, 2, s);
    });
  if (flags & F_GROUP_MARGINS)
    for (int16_t m : margins)
      w.writeint16(m);
  if (flags & F_GROUP_MINRECT)
    w.writeint16(minrect.x)
        .writeint16(minrect.y)
        .writeuint16(minrect.width)
        .writeuint16(minrect.height);
  w.write([this](DzStream *s) { return savepropsets(s); });
  // When both flags are set, loadrecord gives the first scrollbar record to vscrollbar, so
  // changing this order would swap the two. Scrollbars among the children must follow them for the
  // same reason.
  for (DzControl *bar : {vscrollbar, hscrollbar})
    if (bar != nullptr)
      w.write([bar](DzStream *s) { return bar->saverecord(s); });
  DzControl *c = controls;
  if (c != nullptr)
    do {
      // The ring is walked by hand, not with eachchild, so that the first failed write ends it.
      w.write([c](DzStream *s) {
        DzIOStatus status = c->saverecord(s);
        if (status != IO_NORMAL)
          dispatch_notesavefailure(c);
        return status;
      });
      c = c->nextcontrol();
    } while (c != controls && w.ok());
  return w.writeuint8(TAG_GROUP_END).status();
}
