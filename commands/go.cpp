#include "commands/go.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/card.h"
#include "objects/cardlist.h"
#include "objects/dispatch.h"
#include "objects/stack.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

namespace {

enum : uint16_t {
  PE_GO_OBJECT = 150,      // an object word go cannot use
  PE_GO_EXPRESSION = 151,  // a part's expression
  PE_GO_ORDER = 152,       // object words out of order
  PE_GO_CHUNK = 153,       // a chunk word that names no card
  PE_GO_PREPOSITION = 156,
  PE_GO_WINDOW = 157,  // the expression after "in window"
  PE_GO_UNEXPECTED = 159,
  PE_GO_NOTHING = 160,
  PE_GO_MODE = 161,  // after "as"
  EE_GO_SUBSTACK = 72,
  EE_GO_BACKGROUND = 226,
  EE_GO_STACK = 228,
  EE_GO_WINDOW = 229,
  EE_GO_MENU = 230,
  EE_GO_NOTHING = 231,
};

const char nosuchcard[] = "No such card";

// The window modes that may follow "as", by the command word's code.
uint16_t modeofcommand(uint16_t code) {
  switch (code) {
  case C_TOPLEVEL:
    return 1;
  case C_MODELESS:
    return 3;
  case C_PALETTE:
    return 4;
  case C_MODAL:
    return 5;
  case C_SHEET:
    return 6;
  case C_PULLDOWN:
    return 7;
  case C_POPUP:
    return 8;
  case C_OPTION:
    return 9;
  case C_DRAWER:
    return 13;
  default:
    return 0;
  }
}

DzChunkPart *newpart(int32_t mode, int32_t type) {
  DzChunkPart *p = new DzChunkPart;
  p->mode = mode;
  p->type = type;
  return p;
}

// The value of a part's expression, not an array.
bool partvalue(DzChunkPart *p, DzValueHolder &ep, DzValueHolder &vh) {
  vh.copycontext(ep);
  return p->start != nullptr && p->start->eval(vh) && vh.state != VS_ARRAY;
}

// A part's value as text (numbers formatted).
void valuetext(DzValueHolder &vh) {
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  else if (vh.state == VS_NONE)
    vh.setempty();
}

// The value of a part's expression as text (numbers formatted).
bool parttext(DzChunkPart *p, DzValueHolder &ep, DzValueHolder &vh) {
  if (!partvalue(p, ep, vh))
    return false;
  valuetext(vh);
  return true;
}

// `go card i`: a whole number whose text would be its plain digits takes
// the card of that number without being formatted and read back. Any
// other value (a fraction, a number format that pads or adds decimals,
// text) or a number past the last card takes the general way.
DzCard *cardbywholenumber(DzStack *stack, const DzValueHolder &vh) {
  if (vh.state != VS_NUMBER || vh.nfmindecimals != 0 ||
      vh.nfwidth > 1 + (vh.nfmaxdecimals != 0 ? 1 + vh.nfmaxdecimals : 0))
    return nullptr;
  double n = vh.number;
  if (!(n >= 1.0 && n <= 2147483647.0) || n != (double)(int32_t)n)
    return nullptr;
  return stack->getcardbynumber((uint32_t)n);
}

// Whether the text holds a whole stack file: the binary magic at its start,
// or the shell header's marker within the header's 255 bytes (a text that
// merely mentions the marker further on is no stack).
bool isstackfiletext(DzSlice text) {
  if (text.len > 8 && memcmp(text.ptr, "CORV", 4) == 0)
    return true;
  static const char marker[] = "# quillon ";
  const uint32_t mlen = sizeof marker - 1;
  uint32_t end = text.len < 255 ? text.len : 255;
  for (uint32_t i = 0; i + mlen <= end; i++)
    if (strncasecmp(text.ptr + i, marker, mlen) == 0)
      return true;
  return false;
}

// A stack read from the text of a stack file; none after putting the
// reason into the result.
DzStack *readstackfromtext(DzSlice text) {
  DzStack *stack = nullptr;
  DzStream *stream = sys_openmemory(text);
  DzIOStatus status = IO_ERROR;
  if (stream != nullptr && Dzdispatcher != nullptr)
    status = Dzdispatcher->readfile(nullptr, nullptr, stream, stack);
  sys_close(&stream);
  if (status != IO_NORMAL || stack == nullptr) {
    if (cmd_resultisempty())
      handlerlist_setresult("can't build stack from string");
    return nullptr;
  }
  return stack;
}

// A stack by name from the default stack: its family, then every stack
// the root object finds (loading a file when needed).
DzStack *stackbyname(DzSlice name) {
  if (Dzdefaultstack != nullptr)
    if (DzStack *s = Dzdefaultstack->findsubstackbyname(name))
      return s;
  return Dzdispatcher != nullptr ? Dzdispatcher->findstackname(name) : nullptr;
}

// A stack of a family by altId.
DzStack *stackbyaltid(DzStack *ring, uint32_t altid) {
  DzStack *s = ring;
  if (s == nullptr)
    return nullptr;
  do {
    if (s->getid() == altid)
      return s;
    if (DzStack *sub = stackbyaltid(s->getsubstacks(), altid))
      return sub;
    s = s->nextstack();
  } while (s != ring);
  return nullptr;
}

}  // namespace

DzStack *go_stackfromvalue(DzValueHolder &ep, bool byid, bool forcard,
                           DzCard *&card) {
  handlerlist_setresult(nullptr);
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.state == VS_ARRAY)
    return nullptr;
  DzSlice text = ep.state == VS_NONE ? DzSlice("", 0) : ep.text;
  if (isstackfiletext(text))
    return readstackfromtext(text);
  if (forcard)
    return nullptr;
  DzStack *stack = nullptr;
  if (byid) {
    double d = 0.0;
    if (util_text_to_real(text, d, false)) {
      uint32_t altid = util_real_to_uint32(std::floor(d + 0.5));
      stack = stackbyaltid(
          Dzdispatcher != nullptr ? Dzdispatcher->getstacks() : nullptr, altid);
    }
  } else if (text.len != 0) {
    stack = stackbyname(text);
  }
  if (stack != nullptr)
    return stack;
  // The value as an object reference: a stack, or a card and its stack.
  std::string copy(text.ptr != nullptr ? text.ptr : "", text.len);
  DzScanner sp(DzSlice(copy.data(), (uint32_t)copy.size()));
  DzChunk chunk(false);
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  {
    DzErrorLock quiet;
    if (chunk.parse(sp, false) == PS_NORMAL)
      chunk.getobj(ep, obj, parid, false);
  }
  if (obj != nullptr && obj->gettype() == 39)
    return static_cast<DzStack *>(obj);
  if (obj != nullptr && obj->gettype() == 43) {
    card = static_cast<DzCard *>(obj);
    return card->getstack();
  }
  if (cmd_resultisempty())
    handlerlist_setresult("no such stack");
  return nullptr;
}

DzGo::~DzGo() {
  delete background;
  delete stacks;
  delete card;
  delete window;
}

bool DzGo::addpart(DzChunkPart *part) {
  switch (part->type) {
  case CT_STACK:
    part->next = stacks;
    stacks = part;
    return true;
  case CT_BACKGROUND:
    delete background;
    background = part;
    return true;
  case CT_CARD:
    delete card;
    card = part;
    return true;
  default:
    delete part;
    return false;
  }
}

// A card named by the value of the whole expression from here.
DzParseStatus DzGo::parsecardexpression(DzScanner &sp) {
  DzChunkPart *p = newpart(CT_EXPRESSION, CT_CARD);
  if (scr_parseexp(sp, false, false, p->start) != PS_NORMAL) {
    delete p;
    return cmd_parsefail(sp, PE_GO_EXPRESSION);
  }
  addpart(p);
  return PS_NORMAL;
}

// Records a parse error; the failed step.
DzGo::Step DzGo::failed(DzScanner &sp, uint16_t code) {
  cmd_parsefail(sp, code);
  return GO_FAILED;
}

// A word of motion (start, finish, home, help, next, prev ...), the last
// thing go names; next and prev may be followed by a count.
DzParseStatus DzGo::parsemotion(DzScanner &sp, uint16_t code) {
  switch (code) {
  case GO_START:
  case GO_FINISH:
    addpart(newpart(code, CT_CARD));
    if (!cmd_skipword(sp, "card"))
      cmd_skipword(sp, "cd");
    return PS_NORMAL;
  case GO_HOME:
  case GO_HELP:
    addpart(newpart(code, CT_STACK));
    return PS_NORMAL;
  default: {
    DzChunkPart *p = newpart(code, CT_CARD);
    addpart(p);
    cmd_tryexp(sp, false, p->start);
    return PS_NORMAL;
  }
  }
}

// An object word: an ordinal waits for its object word; a stack,
// background or card takes its name or id; a control names the card its
// text names (and ends the parse).
DzGo::Step DzGo::parseobject(DzScanner &sp, int32_t type, Progress &at) {
  if (type >= CT_RECENT && type <= CT_ANY) {
    at.pending = type;
    return GO_MORE;
  }
  if (type < CT_STACK && type != CT_URL)
    return failed(sp, PE_GO_CHUNK);
  if (at.lasttype != 0 && type > at.lasttype)
    return failed(sp, PE_GO_ORDER);
  if (at.pending != 0) {
    if (!addpart(newpart(at.pending, type)))
      return failed(sp, PE_GO_OBJECT);
    at.pending = 0;
  } else if (type > CT_COLOR_PALETTE || type == CT_URL) {
    // go to field 1: the card named by the field's text
    sp.backup();
    return parsecardexpression(sp) == PS_NORMAL ? GO_DONE : GO_FAILED;
  } else {
    if (type != CT_STACK && type != CT_BACKGROUND && type != CT_CARD)
      return failed(sp, PE_GO_OBJECT);
    DzChunkPart *p = newpart(CT_EXPRESSION, type);
    DzCharClass pcl;
    const DzKeywordEntry *pe = nullptr;
    if (sp.next(pcl) == PS_NORMAL) {
      if (pcl == CC_ID && sp.lookup(ST_FACTOR, pe) == PS_NORMAL &&
          pe->type == TT_PROPERTY)
        p->mode = CT_ID;
      else
        sp.backup();
    }
    if (scr_parseexp(sp, true, false, p->start) != PS_NORMAL) {
      delete p;
      return failed(sp, PE_GO_EXPRESSION);
    }
    addpart(p);
  }
  at.lasttype = type;
  at.nothingyet = false;
  return GO_MORE;
}

// The window mode after "as": a command word (modal, palette ...) or a
// mode number from 1 to 15.
DzParseStatus DzGo::parsemode(DzScanner &sp) {
  DzCharClass mcl;
  const DzKeywordEntry *me = nullptr;
  if (sp.next(mcl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_GO_MODE);
  if (mcl == CC_ID && sp.lookup(ST_COMMAND, me) == PS_NORMAL &&
      modeofcommand(me->code) != 0) {
    mode = modeofcommand(me->code);
    return PS_NORMAL;
  }
  if (mcl == CC_NUMBER) {
    double d = 0;
    DzSlice t = sp.gettoken();
    if (util_text_to_real(t, d, false) && d >= 1 && d <= 15 &&
        d == std::floor(d)) {
      mode = (uint16_t)d;
      return PS_NORMAL;
    }
  }
  return cmd_parsefail(sp, PE_GO_MODE);
}

// After "in": "(the) window|stack (of) this stack", a window's name, or
// "(a|an) (new) window (without dialog)".
DzParseStatus DzGo::parsewindow(DzScanner &sp) {
  cmd_skipword(sp, "the");
  if (cmd_skipword(sp, "window") || cmd_skipword(sp, "stack")) {
    cmd_skipword(sp, "of");
    DzScanner saved(sp);
    if (cmd_skipword(sp, "this") &&
        (cmd_skipword(sp, "stack") || cmd_skipword(sp, "window"))) {
      thiswindow = true;
      return PS_NORMAL;
    }
    sp.restore(saved);
    if (scr_parseexp(sp, false, false, window) != PS_NORMAL)
      return cmd_parsefail(sp, PE_GO_WINDOW);
    return PS_NORMAL;
  }
  if (!cmd_skipword(sp, "a"))
    cmd_skipword(sp, "an");
  cmd_skipword(sp, "new");
  cmd_skipword(sp, "window");
  if (cmd_skipword(sp, "without") &&
      !(cmd_skipword(sp, "dialog") || cmd_skipword(sp, "dialogs")))
    sp.backup();
  return PS_NORMAL;
}

// A card of an ordinal still waiting for its object word, when nothing
// else was named.
void DzGo::settlepending(Progress &at) {
  if (at.pending != 0 && !parsed()) {
    addpart(newpart(at.pending, CT_CARD));
    at.pending = 0;
  }
}

DzParseStatus DzGo::parse(DzScanner &sp) {
  initpoint(sp);
  if (cmd_skipword(sp, "invisible"))
    visible = false;
  Progress at;
  for (;;) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_ERROR)
      return PS_ERROR;
    if (st != PS_NORMAL) {
      if (parsed())
        return PS_NORMAL;
      if (at.pending != 0) {
        addpart(newpart(at.pending, CT_CARD));
        return PS_NORMAL;
      }
      return cmd_parsefail(sp, PE_GO_NOTHING);
    }
    const DzKeywordEntry *te = nullptr;
    if (cl == CC_ID && sp.lookup(ST_GO, te) == PS_NORMAL &&
        te->code != CT_RECENT)
      return parsemotion(sp, te->code);
    if (cl != CC_ID || sp.lookup(ST_FACTOR, te) != PS_NORMAL) {
      // A literal or a variable: the name of a stack, unless a part exists.
      sp.backup();
      if (parsed() && !at.nothingyet)
        return PS_NORMAL;
      if (parsed())
        return cmd_parsefail(sp, PE_GO_UNEXPECTED);
      DzChunkPart *p = newpart(CT_EXPRESSION, CT_STACK);
      if (scr_parseexp(sp, false, false, p->start) != PS_NORMAL) {
        delete p;
        return cmd_parsefail(sp, PE_GO_EXPRESSION);
      }
      addpart(p);
      at.nothingyet = false;
      continue;
    }
    switch (te->type) {
    case TT_THE:
    case TT_TO:
      continue;
    case TT_CHUNK:
      switch (parseobject(sp, te->code, at)) {
      case GO_MORE:
        continue;
      case GO_DONE:
        return PS_NORMAL;
      default:
        return PS_ERROR;
      }
    case TT_PREP:
      if (!parsed() && at.pending == 0)
        return cmd_parsefail(sp, PE_GO_PREPOSITION);
      settlepending(at);
      if (te->code == 2)  // as
        return parsemode(sp);
      sp.backup();
      if (cmd_skipword(sp, "without") &&
          !(cmd_skipword(sp, "dialog") || cmd_skipword(sp, "dialogs") ||
            cmd_skipword(sp, "error")))
        sp.backup();
      return PS_NORMAL;
    case TT_OF:
      at.nothingyet = true;
      continue;
    case TT_IN:
      settlepending(at);
      return parsewindow(sp);
    case TT_CLASS:
      if (te->code == CT_MARKED) {
        marked = true;
        continue;
      }
      return cmd_parsefail(sp, PE_GO_UNEXPECTED);
    default:
      sp.backup();
      if (parsed())
        return PS_NORMAL;
      if (at.pending != 0)
        return cmd_parsefail(sp, PE_GO_UNEXPECTED);
      return parsecardexpression(sp);
    }
  }
}

// Step 7 of the run: the card a card part names in the stack.
bool DzGo::findcard(DzValueHolder &ep, DzStack *stack, DzCard *&found,
                    bool &done, DzExecStatus &status) {
  done = false;
  switch (card->mode) {
  case GO_BACK:
  case GO_FORTH: {
    stack->clearbackgroundfilter();
    double n = 1;
    if (card->start != nullptr) {
      DzValueHolder vh;
      if (!parttext(card, ep, vh) || !util_text_to_real(vh.text, n, false))
        return false;
    }
    int32_t steps = n > 2147483647.0    ? 2147483647
                    : n < -2147483647.0 ? -2147483647
                                        : (int32_t)std::floor(n + 0.5);
    done = true;
    status = ES_NORMAL;
    if (Dzrecentcards != nullptr &&
        !Dzrecentcards->gorelative(card->mode == GO_BACK ? -steps : steps))
      status = ES_ERROR;
    return true;
  }
  case GO_START:
  case GO_FINISH:
    stack->clearbackgroundfilter();
    done = true;
    status = ES_NORMAL;
    if (Dzrecentcards != nullptr &&
        !Dzrecentcards->gorecent(card->mode == GO_START))
      status = ES_ERROR;
    return true;
  case CT_RECENT:
    done = true;
    status = ES_NORMAL;
    if (Dzrecentcards != nullptr && !Dzrecentcards->gorelative(-1))
      status = ES_ERROR;
    return true;
  case CT_ID:
  case CT_EXPRESSION: {
    DzValueHolder vh;
    if (!partvalue(card, ep, vh)) {
      stack->clearbackgroundfilter();
      return false;
    }
    if (marked)
      stack->setmarkedonly(true);
    if (card->mode == CT_EXPRESSION) {
      found = cardbywholenumber(stack, vh);
      if (found != nullptr)
        return true;
    }
    valuetext(vh);
    found = stack->getcard((uint16_t)card->mode, vh.text, CT_CARD);
    if (found == nullptr) {
      DzCard *unused = nullptr;
      DzStack *read = go_stackfromvalue(vh, false, true, unused);
      if (read != nullptr)
        found = read->getcurcard();
    }
    return found != nullptr;
  }
  default:
    if (card->mode >= CT_THIS && card->mode <= CT_ANY) {
      if (marked)
        stack->setmarkedonly(true);
      found = stack->getcard((uint16_t)card->mode, DzSlice(), CT_CARD);
      return found != nullptr;
    }
    stack->clearbackgroundfilter();
    fprintf(stderr, "Go: ERROR no card type %d\n", card->mode);
    done = true;
    status = ES_ERROR;
    return true;
  }
}

// Where the trip stands: the stack and the card it goes to, the background
// that filters the cards, the window mode and the window it takes over.
struct DzGo::Trip {
  DzStack *stack = Dzdefaultstack;
  DzCard *valuecard = nullptr;  // a card named by the stack part's value
  DzObject *bg = nullptr;
  DzCard *target = nullptr;
  uint16_t wmode = 0;
  DzStack *windowstack = nullptr;
};

DzExecStatus DzGo::exec(DzValueHolder &ep) {
  handlerlist_setresult(nullptr);
  if (stacks == nullptr && background == nullptr && card == nullptr)
    return cmd_execfail(EE_GO_NOTHING, line, column);
  Trip t;
  std::optional<DzExecStatus> status = findstack(ep, t);
  if (!status)
    status = findbackground(ep, t);
  if (!status)
    status = findtarget(ep, t);
  if (!status)
    status = findwindow(ep, t);
  return status ? *status : arrive(t);
}

// A card that cannot be reached: the stack's card filters are dropped and
// the result says so (unless a message already put something there).
DzExecStatus DzGo::noway(DzStack *stack) {
  if (stack != nullptr) {
    stack->setmarkedonly(false);
    stack->clearbackgroundfilter();
  }
  if (cmd_resultisempty())
    handlerlist_setresult(nosuchcard);
  return ES_NORMAL;
}

// The stack part: home, help, this stack, or a stack by id or name (whose
// value may name a card too), then a substack of it.
std::optional<DzExecStatus> DzGo::findstack(DzValueHolder &ep, Trip &t) {
  if (stacks == nullptr)
    return t.stack == nullptr ? std::optional<DzExecStatus>(noway(t.stack))
                              : std::nullopt;
  switch (stacks->mode) {
  case GO_HOME: {
    DzStack *home = Dzdispatcher != nullptr ? Dzdispatcher->getstacks()
                                            : nullptr;
    if (home != nullptr && home != Dzdefaultstack && Dzdefaultstack != nullptr)
      Dzdefaultstack->close();
    t.stack = home;
    break;
  }
  case GO_HELP:
    t.stack = stackbyname(DzSlice("Help", 4));
    break;
  case CT_THIS:
    break;
  case CT_ID:
  case CT_EXPRESSION: {
    DzValueHolder vh;
    if (!parttext(stacks, ep, vh))
      return cmd_execfail(EE_GO_STACK, line, column);
    t.stack = go_stackfromvalue(vh, stacks->mode == CT_ID, false, t.valuecard);
    break;
  }
  default:
    return ES_ERROR;
  }
  if (t.stack != nullptr && stacks->next != nullptr) {
    DzChunkPart *sub = stacks->next;
    DzValueHolder vh;
    if ((sub->mode != CT_ID && sub->mode != CT_EXPRESSION) ||
        !parttext(sub, ep, vh))
      return cmd_execfail(EE_GO_SUBSTACK, line, column);
    if (sub->mode == CT_ID) {
      double d = 0;
      util_text_to_real(vh.text, d, false);
      t.stack = stackbyaltid(t.stack->getsubstacks(),
                             util_real_to_uint32(std::floor(d + 0.5)));
    } else {
      t.stack = t.stack->findsubstackbyname(vh.text);
    }
  }
  if (t.stack == nullptr) {
    // A substack named and not found is not a card missing: say which.
    if (cmd_resultisempty())
      handlerlist_setresult("no such stack");
    return noway(t.stack);
  }
  if (mode >= 7 && mode <= 9)
    return cmd_execfail(EE_GO_MENU, line, column);  // menus need buttons
  return std::nullopt;
}

// The background part: the cards of that background only, from here on.
std::optional<DzExecStatus> DzGo::findbackground(DzValueHolder &ep, Trip &t) {
  if (background == nullptr)
    return std::nullopt;
  DzValueHolder vh;
  DzSlice text;
  if (background->mode == CT_ID || background->mode == CT_EXPRESSION) {
    if (!parttext(background, ep, vh))
      return cmd_execfail(EE_GO_BACKGROUND, line, column);
    text = vh.text;
  } else if (!(background->mode >= CT_THIS && background->mode <= CT_ANY)) {
    return noway(t.stack);
  }
  t.bg = t.stack->getbackground((uint16_t)background->mode, text,
                                CT_BACKGROUND);
  if (t.bg == nullptr)
    return noway(t.stack);
  t.stack->setbackgroundfilter(t.bg);
  return std::nullopt;
}

// The card part, else the card the stack's value named, else the stack's
// current card (a background alone: its first card, unless the current
// card holds it); the window mode; the filters dropped.
std::optional<DzExecStatus> DzGo::findtarget(DzValueHolder &ep, Trip &t) {
  DzStack *stack = t.stack;
  if (card != nullptr) {
    bool done = false;
    DzExecStatus status = ES_NORMAL;
    if (!findcard(ep, stack, t.target, done, status))
      return noway(stack);
    if (done)
      return status;
  } else {
    t.target = t.valuecard != nullptr
                   ? t.valuecard
                   : stack->getcard(CT_THIS, DzSlice(), CT_CARD);
    if (t.valuecard == nullptr && t.bg != nullptr && t.target != nullptr &&
        !t.target->iscounted(t.bg->getid(), false))
      t.target = stack->getcard(CT_FIRST, DzSlice(), CT_CARD);
  }
  t.wmode = mode;
  uint16_t style = stack->getflags() & F_STACK_STYLE;
  if (t.wmode == STACK_MODE_OWN && style >= 1 && style <= 4 &&
      window == nullptr && !thiswindow)
    t.wmode = style + 2;
  stack->setmarkedonly(false);
  stack->clearbackgroundfilter();
  if (t.target == nullptr)
    return noway(stack);
  if (t.target->getstack() != stack)
    t.stack = t.target->getstack();
  return std::nullopt;
}

// The window of another open stack: the stack opens in its mode in its
// place.
std::optional<DzExecStatus> DzGo::findwindow(DzValueHolder &ep, Trip &t) {
  if (window == nullptr && !thiswindow)
    return std::nullopt;
  DzStack *windowstack = nullptr;
  if (thiswindow) {
    windowstack = Dzdefaultstack;
  } else {
    DzValueHolder vh;
    vh.copycontext(ep);
    if (window->eval(vh) && vh.state != VS_ARRAY) {
      if (vh.state == VS_NUMBER)
        vh.numbertostring();
      double d = 0;
      // Headless no window has a number: only names find a stack.
      if (!util_text_to_real(vh.text, d, false))
        windowstack = stackbyname(vh.text);
    }
  }
  if (windowstack == nullptr || windowstack->getopencount() == 0)
    return cmd_execfail(EE_GO_WINDOW, line, column);
  if (windowstack == t.stack)
    return std::nullopt;
  if (windowstack->getmode() == STACK_MODE_MODAL ||
      windowstack->getmode() == STACK_MODE_SHEET)
    return cmd_execfail(EE_GO_WINDOW, line, column);
  t.wmode = windowstack->getmode();
  t.windowstack = windowstack;
  return std::nullopt;
}

// The stack shows the card in its window mode, closing the window it takes
// over; a top-level stack becomes the default stack.
DzExecStatus DzGo::arrive(Trip &t) {
  DzStack *stack = t.stack;
  bool oldtrace = Dztrace;
  Dztrace = false;
  if (!visible)
    stack->setflag(false, F_VISIBLE);
  bool ok = stack->setcard(t.target, true, true);
  if (!stack->openrect(stack->getrect(), t.wmode))
    ok = false;
  else if (stack->windowtoolarge())
    handlerlist_setresult("window too large");
  if (ok && t.windowstack != nullptr) {
    bool oldlock = Dzlockmessages;
    Dzlockmessages = true;
    t.windowstack->close();
    Dzlockmessages = oldlock;
  }
  Dztrace = oldtrace;
  uint16_t now = stack->getmode();
  if (now == STACK_MODE_TOPLEVEL || now == STACK_MODE_TOPLEVEL_LOCKED)
    Dzdefaultstack = stack;
  if (!ok || Dzsignalinterrupt)
    return ES_ERROR;
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_GO, factory_makestatement<DzGo>},
};

const DzStatementTable Dzgostatements = {rows, sizeof rows / sizeof rows[0]};
