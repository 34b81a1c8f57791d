// The statement loop of a structure's body (if, switch, repeat), inline:
// its common turn, a statement that ends normally while the attention word
// is clear, costs one test and no call of its own. Everything else (the
// debugger, a termination request, "exit to top") goes on in cmd_runlist's
// full loop.
#ifndef DZ_COMMANDS_RUNLIST_H
#define DZ_COMMANDS_RUNLIST_H

#include <cstdint>

#include "commands/statementlist.h"
#include "interpreter/statement.h"
#include "interpreter/valueholder.h"
#include "platform/attention.h"

// The rest of cmd_runlist after its statement s ran with status st: the
// termination request, the debugger's retry, the error and the status
// that end the list, then the statements after s.
DzExecStatus cmd_runlistafter(DzValueHolder &ep, DzStatement *s,
                              DzExecStatus st, uint16_t errcode, uint16_t line,
                              uint16_t column);

// Runs a list as cmd_runlist does, at the line and column of owner (the
// structure whose list it is: read only when something goes wrong, not
// before each run). The word is tested before the first statement and
// after each: whatever a statement raised is seen before the next one
// runs, as the full loop tests its conditions.
inline DzExecStatus cmd_runbody(DzValueHolder &ep, DzStatement *head,
                                uint16_t errcode, const DzStatement &owner) {
  if (Dzattention)
    return cmd_runlist(ep, head, errcode, owner.line, owner.column);
  for (DzStatement *s = head; s != nullptr; s = s->next) {
    ep.line = s->line;
    DzExecStatus st = scr_execstatement(s, ep);
    if (st != ES_NORMAL || Dzattention) {
      // break, exit, next, pass and the like end the list as they are
      if (st != ES_NORMAL && st != ES_ERROR && !Dzattention)
        return st;
      return cmd_runlistafter(ep, s, st, errcode, owner.line, owner.column);
    }
  }
  return ES_NORMAL;
}

#endif
