/*
 * Runs four commands through one class that sets a boolean property on a chain of targets. Each
 * command's constructor fixes the property and value, parse builds the chain, and exec walks it.
 */
#include "commands/flagchange.h"

#include "interpreter/chunk.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"

namespace {
enum : uint16_t { PE_FLAG_TARGET = 79 };
}

// The property is the disabled state, so enable stores false and disable true.
DzEnable::DzEnable() : DzFlagChange(P_DISABLED, false) {}
DzDisable::DzDisable() : DzFlagChange(P_DISABLED, true) {}
DzHilite::DzHilite() : DzFlagChange(P_HILITE, true) {}
DzUnhilite::DzUnhilite() : DzFlagChange(P_HILITE, false) {}

DzFlagChange::~DzFlagChange() { deletetargets(targets); }

DzParseStatus DzFlagChange::parse(DzScanner &sp) {
  initpoint(sp);
  // An empty target list is an error even when gettargets reports success.
  if (gettargets(sp, targets, false) != PS_NORMAL || targets == nullptr)
    return cmd_parsefail(sp, PE_FLAG_TARGET);
  return PS_NORMAL;
}

// Each object in turn; the first that refuses ends the command.
DzExecStatus DzFlagChange::exec(DzValueHolder &ep) {
  // Targets before the refusing one keep their new value.
  for (DzChunk *c = targets; c != nullptr; c = c->next)
    if (!c->setboolprop(ep, property, value))
      return ES_ERROR;
  return ES_NORMAL;
}

static const DzStatementRow rows[] = {
    {C_ENABLE, factory_makestatement<DzEnable>},
    {C_DISABLE, factory_makestatement<DzDisable>},
    {C_HILITE, factory_makestatement<DzHilite>},
    {C_UNHILITE, factory_makestatement<DzUnhilite>},
};
const DzStatementTable Dzflagchangestatements = {rows,
                                                 sizeof rows / sizeof rows[0]};
