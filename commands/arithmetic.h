// The arithmetic commands add, subtract, multiply and divide, which change
// a container in place (element by element for an array variable), and
// the array commands split, combine, union and intersect.
#ifndef DZ_COMMANDS_ARITHMETIC_H
#define DZ_COMMANDS_ARITHMETIC_H

#include "interpreter/statement.h"

// One arithmetic command's syntax and error numbers.
struct DzArithmeticRow {
  uint8_t opcode;        // operator code: 10 +, 11 -, 6 *, 7 /
  bool amountfirst;      // add and subtract read AMOUNT, then DEST
  uint16_t badamount;    // parse: AMOUNT does not parse
  uint16_t baddest;      // parse: DEST does not parse
  uint16_t amountnan;    // AMOUNT is no number
  uint16_t arrayfailed;  // the element-wise operation failed
  uint16_t amountarray;  // AMOUNT is an array, DEST is not
  uint16_t destnan;      // DEST is no number
  uint16_t storefailed;  // the result could not be stored
  uint16_t range;        // a non-finite result (divide: AMOUNT not 0)
  uint16_t zero;         // divide by zero (others: as range)
};

class DzArithmeticCommand : public DzStatement {
public:
  explicit DzArithmeticCommand(const DzArithmeticRow &r) : row(r) {}
  ~DzArithmeticCommand() override;
  DzParseStatus parse(DzScanner &sp) override;
  // A result that is not finite is an error for every command, so no
  // infinity or not-a-number is ever stored.
  DzExecStatus exec(DzValueHolder &ep) override;

  const DzArithmeticRow &row;
  DzExpression *amount = nullptr;
  DzVariableRef *variable = nullptr;  // DEST as a variable, or
  DzChunk *destination = nullptr;     // DEST as a container
  // DEST is an element whose index may be evaluated once for both its
  // read and its store.
  bool pureindex = false;

private:
  // exec's general way: the amount evaluated, then execamount.
  [[gnu::noinline]] DzExecStatus execgeneral(DzValueHolder &ep);
  // execgeneral past the amount's evaluation: its status (NR_) and
  // number y.
  [[gnu::noinline]] DzExecStatus execamount(DzValueHolder &ep, int st,
                                            double y);
  bool counterathand(double y);
  bool sumathand(double y);
  [[gnu::noinline]] DzExecStatus execnode(DzValueHolder &ep);
  // Sets stepway and what goes with it, once parsed.
  void learnstep();
  // Whether the amount is a number literal or constant, and its number
  // (read once, at parse: a counter's step).
  bool amountfixed = false;
  double amountnumber = 0.0;
  // How exec finds a counter's amount without the general way's frame
  // (STEP_ values): fixed for counterathand (multiply, divide); or added
  // to a plain variable, times sign (x - y is x + -1 * y to the last
  // bit), fixed, a plain variable's number (amountref) or any other
  // expression's number.
  enum : uint8_t {
    STEP_NONE,
    STEP_SCALE,
    STEP_FIXED,
    STEP_VARIABLE,
    STEP_NODE
  };
  uint8_t stepway = STEP_NONE;
  double sign = 1.0;
  double step = 0.0;  // a fixed amount times sign
  DzVariableRef *amountref = nullptr;
  DzParseStatus parsedest(DzScanner &sp);
  bool updateelement(DzValueHolder &ep, double y, DzExecStatus &status);
};

class DzAdd : public DzArithmeticCommand {
public:
  DzAdd();
};
class DzSubtract : public DzArithmeticCommand {
public:
  DzSubtract();
};
class DzMultiply : public DzArithmeticCommand {
public:
  DzMultiply();
};
class DzDivide : public DzArithmeticCommand {
public:
  DzDivide();
};

enum : uint16_t {
  PE_ARRAY_VARIABLE = 14,  // not the name of a variable
  PE_ARRAY_WITH = 15,      // no with, by or using
  PE_ARRAY_DELIMITER = 16,
  EE_ARRAY_DELIMITER = 23,  // a delimiter that is not one character
};

// split and combine; combine is set for DzCombine.
class DzArrayConvert : public DzStatement {
public:
  ~DzArrayConvert() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzVariableRef *variable = nullptr;
  DzExpression *primary = nullptr;
  DzExpression *secondary = nullptr;
  uint8_t combine = 0;
};

class DzSplit : public DzArrayConvert {};
class DzCombine : public DzArrayConvert {
public:
  DzCombine() { combine = 1; }
};

// union and intersect; intersect is set for DzIntersect.
class DzArraySetOp : public DzStatement {
public:
  ~DzArraySetOp() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzVariableRef *destination = nullptr;
  DzVariableRef *source = nullptr;
  uint8_t intersect = 0;
};

class DzUnion : public DzArraySetOp {};
class DzIntersect : public DzArraySetOp {
public:
  DzIntersect() { intersect = 1; }
};

#endif
