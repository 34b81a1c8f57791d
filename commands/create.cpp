#include "commands/create.h"

#include <string>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/controlkinds.h"
#include "objects/dispatch.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/stack.h"
#include "platform/files.h"
#include "platform/sysservices.h"

namespace {

enum : uint16_t {
  PE_CREATE_CONTAINER = 65,
  PE_CREATE_ALIAS_TARGET = 66,
  PE_CREATE_TYPE = 67,  // an object word that cannot be created
  PE_CREATE_ALIAS_TO = 68,
  PE_CREATE_NO_NAME = 69,  // a folder or alias without a path
  PE_CREATE_NOT_KEYWORD = 70,
  PE_CREATE_NOTHING = 71,
  EE_CREATE_CONTAINER = 131,
  EE_CREATE_NAME = 132,  // also a folder refused
  EE_CREATE_ALIAS = 133,
  EE_CREATE_CANT_MODIFY = 134,
  PE_CLONE_OBJECT = 48,
  PE_CLONE_NAME = 49,
  EE_CLONE_NAME = 103,
  EE_CLONE_LOCKED = 104,  // a protected stack, or a group being edited
  EE_CLONE_CANT_MODIFY = 105,
  EE_CLONE_NOT_FOUND = 106,
};

// Whether the object word may follow create: a stack, background or card,
// or a word of one control kind (not "control") that its kind's row does
// not refuse. A kind not built yet is taken here and fails when the
// command runs.
bool cancreate(int32_t type) {
  if (type == CT_STACK || type == CT_BACKGROUND || type == CT_CARD)
    return true;
  if (type < CT_GROUP || type > CT_FIELD || type == CT_LAYER)
    return false;
  const DzControlKind *kind = Dzcontrolkinds.bytype((uint16_t)type);
  return kind == nullptr || !(kind->caps & KC_NOT_CREATED);
}

// A stack joins the main stacks (after the first one, whose parent is the
// root object) and gets "newStack".
void joinmainstacks(DzStack *stack) {
  DzStack *first = Dzdispatcher != nullptr ? Dzdispatcher->getstacks()
                                           : nullptr;
  stack->setparent(first != nullptr ? static_cast<DzObject *>(first)
                                    : static_cast<DzObject *>(Dzdispatcher));
  if (Dzdispatcher != nullptr)
    Dzdispatcher->appendstack(stack);
  stack->getcurcard()->message(nt_message(MN_NEW_STACK));
}

// A new main stack from the template stack.
DzStack *newmainstack(bool visible) {
  DzStack *stack = new DzStack;
  if (Dztemplatestack != nullptr) {
    stack->setrect(Dztemplatestack->getrect());
    stack->setflag(true, Dztemplatestack->getflags() & ~F_VISIBLE);
    stack->setscript(Dztemplatestack->getscript());
  }
  stack->setflag(visible, F_VISIBLE);
  joinmainstacks(stack);
  return stack;
}

// A new control copied from its template: placed in the container group,
// else on the current card of the default stack, centred when the
// template is not placed. The template keeps its visibility and owner.
DzControl *fromtemplate(DzControl *tmpl, DzObject *container, bool visible,
                        bool background) {
  bool wasvisible = tmpl->getflag(F_VISIBLE);
  uint32_t oldflags = tmpl->getflags();
  if (!visible)
    tmpl->setflag(false, F_VISIBLE);
  if (background)
    tmpl->setflag(false, F_GROUP_NOT_BACKGROUND);
  tmpl->setparent(container != nullptr
                      ? container
                      : static_cast<DzObject *>(Dzdefaultstack->getcurcard()));
  DzControl *made = tmpl->clone(true, PLACE_CENTER);
  tmpl->setparent(nullptr);
  tmpl->setflag(false, 0xffffffffu);
  tmpl->setflag(true, oldflags);
  tmpl->setflag(wasvisible, F_VISIBLE);
  return made;
}

}  // namespace

DzCreate::~DzCreate() {
  delete name;
  delete aliastarget;
  delete container;
  delete it;
}

DzParseStatus DzCreate::parse(DzScanner &sp) {
  initpoint(sp);
  if (cmd_skipword(sp, "invisible"))
    visible = false;
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CREATE_NOTHING);
  const DzKeywordEntry *te = nullptr;
  if (cl != CC_ID || sp.lookup(ST_FACTOR, te) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CREATE_NOT_KEYWORD);
  if (te->type == TT_CHUNK && te->code == CT_ALIAS) {
    alias = true;
  } else if (te->type == TT_CHUNK && te->code >= CT_STACK) {
    if (!cancreate(te->code))
      return cmd_parsefail(sp, PE_CREATE_TYPE);
    objtype = te->code;
  } else if (te->type == TT_PROPERTY && te->code == P_DEFAULTFOLDER) {
    directory = true;
  }
  if ((alias || objtype != 0) && getit(sp, it) != PS_NORMAL)
    return PS_ERROR;
  if (!cmd_tryexp(sp, false, name) && (directory || alias))
    return cmd_parsefail(sp, PE_CREATE_NO_NAME);
  if (alias) {
    if (!cmd_skipword(sp, "to") && !cmd_skipword(sp, "relative"))
      return cmd_parsefail(sp, PE_CREATE_ALIAS_TO);
    cmd_skipword(sp, "file");
    if (scr_parseexp(sp, false, false, aliastarget) != PS_NORMAL)
      return cmd_parsefail(sp, PE_CREATE_ALIAS_TARGET);
    return PS_NORMAL;
  }
  if (cmd_skipword(sp, "in") ||
      (objtype == CT_STACK && cmd_skipword(sp, "with"))) {
    container = new DzChunk(false);
    if (container->parse(sp, false) != PS_NORMAL)
      return cmd_parsefail(sp, PE_CREATE_CONTAINER);
  }
  return PS_NORMAL;
}

DzExecStatus DzCreate::createfile(DzValueHolder &ep) {
  std::string path, target;
  if (directory) {
    if (Dzsecuremode || !cmd_evalowntext(name, ep, path))
      return cmd_execfail(EE_CREATE_NAME, line, column);
    handlerlist_setresult(
        sys_mkdir(path.c_str()) ? nullptr : "can't create that directory");
    return ES_NORMAL;
  }
  if (Dzsecuremode || !cmd_evalowntext(name, ep, path))
    return cmd_execfail(EE_CREATE_ALIAS, line, column);
  if (!cmd_evalowntext(aliastarget, ep, target))
    return cmd_execfail(EE_CREATE_NAME, line, column);
  handlerlist_setresult(sys_createalias(target.c_str(), path.c_str())
                            ? nullptr
                            : "can't create that alias");
  return ES_NORMAL;
}

DzExecStatus DzCreate::exec(DzValueHolder &ep) {
  if (directory || alias)
    return createfile(ep);
  if (objtype == 0)
    return ES_ERROR;  // a keyword that names nothing to create
  DzStack *stack = Dzdefaultstack;
  if (objtype != CT_STACK && stack != nullptr &&
      stack->getflag(F_STACK_CANT_MODIFY))
    return cmd_execfail(EE_CREATE_CANT_MODIFY, line, column);
  DzObject *resolved = nullptr;
  if (container != nullptr && !getcontainer(ep, resolved))
    return cmd_execfail(EE_CREATE_CONTAINER, line, column);
  DzObject *made = nullptr;
  DzExecStatus st;
  switch (objtype) {
  case CT_STACK:
    st = createstack(resolved, made);
    break;
  case CT_CARD:
    st = createcard(stack, made);
    break;
  default:
    st = createcontrol(stack, resolved, made);
    break;
  }
  if (st != ES_NORMAL)
    return st;
  return finish(ep, stack, made);
}

bool DzCreate::getcontainer(DzValueHolder &ep, DzObject *&resolved) {
  uint32_t parid = 0;
  if (!container->getobj(ep, resolved, parid, true) || resolved == nullptr ||
      !(resolved->gettype() == CT_GROUP ||
        (objtype == CT_STACK && resolved->gettype() == CT_STACK)))
    return false;
  // no deeper nesting than a stack file may hold
  return !(resolved->gettype() == CT_GROUP && objtype != CT_STACK &&
           DzGroup::depth(static_cast<DzControl *>(resolved)) + 1 >=
               GROUP_MAX_DEPTH);
}

DzExecStatus DzCreate::createstack(DzObject *resolved, DzObject *&made) {
  DzStack *previous = Dzdefaultstack;
  DzStack *newstack = newmainstack(visible);
  Dzdefaultstack = newstack;
  made = newstack;
  if (resolved != nullptr && resolved->gettype() == CT_GROUP) {
    // The stack takes the group's stack's size and a copy of the group.
    DzStack *from = resolved->getstack();
    if (from != nullptr)
      newstack->setrect(from->getrect());
    DzGroup *copy = new DzGroup(*static_cast<DzGroup *>(resolved));
    copy->setparent(newstack->getcurcard());
    copy->changestack(from);
    copy->attach(PLACE_AS_IS);
  } else if (resolved != nullptr) {
    // A substack of the stack named.
    DzValueHolder main;
    resolved->getprop(0, P_SHORTNAME, main, DzSlice(), false);
    main.ownstring();
    if (newstack->setprop(0, P_MAINSTACK, main, DzSlice(), DzSlice(), false) !=
        ES_NORMAL) {
      if (Dzdispatcher != nullptr)
        Dzdispatcher->removestack(newstack);
      delete newstack;
      Dzdefaultstack = previous;
      return cmd_execfail(EE_CREATE_CONTAINER, line, column);
    }
  }
  newstack->open();
  if (previous != nullptr)
    Dzdefaultstack = previous;
  return ES_NORMAL;
}

DzExecStatus DzCreate::createcard(DzStack *stack, DzObject *&made) {
  if (stack == nullptr)
    return ES_ERROR;
  if (Dztemplatecard != nullptr) {
    made = Dztemplatecard->clone(true, false);
  } else {
    DzCard scratch;
    made = scratch.clone(true, false);
  }
  return ES_NORMAL;
}

DzExecStatus DzCreate::createcontrol(DzStack *stack, DzObject *resolved,
                                     DzObject *&made) {
  // A control from its kind's template (a background is a group); a kind
  // without a row (not built yet) cannot be made.
  uint16_t type = objtype == CT_BACKGROUND ? (uint16_t)CT_GROUP
                                           : (uint16_t)objtype;
  DzControl *tmpl = DzControl::ascontrol(controlkinds_template(type));
  if (tmpl == nullptr)
    return cmd_execfail(EE_CREATE_CONTAINER, line, column);
  if (stack == nullptr)
    return ES_ERROR;
  made = fromtemplate(tmpl, resolved, visible, objtype == CT_BACKGROUND);
  return made != nullptr ? ES_NORMAL : ES_ERROR;
}

DzExecStatus DzCreate::finish(DzValueHolder &ep, DzStack *stack,
                              DzObject *made) {
  if (name != nullptr) {
    std::string text;
    if (!cmd_evalowntext(name, ep, text))
      return cmd_execfail(EE_CREATE_NAME, line, column);
    made->setname(text.c_str());
  }
  // A control's long id names the card it was made on, as a reference to
  // it would, whether or not that card is open.
  DzCard *card = stack != nullptr ? stack->getcurcard() : nullptr;
  if (made->gettype() > CT_CARD && card != nullptr &&
      made->getparent() != nullptr && made->getparent()->gettype() == CT_STACK)
    made->setparent(card);
  DzValueHolder vh;
  vh.copycontext(ep);
  // A card's long id is its plain one: taken without the property lookup.
  if (made->gettype() == CT_CARD)
    made->getplainlongid(vh);
  else
    made->getlongid(vh);
  if (it != nullptr)
    it->set(vh, false);
  return ES_NORMAL;
}

// ---- clone ---------------------------------------------------------------

DzClone::~DzClone() {
  delete target;
  delete newname;
  delete it;
}

DzParseStatus DzClone::parse(DzScanner &sp) {
  initpoint(sp);
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CLONE_OBJECT);
  if (cmd_skipword(sp, "as") &&
      scr_parseexp(sp, false, false, newname) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CLONE_NAME);
  return getit(sp, it);
}

// Whether a stack refuses to hand out copies: protected and locked.
static bool locked(DzStack *s) { return s->haspassword() && !s->isunlocked(); }

DzExecStatus DzClone::exec(DzValueHolder &ep) {
  DzStack *previous = Dzdefaultstack;
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  if (!target->getobj(ep, obj, parid, true) || obj == nullptr)
    return cmd_execfail(EE_CLONE_NOT_FOUND, line, column);
  DzObject *made = nullptr;
  DzStack *stack = obj->getstack();
  switch (obj->gettype()) {
  case CT_STACK: {
    DzStack *source = static_cast<DzStack *>(obj);
    if (locked(source))
      return cmd_execfail(EE_CLONE_LOCKED, line, column);
    DzStack *copy = source->duplicate();
    if (copy == nullptr)
      return cmd_execfail(EE_CLONE_NOT_FOUND, line, column);
    if (newname == nullptr) {
      std::string name = "Copy of ";
      if (source->getname() != nullptr)
        name += source->getname();
      copy->setname(name.c_str());
    }
    DzRect r = copy->getrect();
    r.x = (int16_t)(r.x + 20);
    r.y = (int16_t)(r.y + 20);
    copy->setrect(r);
    joinmainstacks(copy);
    Dzdefaultstack = copy;
    copy->open();
    made = copy;
    break;
  }
  case CT_CARD: {
    DzStack *dest = Dzdefaultstack;
    if (stack == nullptr || dest == nullptr)
      return cmd_execfail(EE_CLONE_NOT_FOUND, line, column);
    if ((stack == dest && stack->getflag(F_STACK_CANT_MODIFY)) ||
        (stack != dest && dest->getflag(F_STACK_CANT_MODIFY)))
      return cmd_execfail(EE_CLONE_CANT_MODIFY, line, column);
    if (stack != dest && (locked(stack) || locked(dest)))
      return cmd_execfail(EE_CLONE_LOCKED, line, column);
    made = static_cast<DzCard *>(obj)->clone(true, true);
    break;
  }
  default: {
    DzControl *control = DzControl::ascontrol(obj);
    if (control == nullptr || stack == nullptr)
      return cmd_execfail(EE_CLONE_NOT_FOUND, line, column);
    if (stack->getflag(F_STACK_CANT_MODIFY))
      return cmd_execfail(EE_CLONE_CANT_MODIFY, line, column);
    made = control->clone(true, PLACE_DUPLICATE);
    if (made == nullptr)
      return cmd_execfail(EE_CLONE_NOT_FOUND, line, column);
    break;
  }
  }
  if (newname != nullptr) {
    std::string text;
    if (!cmd_evalowntext(newname, ep, text)) {
      Dzdefaultstack = previous;
      return cmd_execfail(EE_CLONE_NAME, line, column);
    }
    made->setname(text.c_str());
  }
  // a copy of a control lies beside it, on the card it was found on
  if (made->gettype() > CT_CARD && made->getparent() != nullptr &&
      made->getparent()->gettype() == CT_STACK && obj->getparent() != nullptr &&
      obj->getparent()->gettype() == CT_CARD)
    made->setparent(obj->getparent());
  DzValueHolder vh;
  vh.copycontext(ep);
  made->getlongid(vh);
  if (it != nullptr)
    it->set(vh, false);
  if (previous != nullptr)
    Dzdefaultstack = previous;
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_CREATE, factory_makestatement<DzCreate>},
    {C_CLONE, factory_makestatement<DzClone>},
};

const DzStatementTable Dzcreatestatements = {rows,
                                             sizeof rows / sizeof rows[0]};
