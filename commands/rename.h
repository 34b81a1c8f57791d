// The rename command, which renames a file or folder, and the revert
// command, which throws away the front stack's unsaved changes by reading
// its main stack again from its file.
#ifndef DZ_COMMANDS_RENAME_H
#define DZ_COMMANDS_RENAME_H

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzExpression;

// rename [file] [folder|directory] path [to] newpath
class DzRename : public DzStatement {
public:
  ~DzRename() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExpression *source = nullptr;       // owned
  DzExpression *destination = nullptr;  // owned
};

// revert
class DzRevert : public DzStatement {
public:
  DzExecStatus exec(DzValueHolder &ep) override;
};

extern const DzStatementTable Dzrenamestatements;

#endif
