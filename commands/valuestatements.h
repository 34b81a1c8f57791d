// The value statements: put stores a value into a container or the
// message box, get into the variable "it", set changes a property, and
// return ends the handler with a value in the result.
#ifndef DZ_COMMANDS_VALUESTATEMENTS_H
#define DZ_COMMANDS_VALUESTATEMENTS_H

#include <vector>

#include "interpreter/statement.h"

class DzConcatenator;
class DzLiteral;
class DzProperty;
class DzVariable;

enum : uint16_t {
  // parse errors
  PE_GET_VALUE = 147,
  PE_PUT_DESTINATION = 300,
  PE_PUT_VALUE = 301,
  PE_PUT_PREPOSITION = 302,
  PE_RETURN_VALUE = 351,
  PE_SET_VALUE = 372,
  PE_SET_PROPERTY = 373,
  PE_SET_SCAN = 374,
  PE_SET_TO = 375,
  // execution errors
  EE_GET_VALUE = 223,
  EE_GET_STORE = 224,
  EE_PUT_VALUE = 465,
  EE_PUT_DESTINATION = 466,
  EE_PUT_MESSAGE = 467,
  EE_RETURN_VALUE = 511,
  EE_SET_VALUE = 534,
  EE_SET_PROPERTY = 535,
};

class DzPut : public DzStatement {
public:
  ~DzPut() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *value = nullptr;
  // The destination: a variable (with its index), or a chunk made with
  // the destination flag; neither means the message box.
  DzVariableRef *variable = nullptr;
  DzChunk *destination = nullptr;
  uint16_t preposition = 7;  // 1 after, 4 before, 7 into
  // The value may be a text at hand (see DzExpression::peektext): a
  // variable, a literal or a chunk. Others are evaluated at once.
  bool athand = false;
  DzVariableRef *source = nullptr;  // the value when it is a variable
  DzLiteral *literal = nullptr;     // or a literal
  // The value is a built-in function, whose evalnumber is its eval: put
  // calls that at once.
  bool holdervalue = false;
  // The value when it is a call of a user function: exec calls it at once.
  class DzFuncref *callvalue = nullptr;
  // The value's DzFunction::valuecell when it has one (the result): a
  // number alone there is put without evaluating the function.
  DzVariable *const *valuecell = nullptr;
  // The put's form, worked out on the first run: MOVE, the value a chunk
  // put into a chunk (a unit of a variable moved into another of the
  // same, see DzChunk::setunitfrom); UNITREAD, line or item k of a plain
  // variable (DzChunk::plainunit) put into a plain variable; UNITSTORE, a
  // plain variable put into a chunk; OTHER, any other put.
  enum : int8_t { UNKNOWN = -1, OTHER, MOVE, UNITREAD, UNITSTORE };
  int8_t chunkvalue = UNKNOWN;
  DzChunk *valuechunk = nullptr;  // the value, for MOVE and UNITREAD

private:
  bool putathand(DzValueHolder &ep);
  // The text of a plain variable value holding a number beside its text
  // (an item stored with its number): what its value would put into a
  // chunk. False when the value is not such.
  bool bothathand(DzSlice &text) const;
  // exec's ways: a value that may be a text at hand, and the general
  // path that evaluates the value; store puts an evaluated value (the
  // status of evalnumber, the number when it gave one) where it goes.
  [[gnu::noinline]] DzExecStatus execathand(DzValueHolder &ep);
  // execathand's unit move (DzChunk::setunitfrom) alone, for a put
  // known to be one.
  [[gnu::noinline]] DzExecStatus execmove(DzValueHolder &ep);
  // The first run's look at the put's form (chunkvalue).
  [[gnu::noinline]] void learnform();
  // UNITREAD's and UNITSTORE's ways: the unit read where it lies into the
  // variable, the variable's text written where the unit lies; execathand
  // when the put is not such this time.
  [[gnu::noinline]] DzExecStatus execunitread(DzValueHolder &ep);
  [[gnu::noinline]] DzExecStatus execunitstore(DzValueHolder &ep);
  // execathand past its put into a variable and its unit move.
  [[gnu::noinline]] DzExecStatus execpeeked(DzValueHolder &ep);
  [[gnu::noinline]] DzExecStatus execvalue(DzValueHolder &ep);
  // execvalue for a call of a user function (callvalue).
  [[gnu::noinline]] DzExecStatus execcall(DzValueHolder &ep);
  DzExecStatus store(DzValueHolder &ep, int st, double number);
  bool prepend(DzValueHolder &ep);
  bool storeplain(DzValueHolder &ep);
  bool numberplain(double number);
  bool appendtail(DzValueHolder &ep, bool &done);

  // "put v & a & b into v": the concatenations under value, innermost
  // first, whose leftmost operand reads the destination itself. Such a
  // statement appends the operands' texts to the variable instead of
  // copying its whole text each time (a loop of them stays linear).
  std::vector<DzConcatenator *> tail;
};

// Inline: the statement loops call it by name (cmd_execstatement), so that
// a put goes to its way without a call of its own.
inline DzExecStatus DzPut::exec(DzValueHolder &ep) {
  // a user function's value (fib(n - 1)) is stored from here, without
  // execvalue's frame; its number goes straight into a plain variable
  if (callvalue != nullptr)
    return execcall(ep);
  // a function's or an operator's value is never at hand: it goes the
  // general way at once
  if (!athand)
    return execvalue(ep);
  // a unit moved within a variable (put item j of v into item j + 1 of
  // v), a unit read into a variable, a variable written into a unit, once
  // known to be such a put, without execathand's frame
  if (chunkvalue == MOVE)
    return execmove(ep);
  if (chunkvalue == UNITREAD)
    return execunitread(ep);
  if (chunkvalue == UNITSTORE)
    return execunitstore(ep);
  return execathand(ep);
}

class DzGet : public DzStatement {
public:
  ~DzGet() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *value = nullptr;
  DzVariableRef *it = nullptr;
  // Whether the value is a chunk and "it" a plain variable: a text the
  // chunk has at hand is then stored without a holder (UNIT: the chunk is
  // line or item k of a plain variable, DzChunk::plainunit; CHUNK: any
  // other chunk; OTHER: neither). Worked out on the first run.
  enum : int8_t { UNKNOWN = -1, OTHER, CHUNK, UNIT };
  int8_t chunkvalue = UNKNOWN;

private:
  // exec past a unit read into "it" where it lies: the first run's look
  // at the value, any other chunk's text at hand, the general way.
  [[gnu::noinline]] DzExecStatus execother(DzValueHolder &ep);
};

class DzSet : public DzStatement {
public:
  ~DzSet() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzProperty *property = nullptr;
  DzExpression *value = nullptr;
};

class DzReturn : public DzStatement {
public:
  ~DzReturn() override;
  DzParseStatus parse(DzScanner &sp) override;
  // The value goes into the result (and a URL value into the URL result,
  // a URL variable's value moved there); ES_EXIT_HANDLER.
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *value = nullptr;
  DzExpression *urlvalue = nullptr;
  DzVariableRef *urlvariable = nullptr;
  // the value is a variable without an index, and no URL part follows
  bool plainvariable = false;
};

#endif
