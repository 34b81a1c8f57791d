/*
 * Runs the commands that pass messages between objects and change which scripts receive them. send
 * and call split their text into a name and parameters, then deliver it at once or give it to the
 * display's queue, from which cancel removes it by number. insert and remove edit the front and
 * back script lists, while start and stop with "using" edit the list of stacks in use and tell the
 * stack about it. The other forms of start, stop and remove go to the group service, the media
 * service or the display. Operands are parsed into owned nodes and looked up each time the command
 * runs.
 */
#include "commands/messages.h"

#include <cmath>
#include <cstring>
#include <string>

#include "commands/services.h"
#include "interpreter/chunk.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/stack.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/sysservices.h"

// The text becomes the value of "the result".
namespace {
// The platform layer's results land in the script's result.
class DzScriptResult : public DzResultService {
public:
  // The text must end in a zero byte, as strlen measures it. Without a result variable it is
  // dropped.
  void setresult(const char *text) override {
    if (Dzresultvar == nullptr)
      return;
    DzValueHolder vh;
    vh.copystring(text, (uint32_t)strlen(text));
    Dzresultvar->set(vh, DzSlice(), false, false, false);
  }
};
DzScriptResult resultservice;
}  // namespace

// The installed object is a static, so it lasts as long as the program does.
void messages_reset_globals() { Dzresultservice.install(&resultservice); }

// ---- Shared scanning helpers ---------------------------------------------

// Whether the next token is the word (token text, lower case); it is read
// when it is, else left unread.
static bool skipword(DzScanner &sp, const char *word) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return false;
  // The token must be an identifier and match exactly. When next fails nothing was read, which is
  // why that path does not back up.
  if (cl == CC_ID && strcmp(sp.gettokenbuffer(), word) == 0)
    return true;
  sp.backup();
  return false;
}

// Parses an object reference into a new chunk; PS_ERROR leaves the chunk
// with the caller (deleted by the node's destructor).
static DzParseStatus parsechunk(DzScanner &sp, DzChunk *&chunk) {
  chunk = new DzChunk(false);
  return chunk->parse(sp, false);
}

// ---- send and call ---------------------------------------------------------

DzMessage::~DzMessage() {
  // Pointers that a form does not use stay null, and after a failed parse the destructor frees
  // whatever had been read.
  delete message;
  delete eventtype;
  delete target;
  delete delay;
}

DzParseStatus DzMessage::parse(DzScanner &sp) {
  initpoint(sp);
  // Kept for exec, which evaluates the parameters in the text as expressions of this handler.
  handler = sp.gethandler();
  if (scr_parseexp(sp, false, true, message) != PS_NORMAL)
    return cmd_parsefail(sp, PE_SEND_MESSAGE);
  // Without "to" or "of" target stays null, and exec sends to the object whose script is running.
  if (sp.skip(ST_FACTOR, TT_TO, 0) != PS_NORMAL &&
      sp.skip(ST_FACTOR, TT_OF, 0) != PS_NORMAL)
    return PS_NORMAL;
  if (sp.skip(ST_ASK, TT_WORD, 10) == PS_NORMAL) {
    toprogram = true;
    // In the program form delay holds the expression for the program, not a time. exec tests
    // toprogram first, so it is not read as a delay there.
    if (scr_parseexp(sp, false, true, delay) != PS_NORMAL)
      return cmd_parsefail(sp, PE_SEND_TARGET);
    // "with reply" is read and stores nothing; any other text after "with" is taken as the event
    // type.
    if (skipword(sp, "with") &&
        sp.skip(ST_COMMAND, TT_COMMAND, C_REPLY) != PS_NORMAL &&
        scr_parseexp(sp, false, true, eventtype) != PS_NORMAL)
      return cmd_parsefail(sp, PE_SEND_EVENT_TYPE);
    // The words after "without" are optional, so their results are ignored and "without" alone
    // already clears waitreply.
    if (sp.skip(ST_SUGAR, TT_PREP, PR_WITHOUT) == PS_NORMAL) {
      sp.skip(ST_COMMAND, TT_COMMAND, C_REPLY);
      sp.skip(ST_MOVE, TT_WORD, 2);  // "waiting"
      waitreply = false;
    }
    return PS_NORMAL;
  }
  if (parsechunk(sp, target) != PS_NORMAL)
    return cmd_parsefail(sp, PE_SEND_TARGET);
  return getdelay(sp, delay, units);
}

// Builds the parameters from the text after the name: pieces split at
// commas outside double quotes, each evaluated as an expression in the
// handler (errors suppressed), or kept as its raw text, marked as the
// sender's own words, when that fails.
static DzParameter *makeparams(DzValueHolder &ep, DzHandler *handler,
                               const char *rest, size_t len) {
  DzParameter *head = nullptr;
  DzParameter **tail = &head;
  size_t start = 0;
  bool quoted = false;
  // The loop runs one step past the text so that its end closes the last piece, as a comma would.
  // The text 2+3,"a,b" gives two pieces, since the second comma is inside quotes. A trailing comma
  // gives an empty last piece, and after an unclosed quote the rest is one piece.
  for (size_t i = 0; i <= len; i++) {
    if (i < len && rest[i] == '"')
      quoted = !quoted;
    if (i < len && (rest[i] != ',' || quoted))
      continue;
    std::string piece(rest + start, i - start);
    start = i + 1;
    DzParameter *p = new DzParameter;
    DzValueHolder vh;
    vh.copycontext(ep);
    vh.copystring(piece.data(), (uint32_t)piece.size());
    // Without a handler nothing can be evaluated and the raw text is used. Otherwise eval works on
    // the holder itself, and because a failed attempt may have altered it, the piece is copied in
    // again.
    bool ok = false;
    if (handler != nullptr) {
      // The lock lasts for this block only, so errors are silenced for the trial evaluation and no
      // longer.
      DzErrorLock quiet;
      ok = handler->eval(vh) == ES_NORMAL;
    }
    if (!ok)
      vh.copystring(piece.data(), (uint32_t)piece.size());
    p->setvalue(vh);
    p->aswritten = !ok;
    *tail = p;
    // tail points at the link to fill next, so parameters are appended in the order of the text
    // without a special case for the first.
    tail = &p->next;
  }
  return head;
}

// Splits the message text at its first white space into a new[] name and
// the parameters made from the rest.
static char *splitmessage(DzValueHolder &ep, DzHandler *handler,
                          const std::string &text, DzParameter *&params) {
  // A zero byte also ends the name, because strchr finds the terminator of its own string.
  size_t n = 0;
  while (n < text.size() && strchr(" \t\n\v\f\r", text[n]) == nullptr)
    n++;
  char *name = new char[n + 1];
  memcpy(name, text.data(), n);
  name[n] = '\0';
  params = nullptr;
  // One white space character is dropped. "foo 1,2" leaves "1,2", while "foo" and "foo " leave
  // nothing and params stays null. Further spaces stay in the first piece.
  if (n + 1 < text.size())
    params = makeparams(ep, handler, text.data() + n + 1, text.size() - n - 1);
  return name;
}

// Evaluates the operands of the program form, so that errors in them are still reported, and then
// sets the result text. The values are not used further and share one holder, each overwriting the
// last.
DzExecStatus DzMessage::exectoprogram(DzValueHolder &ep) {
  // Secure mode refuses the command before any operand is evaluated.
  if (Dzsecuremode) {
    Dzexecerrors.addexecerror(EE_SEND_SECURE, line, column);
    return ES_ERROR;
  }
  DzValueHolder vh;
  vh.copycontext(ep);
  if (!delay->eval(vh)) {
    Dzexecerrors.addexecerror(EE_SEND_PROGRAM, line, column);
    return ES_ERROR;
  }
  // An event type must come to exactly 8 characters. A wrong length gets the same error code as a
  // failed message expression.
  if (eventtype != nullptr) {
    if (!eventtype->eval(vh) || util_holder_text(vh).size() != 8) {
      Dzexecerrors.addexecerror(EE_SEND_MESSAGE, line, column);
      return ES_ERROR;
    }
  }
  if (!message->eval(vh)) {
    Dzexecerrors.addexecerror(EE_SEND_MESSAGE, line, column);
    return ES_ERROR;
  }
  // There are no programs to send Apple events to on this platform.
  sys_setresult("no such program");
  return ES_NORMAL;
}

// Evaluates in a fixed order: target, delay, message, then parameters. name and params belong to
// this method until the queue takes them, so every later way out has to free them.
DzExecStatus DzMessage::exec(DzValueHolder &ep) {
  if (toprogram)
    return exectoprogram(ep);
  DzObject *obj = ep.object;
  if (target != nullptr) {
    obj = chunk_object(target, ep);
    if (obj == nullptr) {
      Dzexecerrors.addexecerror(EE_SEND_TARGET, line, column);
      return ES_ERROR;
    }
  }
  DzValueHolder vh;
  vh.copycontext(ep);
  double seconds = 0.0;
  if (delay != nullptr) {
    if (!delay->eval(vh)) {
      Dzexecerrors.addexecerror(EE_SEND_DELAY, line, column);
      return ES_ERROR;
    }
    if (!vh.getreal(seconds, line, column, EE_SEND_DELAY))
      return ES_ERROR;
    // 30 ticks or 500 milliseconds become 0.5 seconds; other units are taken as seconds.
    if (units == DU_MILLISECONDS)
      seconds /= 1000.0;
    else if (units == DU_TICKS)
      seconds /= 60.0;
  }
  if (!message->eval(vh)) {
    Dzexecerrors.addexecerror(EE_SEND_MESSAGE, line, column);
    return ES_ERROR;
  }
  std::string text = util_holder_text(vh);
  DzParameter *params = nullptr;
  // Parameters are evaluated now, for a delayed message as well, so that one carries the values
  // from the time of sending.
  char *name = splitmessage(ep, handler, text, params);

  if (delay != nullptr) {
    if (obj == nullptr) {
      DzParameter::deletelist(params);
      // The error entry is made from name, so it has to be added before name is deleted.
      Dzexecerrors.add(EE_SEND_MESSAGE, line, column, DzSlice::fromcstr(name));
      delete[] name;
      return ES_ERROR;
    }
    // The queue takes the name and the parameters.
    Dzscreen->schedulemessage(obj, name, sys_time() + seconds, params);
    return ES_NORMAL;
  }

  // An explicit send must reach its handler even while messages are locked, so the lock is lifted
  // for the delivery. The old value is written back below, which also undoes a change the
  // receiving handler made to it.
  bool oldlock = Dzlockmessages;
  Dzlockmessages = false;
  // Set before the context is pushed, so that the debugger has the line of the send for this
  // frame.
  ep.line = line;
  bool pushed = dbg_pushcontext(ep);
  DzExecStatus status = ES_NOT_HANDLED;
  if (obj != nullptr)
    status = obj->message(name, params, changedefault, true);
  // No handler took the message, so the name is tried as a command of the object. Without an
  // object, or when that fails too, the error names the missing handler.
  if (status == ES_NOT_HANDLED) {
    status = obj != nullptr && obj->runcommand(name, params) ? ES_NORMAL
                                                             : ES_ERROR;
    if (status == ES_ERROR)
      Dzexecerrors.add(EE_COMREF_HANDLER, line, column,
                       DzSlice::fromcstr(name));
  } else if (status == ES_ERROR) {
    Dzexecerrors.add(EE_SEND_MESSAGE, line, column, DzSlice::fromcstr(name));
  }
  // Only now are both freed: the calls and the error entries above still needed them. The context
  // is popped only if it was pushed.
  DzParameter::deletelist(params);
  delete[] name;
  if (pushed)
    dbg_popcontext();
  Dzlockmessages = oldlock;
  // A pass or exit in the receiving handler ends that handler, not the
  // sender's: only a failure reaches the sending handler.
  return status == ES_ERROR ? ES_ERROR : ES_NORMAL;
}

// ---- cancel ----------------------------------------------------------------

DzCancel::~DzCancel() { delete id; }

DzParseStatus DzCancel::parse(DzScanner &sp) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, id) != PS_NORMAL)
    return cmd_parsefail(sp, PE_CANCEL_ID);
  return PS_NORMAL;
}

DzExecStatus DzCancel::exec(DzValueHolder &ep) {
  DzValueHolder vh;
  vh.copycontext(ep);
  double n = 0.0;
  if (!id->eval(vh)) {
    Dzexecerrors.addexecerror(EE_CANCEL_ID, line, column);
    return ES_ERROR;
  }
  if (!vh.getreal(n, line, column, EE_CANCEL_ID))
    return ES_ERROR;
  // 12.4 cancels message 12. A number outside 1 to 4294967295 cannot be an id and is ignored
  // without an error, and the limits keep the cast to uint32_t valid.
  n = floor(n + 0.5);
  if (n >= 1.0 && n <= 4294967295.0)
    Dzscreen->cancelmessageid((uint32_t)n);
  return ES_NORMAL;
}

// ---- insert and remove ----------------------------------------------------

// The list word after into or from (front, back): its code into where,
// else the error code.
static DzParseStatus parsewhere(DzScanner &sp, uint16_t &where, uint16_t code) {
  const DzKeywordEntry *te = nullptr;
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL || sp.lookup(ST_INSERT, te) != PS_NORMAL)
    return cmd_parsefail(sp, code);
  where = (uint16_t)te->code;
  return PS_NORMAL;
}

// The front list for 1, the back list otherwise.
static DzScriptnode *&scriptlist(uint16_t where) {
  // The result is a reference to the global itself, so insert can change the head of the list
  // through it.
  return where == 1 ? Dzfrontscripts : Dzbackscripts;
}

DzInsert::~DzInsert() { delete target; }

// Accepts insert [the] script of object into front or back.
DzParseStatus DzInsert::parse(DzScanner &sp) {
  initpoint(sp);
  sp.skip(ST_FACTOR, TT_THE, 0);
  if (sp.skip(ST_FACTOR, TT_PROPERTY, P_SCRIPT) != PS_NORMAL ||
      sp.skip(ST_FACTOR, TT_OF, 0) != PS_NORMAL)
    return cmd_parsefail(sp, PE_INSERT_SCRIPT);
  if (parsechunk(sp, target) != PS_NORMAL)
    return cmd_parsefail(sp, PE_INSERT_OBJECT);
  if (sp.skip(ST_FACTOR, TT_PREP, PR_INTO) != PS_NORMAL)
    return cmd_parsefail(sp, PE_INSERT_INTO);
  return parsewhere(sp, where, PE_INSERT_WHERE);
}

DzExecStatus DzInsert::exec(DzValueHolder &ep) {
  DzObject *obj = chunk_object(target, ep);
  // A script has to parse before it may join the list; otherwise the list stays as it was.
  if (obj == nullptr || !obj->parsescript(true, false)) {
    Dzexecerrors.addexecerror(EE_INSERT_OBJECT, line, column);
    return ES_ERROR;
  }
  DzScriptnode *&list = scriptlist(where);
  // Any earlier entry of the object is taken out first, so inserting the same script again moves
  // it to the head and does not list it twice.
  obj->removefromscriptlist(list);
  DzScriptnode *node = new DzScriptnode(obj);
  node->prependto(list);
  return ES_NORMAL;
}

DzRemove::~DzRemove() {
  delete target;
  delete card;
}

// Accepts three forms: the script of an object from a list, all scripts from a list, and a group
// from a card. scriptform and allform record which one was read; with both false it is the group
// form.
DzParseStatus DzRemove::parse(DzScanner &sp) {
  initpoint(sp);
  sp.skip(ST_FACTOR, TT_THE, 0);
  if (sp.skip(ST_FACTOR, TT_PROPERTY, P_SCRIPT) == PS_NORMAL) {
    sp.skip(ST_FACTOR, TT_OF, 0);
    if (parsechunk(sp, target) != PS_NORMAL)
      return cmd_parsefail(sp, PE_REMOVE_OBJECT);
    scriptform = true;
  } else if (skipword(sp, "all")) {
    DzCharClass cl;
    sp.next(cl);  // the word after "all" is not checked
    allform = true;
  } else {
    if (parsechunk(sp, target) != PS_NORMAL)
      return cmd_parsefail(sp, PE_REMOVE_OBJECT);
    while (sp.skip(ST_FACTOR, TT_FROM, 0) == PS_NORMAL)
      ;
    if (parsechunk(sp, card) != PS_NORMAL)
      return cmd_parsefail(sp, PE_REMOVE_OBJECT);
    // The group form ends with the card and has no list word, so it leaves before the shared
    // ending below.
    return PS_NORMAL;
  }
  if (sp.skip(ST_FACTOR, TT_FROM, 0) != PS_NORMAL)
    return cmd_parsefail(sp, PE_REMOVE_FROM);
  return parsewhere(sp, where, PE_REMOVE_WHERE);
}

DzExecStatus DzRemove::exec(DzValueHolder &ep) {
  DzScriptnode *list = scriptlist(where);
  if (allform) {
    if (list != nullptr) {
      // The list is a ring, so the walk stops when it is back at the head. Nodes are only marked,
      // not unlinked or freed, so a script running from this list that issues the command still
      // has its node.
      DzScriptnode *node = list;
      do {
        node->removed = true;
        node = static_cast<DzScriptnode *>(node->getnext());
      } while (node != list);
    }
    return ES_NORMAL;
  }
  DzObject *obj = chunk_object(target, ep);
  if (obj == nullptr) {
    Dzexecerrors.addexecerror(EE_REMOVE_OBJECT, line, column);
    return ES_ERROR;
  }
  if (scriptform) {
    obj->removefromscriptlist(list);
    return ES_NORMAL;
  }
  // Both types are checked before the group service is called, and the card is looked up only once
  // the group has passed.
  if (obj->gettype() != CT_GROUP) {
    Dzexecerrors.addexecerror(EE_REMOVE_NOT_GROUP, line, column);
    return ES_ERROR;
  }
  DzObject *cardobj = chunk_object(card, ep);
  if (cardobj == nullptr) {
    Dzexecerrors.addexecerror(EE_REMOVE_OBJECT, line, column);
    return ES_ERROR;
  }
  if (cardobj->gettype() != CT_CARD) {
    Dzexecerrors.addexecerror(EE_REMOVE_NOT_CARD, line, column);
    return ES_ERROR;
  }
  Dzgroupservice->removebackground(obj, cardobj);
  return ES_NORMAL;
}

// ---- start, library, stop and release ----------------------------------------

// The stack of a using form: by reference (it must be a stack) or by name
// from the default stack, whose script must then parse. None on failure.
static DzStack *usingstack(DzChunk *target, DzExpression *stackname,
                           DzValueHolder &ep) {
  // The type test makes the cast below valid. Errors are left to the caller, which records one
  // code for all failures.
  if (target != nullptr) {
    DzObject *obj = chunk_object(target, ep);
    if (obj == nullptr || obj->gettype() != CT_STACK)
      return nullptr;
    return static_cast<DzStack *>(obj);
  }
  if (stackname == nullptr)
    return nullptr;
  DzValueHolder vh;
  vh.copycontext(ep);
  if (!stackname->eval(vh))
    return nullptr;
  std::string name = util_holder_text(vh);
  DzSlice s(name.data(), (uint32_t)name.size());
  DzStack *stack = nullptr;
  // Substacks of the default stack come first, so a name found there wins over a stack the
  // dispatcher knows by the same name.
  if (Dzdefaultstack != nullptr)
    stack = Dzdefaultstack->findsubstackbyname(s);
  if (stack == nullptr && Dzdispatcher != nullptr)
    stack = Dzdispatcher->findstackname(s);
  if (stack == nullptr || !stack->parsescript(true, false))
    return nullptr;
  return stack;
}

// Takes the stack out of the stacks in use (later entries move down).
static void releasestack(DzStack *stack) {
  // A stack that is not in the list changes nothing, and object_pathchanged is then not called.
  for (size_t i = 0; i < Dzstacksinuse.size(); i++) {
    if (Dzstacksinuse[i] == stack) {
      Dzstacksinuse.erase(Dzstacksinuse.begin() + (ptrdiff_t)i);
      object_pathchanged();
      return;
    }
  }
}

// The stack of a using form, taken out of the stacks in use; none after
// its error.
static DzStack *releaseusing(DzChunk *target, DzExpression *stackname,
                             DzValueHolder &ep, uint16_t line,
                             uint16_t column) {
  // Shared by start and stop. A stack that was not in use is returned all the same, which is what
  // a first "start using" needs.
  DzStack *stack = usingstack(target, stackname, ep);
  if (stack == nullptr) {
    Dzexecerrors.addexecerror(EE_START_OBJECT, line, column);
    return nullptr;
  }
  releasestack(stack);
  return stack;
}

// The operand of a using form: "stack ..." or "this ..." is an object
// reference, anything else an expression giving the stack's name.
static DzParseStatus parseusing(DzScanner &sp, DzChunk *&target,
                                DzExpression *&stackname) {
  DzCharClass cl;
  bool isobject = false;
  // The word is only looked at and put back, because both parsers below need to read it
  // themselves. If there is none, the expression parser fails and the error is recorded once at
  // the end.
  if (sp.next(cl) == PS_NORMAL) {
    const DzKeywordEntry *te = nullptr;
    isobject = sp.lookup(ST_FACTOR, te) == PS_NORMAL && te->type == TT_CHUNK &&
               (te->code == CT_STACK || te->code == CT_THIS);
    sp.backup();
  }
  DzParseStatus st = isobject ? parsechunk(sp, target)
                              : scr_parseexp(sp, false, true, stackname);
  if (st != PS_NORMAL)
    return cmd_parsefail(sp, PE_START_OBJECT);
  return PS_NORMAL;
}

// Reads the start/stop word into form; the error codes for a missing word
// and a word not in the table.
static DzParseStatus parseform(DzScanner &sp, uint8_t &form, uint16_t noword,
                               uint16_t badword) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL)
    return cmd_parsefail(sp, noword);
  const DzKeywordEntry *te = nullptr;
  if (sp.lookup(ST_START, te) != PS_NORMAL)
    return cmd_parsefail(sp, badword);
  // For "start player" the word is given back, so that the chunk parser reads the whole reference
  // beginning with it.
  form = (uint8_t)te->code;
  if (form == SF_PLAYER)
    sp.backup();  // "player" and "me" belong to the object reference
  return PS_NORMAL;
}

DzStart::~DzStart() {
  delete target;
  delete stackname;
}

DzParseStatus DzStart::parse(DzScanner &sp) {
  initpoint(sp);
  // A form set before parsing means the command itself implies it, and no word is read. Otherwise
  // parseform has recorded its error before this returns.
  if (form == SF_UNDEFINED &&
      parseform(sp, form, PE_START_NO_WORD, PE_START_WORD) != PS_NORMAL)
    return PS_ERROR;
  if (form == SF_USING)
    return parseusing(sp, target, stackname);
  if (parsechunk(sp, target) != PS_NORMAL)
    return cmd_parsefail(sp, PE_START_OBJECT);
  return PS_NORMAL;
}

DzExecStatus DzStart::exec(DzValueHolder &ep) {
  if (form == SF_USING) {
    // The stack is released before it is added, so it is in the list once, at the end. With A, B
    // and C in use, starting A gives B, C, A.
    DzStack *stack = releaseusing(target, stackname, ep, line, column);
    if (stack == nullptr)
      return ES_ERROR;
    Dzstacksinuse.push_back(stack);
    object_pathchanged();
    // The message goes out after the list has changed, so its handler already runs with the stack
    // in use. An error there fails the command but leaves the stack in the list.
    if (stack->message(nt_message(MN_LIBRARY_STACK), nullptr, true, false) ==
        ES_ERROR)
      return ES_ERROR;
    return ES_NORMAL;
  }
  DzObject *obj = chunk_object(target, ep);
  if (obj == nullptr) {
    Dzexecerrors.addexecerror(EE_START_OBJECT, line, column);
    return ES_ERROR;
  }
  // From here the type of the object decides, not the word that was read: a player starts to play
  // and a group is opened for editing.
  switch (obj->gettype()) {
  case CT_PLAYER:
    Dzmediaservice->playerstart(obj);
    return ES_NORMAL;
  case CT_GROUP: {
    // A group whose stack must not be modified is refused. A group without a stack is let through
    // to the service.
    DzStack *stack = obj->getstack();
    if (stack != nullptr && stack->getflag(F_STACK_CANT_MODIFY)) {
      Dzexecerrors.addexecerror(EE_START_CANT_MODIFY, line, column);
      return ES_ERROR;
    }
    Dzgroupservice->startedit(obj);
    return ES_NORMAL;
  }
  default:
    Dzexecerrors.addexecerror(EE_START_WRONG_TYPE, line, column);
    return ES_ERROR;
  }
}

DzStop::~DzStop() {
  delete target;
  delete stackname;
}

DzParseStatus DzStop::parse(DzScanner &sp) {
  initpoint(sp);
  if (parseform(sp, form, PE_STOP_NO_WORD, PE_STOP_WORD) != PS_NORMAL)
    return PS_ERROR;
  if (form == SF_RECORDING)
    return PS_NORMAL;
  if (form == SF_USING)
    return parseusing(sp, target, stackname);
  // The object is optional: try it quietly.
  DzScanner saved(sp);
  // A local pointer is used so that target stays null when no object follows, which exec reads as
  // "no object given".
  DzChunk *chunk = new DzChunk(false);
  DzParseStatus st;
  {
    DzErrorLock quiet;
    st = chunk->parse(sp, false);
  }
  if (st == PS_NORMAL) {
    target = chunk;
    return PS_NORMAL;
  }
  delete chunk;
  // The failed attempt may have read several tokens, so the scanner returns to the place before
  // it. The next token is then looked at only to see whether the line ends here.
  sp.restore(saved);
  DzCharClass cl;
  DzParseStatus end = sp.next(cl);
  if (end == PS_NORMAL)
    sp.backup();
  // After "editing" further words are left unread. The remaining forms need the end of the line if
  // no object was given.
  if (form == SF_EDITING || end == PS_EOL || end == PS_EOF)
    return PS_NORMAL;
  return cmd_parsefail(sp, PE_STOP_OBJECT);
}

DzExecStatus DzStop::exec(DzValueHolder &ep) {
  if (form == SF_USING) {
    DzStack *stack = releaseusing(target, stackname, ep, line, column);
    if (stack == nullptr)
      return ES_ERROR;
    // Sent after the stack has left the list. Its status is ignored, so an error in the handler
    // does not fail stop, unlike in start.
    stack->message(nt_message(MN_RELEASE_STACK), nullptr, true, false);
    return ES_NORMAL;
  }
  DzObject *obj = nullptr;
  if (target != nullptr) {
    obj = chunk_object(target, ep);
    if (obj == nullptr) {
      Dzexecerrors.addexecerror(EE_STOP_OBJECT, line, column);
      return ES_ERROR;
    }
  }
  switch (form) {
  case SF_EDITING:
    if (obj != nullptr && obj->gettype() != CT_GROUP) {
      Dzexecerrors.addexecerror(EE_STOP_NOT_GROUP, line, column);
      return ES_ERROR;
    }
    // Editing ends in the stack of the named group, or in the default stack when none was named.
    Dzgroupservice->stopedit(obj != nullptr ? obj->getstack() : Dzdefaultstack);
    break;
  case SF_MOVING:
    // Without an object there is no move to pick out, and the command does nothing.
    if (obj != nullptr)
      Dzscreen->stopmove(obj, false);
    break;
  case SF_PLAYER:
  case SF_PLAYING:
    // Only a player object is stopped by itself. Without an object, or with one of another type,
    // the audio is stopped.
    if (obj != nullptr && obj->gettype() == CT_PLAYER) {
      Dzmediaservice->playerstop(obj);
    } else {
      Dzmediaservice->audiostop();
    }
    break;
  case SF_RECORDING:
    Dzmediaservice->recordstop();
    break;
  default:  // drag
    break;
  }
  return ES_NORMAL;
}

// ---- Factory rows ------------------------------------------------------------

static const DzStatementRow rows[] = {
    {C_CALL, factory_makestatement<DzCall>},
    {C_CANCEL, factory_makestatement<DzCancel>},
    {C_INSERT, factory_makestatement<DzInsert>},
    {C_LIBRARY, factory_makestatement<DzLibrary>},
    {C_REMOVE, factory_makestatement<DzRemove>},
    {C_SEND, factory_makestatement<DzSend>},
    {C_START, factory_makestatement<DzStart>},
    {C_STOP, factory_makestatement<DzStop>},
};
// The length follows from the array, so adding a command means adding one row above.
const DzStatementTable Dzmessagestatements = {rows,
                                              sizeof rows / sizeof rows[0]};
