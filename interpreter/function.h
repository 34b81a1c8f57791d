// The common base of the built-in function nodes: the default parse of a
// function without parameters ("the clickH", "clickH()") and the parser of
// an object parameter.
#ifndef DZ_INTERPRETER_FUNCTION_H
#define DZ_INTERPRETER_FUNCTION_H

#include <cstdint>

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

// A plain function read from its row: a list of fewest to most parameters
// (at most six), or with oneform also "the f of x" (one factor). The row's
// parse error is recorded at the scanner's token when attoken is set, else
// at the node's place. The evaluator reads the node's parameters.
class DzRowFunction;
struct DzFunctionDef {
  uint16_t parseerror;
  uint8_t fewest;
  uint8_t most;
  bool oneform;
  bool attoken;
  bool (*eval)(DzRowFunction &node, DzValueHolder &ep);
};

class DzRowFunction : public DzFunction {
public:
  explicit DzRowFunction(const DzFunctionDef &d) : def(d) {}
  ~DzRowFunction() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override { return def.eval(*this, ep); }

  const DzFunctionDef &def;
  DzExpression *params[6] = {};  // owned; count of them read
  int count = 0;
};

// Records a parse error at the node's place (no token); PS_ERROR.
DzParseStatus fn_parsefail(DzExpression &node, uint16_t code);
// Records an execution error at the node's place; false.
bool fn_execfail(DzExpression &node, uint16_t code);

#endif
