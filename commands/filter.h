// The filter command: keeps the lines of a container that match a
// wildcard pattern ("*" any run, "?" one character, "[...]" a class), or
// with "without" those that do not. Empty lines are dropped.
#ifndef DZ_COMMANDS_FILTER_H
#define DZ_COMMANDS_FILTER_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"
#include "interpreter/types.h"

class DzChunk;
class DzExpression;

enum : uint16_t {
  PE_FILTER_BAD_CONTAINER = 127,
  PE_FILTER_BAD_PATTERN = 128,
  EE_FILTER_BAD_CONTAINER = 206,
  EE_FILTER_BAD_PATTERN = 207,
  EE_FILTER_CANT_SET = 208,
};

// filter CONTAINER [with] [without] PATTERN
class DzFilter : public DzStatement {
public:
  ~DzFilter() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzChunk *container = nullptr;
  DzExpression *pattern = nullptr;
  bool without = false;
};

// Whether the whole line matches the whole pattern; letters outside
// classes compare without case unless casesensitive.
bool cmd_wildcardmatch(DzSlice line, DzSlice pattern, bool casesensitive);

extern const DzStatementTable Dzfilterstatements;

#endif
