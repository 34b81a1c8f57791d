// The replace command: every occurrence of a text in a container is
// replaced by another text.
#ifndef DZ_COMMANDS_REPLACE_H
#define DZ_COMMANDS_REPLACE_H

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;

// replace old [with] new [in] container
class DzReplace : public DzStatement {
public:
  ~DzReplace() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExpression *oldtext = nullptr;
  DzExpression *newtext = nullptr;
  DzChunk *container = nullptr;
};

// Replaces every occurrence of needle in the holder's text by replacement,
// left to right, never matching inside inserted text; the needle must not
// be empty. Bytes compare through tolower unless casesensitive. False
// (the text unchanged) when the result would be too long for a text.
bool util_replace_all(DzValueHolder &ep, DzSlice needle, DzSlice replacement,
                      bool casesensitive);

extern const DzStatementTable Dzreplacecommands;

#endif
