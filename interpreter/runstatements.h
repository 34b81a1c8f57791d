// The common run of a handler's statements, with the way each statement
// runs given by the caller (the base's virtual exec, or the commands'
// by-name calls of their commonest statements).
#ifndef DZ_INTERPRETER_RUNSTATEMENTS_H
#define DZ_INTERPRETER_RUNSTATEMENTS_H

#include "interpreter/statement.h"
#include "interpreter/valueholder.h"
#include "platform/attention.h"

// Runs the statements from s on, each at its line in the holder and
// through Run, while each ends normally and the attention word stays
// clear; where the run stopped.
template <DzExecStatus (*Run)(DzStatement *, DzValueHolder &)>
inline DzRunStop scr_runstatements(DzStatement *s, DzValueHolder &vh) {
  for (; s != nullptr; s = s->next) {
    vh.line = s->line;
    DzExecStatus st = Run(s, vh);
    if (st != ES_NORMAL || Dzattention)
      return {s, st};
  }
  return {nullptr, ES_NORMAL};
}

#endif
