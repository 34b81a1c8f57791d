// Expression nodes and the expression parser. Every expression of the
// language is parsed into a tree of nodes (operators, functions, literals,
// constants, variables, chunks, properties, user function calls) and
// evaluated by walking it into a DzValueHolder.
#ifndef DZ_INTERPRETER_EXPRESSION_H
#define DZ_INTERPRETER_EXPRESSION_H

#include <cmath>
#include <cstdint>

#include "interpreter/statement.h"
#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzScanner;
class DzValueHolder;
class DzVariable;
class DzVariableRef;
class DzParameter;
class DzObject;
class DzHandler;

// Precedence ranks while parsing: higher binds tighter.
enum DzRank : int32_t {
  RANK_PAREN_OPEN = 1,
  RANK_OR = 2,
  RANK_AND = 3,
  RANK_BITOR = 4,
  RANK_BITXOR = 5,
  RANK_BITAND = 6,
  RANK_EQUAL = 7,    // "=", "<>", "is"
  RANK_COMPARE = 8,  // "<", "<=", ">=", ">", "contains", "is in"
  RANK_CONCAT = 9,   // "&", "&&", ","
  RANK_ADD = 10,
  RANK_MULTIPLY = 11,
  RANK_POW = 12,
  RANK_UNARY = 13,  // "not", "bitnot", "there", a sign
  RANK_OPERAND = 14,
};

// Parse errors of expressions and parameter lists.
enum : uint16_t {
  PE_FUNCTION_NO_LIST = 141,  // a function without parameters got a list
  PE_FUNCTION_OBJECT = 142,   // an object parameter does not parse
};

// What DzExpression::evalnumber leaves.
enum DzNumberResult : int {
  NR_ERROR = 0,   // failed after recording an error, as eval's false
  NR_NUMBER = 1,  // the value is the number given (as state number)
  NR_HOLDER = 2,  // the value is in the holder, as eval leaves it
};

// Base of every expression node. A node owns its left and right operands
// and deletes them with itself; parent is only meaningful while parsing.
class DzExpression {
public:
  DzExpression() = default;
  virtual ~DzExpression();
  DzExpression(const DzExpression &) = delete;
  DzExpression &operator=(const DzExpression &) = delete;

  // Parses what follows the node's word; the default records the position
  // and succeeds. Gives PS_NORMAL, PS_ERROR after recording a parse error,
  // or PS_BREAK when the node took its own operand.
  virtual DzParseStatus parse(DzScanner &sp, bool the);
  // Evaluates into the holder: true on success, false after recording an
  // execution error. The default fails without an error of its own.
  virtual bool eval(DzValueHolder &ep);
  // Evaluates for a caller that wants a number: a node whose value is a
  // plain number (state number) may give it as a double without touching
  // a holder's text, so that arithmetic and comparisons pass numbers
  // between nodes without holders. With NR_NUMBER the holder's own value
  // is left undefined (it may have served as scratch). The default is
  // eval.
  virtual int evalnumber(DzValueHolder &ep, double &d);
  // Evaluates for a caller that reads only the value's number (arithmetic
  // operands): as evalnumber, but a value with a number of its own gives it
  // as NR_NUMBER even when it has a text too ("1.50" gives 1.5). NR_HOLDER
  // leaves the value in the holder. The default is evalnumber.
  virtual int evaloperand(DzValueHolder &ep, double &d);
  // Evaluates a condition: b is whether the value is "true" in any case.
  // False after recording an execution error, as eval; the holder's value
  // is then undefined (it may have served as scratch). Comparisons and the
  // logical operators answer without making the truth text.
  virtual bool evaltruth(DzValueHolder &ep, bool &b);
  // The number of a value at hand without evaluating anything: a
  // constant's, or a plain variable's that holds one (also beside its
  // text). False for every other node.
  virtual bool peeknumber(double &d);
  // The variable the node names, or none (only variable references).
  virtual DzVariable *getvar();
  // The number of a constant that has one, for callers that read no text
  // of the operand (arithmetic, a comparison with a number); false for
  // every other node.
  virtual bool fixednumber(double &d) const;
  // The text of a value fixed when the script was read (a literal, a
  // constant), which no evaluation can change; false for every other node.
  virtual bool fixedtext(DzSlice &s) const;
  // The value's text where it lies, for a caller that reads it at once,
  // before anything else runs: a literal's, a plain variable's that holds
  // a text only (a number's text could round it), a character of such a
  // variable. Evaluates nothing that could change a variable; ep may
  // serve as scratch. False, with no error recorded, for every other node
  // and value: the caller then evaluates.
  virtual bool peektext(DzValueHolder &ep, DzSlice &s);
  // The number of lines (line feeds delimiting) of the value's text,
  // known without making the text; false for every other node and value:
  // the caller then evaluates. Evaluates nothing and records no error.
  virtual bool peeklines(uint64_t &n);
  // The variable whose keys, one a line, are the node's value (the keys
  // of A), found without evaluating anything; none for every other node.
  virtual DzVariable *keysource();

  // Records the scanner's line and the column where the token just read
  // begins (1 when that would not be positive).
  void initpoint(const DzScanner &sp);

  // Parameter lists of built-in functions. Each records the position
  // first. The "the" forms read "of" and one operand; otherwise a
  // parenthesised list whose count must fit (a wrong count fails without
  // an error of its own). Parsed nodes belong to the caller.
  DzParseStatus getparams(DzScanner &sp, DzExpression **params, int &count);
  static void freeparams(DzExpression **params, int count);
  DzParseStatus get0params(DzScanner &sp);
  DzParseStatus get0or1param(DzScanner &sp, DzExpression *&e, bool the);
  DzParseStatus get1param(DzScanner &sp, DzExpression *&e, bool the);
  DzParseStatus get1or2params(DzScanner &sp, DzExpression *&e1,
                              DzExpression *&e2, bool the);
  DzParseStatus get2params(DzScanner &sp, DzExpression *&e1, DzExpression *&e2);
  DzParseStatus get2or3params(DzScanner &sp, DzExpression *&e1,
                              DzExpression *&e2, DzExpression *&e3);
  DzParseStatus get3params(DzScanner &sp, DzExpression *&e1, DzExpression *&e2,
                           DzExpression *&e3);
  DzParseStatus get4or5params(DzScanner &sp, DzExpression *&e1,
                              DzExpression *&e2, DzExpression *&e3,
                              DzExpression *&e4, DzExpression *&e5);
  DzParseStatus get6params(DzScanner &sp, DzExpression *&e1, DzExpression *&e2,
                           DzExpression *&e3, DzExpression *&e4,
                           DzExpression *&e5, DzExpression *&e6);
  // A parenthesised list of any length into a chain of DzParameters,
  // appended at *params. On failure the chain built so far stays with the
  // caller.
  DzParseStatus getvariableparams(DzScanner &sp, DzParameter *&params);

  // Compares the values of the two operands for the comparison operators:
  // as numbers when both are (with a relative tolerance), else as texts
  // (case as caseSensitive says). order < 0, 0 or > 0. False after error
  // 198 (left) or 199 (right).
  bool compare(DzValueHolder &ep, int &order);

  uint16_t line = 0;
  uint16_t column = 0;
  int32_t rank = RANK_OPERAND;
  DzExpression *parent = nullptr;  // while parsing only
  DzExpression *left = nullptr;    // owned
  DzExpression *right = nullptr;   // owned; the operand of a unary node
};

// A text taken as written: a quoted string, an unquoted word, a script
// constant's value. The slice borrows the script text (or engine text).
class DzLiteral : public DzExpression {
public:
  explicit DzLiteral(DzSlice s) : text(s) {}
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  bool fixedtext(DzSlice &s) const override;
  bool peektext(DzValueHolder &ep, DzSlice &s) override;
  DzSlice text;
};

// A number literal or built-in constant: its text as written and its
// number (DzConstant::nonumber when it has none). 1.50 stays "1.50".
class DzConstant : public DzExpression {
public:
  static const double nonumber;  // DBL_MAX
  DzConstant(DzSlice s, double n) : text(s), number(n) {}
  bool eval(DzValueHolder &ep) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
  bool fixednumber(double &d) const override;
  bool fixedtext(DzSlice &s) const override;
  bool peeknumber(double &d) override;
  DzSlice text;
  double number;
};

// Inline: every call site evaluates its expression parameters here, most
// of them to a number (n - 1).
inline bool DzParameter::evalforcall(DzValueHolder &ep) {
  if (shape == SHAPE_LITERAL || shape == SHAPE_VARIABLE || exp == nullptr)
    return true;
  if (shape != SHAPE_EXPRESSION)
    return evalexpressionforcall(ep);  // finds the shape first
  clearvalue();
  double d;
  int st = exp->evalnumber(ep, d);
  if (st != NR_NUMBER)
    return storeforcall(ep, st);
  kind = 2;
  number = d;
  return true;
}

// The call of a user function handler by name: "name(params)" or
// "the name". The name borrows the script text; the parameters are owned.
class DzFuncref : public DzExpression {
public:
  explicit DzFuncref(DzSlice n) : name(n) {}
  ~DzFuncref() override;
  // Reads the parameter list; error 143 after the list's own errors.
  DzParseStatus parse(DzScanner &sp, bool the) override;
  // Evaluates the parameters that name no variable, offers the call to
  // the front scripts and the object, and fetches the result.
  bool eval(DzValueHolder &ep) override;
  // The same; a number result comes without a holder.
  int evalnumber(DzValueHolder &ep, double &d) override;
  // evalnumber, without the second dispatch of the base's (fib(n - 1) +
  // fib(n - 2)).
  int evaloperand(DzValueHolder &ep, double &d) override;
  // evalnumber's work, for a statement that holds the node and calls it
  // without a frame of its own (put). Inline: interpreter/funcref.h.
  inline int callnumber(DzValueHolder &ep, double &d);
  DzObject *object = nullptr;
  DzSlice name;
  DzParameter *params = nullptr;
  DzCallCache cache;
  // Some parameter must be evaluated before the call (see
  // DzParameter::someevaluated).
  bool evalparams = true;

private:
  // callnumber's rare ways: the abort test while the attention word is
  // raised (true after its error), a parameter that failed (false after
  // the error, true when the debugger had it evaluated again), a result
  // that is not a number alone, and the call nobody handled.
  [[gnu::noinline]] bool aborted();
  [[gnu::noinline]] bool retryparameter(DzValueHolder &ep, DzParameter *p);
  [[gnu::noinline]] int resultheld(DzValueHolder &ep);
  [[gnu::noinline]] int nohandler();
};

// ---- Engine globals of expressions ------------------------------------------
// The truth texts that operators and functions give, and the empty text.
// Dzexplicitvariables: explicitVariables, an unknown word is an error, not
// its own text. Dzblockdepth: statement blocks being parsed around the
// current statement, kept by DzBlockNesting. The services are not reset.
#define DZ_EXPRESSION_GLOBALS(V, O, K)                                         \
  V(DzSlice, Dztruestring, DzSlice("true", 4))                                 \
  V(DzSlice, Dzfalsestring, DzSlice("false", 5))                               \
  V(DzSlice, Dzemptystring, DzSlice("", 0))                                    \
  V(bool, Dzexplicitvariables, false)                                          \
  V(uint32_t, Dzblockdepth, 0)
DZ_GLOBALS_DECLARE(expression, DZ_EXPRESSION_GLOBALS)

// ---- The parser -------------------------------------------------------------

// Parses one expression from the scanner. single: stop after one complete
// operand; lists: a "," joins operands into a comma list. PS_NORMAL with
// the root, or PS_ERROR after recording a parse error; on failure root
// holds what was built so far and the caller deletes it.
DzParseStatus scr_parseexp(DzScanner &sp, bool single, bool lists,
                           DzExpression *&root);
// Nesting: every operand level of an expression tree and every enclosing
// statement block costs machine stack when the tree runs, so a parse that
// would nest deeper than scr_maxnesting levels, or that starts when the
// machine stack is already exhausted, fails with parse error 2.
// Levels one parsed tree may nest: one per 4 KB of the stack ceiling.
uint32_t scr_maxnesting();
// One more enclosing block while it lives. ok() is false (after parse
// error 2 at the scanner) when that block is one too deep.
class DzBlockNesting {
public:
  explicit DzBlockNesting(DzScanner &sp);
  ~DzBlockNesting() { Dzblockdepth--; }
  DzBlockNesting(const DzBlockNesting &) = delete;
  DzBlockNesting &operator=(const DzBlockNesting &) = delete;
  bool ok() const { return fits; }

private:
  bool fits;
};

// Hangs an operand under the current node (or makes it the root).
void scr_insertfactor(DzExpression *node, DzExpression *&curr,
                      DzExpression *&top);
// Places a binary operator by rank; false after error 115 when there is
// no current node (the node is then deleted).
bool scr_insertoperator(DzScanner &sp, DzExpression *node, DzExpression *&curr,
                        DzExpression *&top);

// The order of two numbers as the comparison operators take it: equal
// within a relative tolerance, else -1 or 1. Inline: every numeric
// comparison of a loop or a recursion test comes here.
inline int scr_comparenumbers(double a, double b) {
  const double EPSILON = 2.220446049250313e-15;  // ten double epsilons
  double fa = std::fabs(a), fb = std::fabs(b);
  double m = fa < fb ? fa : fb;
  double d = std::fabs(a - b);
  // d / m < EPSILON, without the division (slow) where a product settles
  // it: twice the tolerance apart is unequal, half of it equal, whatever
  // the rounding of either side (NaN and overflow fall through)
  bool equal = m < EPSILON               ? d < EPSILON
               : d > m * (2 * EPSILON)   ? false
               : d < m * (0.5 * EPSILON) ? true
                                         : d / m < EPSILON;
  // NaN never arises from script numbers; treat unordered as unequal.
  return equal ? 0 : (a < b ? -1 : 1);
}

// The order of two texts as the comparison operators take texts that are
// not both numbers: byte by byte, case folded unless casesensitive, the
// shorter first when one begins the other.
int scr_compareslices(DzSlice l, DzSlice r, bool casesensitive);

// A text of one to nine plain digits without a leading zero (an item of a
// list of numbers) as its number, which every reader of numbers gives it
// whatever convertOctals says; false for any other text.
[[gnu::always_inline]] inline bool scr_plaindigits(DzSlice s, double &d) {
  uint32_t n = s.len, v;
  if (n - 1u < 9u && (v = (uint32_t)(unsigned char)s.ptr[0] - '1') < 9u) {
    const unsigned char *q = (const unsigned char *)s.ptr;
    uint32_t i = 1, c = 0;
    for (v++; i < n && (c = q[i] - (unsigned)'0') <= 9u; i++)
      v = v * 10 + c;
    if (i == n) {
      d = v;
      return true;
    }
  }
  return false;
}

// A comparison of a left text at hand (a plain variable's text, an item
// of one) with a right value at hand (a literal, a constant, a plain
// variable's text or number), where both lie: the order
// DzExpression::compare would give, with no holder. False, with nothing
// read, when either is not at hand. rightref: right itself when the
// caller knows it is a plain variable's reference (read without a call).
bool scr_compareathand(DzExpression *left, DzExpression *right,
                       DzValueHolder &ep, int &order,
                       const DzVariableRef *rightref = nullptr);
// scr_compareathand for a left text lt already at hand (a word read where
// it lies): false, with nothing read, when the right value is not at hand.
bool scr_comparetextathand(DzSlice lt, DzExpression *right, DzValueHolder &ep,
                           int &order, const DzVariableRef *rightref);

// The rest of DzExpression::compare once the left operand was evaluated
// by evalnumber (ls its status, a its number): the right one evaluated
// and the two compared. False after error 198 or 199.
bool scr_compareleft(DzExpression *node, DzValueHolder &ep, int ls, double a,
                     int &order);

// Groups chunk types for the chunk and repeat parsers: 0 gives 0; 1-6
// give 7; 7-24 give 25; 26 and 27 give themselves; the rest give 62.
int util_chunk_type_class(int type);

#endif
