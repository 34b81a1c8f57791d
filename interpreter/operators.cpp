#include "interpreter/operators.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>

#include "interpreter/arrays.h"
#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/function.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "platform/files.h"

// Error codes of the logical, exponent and concatenation operators.
enum : uint16_t {
  EE_AND_LEFT = 14,
  EE_AND_RIGHT = 15,
  EE_OR_LEFT = 370,
  EE_OR_RIGHT = 371,
  EE_NOT = 339,
  EE_POW_LEFT = 400,
  EE_POW_RIGHT = 401,
  EE_POW = 402,
  EE_CONTAINS_LEFT = 120,
  EE_CONTAINS_RIGHT = 121,
};

// ---- Shared helpers ----------------------------------------------------------

bool dz_istrue(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.state != VS_STRING && ep.state != VS_BOTH)
    return false;
  // Mostly the truth text an operator left: no need to compare it.
  if (ep.text.ptr == Dztruestring.ptr && ep.text.len == 4)
    return true;
  if (ep.text.ptr == Dzfalsestring.ptr)
    return false;  // no part of "false" reads "true"
  return ep.text.len == 4 && strncasecmp(ep.text.ptr, "true", 4) == 0;
}

static void settruth(DzValueHolder &ep, bool b) {
  ep.setstring(b ? Dztruestring : Dzfalsestring);
}

// The holder's value as a number (an empty or absent value is 0); false
// for a text that is no number or an array.
static bool tonumber(DzValueHolder &ep, double &d) {
  switch (ep.state) {
  case VS_NONE:
    d = 0.0;
    return true;
  case VS_NUMBER:
  case VS_BOTH:
    d = ep.number;
    return true;
  case VS_STRING:
    if (!ep.stringtonumber())
      return false;
    d = ep.number;
    return true;
  default:
    return false;
  }
}

// The holder's value as text: numbers formatted, none and arrays empty.
static DzSlice totext(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.state == VS_STRING || ep.state == VS_BOTH)
    return ep.text;
  return DzSlice();
}

// Makes the holder's text its own (numbers formatted, none and arrays
// become the empty text), so that later evaluations cannot change it.
static void owntext(DzValueHolder &ep) {
  if (ep.state == VS_NONE || ep.state == VS_ARRAY)
    ep.setempty();
  else
    ep.ownstring();
}

// Evaluates an operand into the holder; records code on failure.
static bool operand(DzExpression *node, DzExpression *e, DzValueHolder &ep,
                    uint16_t code) {
  if (e == nullptr || !e->eval(ep)) {
    Dzexecerrors.addexecerror(code, node->line, node->column);
    return false;
  }
  return true;
}

// ---- Parentheses and logic ---------------------------------------------------

bool DzParentheses::eval(DzValueHolder &ep) {
  if (right == nullptr) {
    Dzexecerrors.addexecerror(EE_PARENTHESES, line, column);
    return false;
  }
  return right->eval(ep);
}

int DzParentheses::evalnumber(DzValueHolder &ep, double &d) {
  if (right == nullptr) {
    Dzexecerrors.addexecerror(EE_PARENTHESES, line, column);
    return NR_ERROR;
  }
  return right->evalnumber(ep, d);
}

int DzParentheses::evaloperand(DzValueHolder &ep, double &d) {
  if (right == nullptr) {
    Dzexecerrors.addexecerror(EE_PARENTHESES, line, column);
    return NR_ERROR;
  }
  return right->evaloperand(ep, d);
}

bool DzParentheses::evaltruth(DzValueHolder &ep, bool &b) {
  if (right == nullptr) {
    Dzexecerrors.addexecerror(EE_PARENTHESES, line, column);
    return false;
  }
  return right->evaltruth(ep, b);
}

// Evaluates an operand as a condition; records code on failure.
static bool truthoperand(DzExpression *node, DzExpression *e, DzValueHolder &ep,
                         uint16_t code, bool &b) {
  if (e == nullptr || !e->evaltruth(ep, b)) {
    Dzexecerrors.addexecerror(code, node->line, node->column);
    return false;
  }
  return true;
}

// The node's truth as its value: "true" or "false".
static bool truthvalue(DzExpression *node, DzValueHolder &ep) {
  bool b;
  if (!node->evaltruth(ep, b))
    return false;
  settruth(ep, b);
  return true;
}

// Once the left operand has run: whether it compares a plain variable's
// number with a constant, which evaltruth then answers itself.
void DzAnd::learnleft() {
  learnt = true;
  leftcompare = dynamic_cast<DzComparison *>(left);
  leftref = leftcompare != nullptr ? leftcompare->boundvariable() : nullptr;
}

bool DzAnd::evaltruth(DzValueHolder &ep, bool &b) {
  // a loop's bound ("j > 0"): the variable's number at hand, answered by
  // the comparison without its call
  if (leftref != nullptr) {
    const DzVariable *v = leftref->target();
    if (v != nullptr &&
        (v->cell.state == VS_NUMBER || v->cell.state == VS_BOTH)) {
      if (!leftcompare->numbertruth(v->cell.number)) {
        b = false;
        return true;
      }
      return truthoperand(this, right, ep, EE_AND_RIGHT, b);
    }
  }
  if (!truthoperand(this, left, ep, EE_AND_LEFT, b))
    return false;
  if (!learnt)
    learnleft();
  return !b || truthoperand(this, right, ep, EE_AND_RIGHT, b);
}

bool DzAnd::eval(DzValueHolder &ep) { return truthvalue(this, ep); }

bool DzOr::evaltruth(DzValueHolder &ep, bool &b) {
  if (!truthoperand(this, left, ep, EE_OR_LEFT, b))
    return false;
  return b || truthoperand(this, right, ep, EE_OR_RIGHT, b);
}

bool DzOr::eval(DzValueHolder &ep) { return truthvalue(this, ep); }

bool DzNot::evaltruth(DzValueHolder &ep, bool &b) {
  if (!truthoperand(this, right, ep, EE_NOT, b))
    return false;
  b = !b;
  return true;
}

bool DzNot::eval(DzValueHolder &ep) { return truthvalue(this, ep); }

// ---- Bit operators -----------------------------------------------------------

static uint32_t touint32(double d) {
  if (!(d >= 0.0))
    return 0;  // negative (and NaN) count as 0
  if (d >= 4294967295.0)
    return 4294967295u;
  double r = d + 0.5;
  return r >= 4294967295.0 ? 4294967295u : (uint32_t)r;
}

bool DzBitOperator::eval(DzValueHolder &ep) {
  double d;
  uint32_t l = 0;
  if (opcode != O_BITNOT) {
    if (!operand(this, left, ep, lefterror))
      return false;
    if (!tonumber(ep, d)) {
      Dzexecerrors.add(lefterror, line, column, totext(ep));
      return false;
    }
    l = touint32(d);
  }
  if (!operand(this, right, ep, righterror))
    return false;
  if (!tonumber(ep, d)) {
    Dzexecerrors.add(righterror, line, column, totext(ep));
    return false;
  }
  uint32_t r = touint32(d);
  uint32_t result;
  switch (opcode) {
  case O_BITAND:
    result = l & r;
    break;
  case O_BITOR:
    result = l | r;
    break;
  case O_BITXOR:
    result = l ^ r;
    break;
  default:
    result = ~r;
    break;
  }
  ep.setnumber((double)result);
  return true;
}

// ---- Arithmetic --------------------------------------------------------------

static const DzArithErrors ADD_ERRORS = {394, 395, 0, 8, 0, 396};
static const DzArithErrors SUB_ERRORS = {312, 313, 0, 311, 314, 315};
static const DzArithErrors MUL_ERRORS = {594, 595, 0, 593, 0, 596};
static const DzArithErrors DIVIDE_ERRORS = {375, 376, 379, 374, 377, 378};
static const DzArithErrors DIV_ERRORS = {155, 156, 159, 154, 157, 158};
static const DzArithErrors MOD_ERRORS = {318, 319, 322, 317, 320, 321};

DzAddition::DzAddition() : DzArithmetic(O_PLUS, ADD_ERRORS) {}
DzSubtraction::DzSubtraction() : DzArithmetic(O_MINUS, SUB_ERRORS) {}
DzMultiplication::DzMultiplication() : DzArithmetic(O_TIMES, MUL_ERRORS) {}
DzDivision::DzDivision() : DzArithmetic(O_OVER, DIVIDE_ERRORS) {}
DzDiv::DzDiv() : DzArithmetic(O_DIV, DIV_ERRORS) {}
DzMod::DzMod() : DzArithmetic(O_MOD, MOD_ERRORS) {}

// Checks an operand: a number (a text converted) or an array.
static bool arithoperand(DzArithmetic *node, DzValueHolder &ep, uint16_t code) {
  double d;
  if (ep.state == VS_ARRAY && ep.array != nullptr)
    return true;
  if (!tonumber(ep, d)) {
    Dzexecerrors.add(code, node->line, node->column, totext(ep));
    return false;
  }
  ep.number = d;
  return true;
}

// The rest of an arithmetic operation whose left operand is an array in
// the holder: the right operand evaluates into a holder of its own.
static int arrayleft(DzArithmetic *node, DzValueHolder &ep) {
  DzValueHolder rv;
  rv.copycontext(ep);
  if (!operand(node, node->right, rv, node->errors.right) ||
      !arithoperand(node, rv, node->errors.right))
    return NR_ERROR;
  DzVariable *copy = new DzVariable(*ep.array);
  if (!array_arithmetic(*copy, rv, node->opcode)) {
    Dzexecerrors.addexecerror(node->errors.array, node->line, node->column);
    delete copy;
    return NR_ERROR;
  }
  ep.setarray(copy, true);
  return NR_HOLDER;
}

// The rest of an arithmetic operation whose right operand is an array in
// the holder and whose left one is the number l.
static int arrayright(DzArithmetic *node, DzValueHolder &ep, double l) {
  if (node->opcode != O_PLUS && node->opcode != O_TIMES) {
    Dzexecerrors.addexecerror(node->errors.rightarray, node->line,
                              node->column);
    return NR_ERROR;
  }
  DzVariable *copy = new DzVariable(*ep.array);
  DzValueHolder other;
  other.copycontext(ep);
  other.setnumber(l);
  if (!array_arithmetic(*copy, other, node->opcode)) {
    Dzexecerrors.addexecerror(node->errors.array, node->line, node->column);
    delete copy;
    return NR_ERROR;
  }
  ep.setarray(copy, true);
  return NR_HOLDER;
}

// The slow rest of an operand that gave no number of its own: an error,
// or a value in the holder (a text converted). NR_HOLDER is left only for
// an array in the holder.
[[gnu::noinline]] static int holdernumber(DzArithmetic *node, int st,
                                          DzValueHolder &ep, uint16_t code,
                                          double &d) {
  if (st == NR_ERROR) {
    Dzexecerrors.addexecerror(code, node->line, node->column);
    return NR_ERROR;
  }
  if (ep.state == VS_NUMBER || ep.state == VS_BOTH) {
    d = ep.number;
    return NR_NUMBER;
  }
  if (!arithoperand(node, ep, code))
    return NR_ERROR;
  if (ep.state == VS_ARRAY)
    return NR_HOLDER;
  d = ep.number;
  return NR_NUMBER;
}

// How an operand of arithmetic is read: a constant with a number and a
// plain variable (no index, exactly the variable node, whose evaloperand
// only reads the cell) are read at hand, and so is a "+", "-" or "*" of
// such operands; every other node is evaluated.
static uint8_t operandway(DzExpression *e, double &number) {
  if (e == nullptr)
    return DzArithmetic::OPERAND_NODE;
  if (e->fixednumber(number))
    return DzArithmetic::OPERAND_CONSTANT;
  if (auto *a = dynamic_cast<DzArithmetic *>(e)) {
    bool simple = a->opcode == O_PLUS || a->opcode == O_MINUS ||
                  a->opcode == O_TIMES;
    return simple ? DzArithmetic::OPERAND_ARITHMETIC
                  : DzArithmetic::OPERAND_NODE;
  }
  if (typeid(*e) != typeid(DzVariableRef))
    return DzArithmetic::OPERAND_NODE;
  auto *var = static_cast<DzVariableRef *>(e);
  if (var->index != nullptr)
    return DzArithmetic::OPERAND_NODE;
  if (var->fixed != nullptr)
    return DzArithmetic::OPERAND_FIXED;
  if (var->handler == nullptr)
    return DzArithmetic::OPERAND_NODE;
  return var->param ? DzArithmetic::OPERAND_PARAMETER
                    : DzArithmetic::OPERAND_LOCAL;
}

static void knowoperands(DzArithmetic *node);

// The way of an operand; an arithmetic one learns its own operands' ways,
// which reading it at hand relies on.
static uint8_t learnway(DzExpression *e, double &number) {
  uint8_t way = operandway(e, number);
  if (way == DzArithmetic::OPERAND_ARITHMETIC)
    knowoperands(static_cast<DzArithmetic *>(e));
  return way;
}

// How arithmetic reads an operand, and where (see DzArithmetic::leftat):
// learnway's way, but a fixed variable and a function whose value lies in
// a variable's cell ("the result") are both read through the pointer to
// their variable (OPERAND_CELL), as their evaloperand reads them.
static uint8_t arithmeticway(DzExpression *e, double &number, const void *&at,
                             uint16_t &slot) {
  uint8_t way = learnway(e, number);
  at = e;
  slot = 0;
  if (way == DzArithmetic::OPERAND_PARAMETER ||
      way == DzArithmetic::OPERAND_LOCAL) {
    const auto *var = static_cast<const DzVariableRef *>(e);
    at = var->handler;
    slot = var->slot;
  } else if (way == DzArithmetic::OPERAND_FIXED) {
    at = &static_cast<const DzVariableRef *>(e)->fixed;
    way = DzArithmetic::OPERAND_CELL;
  } else if (auto *f = way == DzArithmetic::OPERAND_NODE
                           ? dynamic_cast<DzFunction *>(e)
                           : nullptr) {
    if (f->valuecell != nullptr) {
      at = f->valuecell;
      way = DzArithmetic::OPERAND_CELL;
    }
  }
  return way;
}

// Learns the ways of the node's operands.
[[gnu::noinline]] static void knowoperands(DzArithmetic *node) {
  node->leftway = arithmeticway(node->left, node->leftnumber, node->leftat,
                                node->leftslot);
  node->rightway = arithmeticway(node->right, node->rightnumber, node->rightat,
                                 node->rightslot);
}

// The number of a variable's cell, as the variable's evaloperand would
// give it: a number (also beside its text); false for none or any other
// value.
static inline bool cellnumber(const DzVariable *v, double &d) {
  if (v == nullptr || (v->cell.state != VS_NUMBER && v->cell.state != VS_BOTH))
    return false;
  d = v->cell.number;
  return true;
}

// The number of a plain operand at hand, read where arithmeticway put it, as
// its evaloperand would give it: a constant's, or a variable's that holds
// a number. False when the node must be evaluated.
static inline bool leafathand(uint8_t way, const void *at, uint16_t slot,
                              double constant, double &d) {
  // most operands are parameters; the rest in the order a loop meets them
  if (way == DzArithmetic::OPERAND_PARAMETER)
    return cellnumber(static_cast<const DzHandler *>(at)->getvar(slot, true),
                      d);
  if (way == DzArithmetic::OPERAND_CONSTANT) {
    d = constant;
    return true;
  }
  if (way == DzArithmetic::OPERAND_LOCAL)
    return cellnumber(static_cast<const DzHandler *>(at)->getvar(slot, false),
                      d);
  return way == DzArithmetic::OPERAND_CELL &&
         cellnumber(*static_cast<DzVariable *const *>(at), d);
}

// The finite value of a "+", "-" or "*" whose operands are at hand, as its
// evaluation would give it; false when it must be evaluated (an overflow
// included, which it reports then).
static inline bool nestedathand(const DzArithmetic *a, double &d) {
  double l = 0.0, r;
  if ((a->left != nullptr &&
       !leafathand(a->leftway, a->leftat, a->leftslot, a->leftnumber, l)) ||
      !leafathand(a->rightway, a->rightat, a->rightslot, a->rightnumber, r))
    return false;
  switch (a->opcode) {
  case O_PLUS:
    d = l + r;
    break;
  case O_MINUS:
    d = l - r;
    break;
  default:
    d = l * r;
    break;
  }
  return std::isfinite(d);
}

// An operand's number at hand: an arithmetic one, or a plain one.
static inline bool sideathand(uint8_t way, const void *at, uint16_t slot,
                              double constant, double &d) {
  if (way == DzArithmetic::OPERAND_ARITHMETIC)
    return nestedathand(static_cast<const DzArithmetic *>(at), d);
  return leafathand(way, at, slot, constant, d);
}

// An operand's number at hand, for a caller that holds its node and way
// (a comparison's left operand).
static inline bool operandathand(uint8_t way, const DzExpression *node,
                                 double constant, double &d) {
  if (way == DzArithmetic::OPERAND_PARAMETER ||
      way == DzArithmetic::OPERAND_LOCAL) {
    const auto *var = static_cast<const DzVariableRef *>(node);
    return leafathand(way, var->handler, var->slot, constant, d);
  }
  if (way == DzArithmetic::OPERAND_FIXED)
    return cellnumber(static_cast<const DzVariableRef *>(node)->fixed, d);
  return sideathand(way, node, 0, constant, d);
}

// The left and right operands' numbers at hand.
static inline bool leftathand(const DzArithmetic *node, double &d) {
  return sideathand(node->leftway, node->leftat, node->leftslot,
                    node->leftnumber, d);
}
static inline bool rightathand(const DzArithmetic *node, double &d) {
  return sideathand(node->rightway, node->rightat, node->rightslot,
                    node->rightnumber, d);
}

// The general way's operands are mostly nodes (a function call, a
// chunk): that answer comes first.
static inline bool generalathand(const DzArithmetic *node, bool left,
                                 double &d) {
  uint8_t way = left ? node->leftway : node->rightway;
  return way != DzArithmetic::OPERAND_NODE &&
         (left ? leftathand(node, d) : rightathand(node, d));
}

// An operand as a number: arithmetic never reads an operand's text, so a
// variable or constant with a number gives it straight.
static inline int numberoperand(DzArithmetic *node, DzExpression *e,
                                DzValueHolder &ep, uint16_t code, double &d) {
  int st = e != nullptr ? e->evaloperand(ep, d) : NR_ERROR;
  if (st == NR_NUMBER)
    return NR_NUMBER;
  return holdernumber(node, st, ep, code, d);
}

// The remainder of l by r (r not 0) with the sign of l, as fmod gives.
static double remainder_of(double l, double r) {
  if (std::fabs(l) < 0x1p53 && std::fabs(r) < 0x1p53) {
    int64_t a = (int64_t)l, b = (int64_t)r;
    if ((double)a == l && (double)b == r) {
      // whole numbers: the integer remainder is fmod's, which divides bit
      // by bit; a zero keeps the dividend's sign as fmod's does
      double result = (double)(a % b);
      return result == 0.0 ? std::copysign(0.0, l) : result;
    }
  }
  return fmod(l, r);
}

// The operation OP on two numbers (r not 0 where OP divides).
template <int OP> static inline double operate(double l, double r) {
  switch (OP) {
  case O_PLUS:
    return l + r;
  case O_MINUS:
    return l - r;
  case O_TIMES:
    return l * r;
  case O_OVER:
    return l / r;
  case O_DIV: {
    double result = l / r;
    // toward zero; beyond 2^52 every double is whole already
    if (std::fabs(result) < 0x1p52)
      result = std::copysign((double)(int64_t)result, result);
    return result;
  }
  default: {  // mod
    double result = l / r;
    if (std::isfinite(result))
      result = remainder_of(l, r);
    return result;
  }
  }
}

// One arithmetic operation of operator OP. Plain double arithmetic sets no
// errno, and neither does fmod with a finite dividend and a divisor that
// is not 0, so only the result is checked.
template <int OP>
[[gnu::noinline]] static int arithmetic(DzArithmetic *node, DzValueHolder &ep,
                                        double &out) {
  if (node->leftway == DzArithmetic::OPERAND_UNKNOWN)
    knowoperands(node);
  double l = 0.0, r;  // unary plus and minus start from 0
  if (node->left != nullptr && !generalathand(node, true, l)) {
    int st = numberoperand(node, node->left, ep, node->errors.left, l);
    if (st != NR_NUMBER)
      return st == NR_ERROR ? NR_ERROR : arrayleft(node, ep);
  }
  // The left value is all in l: the right operand may use the holder.
  if (!generalathand(node, false, r)) {
    int st = numberoperand(node, node->right, ep, node->errors.right, r);
    if (st != NR_NUMBER)
      return st == NR_ERROR ? NR_ERROR : arrayright(node, ep, l);
  }
  if (OP == O_OVER || OP == O_DIV || OP == O_MOD) {
    if (r == 0.0) {
      Dzexecerrors.addexecerror(node->errors.zero, node->line, node->column);
      return NR_ERROR;
    }
  }
  double result = operate<OP>(l, r);
  // A non-finite result is an overflow (also negative infinity and NaN).
  if (!std::isfinite(result)) {
    Dzexecerrors.addexecerror(node->errors.overflow, node->line, node->column);
    return NR_ERROR;
  }
  out = result;
  return NR_NUMBER;
}

// The common case first: both operands at hand and a finite result, with
// no call and no registers to save (a + b of two parameters). Anything
// else, an error included, goes the general way, which reads the operands
// again.
template <int OP>
static inline int arithmeticathand(DzArithmetic *node, DzValueHolder &ep,
                                   double &out) {
  double l = 0.0, r;
  if ((node->left == nullptr || leftathand(node, l)) && rightathand(node, r) &&
      ((OP != O_OVER && OP != O_DIV && OP != O_MOD) || r != 0.0)) {
    double result = operate<OP>(l, r);
    if (std::isfinite(result)) {
      out = result;
      return NR_NUMBER;
    }
  }
  return arithmetic<OP>(node, ep, out);
}

bool DzArithmetic::eval(DzValueHolder &ep) {
  double d;
  int st = evalnumber(ep, d);
  if (st == NR_NUMBER)
    ep.setnumber(d);
  return st != NR_ERROR;
}

int DzArithmetic::evalnumber(DzValueHolder &ep, double &out) {
  switch (opcode) {
  case O_PLUS:
    return arithmeticathand<O_PLUS>(this, ep, out);
  case O_MINUS:
    return arithmeticathand<O_MINUS>(this, ep, out);
  case O_TIMES:
    return arithmeticathand<O_TIMES>(this, ep, out);
  case O_OVER:
    return arithmeticathand<O_OVER>(this, ep, out);
  case O_DIV:
    return arithmeticathand<O_DIV>(this, ep, out);
  default:
    return arithmeticathand<O_MOD>(this, ep, out);
  }
}

int DzArithmetic::evaloperand(DzValueHolder &ep, double &out) {
  return DzArithmetic::evalnumber(ep, out);
}

bool DzArithmetic::peeknumber(double &d) {
  double l = 0.0, r;  // unary plus and minus start from 0, as arithmetic
  if (opcode != O_PLUS && opcode != O_MINUS && opcode != O_TIMES)
    return false;
  if ((left != nullptr && !left->peeknumber(l)) || right == nullptr ||
      !right->peeknumber(r))
    return false;
  d = opcode == O_PLUS ? l + r : opcode == O_MINUS ? l - r : l * r;
  return std::isfinite(d);
}

int DzAddition::evalnumber(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_PLUS>(this, ep, out);
}
int DzAddition::evaloperand(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_PLUS>(this, ep, out);
}
int DzSubtraction::evalnumber(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_MINUS>(this, ep, out);
}
int DzSubtraction::evaloperand(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_MINUS>(this, ep, out);
}
int DzMultiplication::evalnumber(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_TIMES>(this, ep, out);
}
int DzMultiplication::evaloperand(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_TIMES>(this, ep, out);
}
int DzDivision::evalnumber(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_OVER>(this, ep, out);
}
int DzDivision::evaloperand(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_OVER>(this, ep, out);
}
int DzDiv::evalnumber(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_DIV>(this, ep, out);
}
int DzDiv::evaloperand(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_DIV>(this, ep, out);
}
int DzMod::evalnumber(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_MOD>(this, ep, out);
}
int DzMod::evaloperand(DzValueHolder &ep, double &out) {
  return arithmeticathand<O_MOD>(this, ep, out);
}

// An operand of "^" as a number; an array counts as its holder's number.
static bool poweroperand(DzExpression *node, DzExpression *e, DzValueHolder &ep,
                         uint16_t code, double &d) {
  int st = e != nullptr ? e->evaloperand(ep, d) : NR_ERROR;
  if (st == NR_NUMBER)
    return true;
  if (st == NR_ERROR) {
    Dzexecerrors.addexecerror(code, node->line, node->column);
    return false;
  }
  if (ep.state == VS_ARRAY) {
    d = ep.number;
  } else if (!tonumber(ep, d)) {
    Dzexecerrors.add(code, node->line, node->column, totext(ep));
    return false;
  }
  return true;
}

bool DzExponentiation::eval(DzValueHolder &ep) {
  double d;
  if (evalnumber(ep, d) == NR_ERROR)
    return false;
  ep.setnumber(d);
  return true;
}

int DzExponentiation::evalnumber(DzValueHolder &ep, double &d) {
  double l, r;
  if (!poweroperand(this, left, ep, EE_POW_LEFT, l) ||
      !poweroperand(this, right, ep, EE_POW_RIGHT, r))
    return NR_ERROR;
  errno = 0;
  double result = pow(l, r);
  if (errno != 0 || !std::isfinite(result)) {
    errno = 0;
    Dzexecerrors.addexecerror(EE_POW, line, column);
    return NR_ERROR;
  }
  d = result;
  return NR_NUMBER;
}

int DzExponentiation::evaloperand(DzValueHolder &ep, double &d) {
  return DzExponentiation::evalnumber(ep, d);
}

// ---- Concatenation -------------------------------------------------------------

bool DzConcatenator::eval(DzValueHolder &ep) {
  // This node and the concatenations down its left side, outermost first;
  // a deeper one is evaluated as the leftmost operand, by its own loop.
  constexpr int MAXCHAIN = 32;
  DzConcatenator *chain[MAXCHAIN];
  int n = 0;
  for (DzConcatenator *c = this; c != nullptr && n < MAXCHAIN;) {
    chain[n++] = c;
    if (!c->chainknown) {
      c->leftchain = dynamic_cast<DzConcatenator *>(c->left);
      c->chainknown = true;
    }
    c = c->leftchain;
  }
  DzValueHolder rv;
  rv.copycontext(ep);
  // A failing operand is reported by its node and then, as a failed left
  // operand, by every node above it.
  auto fail = [&](int k, uint16_t code) {
    Dzexecerrors.addexecerror(code, chain[k]->line, chain[k]->column);
    for (int j = k - 1; j >= 0; j--)
      Dzexecerrors.addexecerror(chain[j]->lefterror, chain[j]->line,
                                chain[j]->column);
    return false;
  };
  DzConcatenator *bottom = chain[n - 1];
  if (bottom->left == nullptr || !bottom->left->eval(ep))
    return fail(n - 1, bottom->lefterror);
  owntext(ep);
  for (int k = n - 1; k >= 0; k--) {
    DzConcatenator *c = chain[k];
    DzSlice r;
    if (c->right != nullptr) {
      if (!c->right->eval(rv))
        return fail(k, c->righterror);
      r = totext(rv);
    }
    ep.append(r, c->separator, false);
  }
  return true;
}

// ---- Comparison ------------------------------------------------------------------

static bool mayreadasnumber(DzSlice s);
static bool plaininteger(DzSlice s);

// The number of a text plaininteger accepts.
static double plainvalue(DzSlice s) {
  double d = 0.0;
  for (uint32_t i = 0; i < s.len; i++)
    d = d * 10.0 + (s.ptr[i] - '0');
  return d;
}

bool DzComparison::eval(DzValueHolder &ep) { return truthvalue(this, ep); }

uint8_t DzComparison::truthsof(int op) {
  switch (op) {
  case O_LT:
    return 1;
  case O_LE:
    return 3;
  case O_GE:
    return 6;
  case O_GT:
    return 4;
  case O_NE:
    return 5;
  default:
    return 2;
  }
}

void DzComparison::learnconstant() {
  rightconstant = right != nullptr && right->fixednumber(rightnumber);
  // a quoted whole number ("0" of c >= "0") is the same number to every
  // comparison: no leading zero for convertOctals to read
  DzSlice t;
  if (!rightconstant && left != nullptr && right != nullptr &&
      right->fixedtext(t) && plaininteger(t)) {
    rightconstant = 1;
    rightnumber = plainvalue(t);
  }
  if (rightconstant) {
    // The tolerance is ten double epsilons of the smaller magnitude (at
    // most the constant's), or of 1 near 0; the margin is more than four
    // times that either way. A constant near the largest double gives an
    // infinite bound, which no number passes.
    double margin = std::fabs(rightnumber) * 1e-14 + 1e-14;
    below = rightnumber - margin;
    above = rightnumber + margin;
  }
  leftway = learnway(left, leftnumber);
  righttextfixed = left != nullptr && right != nullptr &&
                   right->fixedtext(righttext) &&
                   (rightconstant != 0 || !mayreadasnumber(righttext));
  leftref = dynamic_cast<DzVariableRef *>(left);
  if (leftref != nullptr && leftref->index != nullptr)
    leftref = nullptr;
  bool textplain = righttextfixed && leftref != nullptr;
  rightref = dynamic_cast<DzVariableRef *>(right);
  if (rightref != nullptr && rightref->index != nullptr)
    rightref = nullptr;
  leftunit = rightref != nullptr && rightconstant == 0 && !righttextfixed
                 ? dynamic_cast<DzChunk *>(left)
                 : nullptr;
  if (leftunit != nullptr && !leftunit->plainunit())
    leftunit = nullptr;
  leftword = rightref != nullptr && rightconstant == 0 && !righttextfixed
                 ? dynamic_cast<DzChunk *>(left)
                 : nullptr;
  if (leftword != nullptr && !leftword->plainword())
    leftword = nullptr;
  leftelement = rightconstant == 0 && !righttextfixed && right != nullptr
                    ? dynamic_cast<DzVariableRef *>(left)
                    : nullptr;
  if (leftelement != nullptr && leftelement->index == nullptr)
    leftelement = nullptr;
  // the general way's compare reads these two numbers first (peeknumber)
  // when no constant, fixed text or node comes before it
  bool numberrefs = rightconstant == 0 && !righttextfixed &&
                    leftref != nullptr &&
                    leftway != DzArithmetic::OPERAND_NODE &&
                    rightref != nullptr &&
                    typeid(*right) == typeid(DzVariableRef);
  // the ways exclude each other: a fixed text on the right or not, a left
  // operand of one kind each
  fastway = textplain                ? WAY_TEXT
            : leftunit != nullptr    ? WAY_UNIT
            : leftelement != nullptr ? WAY_ELEMENT
            : numberrefs             ? WAY_NUMBERS
            : leftword != nullptr    ? WAY_WORD
                                     : WAY_FULL;
}

inline bool DzComparison::textorder(DzSlice l, DzValueHolder &ep, int &order) {
  if (rightconstant != 0 && mayreadasnumber(l)) {
    // plain digits (a digit of a state machine) are their number
    if (!plaininteger(l))
      return false;
    order = orderofconstant(plainvalue(l));
    return true;
  }
  // "=" and "<>" need only whether the texts are the same
  if (opcode == O_EQ || opcode == O_NE)
    order = util_sametext(l, righttext, ep.casesensitive) ? 0 : 1;
  else
    order = scr_compareslices(l, righttext, ep.casesensitive);
  order = (order > 0) - (order < 0);
  return true;
}

bool DzComparison::textathand(DzValueHolder &ep, int &order) {
  DzSlice l;
  return (leftref != nullptr ? leftref->peektexthere(l)
                             : left->peektext(ep, l)) &&
         textorder(l, ep, order);
}

bool DzComparison::evaltruthfull(DzValueHolder &ep, bool &b) {
  if (rightconstant < 0)
    learnconstant();
  // the number at hand as peeknumber gives it
  double a;
  int order;
  if (rightconstant != 0 && left != nullptr &&
      (operandathand(leftway, left, leftnumber, a) || left->peeknumber(a))) {
    order = orderofconstant(a);
  } else if (righttextfixed
                 ? textathand(ep, order)
                 : leftway == DzArithmetic::OPERAND_NODE && right != nullptr &&
                       scr_compareathand(left, right, ep, order, rightref)) {
    // a node's text at hand (an item of a list) against a value at hand
    order = (order > 0) - (order < 0);
  } else if (rightconstant != 0 && leftway == DzArithmetic::OPERAND_NODE &&
             left != nullptr) {
    // a function's number against a constant, without the general way's
    // look for texts at hand that textathand had
    int ls = left->evalnumber(ep, a);
    if (ls == NR_NUMBER || (ls == NR_HOLDER && ep.state == VS_NUMBER)) {
      order = orderofconstant(ls == NR_NUMBER ? a : ep.number);
    } else if (scr_compareleft(this, ep, ls, a, order)) {
      order = (order > 0) - (order < 0);
    } else {
      Dzexecerrors.addexecerror(error, line, column);
      return false;
    }
  } else if (compare(ep, order)) {
    order = (order > 0) - (order < 0);
  } else {
    Dzexecerrors.addexecerror(error, line, column);
    return false;
  }
  b = (truths >> (order + 1)) & 1;
  return true;
}

bool DzComparison::evaltruth(DzValueHolder &ep, bool &b) {
  // a number at hand against a constant (a character code's range, a
  // bound) without a frame; the rest out of line, each way in a frame of
  // its own. No left operand has the way of a node, never at hand.
  double a;
  if (rightconstant > 0 && operandathand(leftway, left, leftnumber, a)) {
    b = numbertruth(a);
    return true;
  }
  // one test of a byte for each way before the one learnt: two plain
  // variables first (an insertion sort's "if w <= v", the one way answered
  // in this frame), then the others in the order they had as tests of
  // their own
  uint8_t way = fastway;
  if (way == WAY_NUMBERS) {
    // two numbers compare as the general way's compare reads them first
    double r;
    if (leftref->peeknumberhere(a) && rightref->peeknumberhere(r)) {
      b = (truths >> (scr_comparenumbers(a, r) + 1)) & 1;
      return true;
    }
    return evaltruthfull(ep, b);
  }
  if (way == WAY_TEXT)
    return texttruth(ep, b);
  if (way == WAY_UNIT)
    return leftunit->unittruth(*this, ep, b);
  if (way == WAY_ELEMENT)
    return elementtruth(ep, b);
  if (way == WAY_WORD)
    return wordtruth(ep, b);
  return evaltruthfull(ep, b);
}

bool DzComparison::wordtruth(DzValueHolder &ep, bool &b) {
  // the general way's first look for a node against a plain variable
  // (scr_compareathand), with the word read without peektext's looks
  DzSlice l;
  int order;
  if (!leftword->peekplainword(ep, l) ||
      !scr_comparetextathand(l, right, ep, order, rightref))
    return evaltruthfull(ep, b);
  b = (truths >> ((order > 0) - (order < 0) + 1)) & 1;
  return true;
}

bool DzComparison::elementtruth(DzValueHolder &ep, bool &b) {
  double a, r;
  int order;
  int ls = leftelement->DzVariableRef::evalnumber(ep, a);
  // two numbers (an element's against a variable's) as scr_compareleft
  // compares them
  if (ls == NR_NUMBER && rightref != nullptr && rightref->peeknumberhere(r)) {
    order = scr_comparenumbers(a, r);
  } else if (!scr_compareleft(this, ep, ls, a, order)) {
    Dzexecerrors.addexecerror(error, line, column);
    return false;
  }
  b = (truths >> ((order > 0) - (order < 0) + 1)) & 1;
  return true;
}

bool DzComparison::texttruth(DzValueHolder &ep, bool &b) {
  // a plain variable's text against a fixed text ("if state = "word"",
  // "if c >= "a"", "if c <= "9""): where both lie
  DzSlice l;
  int order;
  if (leftref->peektexthere(l) && textorder(l, ep, order)) {
    b = (truths >> (order + 1)) & 1;
    return true;
  }
  return evaltruthfull(ep, b);
}

bool DzContains::eval(DzValueHolder &ep) {
  if (!operand(this, right, ep, EE_CONTAINS_RIGHT))
    return false;
  owntext(ep);
  DzValueHolder lv;
  lv.copycontext(ep);
  if (!operand(this, left, lv, EE_CONTAINS_LEFT))
    return false;
  uint32_t offset;
  bool found = util_find_text(ep.text, totext(lv), offset, ep.casesensitive);
  settruth(ep, found);
  return true;
}

// ---- is ----------------------------------------------------------------------------

// Reads the next token; true when it is an identifier found in the table.
static bool nextword(DzScanner &sp, DzKeywordTable table,
                     const DzKeywordEntry *&te, DzParseStatus &st) {
  DzCharClass cl = CC_UNDEFINED;
  te = nullptr;
  st = sp.next(cl);
  return st == PS_NORMAL && cl == CC_ID && sp.lookup(table, te) == PS_NORMAL;
}

DzParseStatus DzIs::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  const DzKeywordEntry *te;
  DzParseStatus st;
  bool negated = false;
  if (nextword(sp, ST_FACTOR, te, st) &&
      strcmp(sp.gettokenbuffer(), "not") == 0)
    negated = true;
  else if (st == PS_NORMAL)
    sp.backup();
  DzCharClass cl = CC_UNDEFINED;
  st = sp.next(cl);
  if (st != PS_NORMAL) {
    Dzparseerrors.adderror(PE_IS_NOTHING, sp);
    return PS_ERROR;
  }
  if (cl == CC_ID && sp.lookup(ST_FACTOR, te) == PS_NORMAL) {
    const char *word = sp.gettokenbuffer();
    if (strcmp(word, "in") == 0) {
      form = negated ? IS_NOT_IN : IS_IN;
      rank = RANK_COMPARE;
    } else if (strcmp(word, "within") == 0) {
      form = negated ? IS_NOT_WITHIN : IS_WITHIN;
    } else {
      sp.backup();
      form = negated ? IS_NOT : IS_IS;
    }
    return PS_NORMAL;
  }
  if (cl == CC_ID && sp.lookup(ST_VALIDATION, te) == PS_NORMAL) {
    if (te->code == 0) {  // "a", "an"
      if (!nextword(sp, ST_VALIDATION, te, st) || te->code < IV_COLOR) {
        Dzparseerrors.adderror(PE_IS_TYPE_ARTICLE, sp);
        return PS_ERROR;
      }
      valid = (uint8_t)te->code;
      form = negated ? IS_NOT : IS_IS;
      return PS_BREAK;
    }
    if (te->code == 1) {  // "among"
      sp.skip(ST_FACTOR, TT_THE, 0);
      if (!nextword(sp, ST_FACTOR, te, st) || te->type != TT_CLASS ||
          te->code < CT_LINE || te->code > CT_CHARACTER) {
        Dzparseerrors.adderror(PE_IS_AMONG, sp);
        return PS_ERROR;
      }
      delimiter = te->code;
      if (delimiter == CT_CHARACTER)
        form = negated ? IS_NOT_IN : IS_IN;
      else
        form = negated ? IS_NOT_AMONG : IS_AMONG;
      sp.skip(ST_FACTOR, TT_OF, 0);
      return PS_NORMAL;
    }
    Dzparseerrors.adderror(PE_IS_TYPE, sp);
    return PS_ERROR;
  }
  sp.backup();
  form = negated ? IS_NOT : IS_IS;
  return PS_NORMAL;
}

// "is a" type tests on the holder's value.
static bool istype(DzValueHolder &ep, uint8_t valid) {
  double d;
  bool hasvalue = ep.state == VS_NUMBER ||
                  ((ep.state == VS_STRING || ep.state == VS_BOTH) &&
                   ep.text.len != 0);
  if (!hasvalue)
    return false;
  switch (valid) {
  case IV_COLOR:
    totext(ep);
    return Dzcolorservice->iscolor(ep);
  case IV_DATE:
    totext(ep);
    return Dzdateservice->isdate(ep);
  case IV_INTEGER:
    return tonumber(ep, d) && d == floor(d);
  case IV_LOGICAL: {
    bool b;
    return util_text_to_boolean(totext(ep), b);
  }
  case IV_NUMBER:
    return tonumber(ep, d);
  case IV_POINT: {
    int16_t x, y;
    return util_text_to_point(totext(ep), x, y);
  }
  case IV_RECT: {
    int16_t a, b, c, e;
    return util_text_to_rect(totext(ep), a, b, c, e);
  }
  default:
    return false;
  }
}

// "is among the tokens of": the right text scanned token by token.
static bool amongtokens(DzSlice needle, DzSlice text) {
  DzScanner sp(text);
  DzErrorLock quiet;  // a stray quote in the text is no script error
  bool found = false;
  DzCharClass cl;
  while (!found && sp.nextacrosslines(cl) == PS_NORMAL) {
    DzSlice t = sp.gettoken();
    found = t.len == needle.len && strncasecmp(t.ptr, needle.ptr, t.len) == 0;
  }
  return found;
}

// "is among the lines/items" with an empty left text: an empty line or
// item exists when the text begins or ends with the delimiter or holds
// two in a row.
static bool amongempty(DzSlice text, char delim) {
  if (text.ptr[0] == delim || text.ptr[text.len - 1] == delim)
    return true;
  for (uint32_t i = 1; i < text.len; i++)
    if (text.ptr[i] == delim && text.ptr[i - 1] == delim)
      return true;
  return false;
}

// "is among the lines of the keys of A" with the left text in the holder,
// under the line feed as the line delimiter: answered by the array's
// table while the keys' text would hold each key as one line. False,
// nothing evaluated, otherwise (the keys are then made).
static bool amongkeys(DzExpression *right, int32_t delimiter,
                      const DzValueHolder &ep, bool &found) {
  if (delimiter != CT_LINE || ep.linedelimiter != '\n' || right == nullptr)
    return false;
  DzVariable *v = right->keysource();
  return v != nullptr && v->keyline(ep.text, ep.casesensitive, found);
}

// Whether a text could read as a number in a comparison: white space,
// then a digit, a sign or a point.
static bool mayreadasnumber(DzSlice s) {
  for (uint32_t i = 0; i < s.len; i++) {
    char c = s.ptr[i];
    if (c == ' ' || (c >= '\t' && c <= '\r'))
      continue;
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  }
  return false;
}

// Whether the needle occurs in the text, as util_find_text finds it; a
// single character (a character class test) is looked for directly.
static bool foundin(DzSlice needle, DzSlice text, bool casesensitive) {
  if (needle.len != 1 || text.len == 0) {
    uint32_t offset;
    return util_find_text(needle, text, offset, casesensitive);
  }
  unsigned char c = (unsigned char)needle.ptr[0];
  if (casesensitive)
    return memchr(text.ptr, c, text.len) != nullptr;
  // only A-Z fold
  unsigned char lo = util_lower(c);
  return memchr(text.ptr, lo, text.len) != nullptr ||
         (lo >= 'a' && lo <= 'z' &&
          memchr(text.ptr, lo - ('a' - 'A'), text.len) != nullptr);
}

// Whether a character is among the bytes of DzIs::rightbytes: as foundin
// finds one character, with one lookup in place of a search.
static bool amongbytes(const uint32_t (&bytes)[2][8], char ch,
                       bool casesensitive) {
  unsigned char c = (unsigned char)ch;
  return (bytes[casesensitive ? 0 : 1][c >> 5] >> (c & 31)) & 1u;
}

// The bytes of a text as amongbytes reads them: [1] holds both cases of
// each letter (only A-Z fold), so that a character is looked up as it is.
static void setbytes(uint32_t (&bytes)[2][8], DzSlice text) {
  memset(bytes, 0, sizeof bytes);
  for (uint32_t i = 0; i < text.len; i++) {
    unsigned char c = (unsigned char)text.ptr[i];
    bytes[0][c >> 5] |= 1u << (c & 31);
    c = util_lower(c);
    bytes[1][c >> 5] |= 1u << (c & 31);
    if (c >= 'a' && c <= 'z') {
      c -= 'a' - 'A';
      bytes[1][c >> 5] |= 1u << (c & 31);
    }
  }
}

// Whether a text is a whole number written the one way every reader
// writes it: up to fifteen digits, no sign, no leading zero.
static bool plaininteger(DzSlice s) {
  if (s.len == 0 || s.len > 15 || (s.ptr[0] == '0' && s.len > 1))
    return false;
  for (uint32_t i = 0; i < s.len; i++)
    if (s.ptr[i] < '0' || s.ptr[i] > '9')
      return false;
  return true;
}

// A state machine's tests ("if c is quote", "if c is in "0123456789"")
// come here first: with a literal on the right that no comparison reads
// as a number, the answer is the texts' equality (or the left one found
// in the right), which needs no holder when the left text lies at hand.
// A plain whole number on the right ("if char i of t is "1"") answers the
// same way for a left text that is also a plain whole number (equal
// numbers, equal texts) or cannot read as a number at all; any other left
// text goes the general way.
inline bool DzIs::evalfixed(DzValueHolder &ep, bool &b) {
  if (fixedright < 0) {
    double d;
    bool in = form == IS_IN || form == IS_NOT_IN;
    fixedright = NOT_FIXED;
    if (valid == IV_UNDEFINED && left != nullptr && right != nullptr &&
        (in || form == IS_IS || form == IS_NOT) &&
        right->fixedtext(righttext)) {
      if (in || (!right->fixednumber(d) && !mayreadasnumber(righttext)))
        fixedright = FIXED_TEXT;
      else if (plaininteger(righttext))
        fixedright = FIXED_INTEGER;
    }
    if (in && fixedright == FIXED_TEXT)
      setbytes(rightbytes, righttext);
    leftref = dynamic_cast<DzVariableRef *>(left);
    if (in && fixedright == NOT_FIXED && valid == IV_UNDEFINED &&
        left != nullptr &&
        (rightref = dynamic_cast<DzVariableRef *>(right)) != nullptr &&
        rightref->index != nullptr)
      rightref = nullptr;
  }
  DzSlice l;
  if (fixedright == NOT_FIXED ||
      !(leftref != nullptr ? leftref->peektexthere(l) : left->peektext(ep, l)))
    return false;
  if (fixedright == FIXED_INTEGER && mayreadasnumber(l) && !plaininteger(l))
    return false;
  b = fixedanswer(l, ep.casesensitive);
  return true;
}

// evalfixed's answer for the left text l.
inline bool DzIs::fixedanswer(DzSlice l, bool casesensitive) const {
  switch (form) {
  case IS_IS:
    return util_sametext(l, righttext, casesensitive);
  case IS_NOT:
    return !util_sametext(l, righttext, casesensitive);
  default:
    return (l.len == 1 && righttext.len != 0
                ? amongbytes(rightbytes, l.ptr[0], casesensitive)
                : foundin(l, righttext, casesensitive)) == (form == IS_IN);
  }
}

// "is in" with a plain variable on the right: both texts where they lie,
// as eval would fetch them (a text, a number with its text, or nothing as
// the empty text); false, nothing read, for any other value, or when
// either text is not at hand.
bool DzIs::invariable(DzValueHolder &ep, bool &b) {
  DzVariable *v = rightref->target();
  DzSlice l;
  // a character against the class its bits hold, unchanged since: every
  // write of the variable gives it a new stamp
  if (v != nullptr && v == bytesof && bytesready && v->stamp == bytesstamp &&
      (leftref != nullptr ? leftref->peektexthere(l) : left->peektext(ep, l)) &&
      l.len == 1) {
    b = amongbytes(rightbytes, l.ptr[0], ep.casesensitive) == (form == IS_IN);
    return true;
  }
  if (v == nullptr || v->gapopen())
    return false;
  const DzValueCell &c = v->cell;
  if (c.state != VS_STRING && c.state != VS_BOTH && c.state != VS_NONE)
    return false;
  if (!(leftref != nullptr ? leftref->peektexthere(l) : left->peektext(ep, l)))
    return false;
  // peeking at the left evaluates nothing that could change the variable
  DzSlice r = c.state != VS_NONE && c.text.ptr != nullptr ? c.text
                                                          : DzSlice("", 0);
  bool found;
  // a never-written variable has no stamp to tell its writes apart, and
  // the environment and message box mirrors are read afresh each time
  if (l.len != 1 || r.len == 0 || v->stamp == 0 ||
      DzVariable::specialname(v->getname())) {
    found = foundin(l, r, ep.casesensitive);
  } else if (v == bytesof && v->stamp == bytesstamp) {
    // the same text as last time: its bytes as bits, made once
    if (!bytesready) {
      setbytes(rightbytes, r);
      bytesready = true;
    }
    found = amongbytes(rightbytes, l.ptr[0], ep.casesensitive);
  } else {
    bytesof = v;
    bytesstamp = v->stamp;
    bytesready = false;
    found = foundin(l, r, ep.casesensitive);
  }
  b = found == (form == IS_IN);
  return true;
}

bool DzIs::evaltruth(DzValueHolder &ep, bool &b) {
  // a character against a class variable's bits, the variable unchanged
  // since they were made (invariable's first answer, without its frame)
  DzSlice l;
  if (bytesready) {
    const DzVariable *v = rightref->target();
    if (v == bytesof && v->stamp == bytesstamp &&
        (leftref != nullptr ? leftref->peektexthere(l)
                            : left->peektext(ep, l)) &&
        l.len == 1) {
      b = amongbytes(rightbytes, l.ptr[0], ep.casesensitive) == (form == IS_IN);
      return true;
    }
  } else if (fixedright == FIXED_TEXT && leftref != nullptr &&
             leftref->peektexthere(l)) {
    // a state's text or a character against a literal ("if state is not
    // "word"", "if c is in "0123456789"")
    b = fixedanswer(l, ep.casesensitive);
    return true;
  }
  return evaltruthslow(ep, b);
}

bool DzIs::evaltruthslow(DzValueHolder &ep, bool &b) {
  if (evalfixed(ep, b) || (rightref != nullptr && invariable(ep, b)))
    return true;
  if (valid != IV_UNDEFINED || (form != IS_IS && form != IS_NOT))
    return DzExpression::evaltruth(ep, b);
  int order;
  if (!compare(ep, order)) {
    Dzexecerrors.addexecerror(EE_IS_COMPARE, line, column);
    return false;
  }
  b = form == IS_IS ? order == 0 : order != 0;
  return true;
}

bool DzIs::eval(DzValueHolder &ep) {
  bool answer;
  if (valid != IV_UNDEFINED) {
    if (!operand(this, right, ep, EE_IS_LEFT))
      return false;
    answer = istype(ep, valid);
    settruth(ep, form == IS_NOT ? !answer : answer);
    return true;
  }
  if (form == IS_IS || form == IS_NOT) {
    int order;
    if (!compare(ep, order)) {
      Dzexecerrors.addexecerror(EE_IS_COMPARE, line, column);
      return false;
    }
    settruth(ep, form == IS_IS ? order == 0 : order != 0);
    return true;
  }
  if (!operand(this, left, ep, EE_IS_LEFT))
    return false;
  owntext(ep);
  if ((form == IS_AMONG || form == IS_NOT_AMONG) &&
      amongkeys(right, delimiter, ep, answer)) {
    settruth(ep, form == IS_NOT_AMONG ? !answer : answer);
    return true;
  }
  DzValueHolder rv;
  rv.copycontext(ep);
  if (!operand(this, right, rv, EE_IS_RIGHT))
    return false;
  DzSlice l = ep.text;
  DzSlice r = totext(rv);
  switch (form) {
  case IS_IN:
  case IS_NOT_IN: {
    uint32_t offset;
    answer = util_find_text(l, r, offset, ep.casesensitive);
    break;
  }
  case IS_AMONG:
  case IS_NOT_AMONG:
    if (delimiter == CT_TOKEN) {
      answer = amongtokens(l, r);
    } else if (l.len == 0 && r.len != 0 &&
               (delimiter == CT_LINE || delimiter == CT_ITEM)) {
      answer = amongempty(r, delimiter == CT_LINE ? '\n' : ',');
    } else {
      answer = util_chunk_offset(ep, r, true, delimiter) != 0;
    }
    break;
  default: {  // within
    int16_t x, y, a, b, c, d;
    if (!util_text_to_point(l, x, y)) {
      Dzexecerrors.add(EE_IS_POINT, line, column, l);
      return false;
    }
    if (!util_text_to_rect(r, a, b, c, d)) {
      Dzexecerrors.add(EE_IS_RECT, line, column, r);
      return false;
    }
    answer = x >= a && x <= c && y >= b && y <= d;
    break;
  }
  }
  bool negated = form == IS_NOT_AMONG || form == IS_NOT_IN ||
                 form == IS_NOT_WITHIN;
  settruth(ep, negated ? !answer : answer);
  return true;
}

// ---- there is ------------------------------------------------------------------------

DzThere::~DzThere() { delete object; }

DzParseStatus DzThere::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  const DzKeywordEntry *te;
  DzParseStatus st;
  if (!nextword(sp, ST_FACTOR, te, st) || te->type != TT_BINOP ||
      te->code != O_IS) {
    Dzparseerrors.adderror(PE_THERE_IS, sp);
    return PS_ERROR;
  }
  // "there is no x" is "there is not a x": no article follows "no"
  bool no = false;
  if (nextword(sp, ST_FACTOR, te, st) &&
      (strcmp(sp.gettokenbuffer(), "not") == 0 ||
       (no = strcmp(sp.gettokenbuffer(), "no") == 0)))
    form = IS_NOT;
  else if (st == PS_NORMAL)
    sp.backup();
  if (!no) {
    if (nextword(sp, ST_VALIDATION, te, st) && te->code == 0)
      ;  // "a", "an"
    else if (st == PS_NORMAL)
      sp.backup();
  }
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_THERE_OBJECT, sp);
    return PS_ERROR;
  }
  if (cl == CC_ID && sp.lookup(ST_THERE, te) == PS_NORMAL) {
    kind = (uint8_t)te->code;
    if (scr_parseexp(sp, false, false, right) != PS_NORMAL) {
      Dzparseerrors.adderror(PE_THERE_KIND, sp);
      return PS_ERROR;
    }
    return PS_BREAK;
  }
  sp.backup();
  object = new DzChunk(false);
  if (object->parse(sp, false) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_THERE_OBJECT, sp);
    return PS_ERROR;
  }
  right = new DzExpression;  // the node is complete for the parser
  return PS_BREAK;
}

bool DzThere::eval(DzValueHolder &ep) {
  bool found = false;
  if (object != nullptr) {
    DzObject *obj;
    uint32_t parid;
    DzErrorLock quiet;
    found = object->getobj(ep, obj, parid, true);
  } else {
    if (!operand(this, right, ep, EE_THERE))
      return false;
    // Whether a path exists is a question about the file system: refused
    // as the listings are.
    if (Dzsecuremode && kind != TK_PROCESS) {
      Dzexecerrors.addexecerror(EE_THERE_SECURE, line, column);
      return false;
    }
    DzSlice s = totext(ep);
    std::string path(s.ptr != nullptr ? s.ptr : "", s.len);
    struct stat sb;
    if (path.empty() || path.find('\0') != std::string::npos)
      found = false;
    else if (kind == TK_PROCESS)
      found = Dzprocessservice->processopen(path.c_str());
    else if (kind == TK_FILE)
      found = stat(path.c_str(), &sb) == 0 && !S_ISDIR(sb.st_mode);
    else
      found = stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
  }
  settruth(ep, form == IS_NOT ? !found : found);
  return true;
}
