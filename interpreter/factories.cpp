/*
 * Turns numeric codes for commands, functions and operators into freshly allocated parse nodes.
 * Statement and function codes go through maker arrays that the two add functions fill, while
 * operators come from a constant table compiled in here. The arrays start out all null, so a table
 * must be added before the first script that uses its codes is parsed; until then those codes take
 * the fallback of whichever function is asked. Nothing here keeps a created node, so it belongs to
 * the caller.
 */
#include "interpreter/factories.h"

#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"
#include "interpreter/keywords.h"
#include "interpreter/operators.h"
#include "interpreter/statement.h"

namespace {

// Gives every node class the same plain function signature, so that their makers fit in one table;
// T needs a default constructor.
template <class T> DzExpression *makeexpression() { return new T; }

typedef DzStatement *(*DzStatementMaker)();
typedef DzExpression *(*DzExpressionMaker)();

// One entry per command code and per function code, filled from the
// tables that the upper layers register at start-up; a code that no table
// names makes the plain statement (commands) or the DzFunction base
// (functions).
DzStatementMaker statementmakers[128];
DzExpressionMaker functionmakers[233];

// Function codes that make a plain expression node: the template object
// words (they mean something only inside object references) and the codes
// without a word.
bool plainfunction(uint16_t code) {
  // Codes above 232 count as plain, which also keeps callers that test this first from indexing
  // past the end of functionmakers.
  return code == 0 || code > 232 || code == 94 || code == 95 || code == 170 ||
         code == 229 || (code >= 199 && code <= 210);
}

// One row per operator code, with its precedence rank.
struct DzOperatorRow {
  DzExpressionMaker make;
  int32_t rank;
};

// The row's position is the operator code, so a row inserted or moved changes the meaning of all
// codes after it.
const DzOperatorRow operatorrows[] = {
    {nullptr, RANK_OPERAND},                               // 0 ")"
    {makeexpression<DzParentheses>, RANK_PAREN_OPEN},      // 1 "("
    {makeexpression<DzNot>, RANK_UNARY},                   // 2
    {makeexpression<DzBitNot>, RANK_UNARY},                // 3
    {makeexpression<DzExponentiation>, RANK_POW},          // 4
    {makeexpression<DzThere>, RANK_UNARY},                 // 5
    {makeexpression<DzMultiplication>, RANK_MULTIPLY},     // 6
    {makeexpression<DzDivision>, RANK_MULTIPLY},           // 7
    {makeexpression<DzDiv>, RANK_MULTIPLY},                // 8
    {makeexpression<DzMod>, RANK_MULTIPLY},                // 9
    {makeexpression<DzAddition>, RANK_ADD},                // 10
    {makeexpression<DzSubtraction>, RANK_ADD},             // 11
    {makeexpression<DzConcatenation>, RANK_CONCAT},        // 12
    {makeexpression<DzSpacedConcatenation>, RANK_CONCAT},  // 13
    {makeexpression<DzLess>, RANK_COMPARE},                // 14
    {makeexpression<DzLessOrEqual>, RANK_COMPARE},         // 15
    {makeexpression<DzGreaterOrEqual>, RANK_COMPARE},      // 16
    {makeexpression<DzGreater>, RANK_COMPARE},             // 17
    {makeexpression<DzContains>, RANK_COMPARE},            // 18
    {makeexpression<DzInequality>, RANK_EQUAL},            // 19
    {makeexpression<DzEquality>, RANK_EQUAL},              // 20
    {makeexpression<DzIs>, RANK_EQUAL},                    // 21
    {makeexpression<DzBitAnd>, RANK_BITAND},               // 22
    {makeexpression<DzBitXor>, RANK_BITXOR},               // 23
    {makeexpression<DzBitOr>, RANK_BITOR},                 // 24
    {makeexpression<DzAnd>, RANK_AND},                     // 25
    {makeexpression<DzOr>, RANK_OR},                       // 26
};

}  // namespace

void factory_addstatements(const DzStatementTable &table) {
  // Codes outside 1 to 127 are skipped silently, and a later row for the same code replaces the
  // earlier one.
  for (size_t i = 0; i < table.count; i++)
    if (table.rows[i].code > 0 && table.rows[i].code < 128)
      statementmakers[table.rows[i].code] = table.rows[i].make;
}

void factory_addfunctions(const DzFunctionTable &table) {
  for (size_t i = 0; i < table.count; i++)
    if (table.rows[i].code < 233)
      functionmakers[table.rows[i].code] = table.rows[i].make;
}

DzStatement *scr_newstatement(int16_t code) {
  if (code > 0 && code < 128 && statementmakers[code] != nullptr)
    return statementmakers[code]();
  return new DzStatement;
}

// Unlike scr_newstatement, a code without a maker is a parse error at the scanner's position and
// gives null, which the caller must check for.
DzStatement *scr_newcommand(int16_t code, const DzScanner &sp) {
  if (code > 0 && code < 128 && statementmakers[code] != nullptr)
    return statementmakers[code]();
  Dzparseerrors.adderror(PE_NOT_BUILT, sp);
  return nullptr;
}

// True for plain codes too, although they have no function behind them.
bool scr_hasfunction(uint16_t code) {
  return plainfunction(code) || functionmakers[code] != nullptr;
}

DzExpression *scr_newfunction(uint16_t code) {
  // Tested before the array, so a maker registered for a plain code is never used.
  if (plainfunction(code))
    return new DzExpression;
  if (functionmakers[code] != nullptr)
    return functionmakers[code]();
  return new DzFunction;
}

DzExpression *scr_newoperator(uint16_t code) {
  const size_t n = sizeof(operatorrows) / sizeof(operatorrows[0]);
  if (code >= n || operatorrows[code].make == nullptr)
    return new DzExpression;
  DzExpression *node = operatorrows[code].make();
  // The constructor leaves RANK_OPERAND unless the class sets its own; the parser places operators
  // by this rank. Code 6 gets 11 and code 10 gets 10, so multiplication binds tighter than
  // addition.
  node->rank = operatorrows[code].rank;
  return node;
}
