// The convert command: rewrites a date or time from one form into another,
// in place when the operand is a container, otherwise into "it".
//   convert x [from <forms>] to <forms>
// where <forms> is one or two parts joined by "and": an optional
// "english" or "system", an optional adjective and "date" or "time", or
// "seconds" or "dateItems" alone.
#ifndef DZ_COMMANDS_CONVERT_H
#define DZ_COMMANDS_CONVERT_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

enum : uint16_t {
  // parse errors
  PE_CONVERT_AND = 58,      // "and" before a date or time word
  PE_CONVERT_VALUE = 59,    // the operand
  PE_CONVERT_NOFORM = 60,   // no form word
  PE_CONVERT_NOTFORM = 61,  // a word that is no form word
  PE_CONVERT_NOTO = 62,     // no "to"
  // execution errors
  EE_CONVERT_VALUE = 122,  // the operand
  EE_CONVERT_STORE = 123,  // storing the result; token: the value
};

class DzConvert : public DzStatement {
public:
  ~DzConvert() override;
  DzParseStatus parse(DzScanner &sp) override;
  // Puts "invalid date" into the result when the value is no date; the
  // operand is then left as it was.
  DzExecStatus exec(DzValueHolder &ep) override;
  // Reads one form phrase into form1 and form2 (0: none).
  DzParseStatus parseform(DzScanner &sp, int32_t &form1, int32_t &form2);

  DzChunk *container = nullptr;        // owned; none with an expression
  DzVariableRef *variable = nullptr;   // the container's, when it is one
  DzExpression *expression = nullptr;  // owned
  DzVariableRef *it = nullptr;         // owned; with the expression
  int32_t fromform1 = 0;
  int32_t fromform2 = 0;
  int32_t toform1 = 0;
  int32_t toform2 = 0;
};

extern const DzStatementTable Dzconvertstatements;

#endif
