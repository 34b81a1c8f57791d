// The common base of the built-in function nodes: the default parse of a
// function without parameters ("the clickH", "clickH()") and the parser of
// an object parameter.
#ifndef DZ_INTERPRETER_FUNCTION_H
#define DZ_INTERPRETER_FUNCTION_H

#include "interpreter/expression.h"

class DzChunk;

class DzFunction : public DzExpression {
public:
  // "the" form: records the position, reads nothing. Otherwise an empty
  // list "()" must follow; on failure error 141 after the list's errors.
  DzParseStatus parse(DzScanner &sp, bool the) override;

  // An object parameter: "of" (or "on") and an object in both forms;
  // otherwise, with required clear and the "the" form, no object; else
  // "(" object ")", where "()" gives no object unless it is required.
  // Errors 124 (no "("), 142 (the object fails), 125 (no ")"). The chunk
  // belongs to the caller, also after a failure.
  DzParseStatus getobjparam(DzScanner &sp, bool the, bool required,
                            DzChunk *&object);
};

// Records a parse error at the node's place (no token); PS_ERROR.
DzParseStatus fn_parsefail(DzExpression &node, uint16_t code);
// Records an execution error at the node's place; false.
bool fn_execfail(DzExpression &node, uint16_t code);

#endif
