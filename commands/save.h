// The save command: writes a stack's family to its file, or to the file
// named after "as", once the scripts let the "saveStackRequest" message
// pass.
#ifndef DZ_COMMANDS_SAVE_H
#define DZ_COMMANDS_SAVE_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;
class DzExpression;

// Errors of save.
enum : uint16_t {
  PE_SAVE_STACK = 355,     // the stack reference does not parse
  PE_SAVE_FILE = 356,      // the file name expression does not parse
  EE_SAVE_FILE = 517,      // the file name expression fails
  EE_SAVE_SECURE = 518,    // files are disabled
  EE_SAVE_NO_STACK = 519,  // the stack is not found
  EE_SAVE_NOT_STACK = 520,
};

// save stack [as file]
class DzSave : public DzStatement {
public:
  ~DzSave() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzChunk *target = nullptr;
  DzExpression *filename = nullptr;
};

extern const DzStatementTable Dzsavecommands;

#endif
