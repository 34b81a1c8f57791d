// find, and mark and unmark of cards: one card, all cards, the cards where
// a condition holds, or the cards where a find succeeds. The walks over
// the cards are the stack's.
#ifndef DZ_COMMANDS_FIND_H
#define DZ_COMMANDS_FIND_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

// find [normal|whole|word|chars|string] text [in field]
class DzFind : public DzStatement {
public:
  ~DzFind() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  int mode = 1;
  DzExpression *text = nullptr;
  DzChunk *field = nullptr;
};

// mark|unmark card | all cards | cards where condition
//   | cards by finding [mode] text [in field]
class DzCardMark : public DzStatement {
public:
  explicit DzCardMark(bool m) : mark(m) {}
  ~DzCardMark() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExpression *condition = nullptr;
  DzExpression *text = nullptr;
  DzChunk *field = nullptr;
  DzChunk *card = nullptr;
  int mode = 1;
  bool mark;
};

class DzMark : public DzCardMark {
public:
  DzMark() : DzCardMark(true) {}
};

class DzUnmark : public DzCardMark {
public:
  DzUnmark() : DzCardMark(false) {}
};

extern const DzStatementTable Dzfindstatements;

#endif
