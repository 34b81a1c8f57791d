// The delete command (also written "clear"): removes text chunks or
// objects, a variable or array element, a file, a folder or a URL.
#ifndef DZ_COMMANDS_DELETE_H
#define DZ_COMMANDS_DELETE_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;
class DzExpression;
class DzVariableRef;

// Errors of delete.
enum : uint16_t {
  PE_DELETE_PATH = 77,      // the path or URL is no expression
  PE_DELETE_VARIABLE = 78,  // the named variable does not exist
  EE_DELETE_FILES = 143,    // files refused (secure mode) or bad path
  EE_DELETE_CHUNK = 144,    // a chunk cannot be deleted
};

// delete [chunk [, chunk ...]]
// delete local|global|variable|var|constant name [[index]]
// delete file path; delete folder|directory path; delete url url
class DzDelete : public DzStatement {
public:
  ~DzDelete() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *expression = nullptr;  // path or URL
  DzChunk *targets = nullptr;          // chained through next
  DzVariableRef *variable = nullptr;
  bool isfolder = false;
  bool isurl = false;

private:
  DzParseStatus parsetargets(DzScanner &sp);
  DzExecStatus execfile(DzValueHolder &ep);
  DzExecStatus execurl(DzValueHolder &ep);
};

extern const DzStatementTable Dzdeletecommands;

#endif
