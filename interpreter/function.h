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

  // Whether evalnumber gives a number value without a holder ("the
  // result"); most built-in functions leave every value in the holder.
  bool givesnumber = false;
  // Where the function's whole value lies, for a caller that reads its
  // number there (arithmetic): the address of the pointer to the variable
  // whose cell it is ("the result"'s, Dzresultvar), read anew at each
  // use; none for every other function.
  DzVariable *const *valuecell = nullptr;
};

// How a row function reads its parameters: a list "f(a, b)" and in the
// "the" form what follows "the f".
enum DzFunctionForm : uint8_t {
  FF_LIST,      // the list also after "the"
  FF_FACTOR,    // after "the": "of" and one factor
  FF_BARE,      // after "the": nothing, no parameters
  FF_OPTIONAL,  // after "the": nothing, or "of" and a whole expression
  // An object instead of a list, in the node's object (getobjparam, which
  // records the errors): required, or with FF_OPTOBJECT none in "the f"
  // and "f()".
  FF_OBJECT,
  FF_OPTOBJECT,
  // A list of any length in the node's chain of parameters (getvariable-
  // params; a parameter may be a variable that receives a value), with at
  // least fewest of them; with FF_ESCCHAIN a quoted literal keeps the
  // character after a backslash. The same after "the".
  FF_CHAIN,
  FF_ESCCHAIN,
};

// A plain function read from its row: a list of fewest to most parameters
// (at most six), or another form of the row. The row's parse error is
// recorded at the scanner's token when attoken is set, else at the node's
// place. The evaluator reads the node's parameters.
class DzRowFunction;
struct DzFunctionDef {
  uint16_t parseerror;
  uint8_t fewest;
  uint8_t most;
  DzFunctionForm form;
  bool attoken;
  bool (*eval)(DzRowFunction &node, DzValueHolder &ep);
  // The function changes no variable and runs no script (its parameters
  // aside), so a chunk whose index calls it may borrow the text it reads.
  bool pure = false;
};

// The row of a function without parameters: "the f" or "f()", else error
// 141 at the token after the list's errors.
constexpr DzFunctionDef fn_noparams(bool (*eval)(DzRowFunction &,
                                                 DzValueHolder &)) {
  return {PE_FUNCTION_NO_LIST, 0, 0, FF_BARE, true, eval};
}

class DzRowFunction : public DzFunction {
public:
  explicit DzRowFunction(const DzFunctionDef &d) : def(d) {}
  ~DzRowFunction() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override { return def.eval(*this, ep); }
  // The handler the node was parsed in, else the running one; none
  // outside handlers.
  DzHandler *gethandler(const DzValueHolder &ep) const;

  const DzFunctionDef &def;
  DzExpression *params[6] = {};  // owned; count of them read
  int count = 0;
  DzChunk *object = nullptr;     // owned; the object forms' object
  DzParameter *chain = nullptr;  // owned; the chain forms' parameters
  DzHandler *handler = nullptr;  // not owned
};

// Makes a node of the row D, for the factory rows.
template <const DzFunctionDef &D> DzExpression *fn_makerow() {
  return new DzRowFunction(D);
}

// Records a parse error at the node's place (no token); PS_ERROR.
DzParseStatus fn_parsefail(DzExpression &node, uint16_t code);
// Records an execution error at the node's place; false.
bool fn_execfail(DzExpression &node, uint16_t code);

#endif
