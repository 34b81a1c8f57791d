/*
 * Connects a stack to the external packages in its list, one path a line, and gives package code a
 * table of callbacks into the engine. loadexternals opens the packages, externalhandle offers them
 * messages that the script handlers did not finish, and callexternal turns the parameters into
 * text and runs the entry found. While an entry runs, the callbacks work on the top execution
 * context and the default stack, so what they reach depends on who called. Idle functions run from
 * timer, which schedules the next round itself. Unloading first drops the idle functions a package
 * owns, then closes it.
 */
#include "objects/externals.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "objects/card.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/stack.h"

// ---- The stack's side ---------------------------------------------------------

void DzStack::loadexternals() {
  // Once a package is loaded, a further call does nothing, so a changed list takes effect only
  // after unloadexternals. If no package loaded, the next call tries the whole list again.
  if (externals == nullptr || *externals == '\0' ||
      (extstate != nullptr && !extstate->packages.empty()))
    return;
  // The state may exist already without packages, because setidlefunc also creates it.
  if (extstate == nullptr)
    extstate.reset(new DzStackExternals);
  std::string failed;
  std::vector<DzSlice> lines;
  util_split_lines(DzSlice::fromcstr(externals), lines, false);
  for (const DzSlice &line : lines) {
    if (line.len == 0)
      continue;
    // The slice points into the list and ends at a line break, not a terminator, so the path is
    // copied to get a C string.
    std::string path(line.ptr, line.len);
    DzExternalPackage package;
    if (ext_open(path.c_str(), Dzexternalcallbacks, package)) {
      extstate->packages.push_back(package);
      // Counts packages over all stacks; unloadexternals takes one off for each package it closes.
      Dzloadedexternals++;
    } else if (failed.empty())
      failed = path;
  }
  // the others still load; the result names the first that did not
  if (!failed.empty() && Dzresultvar != nullptr) {
    // The result is written only on failure; a load without errors leaves its old value standing.
    std::string text = "can't load external " + failed;
    Dzresultvar->setstring(DzSlice(text.data(), (uint32_t)text.size()));
  }
}

// idlestacks: the stacks with an idle function: a package may give one to
// a stack other than its own, which must forget it when the package goes.
// handedout: what the value callbacks hand out by reference, valid until
// the next callback or the next run of script code.
#define EXTERNALS_PRIVATE(V, O, K)                                             \
  V(std::vector<DzStack *>, idlestacks, {})                                    \
  V(std::vector<std::string>, handedout, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(externals, DZ_GLOBALS_NONE, EXTERNALS_PRIVATE,
                               nullptr)

void DzStack::unloadexternals() {
  if (extstate == nullptr)
    return;
  // last loaded first
  while (!extstate->packages.empty()) {
    DzExternalPackage &package = extstate->packages.back();
    // The stacks are gathered first because setidlefunc(nullptr) erases from idlestacks, which
    // would upset a loop running over that list.
    std::vector<DzStack *> owned;
    // The extstate of a listed stack is never null here: setidlefunc creates it before adding the
    // stack.
    for (DzStack *s : idlestacks)
      if (ext_owns(package, s->extstate->idlefunc))
        owned.push_back(s);
    for (DzStack *s : owned)
      s->setidlefunc(nullptr);
    // The idle functions must be gone by now, since a timer could otherwise call into a closed
    // package. The reference to the package ends with the pop_back below.
    ext_close(package);
    extstate->packages.pop_back();
    Dzloadedexternals--;
  }
  // Also drops an idle function that none of this stack's own packages owned, such as one
  // registered by another stack's package.
  setidlefunc(nullptr);
}

// The first package in load order that has the name wins and hides the same name in later ones.
// ES_NOT_HANDLED means that no package has it, and nothing has been evaluated or run by then.
DzExecStatus DzStack::callexternal(uint8_t kind, DzSlice name,
                                   DzParameter *params) {
  if (extstate == nullptr)
    return ES_NOT_HANDLED;
  // Any kind other than HT_FUNCTION is looked up as a command.
  const char *wanted = kind == HT_FUNCTION ? "F" : "C";
  for (const DzExternalPackage &package : extstate->packages) {
    const DzXEntry *entry = ext_find(package, name.ptr, name.len, wanted);
    if (entry == nullptr)
      continue;
    // parameters that name a variable or are literals are read here, in
    // the caller's context
    DzValueHolder *caller = Dznexeccontexts != 0
                                ? Dzexeccontexts[Dznexeccontexts - 1]
                                : nullptr;
    std::vector<std::string> args;
    for (DzParameter *p = params; p != nullptr; p = p->next) {
      DzValueHolder vh(this);
      if (caller != nullptr)
        vh.copycontext(*caller);
      // A parameter that fails to evaluate ends the call before the external has run.
      if (!p->eval(vh))
        return ES_ERROR;
      args.push_back(util_holder_text(vh));
    }
    bool hasresult, pass, error;
    std::string result;
    ext_call(package, entry, args, hasresult, result, pass, error);
    // An external without a result clears the variable, so the script does not read the result of
    // an earlier command as this one's.
    if (Dzresultvar != nullptr) {
      if (hasresult)
        Dzresultvar->setstring(DzSlice(result.data(), (uint32_t)result.size()));
      else
        Dzresultvar->clear(false);
    }
    // Error outranks pass when an external reports both; the result has been stored in either
    // case.
    return error ? ES_ERROR : pass ? ES_PASS : ES_NORMAL;
  }
  return ES_NOT_HANDLED;
}

// Keeps three things in step: the function, the idle flag, and the stack's single place in
// idlestacks. Clearing does not withdraw a message already scheduled; timer finds the flag off and
// skips it.
void DzStack::setidlefunc(void (*idle)(void)) {
  if (extstate == nullptr)
    extstate.reset(new DzStackExternals);
  extstate->idlefunc = idle;
  extstate->idle = idle != nullptr;
  auto at = std::find(idlestacks.begin(), idlestacks.end(), this);
  if (idle == nullptr && at != idlestacks.end())
    idlestacks.erase(at);
  else if (idle != nullptr && at == idlestacks.end())
    idlestacks.push_back(this);
  // Sends off the first idle message; after that timer schedules each next one.
  if (extstate->idle)
    Dzscreen->delaymessage(this, nt_message(MN_IDLE), (int32_t)Dzidlerate);
}

// An "idle" of the stack runs the idle function a package registered (in
// a stack that is open, or the stack of a script file) and schedules the
// next one; the stack's own idle handlers go on as for any object.
void DzStack::timer(const char *message, DzParameter *params) {
  DzStackExternals *ext = extstate.get();
  if (message == nt_message(MN_IDLE) && ext != nullptr && ext->idle &&
      ext->idlefunc != nullptr && (getopencount() != 0 || isscriptstack())) {
    ext->idlefunc();
    // The flag is read again because the idle function may have cleared itself through the
    // callback. When the stack is neither open nor a script stack, this point is not reached and
    // the chain ends.
    if (ext->idle)
      Dzscreen->delaymessage(this, message, (int32_t)Dzidlerate);
  }
  DzObject::timer(message, params);
}

// Recognises the stack by its state, as no flag marks it: no user interface, not open, no file
// name, and named exactly "script".
bool DzStack::isscriptstack() const {
  return Dznoui && getopencount() == 0 && getfilename() == nullptr &&
         getname() != nullptr && strcmp(getname(), "script") == 0;
}

// The status is what the script handlers gave. Packages get a turn when nothing handled the
// message, or when it was passed and passing is set. If no package knows the name, the old status
// stands: a passed message stays ES_PASS.
DzExecStatus DzStack::externalhandle(uint8_t kind, DzSlice message,
                                     DzParameter *params, bool passing,
                                     DzExecStatus status) {
  if (extstate == nullptr)
    return status;
  if (extstate->packages.empty())
    return status;
  if (status == ES_NOT_HANDLED || (status == ES_PASS && passing)) {
    DzExecStatus x = callexternal(kind, message, params);
    if (x != ES_NOT_HANDLED)
      status = x;
  }
  return status;
}

// Changes the text only; packages already loaded stay until unloadexternals.
void DzStack::setexternals(DzSlice list) { stack_replacetext(externals, list); }

std::string DzStack::getexternals() const {
  return externals != nullptr ? externals : std::string();
}

// Any value other than the packages and functions properties lists the commands. Names are joined
// without a final line break, so "a" and "b" give "a\nb"; a package without a name keeps an empty
// line.
std::string DzStack::externalnames(uint16_t which) const {
  std::vector<std::string> names;
  if (extstate != nullptr)
    for (const DzExternalPackage &p : extstate->packages) {
      if (which == P_EXTERNALPACKAGES)
        names.push_back(p.name != nullptr ? p.name : "");
      else
        ext_names(p, which == P_EXTERNALFUNCTIONS ? "F" : "C", names);
    }
  std::string out;
  for (size_t i = 0; i < names.size(); i++) {
    if (i > 0)
      out += '\n';
    out += names[i];
  }
  return out;
}

// ---- The callbacks ----------------------------------------------------------------

namespace {

// The copy comes from malloc, so free is what releases it; the answer is null when memory runs
// out.
char *newtext(const std::string &s) {
  char *t = static_cast<char *>(malloc(s.size() + 1));
  if (t != nullptr) {
    memcpy(t, s.data(), s.size());
    t[s.size()] = '\0';
  }
  return t;
}

// Stores a callback's result code; an external may pass no place for it.
void setcode(int32_t *result, int32_t code) {
  if (result != nullptr)
    *result = code;
}

// 0 normal, 1 error, 2 anything else.
int32_t statuscode(DzExecStatus status) {
  return status == ES_NORMAL ? 0 : status == ES_ERROR ? 1 : 2;
}

// The holder of the running handler (the caller of the external).
DzValueHolder *running() {
  // Only the topmost context counts: if it has no handler, the answer is null even when one
  // further down has.
  DzValueHolder *vh = Dznexeccontexts != 0 ? Dzexeccontexts[Dznexeccontexts - 1]
                                           : nullptr;
  return vh != nullptr && vh->handler != nullptr ? vh : nullptr;
}

DzCard *currentcard() {
  return Dzdefaultstack != nullptr ? Dzdefaultstack->getcurcard() : nullptr;
}

// The variable of that name as the running handler sees it.
DzVariable *findvariable(const char *name, int32_t *result) {
  // Sets the result code for its callers, which can simply return on null. The reference made by
  // findvar is deleted here on every path, after its target has been read; the variable is not the
  // caller's to delete.
  DzValueHolder *vh = running();
  DzVariableRef *ref = nullptr;
  DzVariable *v = nullptr;
  if (vh != nullptr && name != nullptr &&
      vh->handler->findvar(DzSlice::fromcstr(name), &ref) == PS_NORMAL &&
      ref != nullptr)
    v = ref->target();
  delete ref;
  setcode(result, v != nullptr ? 0 : 1);
  return v;
}

char *setidlefunc(void (*idle)(void)) {
  // The function goes to the default stack, which need not be the one whose package is calling;
  // idlestacks exists to find it again.
  if (Dzdefaultstack != nullptr)
    Dzdefaultstack->setidlefunc(idle);
  return nullptr;
}

char *setidlerate(int32_t milliseconds) {
  // Read whenever an idle message is scheduled, so a new rate counts from the next one on.
  Dzidlerate = (uint32_t)milliseconds;
  return nullptr;
}

char *sendmessage(const char *text, const char *, const char *,
                  int32_t *result) {
  DzCard *card = currentcard();
  // Starting from an error gives code 1 when there is no current card or no text.
  DzExecStatus status = ES_ERROR;
  // an exit to top ends the script code sent, not the external's caller
  bool oldexitall = Dzexitall;
  Dzexitall = false;
  if (card != nullptr && text != nullptr)
    card->doscript(text, nullptr, &status);
  // Script that ended by exit to top may still report ES_NORMAL; turning it into ES_EXIT_ALL makes
  // the external see code 2, not 0.
  if (Dzexitall && status == ES_NORMAL)
    status = ES_EXIT_ALL;
  Dzexitall = oldexitall;
  setcode(result, statuscode(status));
  return nullptr;
}

// Runs the step on a holder of the text in the running handler's context:
// the answer's text (new[]) with code 0, or none with code 1 when no
// handler runs or there is no text, else the step's status code.
template <class Step>
char *runontext(const char *text, int32_t *result, Step step) {
  DzValueHolder *vh = running();
  if (vh == nullptr || text == nullptr) {
    setcode(result, 1);
    return nullptr;
  }
  DzValueHolder ep;
  // The holder carries the text in and the answer out: the step overwrites it, and it has the
  // handler's context so that names mean what they mean there.
  ep.copycontext(*vh);
  ep.copystring(text, (uint32_t)strlen(text));
  DzExecStatus status = step(vh, ep);
  setcode(result, statuscode(status));
  return status == ES_NORMAL ? newtext(util_holder_text(ep)) : nullptr;
}

char *evalexpr(const char *text, const char *, const char *, int32_t *result) {
  return runontext(text, result, [](DzValueHolder *vh, DzValueHolder &ep) {
    return vh->handler->eval(ep);
  });
}

// Needs no running handler, unlike getvariable; an unknown name gives code 1.
char *getglobal(const char *name, const char *, const char *, int32_t *result) {
  DzVariable *v = name != nullptr
                      ? handler_find_global(DzSlice::fromcstr(name), false)
                      : nullptr;
  if (v == nullptr) {
    setcode(result, 1);
    return nullptr;
  }
  DzValueHolder vh;
  v->fetch(vh, false);
  setcode(result, 0);
  return newtext(util_holder_text(vh));
}

char *setglobal(const char *name, const char *value, const char *,
                int32_t *result) {
  DzVariable *v = name != nullptr
                      ? handler_find_global(DzSlice::fromcstr(name), true)
                      : nullptr;
  // A null value is stored as empty text.
  if (v != nullptr)
    v->setstring(DzSlice::fromcstr(value != nullptr ? value : ""));
  setcode(result, v != nullptr ? 0 : 1);
  return nullptr;
}

// Fields and images of the default stack's current card (slots 8 to 16).
// The layer text "true" means a card control, "false" a background one,
// anything else either; a number selects by number, other text by name,
// and the id forms take the text as an id.
DzControl *findcontrol(const char *which, const char *layer, uint16_t type,
                       bool byid) {
  if (which == nullptr || Dzdefaultstack == nullptr)
    return nullptr;
  DzCard *card = Dzdefaultstack->getcurcard();
  if (card == nullptr)
    return nullptr;
  // 0 stands for either layer. The comparison is exact, so "TRUE" also searches both.
  uint16_t owner = 0;
  if (layer != nullptr && strcmp(layer, "true") == 0)
    owner = CT_CARD;
  else if (layer != nullptr && strcmp(layer, "false") == 0)
    owner = CT_BACKGROUND;
  return card->getchild(byid ? CT_ID : CT_EXPRESSION, DzSlice::fromcstr(which),
                        type, owner);
}

char *getfield(const char *which, const char *layer, int32_t *result,
               bool byid) {
  DzControl *f = findcontrol(which, layer, CT_FIELD, byid);
  DzValueHolder vh;
  // A missing field and a failed read of its text both give code 1.
  if (f == nullptr ||
      f->getprop(0, P_TEXT, vh, DzSlice(), false) != ES_NORMAL) {
    setcode(result, 1);
    return nullptr;
  }
  setcode(result, 0);
  return newtext(util_holder_text(vh));
}

char *getfieldbyname(const char *which, const char *layer, const char *,
                     int32_t *result) {
  return getfield(which, layer, result, false);
}

char *getfieldbyid(const char *which, const char *layer, const char *,
                   int32_t *result) {
  return getfield(which, layer, result, true);
}

char *setfield(const char *which, const char *layer, const char *text,
               int32_t *result, bool byid) {
  DzControl *f = findcontrol(which, layer, CT_FIELD, byid);
  DzValueHolder vh;
  // Null text empties the field.
  vh.copystring(text != nullptr ? text : "",
                text != nullptr ? (uint32_t)strlen(text) : 0);
  bool done = f != nullptr && f->setprop(0, P_TEXT, vh, DzSlice(), DzSlice(),
                                         false) == ES_NORMAL;
  setcode(result, done ? 0 : 1);
  return nullptr;
}

char *setfieldbyname(const char *which, const char *layer, const char *text,
                     int32_t *result) {
  return setfield(which, layer, text, result, false);
}

char *setfieldbyid(const char *which, const char *layer, const char *text,
                   int32_t *result) {
  return setfield(which, layer, text, result, true);
}

char *showimage(const char *which, const char *layer, int32_t *result,
                bool byid) {
  DzControl *image = findcontrol(which, layer, CT_IMAGE, byid);
  // Only redraws the image; its properties are left alone.
  if (image != nullptr)
    image->redraw();
  setcode(result, image != nullptr ? 0 : 1);
  return nullptr;
}

char *showimagebyname(const char *which, const char *layer, const char *,
                      int32_t *result) {
  return showimage(which, layer, result, false);
}

char *showimagebyid(const char *which, const char *layer, const char *,
                    int32_t *result) {
  return showimage(which, layer, result, true);
}

char *getvariable(const char *name, const char *, const char *,
                  int32_t *result) {
  // The name goes in as the holder's text and fetchvar replaces it with the value.
  return runontext(name, result, [](DzValueHolder *vh, DzValueHolder &ep) {
    return vh->handler->fetchvar(ep);
  });
}

char *setvariable(const char *name, const char *value, const char *,
                  int32_t *result) {
  DzValueHolder *vh = running();
  if (vh == nullptr || name == nullptr) {
    setcode(result, 1);
    return nullptr;
  }
  DzValueHolder ep;
  ep.copycontext(*vh);
  ep.copystring(value != nullptr ? value : "",
                (uint32_t)(value != nullptr ? strlen(value) : 0));
  // Code 2 is possible here too, when storevar ends with neither success nor an error.
  setcode(result,
          statuscode(vh->handler->storevar(DzSlice::fromcstr(name), ep)));
  return nullptr;
}

char *getvariableex(const char *name, const char *key, DzXValue *value,
                    int32_t *result) {
  DzVariable *v = findvariable(name, result);
  if (v == nullptr)
    return nullptr;
  DzValueHolder vh;
  bool element = key != nullptr && key[0] != '\0';
  if (element)
    vh.copystring(key, (uint32_t)strlen(key));
  // With a key, the holder brings the key in and takes the element's value out; without one, the
  // whole variable is fetched.
  v->fetch(vh, element);
  // Replaces everything handed out before, so pointers from an earlier call go stale here.
  handedout.assign(1, util_holder_text(vh));
  if (value != nullptr) {
    value->data = handedout[0].data();
    value->length = (int32_t)handedout[0].size();
  }
  return nullptr;
}

char *setvariableex(const char *name, const char *key, DzXValue *value,
                    int32_t *result) {
  DzVariable *v = findvariable(name, result);
  if (v == nullptr || value == nullptr)
    return nullptr;
  DzValueHolder vh;
  // The given length decides, not a terminator, so data with zero bytes is kept whole. Null data
  // or a length of 0 or less stores empty text.
  vh.copystring(value->data != nullptr ? value->data : "",
                value->data != nullptr && value->length > 0
                    ? (uint32_t)value->length
                    : 0);
  bool element = key != nullptr && key[0] != '\0';
  v->set(vh, element ? DzSlice::fromcstr(key) : DzSlice(), element, true,
         false);
  return nullptr;
}

// Works in two calls: with a count of 0 or less it only reports the number of elements, so the
// caller can make room; then it fills at most count entries. With 5 elements, a count of 3 fills 3
// and a count of 10 fills 5, and count is set to the number filled. A variable that is not an
// array leaves the structure untouched, with code 0.
char *getarray(const char *name, const char *, DzXArray *array,
               int32_t *result) {
  DzVariable *v = findvariable(name, result);
  if (v == nullptr || array == nullptr || !v->isarray())
    return nullptr;
  if (array->count <= 0) {
    array->count = (int32_t)v->nelements;
    return nullptr;
  }
  size_t n = (size_t)array->count < v->nelements ? (size_t)array->count
                                                 : v->nelements;
  std::vector<const char *> keys(n);
  n = v->listkeys(keys.data(), n);
  array->count = (int32_t)n;
  handedout.clear();
  // Reserving is required: growth would move the strings, and short ones keep their characters
  // inside the object, leaving the pointers already given out dangling.
  handedout.reserve(n);
  for (size_t i = 0; i < n; i++) {
    if (array->keys != nullptr)
      array->keys[i] = const_cast<char *>(keys[i]);
    if (array->values != nullptr) {
      DzValueHolder vh;
      vh.copystring(keys[i], (uint32_t)strlen(keys[i]));
      v->fetch(vh, true);
      handedout.push_back(util_holder_text(vh));
      array->values[i].data = handedout.back().data();
      array->values[i].length = (int32_t)handedout.back().size();
    }
  }
  return nullptr;
}

char *setarray(const char *name, const char *, DzXArray *array,
               int32_t *result) {
  DzVariable *v = findvariable(name, result);
  if (v == nullptr || array == nullptr)
    return nullptr;
  // The old contents go first, so the array replaces the variable's value instead of merging; a
  // count of 0 leaves it empty.
  v->clear(false);
  for (int32_t i = 0; i < array->count && array->values != nullptr; i++) {
    const DzXValue &val = array->values[i];
    // An entry without a key is numbered from 1 by its position: the first, i = 0, gets "1".
    std::string key = array->keys != nullptr && array->keys[i] != nullptr
                          ? array->keys[i]
                          : std::to_string(i + 1);
    DzValueHolder vh;
    vh.copystring(val.data != nullptr ? val.data : "",
                  val.data != nullptr && val.length > 0 ? (uint32_t)val.length
                                                        : 0);
    v->set(vh, DzSlice(key.data(), (uint32_t)key.size()), true, true, false);
  }
  return nullptr;
}

// The callbacks differ in their parameters but share one pointer type in the table. A call is
// valid only through the function's real signature, so changing parameters here changes what
// packages must use.
template <class F> DzXCallback slot(F f) {
  return reinterpret_cast<DzXCallback>(f);
}

}  // namespace

// The position is the contract with the packages: moving an entry would make them call the wrong
// function. Doubled entries, such as slots 8 and 9, can share a function because findcontrol takes
// a number or a name in the same text.
const DzXCallback Dzexternalcallbacks[EXT_CALLBACKS] = {
    slot(setidlefunc),     nullptr,
    slot(setidlerate),     slot(sendmessage),
    slot(sendmessage),     slot(evalexpr),
    slot(getglobal),       slot(setglobal),
    slot(getfieldbyname),  slot(getfieldbyname),
    slot(getfieldbyid),    slot(setfieldbyname),
    slot(setfieldbyname),  slot(setfieldbyid),
    slot(showimagebyname), slot(showimagebyname),
    slot(showimagebyid),   slot(getvariable),
    slot(setvariable),     slot(getvariableex),
    slot(setvariableex),   slot(getarray),
    slot(setarray),
};
