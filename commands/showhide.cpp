#include "commands/showhide.h"

#include <cmath>
#include <cstring>

#include "commands/statementlist.h"
#include "commands/visual.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/stack.h"
#include "objects/visualeffects.h"

namespace {

enum : uint16_t {
  PE_HIDE_EFFECT = 178,
  PE_HIDE_TARGET = 179,
  PE_SHOW_EFFECT = 379,
  PE_SHOW_AT = 380,
  PE_SHOW_TARGET = 381,
  EE_EFFECT_ABORTED = 240,
  EE_HIDE_EFFECT = 245,
  EE_HIDE_NO_OBJECT = 246,
  EE_SHOW_EFFECT = 543,
  EE_SHOW_LOCATION = 544,
  EE_SHOW_COUNT = 545,
  EE_SHOW_AT = 546,
  EE_SHOW_NO_OBJECT = 547,
};

// Codes of the show-and-hide words that are not forms of their own.
enum : uint16_t {
  SW_BACKGROUND = 3,
  SW_CARD = 5,
  SW_WINDOW = 14,
};

// The show-and-hide word just read (an identifier), or none.
const DzKeywordEntry *showword(DzScanner &sp, DzCharClass cl) {
  const DzKeywordEntry *te = nullptr;
  if (cl != CC_ID || sp.lookup(ST_SHOW, te) != PS_NORMAL)
    return nullptr;
  return te;
}

// Passes over the show-and-hide words that follow ("message box").
void skipshowwords(DzScanner &sp) {
  while (sp.skip(ST_SHOW, TT_WORD) == PS_NORMAL) {
  }
}

// After card or background: "picture" or "window" make forms of their
// own (true); otherwise the scanner is back before card or background.
bool cardform(DzScanner &sp, const DzScanner &before, uint16_t code,
              int32_t &form, bool &cardpicture) {
  DzCharClass cl;
  if (sp.next(cl) == PS_NORMAL) {
    const DzKeywordEntry *te = showword(sp, cl);
    if (te != nullptr && te->code == SF_PICTURE) {
      form = SF_PICTURE;
      cardpicture = code == SW_CARD;
      return true;
    }
    if (te != nullptr && te->code == SW_WINDOW) {
      form = SF_CARD_WINDOW;
      return true;
    }
  }
  sp.restore(before);
  return false;
}

// The stack that the message box commands look from.
DzStack *handlerstack(DzValueHolder &ep) {
  return ep.object != nullptr ? ep.object->getstack() : Dzdefaultstack;
}

DzStack *messagebox(DzValueHolder &ep) {
  DzStack *stack = handlerstack(ep);
  if (stack == nullptr)
    return nullptr;
  const char *name = Dznametable[NT_MESSAGE_BOX];
  return stack->findstackbyname(DzSlice(name, (uint32_t)strlen(name)));
}

// Changes the visible flag while the queued effects play over the object;
// a stack's window follows through its property. True unless the user
// aborted an effect.
bool playvisible(DzObject *obj, bool visible) {
  if (obj->gettype() == CT_STACK) {
    bool aborted = fx_playeffects(static_cast<DzStack *>(obj), obj->getrect());
    obj->setstringprop(P_VISIBLE, visible ? Dztruestring : Dzfalsestring);
    return !aborted;
  }
  obj->setflag(visible, F_VISIBLE);
  obj->redraw();
  return !fx_playeffects(obj->getstack(), obj->getrect());
}

// Parses the reference and the optional effect of both commands.
DzParseStatus parsetarget(DzScanner &sp, DzChunk *&target, uint16_t code) {
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, code);
  return PS_NORMAL;
}

// How the word that opens hide or show was taken.
enum DzLead {
  LEAD_REFERENCE,  // an object reference follows
  LEAD_DONE,       // the form is complete
  LEAD_WORDS,      // a form named by words ("message box")
  LEAD_ERROR,
};

// Reads the word that opens hide or show and sets the form it names;
// show alone knows "all cards" and "marked cards". On LEAD_REFERENCE the
// scanner stands before the reference ("picture of" passed over).
DzLead parselead(DzScanner &sp, bool show, int32_t &form, bool &cardpicture) {
  DzScanner before(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return LEAD_ERROR;
  const DzKeywordEntry *te = showword(sp, cl);
  if (te == nullptr) {
    sp.restore(before);
    return LEAD_REFERENCE;
  }
  if (show && (te->code == SF_ALL_CARDS || te->code == SF_MARKED_CARDS)) {
    form = te->code;
    return cmd_skipword(sp, "cards") || cmd_skipword(sp, "cds") ? LEAD_DONE
                                                                : LEAD_ERROR;
  }
  switch (te->code) {
  case SW_CARD:
  case SW_BACKGROUND:
    return cardform(sp, before, te->code, form, cardpicture) ? LEAD_DONE
                                                             : LEAD_REFERENCE;
  case SW_WINDOW:
    sp.restore(before);
    return LEAD_REFERENCE;
  case SF_GROUPS:
    form = SF_GROUPS;
    return LEAD_DONE;
  case SF_PICTURE:
    form = SF_PICTURE;
    sp.skip(ST_FACTOR, TT_OF);
    return LEAD_REFERENCE;
  default:
    form = te->code;
    skipshowwords(sp);
    return LEAD_WORDS;
  }
}

// Makes the object visible or invisible: through its property, or
// directly while the effect plays over it.
DzExecStatus setvisible(DzObject *obj, bool visible, DzVisual *effect,
                        DzValueHolder &ep, const DzStatement &st,
                        uint16_t effecterror) {
  if (effect == nullptr)
    return obj->setstringprop(P_VISIBLE, visible ? Dztruestring
                                                 : Dzfalsestring) == ES_NORMAL
               ? ES_NORMAL
               : ES_ERROR;
  if (effect->exec(ep) != ES_NORMAL) {
    Dzexecerrors.addexecerror(effecterror, st.line, st.column);
    return ES_NORMAL;
  }
  if (!playvisible(obj, visible))
    return cmd_execfail(EE_EFFECT_ABORTED, st.line, st.column);
  return ES_NORMAL;
}

}  // namespace

// ---- hide -----------------------------------------------------------------

DzHide::~DzHide() {
  delete target;
  delete effect;
}

DzParseStatus DzHide::parse(DzScanner &sp) {
  initpoint(sp);
  switch (parselead(sp, false, form, cardpicture)) {
  case LEAD_ERROR:
    return cmd_parsefail(sp, PE_HIDE_TARGET);
  case LEAD_DONE:
  case LEAD_WORDS:
    return PS_NORMAL;
  case LEAD_REFERENCE:
    break;
  }
  if (parsetarget(sp, target, PE_HIDE_TARGET) != PS_NORMAL)
    return PS_ERROR;
  if (cmd_parseeffect(sp, effect) != PS_NORMAL)
    return cmd_parsefail(sp, PE_HIDE_EFFECT);
  return PS_NORMAL;
}

DzExecStatus DzHide::exec(DzValueHolder &ep) {
  switch (form) {
  case SF_OBJECT: {
    DzObject *obj = chunk_object(target, ep);
    if (obj == nullptr)
      return cmd_execfail(EE_HIDE_NO_OBJECT, line, column);
    return setvisible(obj, false, effect, ep, *this, EE_HIDE_EFFECT);
  }
  case SF_GROUPS:
    Dzunderlinelinks = false;  // showGroups
    return ES_NORMAL;
  case SF_MENUBAR:
    Dzscreen->hidemenubar();
    return ES_NORMAL;
  case SF_MESSAGE_BOX:
    if (DzStack *box = messagebox(ep))
      box->close();
    return ES_NORMAL;
  case SF_TASKBAR:
    Dzscreen->hidetaskbar();
    return ES_NORMAL;
  default:
    return ES_NORMAL;
  }
}

// ---- show -----------------------------------------------------------------

DzShow::~DzShow() {
  delete target;
  delete at;
  delete effect;
}

DzParseStatus DzShow::parse(DzScanner &sp) {
  initpoint(sp);
  switch (parselead(sp, true, form, cardpicture)) {
  case LEAD_ERROR:
    return cmd_parsefail(sp, PE_SHOW_TARGET);
  case LEAD_DONE:
    return PS_NORMAL;
  case LEAD_WORDS:
    if (sp.skip(ST_FACTOR, TT_PREP, PR_AT) == PS_NORMAL &&
        scr_parseexp(sp, false, true, at) != PS_NORMAL)
      return cmd_parsefail(sp, PE_SHOW_AT);
    return PS_NORMAL;
  case LEAD_REFERENCE:
    break;
  }
  if (parsetarget(sp, target, PE_SHOW_TARGET) != PS_NORMAL)
    return PS_ERROR;
  if (sp.skip(ST_FACTOR, TT_PREP, PR_AT) == PS_NORMAL) {
    if (scr_parseexp(sp, false, true, at) != PS_NORMAL)
      return cmd_parsefail(sp, PE_SHOW_AT);
  } else if (sp.skip(ST_SHOW, TT_WORD, SW_CARD) == PS_NORMAL) {
    form = SF_CARDS;  // show 3 cards: the reference is the count
    return PS_NORMAL;
  }
  if (cmd_parseeffect(sp, effect) != PS_NORMAL)
    return cmd_parsefail(sp, PE_SHOW_EFFECT);
  return PS_NORMAL;
}

DzExecStatus DzShow::exec(DzValueHolder &ep) {
  switch (form) {
  case SF_OBJECT:
    return showobject(ep);
  case SF_ALL_CARDS:
  case SF_MARKED_CARDS:
  case SF_CARDS:
    return showcards(ep);
  case SF_GROUPS:
    Dzunderlinelinks = true;  // showGroups
    return ES_NORMAL;
  case SF_MENUBAR:
    Dzscreen->showmenubar();
    return ES_NORMAL;
  case SF_MESSAGE_BOX:
    if (DzStack *box = messagebox(ep)) {
      DzStack *stack = handlerstack(ep);
      box->openrect(stack->getrect(), STACK_MODE_MODELESS);
    }
    return ES_NORMAL;
  case SF_TASKBAR:
    Dzscreen->showtaskbar();
    return ES_NORMAL;
  default:
    return ES_NORMAL;
  }
}

DzExecStatus DzShow::showobject(DzValueHolder &ep) {
  DzObject *obj = chunk_object(target, ep);
  if (obj == nullptr)
    return cmd_execfail(EE_SHOW_NO_OBJECT, line, column);
  if (at != nullptr) {
    DzValueHolder where;
    where.copycontext(ep);
    if (!at->eval(where))
      return cmd_execfail(EE_SHOW_AT, line, column);
    if (where.state == VS_NUMBER)
      where.numbertostring();
    if (obj->setprop(0, P_LOCATION, where, DzSlice(), DzSlice(), false) !=
        ES_NORMAL) {
      if (where.state == VS_ARRAY)
        where.setempty();
      Dzexecerrors.add(EE_SHOW_LOCATION, line, column, where.text);
      return ES_ERROR;
    }
  }
  return setvisible(obj, true, effect, ep, *this, EE_SHOW_EFFECT);
}

DzExecStatus DzShow::showcards(DzValueHolder &ep) {
  DzStack *stack = Dzdefaultstack;
  uint32_t count = 0;
  if (form == SF_CARDS) {
    DzValueHolder n;
    n.copycontext(ep);
    double d = 0.0;
    if (!target->eval(n) || n.state == VS_ARRAY)
      return cmd_execfail(EE_SHOW_COUNT, line, column);
    // a count that is no number has its error recorded by the conversion
    if (!n.getreal(d, line, column, EE_SHOW_COUNT))
      return ES_ERROR;
    d = std::floor(d + 0.5);
    count = d <= 0.0 ? 0 : d >= 4294967295.0 ? UINT32_MAX : (uint32_t)d;
  }
  if (stack == nullptr)
    return ES_NORMAL;
  bool marked = form == SF_MARKED_CARDS;
  if (marked)
    stack->setmarkedonly(true);
  if (form != SF_CARDS)
    count = stack->countcards(nullptr);
  stack->showcards(count);
  if (marked)
    stack->setmarkedonly(false);
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_HIDE, factory_makestatement<DzHide>},
    {C_SHOW, factory_makestatement<DzShow>},
};
const DzStatementTable Dzshowhidestatements = {rows,
                                               sizeof rows / sizeof rows[0]};
