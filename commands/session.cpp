/*
 * Runs the commands that steer a session: text or a menu item run as script, quitting, waiting,
 * choosing a tool, resetting defaults and opening an object's script. Parsing stores expressions,
 * chunks or keyword codes in the statement, and running evaluates them, mostly in a fresh holder
 * that copies the context of ep. What outlasts a command lies in globals: quit raises Dzquit and
 * Dzexitall, which wait tests so as to end without an error, while reset writes the paint settings
 * and replaces template objects.
 */
#include "commands/session.h"

#include <strings.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/controlkinds.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/pending.h"
#include "objects/stack.h"
#include "platform/sysservices.h"

// Evaluates into h, with the debugger's retry; false after error code.
static bool evaluate(DzValueHolder &ep, DzExpression *e, DzValueHolder &h,
                     uint16_t code, uint16_t line, uint16_t column) {
  if (!cmd_evalretry(ep, e, h, code, line, column))
    return false;
  // Callers read h.text, so a number is given its text form, and an array or a missing value
  // becomes empty text instead of an error.
  if (h.state == VS_NUMBER)
    h.numbertostring();
  else if (h.state == VS_ARRAY || h.state == VS_NONE)
    h.setempty();
  return true;
}

// ---- do, debugdo ------------------------------------------------------------

DzDoScript::~DzDoScript() {
  // Either pointer may still be null, after a failed parse or without "as"; deleting null does
  // nothing.
  delete script;
  delete language;
}

DzParseStatus DzDoScript::parse(DzScanner &sp) {
  initpoint(sp);
  handler = sp.gethandler();
  if (scr_parseexp(sp, false, true, script) != PS_NORMAL)
    return cmd_parsefail(sp, PE_DO_SCRIPT);
  // "as" is optional, but once it has been read an expression must follow, or the whole statement
  // fails to parse.
  if (sp.skip(ST_FACTOR, TT_PREP, PR_AS) == PS_NORMAL &&
      scr_parseexp(sp, false, true, language) != PS_NORMAL)
    return cmd_parsefail(sp, PE_DO_LANGUAGE);
  return PS_NORMAL;
}

DzExecStatus DzDoScript::exec(DzValueHolder &ep) {
  // With a language nothing is run. Both expressions are still evaluated, so an error in either
  // stops the script, and otherwise just the result is set.
  if (language != nullptr) {
    DzValueHolder lang, text;
    lang.copycontext(ep);
    text.copycontext(ep);
    if (!evaluate(ep, language, lang, EE_DO_LANGUAGE, line, column) ||
        !evaluate(ep, script, text, EE_DO_SCRIPT, line, column))
      return ES_ERROR;
    // No other scripting language of the system is reachable here.
    handlerlist_setresult("alternate language not found");
    return ES_NORMAL;
  }
  ep.line = line;
  // The flag pairs this push with the pop at the end. No return may be put between them, or the
  // pushed context would stay behind.
  bool pushed = dbg_pushcontext(ep);
  DzValueHolder *target = &ep;
  // The debug form runs in the context picked by Dzdebugcontext instead of the current one. An
  // index out of range is moved to the last context: with 3 contexts, both -1 and 5 become 2.
  if (debug && Dznexeccontexts != 0) {
    if (Dzdebugcontext < 0 || Dzdebugcontext >= (int)Dznexeccontexts)
      Dzdebugcontext = (int16_t)(Dznexeccontexts - 1);
    target = Dzexeccontexts[Dzdebugcontext];
  }
  DzValueHolder text;
  // Copied from target and not from ep, so that the script expression is evaluated in the chosen
  // context.
  text.copycontext(*target);
  // Starts as an error so that a failed evaluation falls through to the pop instead of returning
  // early.
  DzExecStatus st = ES_ERROR;
  if (evaluate(ep, script, text, EE_DO_SCRIPT, line, column)) {
    if (target->handler != nullptr) {
      st = target->handler->doscript(text, line, column);
    } else {
      Dzexecerrors.addexecerror(EE_DO_SCRIPT, line, column);
    }
  }
  if (pushed)
    dbg_popcontext();
  return st;
}

// ---- domenu -----------------------------------------------------------------

namespace {
struct DzMenuScript {
  const char *item;
  const char *script;
};

#define DZ_MENU_INDENT "                                "
// Each row pairs a menu item with the script run for it. The item must be written in full, dots
// included, because lookup compares whole names; case does not matter.
const DzMenuScript Dzdomenutable[] = {
    {"new stack...",
     "create stack\n" DZ_MENU_INDENT
     "set the mainStack of the topStack to \"Home\"\n" DZ_MENU_INDENT
     "modal \"Stack Properties\""},
    {"open stack...",
     "answer file \"Choose a stack to open...\"\n" DZ_MENU_INDENT
     "if it is not empty then\n" DZ_MENU_INDENT
     "set the cursor to watch\n" DZ_MENU_INDENT "topLevel it\n" DZ_MENU_INDENT
     "end if"},
    {"close stack", "close this stack"},
    {"compact stack", "compact stack"},
    {"print card", "print this card"},
    {"print stack...", "print this stack"},
    {"quit hypercard", "quit"},
    {"quit", "quit"},
    {"undo", "undo"},
    {"cut", "cut"},
    {"copy", "copy"},
    {"paste", "paste"},
    {"new card", "create card"},
    {"delete card", "delete this card"},
    {"cut card", "cut this card"},
    {"copy card", "copy this card"},
    {"background", "edit background"},
    {"back", "go back"},
    {"home", "go home"},
    {"help", "help"},
    {"recent", "go recent"},
    {"first", "go to first card"},
    {"prev", "go to prev card"},
    {"next", "go to next card"},
    {"last", "go to last card"},
    {"find...", "modeless \"Find\""},
    {"message", "modeless \"Message Box\""},
    {"bring closer",
     "set the layer of the selobj to the layer of the selobj+1"},
    {"send farther",
     "set the layer of the selobj to the layer of the selobj-1"},
    {"new button", "create button"},
    {"new field", "create field"},
    {"new background", "create background"},
};
#undef DZ_MENU_INDENT
}  // namespace

// Goes from the last row to the first, so of two rows with the same name the later would win. The
// script returned is a literal, which the caller must not free.
const char *DzDoMenu::lookup(DzSlice item) {
  size_t n = sizeof(Dzdomenutable) / sizeof(Dzdomenutable[0]);
  while (n-- > 0) {
    const char *name = Dzdomenutable[n].item;
    // The lengths are compared first because strncasecmp looks at item.len bytes only: without
    // that test "new" would match "new card". The bound also means that the item needs no closing
    // zero.
    if (strlen(name) == item.len && strncasecmp(name, item.ptr, item.len) == 0)
      return Dzdomenutable[n].script;
  }
  return nullptr;
}

DzDoMenu::~DzDoMenu() { delete item; }

DzParseStatus DzDoMenu::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, item) != PS_NORMAL)
    return cmd_parsefail(sp, PE_DOMENU);
  return PS_NORMAL;
}

DzExecStatus DzDoMenu::exec(DzValueHolder &ep) {
  DzValueHolder text;
  text.copycontext(ep);
  if (!evaluate(ep, item, text, EE_DOMENU, line, column))
    return ES_ERROR;
  const char *s = lookup(text.text);
  // An unknown item is no error: the script goes on and can read the message in the result.
  if (s == nullptr) {
    handlerlist_setresult("doMenu \"" +
                          std::string(text.text.ptr, text.text.len) +
                          "\" not implemented");
    return ES_NORMAL;
  }
  // Without an object there is nothing to run the script in, and the command still ends normally.
  if (ep.object != nullptr)
    ep.object->doscript(s);
  return ES_NORMAL;
}

// ---- quit -------------------------------------------------------------------

DzQuit::~DzQuit() { delete status; }

DzParseStatus DzQuit::parse(DzScanner &sp) {
  initpoint(sp);
  // The exit status is optional, so what cmd_tryexp returns is not looked at.
  cmd_tryexp(sp, true, status);
  return PS_NORMAL;
}

DzExecStatus DzQuit::exec(DzValueHolder &ep) {
  DzCard *card = Dzdefaultstack != nullptr ? Dzdefaultstack->getcurcard()
                                           : nullptr;
  // The current card is asked first. If its message is neither passed nor left unhandled, the quit
  // is called off here, before any flag is set; otherwise the shutdown message follows. With no
  // default stack or no card, nobody is asked.
  if (card != nullptr) {
    DzExecStatus st = card->message(nt_message(MN_SHUT_DOWN_REQUEST));
    if (st != ES_PASS && st != ES_NOT_HANDLED)
      return ES_NORMAL;
    card->message(nt_message(MN_SHUT_DOWN));
  }
  if (status != nullptr) {
    DzValueHolder h;
    h.copycontext(ep);
    bool ok;
    {
      // A bad exit status must not hold up the quit, so errors are kept quiet during the
      // evaluation and Dzexitcode is left as it was.
      DzErrorLock quiet;
      // A string has to convert to a number; a holder already in a numeric state is taken as it
      // is.
      ok = status->eval(h) && (h.state != VS_STRING || h.stringtonumber()) &&
           (h.state == VS_NUMBER || h.state == VS_BOTH);
    }
    // fmod of an infinity gives NaN, which has no defined conversion to an integer, hence the
    // test.
    if (ok && std::isfinite(h.number)) {
      // Rounded half away from zero; the process keeps it modulo 256.
      double r = h.number < 0 ? std::ceil(h.number - 0.5)
                              : std::floor(h.number + 0.5);
      // Reduced before the cast, so that a huge number still fits in 32 bits. The sign is kept:
      // 2.5 gives 3, -2.5 gives -3 and 300 gives 44.
      Dzexitcode = (int32_t)std::fmod(r, 256.0);
    }
  }
  // The flags are raised last, after the messages and the status expression have run, since
  // raising them earlier would affect the scripts that those run.
  Dztracestack = nullptr;
  Dztracereturn = true;
  Dztraceabort = true;
  Dzquit = true;
  Dzexitall = true;
  return ES_NORMAL;
}

// ---- wait -------------------------------------------------------------------

DzWait::~DzWait() { delete value; }

DzParseStatus DzWait::parse(DzScanner &sp) {
  initpoint(sp);
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_WAIT_NOTHING);
  const DzKeywordEntry *te;
  // A keyword here sets the form and is used up. Any other token is put back, to be read again as
  // the start of the value.
  if (cl == CC_ID && sp.lookup(ST_REPEAT, te) == PS_NORMAL)
    form = te->code;
  else
    sp.backup();
  // This form has no expression: value stays null, and exec takes that as a wait without a
  // condition.
  if (cmd_skipword(sp, "messages")) {
    messages = 1;
    return PS_NORMAL;
  }
  if (scr_parseexp(sp, false, false, value) != PS_NORMAL)
    return cmd_parsefail(sp, PE_WAIT_VALUE);
  // Only the duration form (2) takes a unit. A token that is no unit is put back for whatever
  // parses next.
  if (form == 2 && sp.next(cl) == PS_NORMAL) {
    if (cl != CC_ID || !scr_delayunit(sp.gettokenbuffer(), unit))
      sp.backup();
  }
  // The word after "with" may be left out; "with" alone already turns messages on.
  if (cmd_skipword(sp, "with")) {
    cmd_skipword(sp, "messages");
    messages = 1;
  }
  return PS_NORMAL;
}

// Waits while the run loop serves what is due (script messages too when
// dispatching). ES_NORMAL, ES_ERROR after error 624 when interrupted; a
// quit during the wait ends it quietly.
static DzExecStatus waitfor(double seconds, bool dispatch, bool anyevent,
                            uint16_t line, uint16_t column) {
  bool stopped = Dzscreen->wait(seconds, dispatch, anyevent);
  // An interrupt is an error even during a quit. A wait that was merely stopped is one only if
  // neither Dzquit nor Dzexitall accounts for it.
  if (Dzsignalinterrupt || (stopped && !Dzquit && !Dzexitall)) {
    Dzexecerrors.addexecerror(EE_WAIT_ABORT, line, column);
    return ES_ERROR;
  }
  return ES_NORMAL;
}

DzExecStatus DzWait::exec(DzValueHolder &ep) {
  if (value == nullptr)
    return waitfor(Dzmaxwait, true, messages != 0, line, column);
  DzValueHolder h;
  h.copycontext(ep);
  // Form 2 returns on its first turn. Forms 5 and 6 come round again, evaluating the expression
  // anew each time so that changes made meanwhile are seen.
  for (;;) {
    if (!cmd_evalretry(ep, value, h, EE_WAIT_VALUE, line, column))
      return ES_ERROR;
    switch (form) {
    case 2: {
      double d;
      if (!h.getreal(d, line, column, EE_WAIT_NUMBER))
        return ES_ERROR;
      // The wait is in seconds: 500 milliseconds become 0.5, and 30 ticks, at 60 a second, also
      // become 0.5. Other units pass through unscaled.
      if (unit == DU_MILLISECONDS)
        d /= 1000.0;
      else if (unit == DU_TICKS)
        d /= 60.0;
      // Written as a negated test so that NaN, for which every comparison is false, becomes 0
      // along with negative numbers.
      if (!(d > 0))
        d = 0;
      return waitfor(d, messages != 0, false, line, column);
    }
    case 5:
      if (cmd_istrue(h))
        return ES_NORMAL;
      break;
    // Form 6 waits until the value is the text "false" in any case. Anything else, a 0 or an empty
    // text included, keeps it waiting, so this is not simply the opposite of form 5.
    case 6:
      if (h.state != VS_NUMBER && h.state != VS_ARRAY && h.text.len == 5 &&
          strncasecmp(h.text.ptr, "false", 5) == 0)
        return ES_NORMAL;
      break;
    default:
      return ES_ERROR;
    }
    // Tested after the evaluation, which may itself have started a quit, so that no further wait
    // begins.
    if (Dzquit || Dzexitall)
      return ES_NORMAL;
    // The pause of 0.25 seconds keeps the loop from spinning on the expression.
    if (waitfor(0.25, messages != 0, true, line, column) != ES_NORMAL)
      return ES_ERROR;
  }
}

// ---- choose -------------------------------------------------------------------

DzChoose::~DzChoose() { delete expression; }

// Whether the identifier just read is a tool word (not the word "tool").
static bool istoolword(const DzScanner &sp, DzCharClass cl,
                       const DzKeywordEntry *&te) {
  return cl == CC_ID && sp.lookup(ST_TOOL, te) == PS_NORMAL &&
         te->type == TT_TOOL;
}

// Starts the parse of choose or reset: the statement's place, then its
// first word after an optional "the".
static DzParseStatus firstword(DzStatement &st, DzScanner &sp,
                               DzCharClass &cl) {
  st.initpoint(sp);
  // Just PS_ERROR stops the parse; a missing "the" gives another status and is accepted.
  if (sp.skip(ST_FACTOR, TT_THE, 0) == PS_ERROR)
    return PS_ERROR;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CHOOSE_NOTHING);
  return PS_NORMAL;
}

DzParseStatus DzChoose::parse(DzScanner &sp) {
  DzCharClass cl;
  if (firstword(*this, sp, cl) != PS_NORMAL)
    return PS_ERROR;
  const DzKeywordEntry *te;
  if (istoolword(sp, cl, te)) {
    // The first word alone decides the tool. Its code must be taken now, since the loop below
    // overwrites te while reading the other words of the name.
    tool = te->code;
    // the rest of a two-word name: spray can, regular polygon, round rect
    while (sp.next(cl) == PS_NORMAL) {
      if (!istoolword(sp, cl, te)) {
        sp.backup();
        break;
      }
    }
  } else {
    // "choose tool expr": the word may stand before the expression
    if (!(cl == CC_ID && cmd_tokenis(sp, "tool")))
      sp.backup();
    if (scr_parseexp(sp, false, false, expression) != PS_NORMAL)
      return cmd_parsefail(sp, PE_CHOOSE_EXPRESSION);
  }
  // Covers the order with the word last, after either a tool name or an expression.
  cmd_skipword(sp, "tool");
  return PS_NORMAL;
}

// Makes a tool current: by its names-table index, or (index 0) by the
// first three letters of the holder's text, compared exactly with the tool
// names in order. Unchanged tools send nothing; otherwise the cursor is
// reset and "newTool" goes to the holder's object with the tool's name (by
// index) or the text as given. False after error 61 with the text.
static bool choosetool(DzValueHolder &h, uint16_t index, uint16_t line,
                       uint16_t column) {
  std::string name;
  // NT_MESSAGE_FIRST doubles as the mark for "not found", and the test below relies on it.
  size_t found = NT_MESSAGE_FIRST;
  if (index != 0 && index <= NT_TOOL_LAST) {
    found = index;
    name = nt_tool(index);
  } else {
    // An empty holder may have a null pointer, which is replaced by an empty literal before the
    // string is built.
    name.assign(h.text.ptr != nullptr ? h.text.ptr : "", h.text.len);
    // Three letters are needed for a match, so a shorter text such as "br" goes straight to the
    // error.
    if (name.size() > 2)
      found = globalprops_findtool(name);
    if (found == NT_MESSAGE_FIRST) {
      Dzexecerrors.add(EE_CHOOSE_TOOL, line, column, h.text);
      return false;
    }
  }
  globalprops_settool(found, name, h.object);
  return true;
}

DzExecStatus DzChoose::exec(DzValueHolder &ep) {
  DzValueHolder h;
  h.copycontext(ep);
  if (expression != nullptr &&
      !evaluate(ep, expression, h, EE_CHOOSE_EXPRESSION, line, column))
    return ES_ERROR;
  // Index 0 makes choosetool go by the text of h; a tool word found while parsing passes its code
  // instead.
  return choosetool(h, expression != nullptr ? 0 : tool, line, column)
             ? ES_NORMAL
             : ES_ERROR;
}

// ---- reset --------------------------------------------------------------------

enum : uint16_t {
  // DzReset::parse stores the keyword's code unchanged, so these values must agree with the
  // ST_RESET entries. A code not listed here is treated as a template word.
  RESET_CURSORS = 1,
  RESET_PAINT = 2,
  RESET_PRINTING = 3,
  RESET_TEMPLATECARD = 6,
  RESET_TEMPLATESTACK = 14,
};

DzParseStatus DzReset::parse(DzScanner &sp) {
  DzCharClass cl;
  if (firstword(*this, sp, cl) != PS_NORMAL)
    return PS_ERROR;
  const DzKeywordEntry *te;
  if (cl != CC_ID || sp.lookup(ST_RESET, te) != PS_NORMAL)
    return cmd_parsefail(sp, PE_RESET_WORD);
  what = te->code;
  return PS_NORMAL;
}

// A single level fills all three channels, which gives a grey: 0 is black and 65535 is white.
static DzColor rgbcolor(uint16_t level) {
  DzColor c;
  c.red = c.green = c.blue = level;
  c.flags = DZ_COLOR_RGB;
  return c;
}

// The paint properties back to their defaults (shape ids are kept as the
// number read plus 100; a line size of 1 is kept as 0). The pen and the
// brush give up their patterns and take black and white.
static void resetpaint() {
  Dzbrush = 108;
  Dzspray = 131;
  Dzeraser = 102;
  Dzcentered = false;
  Dzfilled = false;
  Dzgrid = false;
  Dzgridsize = 8;
  Dzlinesize = 0;
  Dzmultiple = false;
  Dzmultispace = 1;
  Dzpolysides = 4;
  Dzroundends = false;
  Dzslices = 16;
  Dzpenpatternid = 136;
  Dzbrushpatternid = 136;
  Dzpencolor.color = rgbcolor(0);
  // The name goes together with the old colour, which it would otherwise still describe.
  Dzpencolor.name.clear();
  Dzbrushcolor.color = rgbcolor(65535);
  Dzbrushcolor.name.clear();
}

// Replaces a template object by a new one from its maker; one whose
// handler is running now is kept, so that the running script is not deleted
// under itself.
template <class T, class Make>
static void resettemplate(T *&object, Make make) {
  // A null object passes this test and is harmless to delete, so a template that does not exist
  // yet is simply made.
  if (object != nullptr && object->getscriptdepth() != 0)
    return;
  delete object;
  object = make();
}

// The template of the control or clip kind a template word names, made
// again by the kind's maker (a word no kind has changes nothing).
static void resetkindtemplate(uint16_t word) {
  const DzControlKind *k = Dzcontrolkinds.bytemplateword(word);
  if (k != nullptr)
    resettemplate(Dzkindtemplates.objects[k->type], k->make);
}

DzExecStatus DzReset::exec(DzValueHolder &) {
  switch (what) {
  case RESET_CURSORS:
    Dzscreen->resetcursors();
    break;
  case RESET_PAINT:
    resetpaint();
    break;
  case RESET_TEMPLATECARD:
    resettemplate(Dztemplatecard, [] { return new DzCard; });
    break;
  case RESET_TEMPLATESTACK:
    resettemplate(Dztemplatestack, [] { return new DzStack; });
    break;
  // Accepted without effect. It needs its own case, or it would fall to the default and be looked
  // up as a template word.
  case RESET_PRINTING:
    break;
  default:  // the template of a control or clip kind
    resetkindtemplate(what);
    break;
  }
  return ES_NORMAL;
}

// ---- edit -------------------------------------------------------------------

DzEdit::~DzEdit() { delete target; }

DzParseStatus DzEdit::parse(DzScanner &sp) {
  initpoint(sp);
  if (sp.skip(ST_FACTOR, TT_THE, 0) == PS_ERROR)
    return PS_ERROR;
  DzCharClass cl;
  const DzKeywordEntry *te;
  if (sp.next(cl) != PS_NORMAL || sp.lookup(ST_FACTOR, te) != PS_NORMAL ||
      te->type != TT_PROPERTY)
    return cmd_parsefail(sp, PE_EDIT_PROPERTY);
  if (sp.skip(ST_FACTOR, TT_OF, 0) != PS_NORMAL)
    return cmd_parsefail(sp, PE_EDIT_OF);
  // Stored in the member before it is parsed, so the destructor frees it even if the parse fails.
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_EDIT_TARGET);
  return PS_NORMAL;
}

DzExecStatus DzEdit::exec(DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  // Success alone is not enough: obj is used below and must have been set as well.
  if (!target->getobj(ep, obj, parid, true) || obj == nullptr) {
    Dzexecerrors.addexecerror(EE_EDIT_TARGET, line, column);
    return ES_ERROR;
  }
  obj->editscript();
  return ES_NORMAL;
}

// ---- handler keyword --------------------------------------------------------

DzParseStatus DzHandlerKeyword::parse(DzScanner &sp) {
  // A handler keyword cannot stand as a statement, so this parse fails every time. It notes the
  // place but, unlike the other parsers here, adds no error of its own.
  initpoint(sp);
  return PS_ERROR;
}
