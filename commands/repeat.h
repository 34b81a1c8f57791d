// The repeat structure in all its forms: forever, a count, until, while,
// for each chunk of a container, and with a loop variable counting up or
// down by a step.
#ifndef DZ_COMMANDS_REPEAT_H
#define DZ_COMMANDS_REPEAT_H

#include "interpreter/statement.h"

enum : uint16_t {
  // parse errors
  PE_REPEAT_STATEMENT = 319,
  PE_REPEAT_MAIN = 320,
  PE_REPEAT_EOF_BARE = 321,
  PE_REPEAT_NOTHING = 322,
  PE_REPEAT_EOF = 323,
  PE_REPEAT_STRUCTURE = 325,
  PE_REPEAT_BODY_EOF = 326,
  PE_REPEAT_END_EXP = 327,
  PE_REPEAT_START_EXP = 328,
  PE_REPEAT_VARIABLE = 330,
  PE_REPEAT_DOWN_TO = 331,
  PE_REPEAT_NO_EQUAL = 332,
  PE_REPEAT_IN = 333,
  PE_REPEAT_NOT_A_WORD = 334,
  PE_REPEAT_EQUAL = 335,
  PE_REPEAT_TO = 337,
  PE_REPEAT_NO_VARIABLE = 338,
  PE_REPEAT_END = 339,
  // execution errors
  EE_REPEAT_ABORT = 488,
  EE_REPEAT_CONTAINER = 489,
  EE_REPEAT_STATEMENT = 490,
  EE_REPEAT_UNTIL = 491,
  EE_REPEAT_WHILE = 492,
  EE_REPEAT_END = 493,
  EE_REPEAT_START = 494,
  EE_REPEAT_STEP = 495,
  EE_REPEAT_VARIABLE = 496,
};

// Repeat forms (the codes of the repeat words).
enum : uint8_t {
  RF_FOR = 2,
  RF_FOREVER = 3,
  RF_UNTIL = 5,
  RF_WHILE = 6,
  RF_WITH = 7,
};

// Chunk kinds of "for each" (the codes of the unit words).
enum : uint8_t {
  RC_CHAR = 1,
  RC_ITEM = 6,
  RC_LINE = 7,
  RC_TOKEN = 10,
  RC_WORD = 11,
  RC_ELEMENT = 16,
};

class DzRepeat : public DzStatement {
public:
  ~DzRepeat() override;
  DzParseStatus parse(DzScanner &sp) override;
  // for each walks one private copy of the container by position and hands
  // the loop variable slices of it: no splitting ahead, linear in the
  // container's size.
  DzExecStatus exec(DzValueHolder &ep) override;

  uint8_t form = RF_FOREVER;
  uint8_t chunk = 0;  // for each: RC_ kind; 0 for a count
  DzExpression *start = nullptr;
  DzExpression *main = nullptr;  // count, condition, container or end
  DzVariableRef *variable = nullptr;
  DzExpression *stepexp = nullptr;
  double step = 0.0;
  DzStatement *body = nullptr;

private:
  DzParseStatus parsebody(DzScanner &sp);
  DzExecStatus execeach(DzValueHolder &ep);
  DzExecStatus execwith(DzValueHolder &ep);
  DzExecStatus execwhile(DzValueHolder &ep);
  // One run of the body, mapped for the loop: ES_NORMAL to go on,
  // ES_EXIT_REPEAT to stop normally, anything else to return.
  DzExecStatus iterate(DzValueHolder &ep) { return iterate(ep, body); }
  DzExecStatus iterate(DzValueHolder &ep, DzStatement *head);
  DzExecStatus attend(DzValueHolder &ep);
};

#endif
