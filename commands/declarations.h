// The declarations global, local and constant. They do their work while
// they are parsed, entering the names into the handler (or, at script
// level, into the handler list); running them does nothing.
#ifndef DZ_COMMANDS_DECLARATIONS_H
#define DZ_COMMANDS_DECLARATIONS_H

#include "interpreter/statement.h"

// Parse errors of the declarations.
enum : uint16_t {
  PE_CONSTANT_VALUE = 56,  // missing or bad value of a constant
  PE_CONSTANT_NO_EQUAL = 57,
  PE_GLOBAL_NAME = 148,
  PE_LOCAL_VALUE = 218,     // missing or bad initial value of a local
  PE_LOCAL_NAME = 219,      // a bad name, or the variable cannot be made
  PE_LOCAL_DECLARED = 220,  // declared already, or a global's name
};

class DzGlobal : public DzStatement {
public:
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  bool declaresonly() const override { return true; }
};

// local and constant; constant is set by the statement factory.
class DzDeclaration : public DzStatement {
public:
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  bool declaresonly() const override { return true; }
  uint8_t constant = 0;
};

class DzLocal : public DzDeclaration {};

class DzConstantStatement : public DzDeclaration {
public:
  DzConstantStatement() { constant = 1; }
};

#endif
