#include "commands/rename.h"

#include <string>

#include "commands/files.h"
#include "commands/statementlist.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/dispatch.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace {

enum : uint16_t {
  PE_RENAME_EXPRESSION = 318,
  EE_RENAME_SOURCE = 486,
  EE_RENAME_DESTINATION = 487,
  EE_REVERT_HOME = 512,
};

const char cantrename[] = "can't rename file";
const char nostackfile[] = "can't find stack";

// The expression's value as a path; false when it fails, is an array or
// holds a NUL byte (which would name another file).
bool evalpath(DzExpression *exp, DzValueHolder &ep, std::string &out) {
  return cmd_evalowntext(exp, ep, out) && out.find('\0') == std::string::npos;
}

}  // namespace

// ---- rename ---------------------------------------------------------------

DzRename::~DzRename() {
  delete source;
  delete destination;
}

DzParseStatus DzRename::parse(DzScanner &sp) {
  initpoint(sp);
  cmd_skipword(sp, "file");
  if (!cmd_skipword(sp, "folder"))
    cmd_skipword(sp, "directory");
  if (scr_parseexp(sp, false, false, source) != PS_NORMAL)
    return cmd_parsefail(sp, PE_RENAME_EXPRESSION);
  sp.skip(ST_FACTOR, TT_TO);
  if (scr_parseexp(sp, false, false, destination) != PS_NORMAL)
    return cmd_parsefail(sp, PE_RENAME_EXPRESSION);
  return PS_NORMAL;
}

// Secure mode refuses it as it refuses every other change of files.
DzExecStatus DzRename::exec(DzValueHolder &ep) {
  std::string from, to;
  if (Dzsecuremode || !evalpath(source, ep, from))
    return cmd_execfail(EE_RENAME_SOURCE, line, column);
  if (!evalpath(destination, ep, to))
    return cmd_execfail(EE_RENAME_DESTINATION, line, column);
  bool ok = !from.empty() && !to.empty() &&
            sys_rename(from.c_str(), to.c_str());
  handlerlist_setresult(ok ? "" : cantrename);
  return ES_NORMAL;
}

// ---- revert ---------------------------------------------------------------

// The main stack is read again before the old one goes, so that a file
// that cannot be read leaves the stack as it was, with the reason in the
// result; the old stack is closed and left to the run loop to destroy.
// Never in secure mode, where it is refused as go refuses a stack file.
DzExecStatus DzRevert::exec(DzValueHolder &) {
  DzStack *front = Dzfrontstack;
  if (front == nullptr || Dzdispatcher == nullptr)
    return ES_NORMAL;
  uint16_t mode = front->getmode();
  DzRect rect = front->getrect();
  DzStack *main = front->getmainstack();
  if (main == Dzdispatcher->getstacks())
    return cmd_execfail(EE_REVERT_HOME, line, column);
  // With files disabled no stack file is read, and the result tells a
  // file that is there from one that is not no more than go's does.
  if (Dzsecuremode) {
    handlerlist_setresult("no such stack");
    return ES_NORMAL;
  }
  const char *file = main->getfilename();
  std::string path = file != nullptr ? file : "";
  DzStream *stream = path.empty()
                         ? nullptr
                         : sys_open(path.c_str(), "rb", true, false, 0);
  if (stream == nullptr) {
    handlerlist_setresult(nostackfile);
    return ES_NORMAL;
  }
  // Out of the root object's list while the file is read, so that the
  // copy read is not taken for the stack already loaded.
  Dzdispatcher->removestack(main);
  DzStack *fresh = nullptr;
  DzIOStatus st = Dzdispatcher->readfile(path.c_str(), nullptr, stream, fresh);
  sys_close(&stream);
  if (st != IO_NORMAL || fresh == nullptr || fresh == main) {
    if (!Dzdispatcher->ismainstack(main))
      Dzdispatcher->appendstack(main);
    return ES_NORMAL;
  }
  {
    bool oldlock = Dzlockmessages;
    Dzlockmessages = true;
    DzErrorLock quiet;
    while (main->getopencount() != 0)
      main->close();
    DzStack *sub = main->getsubstacks();
    if (sub != nullptr) {
      do {
        while (sub->getopencount() != 0)
          sub->close();
        sub = sub->nextstack();
      } while (sub != main->getsubstacks());
    }
    Dzlockmessages = oldlock;
  }
  auto old = [main](DzStack *s) {
    return s != nullptr && s->getmainstack() == main;
  };
  if (old(Dztopstack))
    Dztopstack = fresh;
  if (old(Dzdefaultstack))
    Dzdefaultstack = fresh;
  if (Dzpendingstacks != nullptr)
    Dzpendingstacks->add(main);
  fresh->openrect(rect, mode != 0 ? mode : (uint16_t)STACK_MODE_OWN);
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_RENAME, factory_makestatement<DzRename>},
    {C_REVERT, factory_makestatement<DzRevert>},
};
const DzStatementTable Dzrenamestatements = {rows,
                                             sizeof rows / sizeof rows[0]};
