// The statement loop of a structure's body (if, switch, repeat), inline:
// its common turn, a statement that ends normally while the attention word
// is clear, costs one test and no call of its own. Everything else (the
// debugger, a termination request, "exit to top") goes on in cmd_runlist's
// full loop.
#ifndef DZ_COMMANDS_RUNLIST_H
#define DZ_COMMANDS_RUNLIST_H

#include <cstdint>

#include <typeinfo>

#include "commands/comref.h"
#include "commands/control.h"
#include "commands/statementlist.h"
#include "commands/valuestatements.h"
#include "interpreter/statement.h"
#include "interpreter/valueholder.h"
#include "platform/attention.h"

// DzStatement::runkind of the classes the statement loops run without the
// virtual step; RUN_VIRTUAL for every other.
enum : uint8_t {
  RUN_UNKNOWN = 0,
  RUN_PUT,
  RUN_IF,
  RUN_RETURN,
  RUN_CALL,
  RUN_VIRTUAL,
};

// The runkind of a statement's class (exactly that class).
uint8_t cmd_runkind(const DzStatement &s);

// Runs the statement as scr_execstatement does. The commonest classes'
// exec is called by name, each from a call site of its own, which the
// processor predicts better than one site meeting every class in turn.
inline DzExecStatus cmd_execstatement(DzStatement *s, DzValueHolder &ep) {
  try {
    uint8_t k = s->runkind;
    if (k == RUN_PUT)
      return static_cast<DzPut *>(s)->DzPut::exec(ep);
    if (k == RUN_IF)
      return static_cast<DzIf *>(s)->DzIf::exec(ep);
    if (k == RUN_RETURN)
      return static_cast<DzReturn *>(s)->DzReturn::exec(ep);
    if (k == RUN_CALL)
      return static_cast<DzComref *>(s)->DzComref::exec(ep);
    if (k == RUN_UNKNOWN)
      s->runkind = cmd_runkind(*s);
    return s->exec(ep);
  } catch (const std::bad_alloc &) {
    return scr_nomemory(s);
  }
}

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
    DzExecStatus st = cmd_execstatement(s, ep);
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
