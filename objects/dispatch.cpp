/*
 * Holds the circular list of main stacks and answers messages by offering them first to the back
 * scripts, then to the built-in and added tables of externals. Adding or removing a main stack
 * also calls object_pathchanged, and destroying one repoints the global top and default stacks
 * before the delete. Looking a stack up by name searches the loaded stacks first and turns to
 * files only when none matches and secure mode is off. Colour and pattern properties get fixed
 * answers here, other reads go to DzObject, and fonts come from a list made on first use.
 */
#include "objects/dispatch.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/display.h"
#include "objects/fonts.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/files.h"

DZ_GLOBALS_DEFINE(dispatch, DZ_DISPATCH_GLOBALS, nullptr)

DzDispatch::DzDispatch() {
  setname("dispatch");
  flags = 0;
}

DzDispatch::~DzDispatch() {
  // Each stack is unlinked before it is deleted, so the list never holds a dead one; the loop
  // relies on remove moving the head on, down to null.
  while (stacks != nullptr) {
    DzStack *stack = stacks->remove(stacks);
    delete stack;
  }
  delete[] startfolder;
  delete[] enginefolder;
}

DzFontList &DzDispatch::getfontlist() {
  if (!fonts)
    fonts.reset(new DzFontList);
  return *fonts;
}

DzFont *DzDispatch::loadfont(DzSlice name, uint16_t size, uint16_t style) {
  return getfontlist().getfont(name, size, style);
}

const char *DzDispatch::gettypestring() const { return "dispatch"; }

DzExecStatus DzDispatch::getprop(uint32_t parid, uint16_t which,
                                 DzValueHolder &vh, DzSlice key,
                                 bool effective) {
  // The slot is the offset from the first code, so these ranges need consecutive property codes:
  // P_FOREPIXEL + 1 gives the screen's background, + 4 its white, and the others black.
  if (which >= P_FOREPIXEL && which <= P_FOCUSPIXEL) {
    uint16_t slot = (uint16_t)(which - P_FOREPIXEL);
    const DzColor &c = slot == 1   ? Dzscreen->background
                       : slot == 4 ? Dzscreen->white
                                   : Dzscreen->black;
    vh.setunsigned(c.pixel & 0xffffff);
    return ES_NORMAL;
  }
  if (which >= P_FORECOLOR && which <= P_FOCUSCOLOR) {
    uint16_t slot = (uint16_t)(which - P_FORECOLOR);
    vh.setstring(DzSlice::fromcstr(slot == 1 || slot == 2 ? "white" : "black"));
    return ES_NORMAL;
  }
  if (which >= P_FOREPATTERN && which <= P_FOCUSPATTERN) {
    vh.setempty();
    return ES_NORMAL;
  }
  return DzObject::getprop(parid, which, vh, key, effective);
}

// Accepts every property and stores nothing, so setting one here raises no error.
DzExecStatus DzDispatch::setprop(uint32_t parid, uint16_t which,
                                 DzValueHolder &vh, DzSlice name, DzSlice key,
                                 bool effective) {
  return ES_NORMAL;
}

// Calls the first row of the table whose name (case-insensitive) and kind
// match. Answers ES_NOT_HANDLED when none does.
static DzExecStatus callexternal(const DzExternalEntry *table, uint8_t kind,
                                 DzSlice message, DzParameter *params,
                                 DzObject *self) {
  const char *kindtext = kind == HT_FUNCTION ? "F" : "C";
  for (const DzExternalEntry *e = table; e->name != nullptr && *e->name != '\0';
       e++) {
    // The lengths are compared first because strncasecmp over message.len characters alone would
    // let "beep" match a row named "beepall".
    if (strlen(e->name) != message.len ||
        strncasecmp(e->name, message.ptr, message.len) != 0 ||
        strcmp(e->kind, kindtext) != 0)
      continue;
    // Parameters are evaluated only once a row has matched, in order; if one fails, the callback
    // is not called.
    std::vector<std::string> texts;
    for (DzParameter *p = params; p != nullptr; p = p->next) {
      DzValueHolder vh(self);
      if (!p->eval(vh))
        return ES_ERROR;
      if (vh.state == VS_NUMBER)
        vh.numbertostring();
      texts.emplace_back(vh.text.ptr != nullptr ? vh.text.ptr : "",
                         vh.text.len);
    }
    // These pointers reach into the strings of texts, so texts must not grow or go away until the
    // callback has returned.
    std::vector<char *> args;
    for (std::string &t : texts)
      args.push_back(&t[0]);
    char *result = nullptr;
    bool pass = false, error = false;
    e->callback(args.data(), (int)args.size(), &result, &pass, &error);
    if (Dzresultvar != nullptr) {
      if (result != nullptr)
        Dzresultvar->setstring(DzSlice::fromcstr(result));
      else
        Dzresultvar->clear(false);
    }
    // The callback hands over ownership of its result, which must come from malloc or be null; a
    // null result clears the result variable.
    free(result);
    return error ? ES_ERROR : ES_NORMAL;
  }
  return ES_NOT_HANDLED;
}

// A quick test that may answer true too often: it ignores kind, which callexternal does compare,
// and any loaded external of a stack is enough for true.
bool dispatch_mayexternal(uint8_t kind, DzSlice name) {
  if (Dzbuiltinexternals == nullptr && Dzexternals == nullptr)
    return stack_loadedexternals() != 0;
  if (stack_loadedexternals() != 0)
    return true;
  const DzExternalEntry *tables[2] = {Dzbuiltinexternals, Dzexternals};
  for (const DzExternalEntry *table : tables)
    for (const DzExternalEntry *e = table;
         e != nullptr && e->name != nullptr && *e->name != '\0'; e++)
      if (strlen(e->name) == name.len &&
          strncasecmp(e->name, name.ptr, name.len) == 0)
        return true;
  return false;
}

DzExecStatus DzDispatch::handle(uint8_t kind, DzSlice message,
                                DzParameter *params, bool passing,
                                bool oncard) {
  object_pathreachesroot(message, params);
  // The distance from the recorded base is taken in whichever direction is positive, so the check
  // works whether the machine stack grows down or up.
  if (Dzcheckstackdepth && Dzstackbase != nullptr) {
    const char *here = static_cast<const char *>(__builtin_frame_address(0));
    size_t used = here < Dzstackbase ? (size_t)(Dzstackbase - here)
                                     : (size_t)(here - Dzstackbase);
    if (used > Dzrecursionlimit) {
      Dzexecerrors.addexecerror(EE_RECURSION, 0, 0);
      Dzerrorobject = stacks;
      return ES_ERROR;
    }
  }
  DzExecStatus status = ES_NOT_HANDLED;
  if (Dzbackscripts != nullptr) {
    // The list is circular, hence the do loop that ends back at its head. Nodes marked removed are
    // stepped over, and the first script that neither passes nor ignores the message ends the
    // search.
    DzScriptnode *node = Dzbackscripts;
    do {
      if (!node->removed && node->object != nullptr) {
        status = node->object->handle(kind, message, params, false, false);
        if (status != ES_NOT_HANDLED && status != ES_PASS)
          return status;
      }
      node = static_cast<DzScriptnode *>(node->getnext());
    } while (node != Dzbackscripts);
  }
  const DzExternalEntry *tables[2] = {Dzbuiltinexternals, Dzexternals};
  for (const DzExternalEntry *table : tables)
    if (table != nullptr && (status == ES_NOT_HANDLED || status == ES_PASS)) {
      // ES_NOT_HANDLED from a table does not replace the status, so an ES_PASS from a back script
      // survives when no external matches.
      DzExecStatus s = callexternal(table, kind, message, params, this);
      if (s != ES_NOT_HANDLED)
        status = s;
    }
  if (Dzmessagemessages && status != ES_PASS && Dztarget != nullptr)
    Dztarget->reportmessage(kind, message, false);
  return status;
}

// ---- Main stacks -----------------------------------------------------------

void DzDispatch::appendstack(DzStack *stack) {
  stack->appendto(stacks);
  object_pathchanged();
}

void DzDispatch::removestack(DzStack *stack) {
  if (ismainstack(stack))
    stack->remove(stacks);
  object_pathchanged();
}

// Compares addresses only and never reads through the given pointer.
bool DzDispatch::ismainstack(const DzStack *stack) const {
  DzStack *s = stacks;
  if (s == nullptr)
    return false;
  do {
    if (s == stack)
      return true;
    s = s->nextstack();
  } while (s != stacks);
  return false;
}

void DzDispatch::destroystack(DzStack *stack, bool unlink) {
  // The order matters: unlinking first keeps the stack from being chosen as the new top stack, and
  // the default stack then falls back to the top stack already corrected.
  if (unlink)
    removestack(stack);
  if (Dztopstack == stack)
    Dztopstack = stacks;
  if (Dzdefaultstack == stack)
    Dzdefaultstack = Dztopstack;
  // Messages are locked during the delete, and the earlier value is put back so that a lock
  // already held by the caller stays in force.
  bool oldlock = Dzlockmessages;
  Dzlockmessages = true;
  delete stack;
  Dzlockmessages = oldlock;
}

void DzDispatch::getmainstacks(DzValueHolder &vh) const {
  std::string text;
  DzStack *s = stacks;
  if (s != nullptr) {
    do {
      if (!text.empty())
        text += '\n';
      if (s->getname() != nullptr)
        text += s->getname();
      s = s->nextstack();
    } while (s != stacks);
  }
  vh.copystring(text.data(), (uint32_t)text.size());
}

DzStack *DzDispatch::findstackname(DzSlice name) {
  if (name.len == 0)
    return nullptr;
  DzStack *s = stacks;
  // Two full rounds: a match by stack or substack name in any main stack wins over a file match in
  // an earlier one.
  if (s != nullptr) {
    do {
      DzStack *found = s->findsubstackbyname(name);
      if (found != nullptr)
        return found;
      s = s->nextstack();
    } while (s != stacks);
    s = stacks;
    do {
      DzStack *found = s->findstackfile(name);
      if (found != nullptr)
        return found;
      s = s->nextstack();
    } while (s != stacks);
  }
  // With files disabled a name never reaches the file system.
  if (Dzsecuremode)
    return nullptr;
  std::string given(name.ptr, name.len);
  DzStack *loaded = nullptr;
  if (loadfile(given.c_str(), loaded) == IO_NORMAL && loaded != nullptr)
    return loaded;
  // The name as a file name: lower case, unsafe characters made "_".
  static const char unsafe[] = "\r\n\t *?<>/\\()[]{}|'`\"";
  // For example "My Stack?" becomes "my_stack_", tried as "my_stack_.dz" and then "my_stack_.crv".
  // The test for '\0' is needed because strchr also finds the terminator of unsafe.
  std::string file;
  for (char c : given)
    file += strchr(unsafe, c) != nullptr && c != '\0'
                ? '_'
                : (char)tolower((unsigned char)c);
  for (const char *ext : {".dz", ".crv"}) {
    // Cleared for each try, so a pointer left by a failed load is not taken for this one's result.
    loaded = nullptr;
    if (loadfile((file + ext).c_str(), loaded) == IO_NORMAL &&
        loaded != nullptr)
      return loaded;
  }
  return nullptr;
}
