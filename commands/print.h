// The print command: prints cards of a stack into the print job, one card
// a place on the pages (the printer lays them out), optionally only a part
// of each card and optionally scaled into a rectangle of the page, or ends
// the current page (print break). A job opened by open printing stays open
// until close printing; otherwise each print command is a job of its own.
#ifndef DZ_COMMANDS_PRINT_H
#define DZ_COMMANDS_PRINT_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"
#include "interpreter/types.h"

class DzChunk;
class DzExpression;
class DzCard;
class DzStack;

// Errors of print.
enum : uint16_t {
  PE_PRINT_OBJECT = 285,  // no object, or no cards after all / marked
  PE_PRINT_FROM = 286,
  PE_PRINT_INTO = 287,
  PE_PRINT_NOTO = 288,
  PE_PRINT_TO = 289,
  EE_PRINT_FROMTO = 403,
  EE_PRINT_COUNT = 404,
  EE_PRINT_INTO = 405,
  EE_PRINT_FAILED = 407,
  EE_PRINT_POINT = 408,
  EE_PRINT_RECT = 409,
  EE_PRINT_KIND = 410,
  EE_PRINT_NOTOPEN = 411,
  EE_PRINT_OBJECT = 412,
};

// Forms of print.
enum : uint8_t {
  PRINT_ALL = 1,
  PRINT_BREAK = 2,
  PRINT_CARD = 3,
  PRINT_MARKED = 4,
  PRINT_COUNT = 5,
};

// print card [<card>] | print <stack> | print all cards | print marked
// cards | print <n> cards | print break, each card form with [from p1 to
// p2] [into [rect] r]
class DzPrint : public DzStatement {
public:
  ~DzPrint() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  uint8_t form = PRINT_CARD;
  DzChunk *object = nullptr;  // the card, stack or count; owned
  DzExpression *from = nullptr, *to = nullptr, *into = nullptr;  // owned
};

// Prints cards of the stack: form PRINT_ALL (every counted card from the
// current one), PRINT_CARD (count cards from the card, or the current
// one), PRINT_MARKED (the marked cards from the first marked one) or
// PRINT_COUNT (count cards from the current one); the part of each card
// (none: the whole card), scaled into the page rectangle when one is
// given. Each card is made current with messages locked; the card that
// was current is current again at the end. 0 when done, 2 for another
// form.
int print_cards(DzStack *stack, uint8_t form, uint32_t count, DzCard *card,
                const DzRect *part, const DzRect *into);

extern const DzStatementTable Dzprintstatements;

#endif
