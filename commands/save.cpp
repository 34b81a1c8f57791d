/*
 * Parses a stack reference and an optional file name, then turns them into a save request on that
 * stack. Parsing fills the chunk and the expression, which running evaluates and the destructor
 * frees. The checks run before the request, so a failed one leaves the stack unasked.
 */
#include "commands/save.h"

#include <string>

#include "commands/statementlist.h"
#include "interpreter/chunk.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/stack.h"
#include "platform/files.h"

DzSave::~DzSave() {
  delete target;
  delete filename;
}

DzParseStatus DzSave::parse(DzScanner &sp) {
  initpoint(sp);
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL)
    return cmd_parsefail(sp, PE_SAVE_STACK);
  if (cmd_skipword(sp, "as") &&
      scr_parseexp(sp, false, false, filename) != PS_NORMAL)
    return cmd_parsefail(sp, PE_SAVE_FILE);
  return PS_NORMAL;
}

DzExecStatus DzSave::exec(DzValueHolder &ep) {
  // Emptied ahead of the checks, so even a save that fails leaves no result of an earlier command
  // behind.
  if (Dzresultvar != nullptr)
    Dzresultvar->clear(false);
  if (Dzsecuremode)
    return cmd_execfail(EE_SAVE_SECURE, line, column);
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  if (!target->getobj(ep, obj, parid, true) || obj == nullptr)
    return cmd_execfail(EE_SAVE_NO_STACK, line, column);
  if (obj->gettype() != CT_STACK)
    return cmd_execfail(EE_SAVE_NOT_STACK, line, column);
  // Stays empty without "as"; the request then gets a slice of length 0.
  std::string path;
  if (filename != nullptr) {
    if (!filename->eval(ep))
      return cmd_execfail(EE_SAVE_FILE, line, column);
    path = util_holder_text(ep);
  }
  static_cast<DzStack *>(obj)->requestsave(
      DzSlice(path.data(), (uint32_t)path.size()));
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_SAVE, factory_makestatement<DzSave>},
};
const DzStatementTable Dzsavecommands = {rows, sizeof rows / sizeof rows[0]};
