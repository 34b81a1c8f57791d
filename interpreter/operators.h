// The operators of the script language: expression nodes that evaluate
// their operands into value holders and leave their result in the holder
// they were given. A unary operator holds its operand as the right one.
#ifndef DZ_INTERPRETER_OPERATORS_H
#define DZ_INTERPRETER_OPERATORS_H

#include <cstdint>

#include "interpreter/expression.h"

class DzChunk;
class DzComparison;
class DzVariableRef;

// Errors of operators that no table below names.
enum : uint16_t {
  EE_PARENTHESES = 239,      // empty parentheses
  PE_IS_TYPE_ARTICLE = 204,  // "is a" without a type word
  PE_IS_AMONG = 203,         // "is among" without a plural chunk word
  PE_IS_NOTHING = 205,       // nothing after "is"
  PE_IS_TYPE = 206,          // a type word straight after "is"
  EE_IS_LEFT = 268,
  EE_IS_RIGHT = 269,
  EE_IS_COMPARE = 270,
  EE_IS_POINT = 271,    // token: the left text
  EE_IS_RECT = 272,     // token: the right text
  PE_THERE_KIND = 416,  // the expression after a kind word
  PE_THERE_IS = 417,    // "is" missing after "there"
  PE_THERE_OBJECT = 418,
  EE_THERE = 591,
  EE_THERE_SECURE = 205,  // a file or folder asked about in secure mode
};

// "(": evaluates its inner expression straight into the holder.
class DzParentheses : public DzExpression {
public:
  bool eval(DzValueHolder &ep) override;
  int evalnumber(DzValueHolder &ep, double &d) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
  bool evaltruth(DzValueHolder &ep, bool &b) override;
};

// "and", "or", "not": truth is the text "true" in any case. "and" and
// "or" read their right operand only when the left one leaves the answer
// open.
class DzAnd : public DzExpression {
public:
  bool eval(DzValueHolder &ep) override;
  bool evaltruth(DzValueHolder &ep, bool &b) override;

private:
  // Learns, after the first run, whether the left operand compares a
  // plain variable's number with a constant (leftref, none otherwise).
  [[gnu::noinline]] void learnleft();
  bool learnt = false;
  DzComparison *leftcompare = nullptr;
  DzVariableRef *leftref = nullptr;
};
class DzOr : public DzExpression {
public:
  bool eval(DzValueHolder &ep) override;
  bool evaltruth(DzValueHolder &ep, bool &b) override;
};
class DzNot : public DzExpression {
public:
  bool eval(DzValueHolder &ep) override;
  bool evaltruth(DzValueHolder &ep, bool &b) override;
};

// Bit operators on unsigned 32-bit integers (negative counts as 0, values
// from 2^32 up as 4294967295, others rounded).
class DzBitOperator : public DzExpression {
public:
  DzBitOperator(int op, uint16_t lerr, uint16_t rerr)
      : opcode(op), lefterror(lerr), righterror(rerr) {}
  bool eval(DzValueHolder &ep) override;
  int opcode;
  uint16_t lefterror, righterror;
};
class DzBitAnd : public DzBitOperator {
public:
  DzBitAnd() : DzBitOperator(22, 16, 17) {}
};
class DzBitOr : public DzBitOperator {
public:
  DzBitOr() : DzBitOperator(24, 372, 373) {}
};
class DzBitXor : public DzBitOperator {
public:
  DzBitXor() : DzBitOperator(23, 630, 631) {}
};
class DzBitNot : public DzBitOperator {
public:
  DzBitNot() : DzBitOperator(3, 340, 340) {}
};

// The error codes of one arithmetic operator.
struct DzArithErrors {
  uint16_t left, right, zero, array, rightarray, overflow;
};

// "+", "-", "*", "/", "div", "mod": numbers in double precision, or an
// array changed element by element. A non-finite result is an error. Each
// operator has its own evalnumber, so that a tree of numbers runs without
// a holder and without a switch per node.
class DzArithmetic : public DzExpression {
public:
  DzArithmetic(int op, const DzArithErrors &e) : opcode(op), errors(e) {}
  bool eval(DzValueHolder &ep) override;
  // A number result without a holder; an array result in the holder.
  int evalnumber(DzValueHolder &ep, double &d) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
  // "+", "-" and "*" of operands whose numbers are at hand (a counter
  // plus one) give their finite result at hand too; anything else, and a
  // result that evalnumber would report, is not at hand.
  bool peeknumber(double &d) override;
  int opcode;
  const DzArithErrors &errors;
  // How each operand is read, known from the first run on: a constant's
  // number and a plain variable's number are taken at hand, without a
  // call of the operand's node (see arithmetic in operators.cpp).
  enum : uint8_t {
    OPERAND_UNKNOWN,
    OPERAND_NODE,
    OPERAND_CONSTANT,
    OPERAND_PARAMETER,   // a parameter slot of the running call
    OPERAND_LOCAL,       // a local slot of the running call
    OPERAND_FIXED,       // a global or script local
    OPERAND_ARITHMETIC,  // "+", "-" or "*" (the a + b of a + b + c)
    // read through a pointer to its variable: a global or script local,
    // or a function whose value is a variable's cell (the result)
    OPERAND_CELL
  };
  uint8_t leftway = OPERAND_UNKNOWN;
  uint8_t rightway = OPERAND_UNKNOWN;
  // Where the operand is read, one step nearer than its node: the
  // handler whose running call has the slot (OPERAND_PARAMETER and
  // OPERAND_LOCAL, slot in leftslot), where the pointer to the variable
  // lies (OPERAND_CELL: a fixed variable's reference, or
  // DzFunction::valuecell), or the node (OPERAND_ARITHMETIC). Arithmetic
  // reads a fixed variable as OPERAND_CELL.
  const void *leftat = nullptr;
  const void *rightat = nullptr;
  uint16_t leftslot = 0;
  uint16_t rightslot = 0;
  double leftnumber = 0.0;  // the operand's, for OPERAND_CONSTANT
  double rightnumber = 0.0;
};
class DzAddition : public DzArithmetic {
public:
  DzAddition();
  int evalnumber(DzValueHolder &ep, double &d) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
};
class DzSubtraction : public DzArithmetic {
public:
  DzSubtraction();
  int evalnumber(DzValueHolder &ep, double &d) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
};
class DzMultiplication : public DzArithmetic {
public:
  DzMultiplication();
  int evalnumber(DzValueHolder &ep, double &d) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
};
class DzDivision : public DzArithmetic {
public:
  DzDivision();
  int evalnumber(DzValueHolder &ep, double &d) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
};
class DzDiv : public DzArithmetic {
public:
  DzDiv();
  int evalnumber(DzValueHolder &ep, double &d) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
};
class DzMod : public DzArithmetic {
public:
  DzMod();
  int evalnumber(DzValueHolder &ep, double &d) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
};

// "^": pow(left, right); error 400/401 for the operands, 402 on failure.
class DzExponentiation : public DzExpression {
public:
  bool eval(DzValueHolder &ep) override;
  int evalnumber(DzValueHolder &ep, double &d) override;
  int evaloperand(DzValueHolder &ep, double &d) override;
};

// "&", "&&" and the comma of a comma list: the right text appended to the
// left with no separator, a space or a comma.
class DzConcatenator : public DzExpression {
public:
  DzConcatenator(int sep, uint16_t lerr, uint16_t rerr)
      : separator(sep), lefterror(lerr), righterror(rerr) {}
  // "a & b & c" nests to the left: the chain runs as one loop with one
  // holder for the right operands.
  bool eval(DzValueHolder &ep) override;
  int separator;
  uint16_t lefterror, righterror;

private:
  DzConcatenator *leftchain = nullptr;  // left, when it is one too
  bool chainknown = false;              // leftchain was looked at
};
class DzConcatenation : public DzConcatenator {
public:
  DzConcatenation() : DzConcatenator(0, 118, 119) {}
};
class DzSpacedConcatenation : public DzConcatenator {
public:
  DzSpacedConcatenation() : DzConcatenator(1, 116, 117) {}
};
class DzCommaList : public DzConcatenator {
public:
  DzCommaList() : DzConcatenator(2, 275, 276) {}
};

// The comparison operators over DzExpression::compare.
class DzComparison : public DzExpression {
public:
  DzComparison(int op, uint16_t err)
      : opcode(op), error(err), truths(truthsof(op)) {}
  bool eval(DzValueHolder &ep) override;
  bool evaltruth(DzValueHolder &ep, bool &b) override;
  int opcode;
  uint16_t error;

  // evaltruth's general case: the first run learns whether the right
  // operand is a constant number and how the left one's number is at hand.
  [[gnu::noinline]] bool evaltruthfull(DzValueHolder &ep, bool &b);
  // For the compare of an item of a list against a variable, which the
  // item's chunk makes where its unit lies (DzChunk::unittruth): the right
  // operand, and the answer for a number a of plain digits (whole, below
  // 1e9) against the variable's number r. Anything else takes
  // evaltruthfull.
  const DzVariableRef *rightvariable() const { return rightref; }
  // For an `and` that answers its left side itself (a loop's bound, "j >
  // 0"): once the comparison has run, the plain variable it compares with
  // a constant number, none otherwise; and its answer for that variable's
  // number a.
  DzVariableRef *boundvariable() const {
    return rightconstant > 0 ? leftref : nullptr;
  }
  bool numbertruth(double a) const {
    return (truths >> (orderofconstant(a) + 1)) & 1;
  }
  bool digitstruth(double a, double r) const {
    // the tolerance of scr_comparenumbers is below 1e-5 there: a number
    // beyond that either way is simply less or greater
    int order = a < r - 1e-5 ? -1 : a > r + 1e-5 ? 1 : scr_comparenumbers(a, r);
    return (truths >> (order + 1)) & 1;
  }

private:
  [[gnu::noinline]] void learnconstant();
  // A left text at hand against a right operand fixed as text (a state
  // machine's "if state = "word"", "if c >= "a""), compared as texts
  // where both lie: false, nothing read, when the left is not at hand
  // or the two might compare as numbers.
  bool textathand(DzValueHolder &ep, int &order);
  // textathand's comparison of the left text l: order -1, 0 or 1.
  bool textorder(DzSlice l, DzValueHolder &ep, int &order);
  // Whether the right operand suits textathand: a fixed text that no
  // comparison reads as a number, or a constant number (then the left
  // text must not read as one); its text; the left operand when it is a
  // plain variable's reference. Learnt with the constant.
  bool righttextfixed = false;
  DzSlice righttext;
  DzVariableRef *leftref = nullptr;
  // The way evaltruth takes past a constant, learnt with it: texttruth
  // (leftref against a right text that is fixed), unittruth (leftunit),
  // elementtruth, two plain variables' numbers, wordtruth,
  // or evaltruthfull.
  enum : uint8_t {
    WAY_FULL,
    WAY_TEXT,
    WAY_UNIT,
    WAY_ELEMENT,
    WAY_NUMBERS,
    WAY_WORD
  };
  uint8_t fastway = WAY_FULL;
  [[gnu::noinline]] bool texttruth(DzValueHolder &ep, bool &b);
  // The right operand when it is a plain variable's reference.
  DzVariableRef *rightref = nullptr;
  // The left operand when it is line or item k of a plain variable and
  // the right one a plain variable's reference (an insertion sort's "item
  // j of v > w"): the unit's plain digits against the variable's number
  // before the general way, by the chunk's unittruth.
  DzChunk *leftunit = nullptr;
  // The left operand when it is word k of a plain variable (see
  // DzChunk::plainword) and the right one a plain variable's reference (an
  // insertion sort on words, "word j of v > w"): the word where it lies
  // against the variable, as the general way's scr_compareathand compares
  // them, by wordtruth.
  DzChunk *leftword = nullptr;
  [[gnu::noinline]] bool wordtruth(DzValueHolder &ep, bool &b);
  // The left operand when it is an array element's reference (an
  // insertion sort's "A[j] > w") against neither a constant nor a fixed
  // text: its number read and compared as the general way would, without
  // its look for texts at hand, which an element never has.
  DzVariableRef *leftelement = nullptr;
  // Both operands plain variables' references read at hand (an insertion
  // sort's "if w <= v", WAY_NUMBERS): two numbers there compare as the
  // general way's compare would compare them, before its other looks.
  [[gnu::noinline]] bool elementtruth(DzValueHolder &ep, bool &b);
  // The operator's answer for each order, bit 0 for less, 1 for equal and
  // 2 for greater: one shift where a switch would branch.
  static uint8_t truthsof(int op);
  uint8_t truths;
  int8_t rightconstant = -1;  // whether the right operand is one
  double rightnumber = 0.0;   // its number when it is
  // Around the constant, well beyond the tolerance of scr_comparenumbers:
  // a number below below is less, one above above greater, each known by
  // one comparison; only those between need the tolerance's arithmetic.
  double below = 0.0, above = 0.0;
  int orderofconstant(double a) const {
    if (a < below)
      return -1;
    if (a > above)
      return 1;
    return scr_comparenumbers(a, rightnumber);
  }
  // How the left operand's number is at hand, learnt with rightconstant
  // (see DzArithmetic::leftway).
  uint8_t leftway = 0;
  double leftnumber = 0.0;
};
class DzLess : public DzComparison {
public:
  DzLess() : DzComparison(14, 283) {}
};
class DzLessOrEqual : public DzComparison {
public:
  DzLessOrEqual() : DzComparison(15, 282) {}
};
class DzGreaterOrEqual : public DzComparison {
public:
  DzGreaterOrEqual() : DzComparison(16, 234) {}
};
class DzGreater : public DzComparison {
public:
  DzGreater() : DzComparison(17, 235) {}
};
class DzInequality : public DzComparison {
public:
  DzInequality() : DzComparison(19, 338) {}
};
class DzEquality : public DzComparison {
public:
  DzEquality() : DzComparison(20, 181) {}
};

// "contains": whether the right text occurs in the left text.
class DzContains : public DzExpression {
public:
  bool eval(DzValueHolder &ep) override;
};

// Forms of "is".
enum DzIsForm : uint8_t {
  IS_AMONG = 1,
  IS_NOT_AMONG = 2,
  IS_IS = 3,
  IS_IN = 4,
  IS_NOT = 5,
  IS_NOT_IN = 6,
  IS_WITHIN = 7,
  IS_NOT_WITHIN = 8,
};

// Type words of "is a" (codes of the type-word sub-table).
enum DzIsType : uint8_t {
  IV_UNDEFINED = 0,
  IV_COLOR = 2,
  IV_DATE = 3,
  IV_INTEGER = 4,
  IV_LOGICAL = 5,
  IV_NUMBER = 6,
  IV_POINT = 7,
  IV_RECT = 8,
};

// "is", "is not", "is in", "is among", "is within", "is a".
class DzIs : public DzExpression {
public:
  // Reads "not", "in", "within", "a" type, "among" chunks; PS_BREAK when
  // it took the type word (the left operand becomes its only operand).
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  bool evaltruth(DzValueHolder &ep, bool &b) override;
  uint8_t form = IS_IS;
  uint8_t valid = IV_UNDEFINED;
  int32_t delimiter = 0;  // chunk type of "among"

private:
  // "is", "is not", "is in", "is not in" with a text at hand on the left
  // and a literal on the right: compared where the texts lie.
  bool evalfixed(DzValueHolder &ep, bool &b);
  bool fixedanswer(DzSlice l, bool casesensitive) const;
  bool invariable(DzValueHolder &ep, bool &b);
  // evaltruth past its first answer.
  [[gnu::noinline]] bool evaltruthslow(DzValueHolder &ep, bool &b);
  // How the right operand suits evalfixed (-1: not learnt yet).
  enum : int8_t { NOT_FIXED, FIXED_TEXT, FIXED_INTEGER };
  int8_t fixedright = -1;
  DzSlice righttext;  // its text when it does
  // The bytes of righttext for "is in" with one character on the left, as
  // bits: [0] as written, [1] with both cases of each letter (A-Z fold).
  uint32_t rightbytes[2][8] = {};
  // The left operand when it is a plain variable's reference, read
  // without a call through the node; worked out with fixedright.
  DzVariableRef *leftref = nullptr;
  // "is in" a plain variable's text ("c is in letters"): the right
  // operand's reference, read where its text lies; worked out with
  // fixedright.
  DzVariableRef *rightref = nullptr;
  // The variable and stamp whose text rightbytes holds for rightref (a
  // text read twice unchanged gets them: a loop's character classes).
  const DzVariable *bytesof = nullptr;
  uint64_t bytesstamp = 0;
  bool bytesready = false;
};

// Kinds of "there is a".
enum DzThereKind : uint8_t {
  TK_NONE = 0,
  TK_FOLDER = 1,
  TK_FILE = 2,
  TK_PROCESS = 3,
  TK_URL = 4,  // tests for a folder of that path, as the directory kinds
};

// "there is [not] a file/folder/process/url x" or an object reference;
// "there is no x" is "there is not a x".
class DzThere : public DzExpression {
public:
  ~DzThere() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  uint8_t form = IS_IS;
  uint8_t kind = TK_NONE;
  DzChunk *object = nullptr;  // owned
};

// Whether the holder's value is "true" (any case); a number is formatted.
bool dz_istrue(DzValueHolder &ep);

#endif
