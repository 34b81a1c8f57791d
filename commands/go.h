// The go command: to a card of the default stack or another stack, by
// ordinal, number, name or id, within a background, among marked cards,
// through the recent cards, to the home or help stack, or to a stack given
// as the text of a whole stack file; in a window mode, invisibly, or in the
// window of another stack. The card change itself is the stack's.
#ifndef DZ_COMMANDS_GO_H
#define DZ_COMMANDS_GO_H

#include <cstdint>
#include <optional>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"
#include "interpreter/types.h"

class DzCard;
class DzStack;
struct DzChunkPart;

// The go words: parts that move through the recent cards or name the home
// and help stacks.
enum : int32_t {
  GO_START = 1,
  GO_BACK = 2,
  GO_FORTH = 3,
  GO_FINISH = 4,
  GO_HOME = 5,
  GO_HELP = 6,
};

class DzGo : public DzStatement {
public:
  ~DzGo() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  // Where the parse of the object words stands.
  struct Progress {
    bool nothingyet = true;  // no name since the last "of"
    int32_t pending = 0;     // an ordinal waiting for its object word
    int32_t lasttype = 0;    // the last object word's type
  };
  // What a parsing step leaves: more words, the end of go, or a failure
  // already recorded.
  enum Step : uint8_t { GO_MORE, GO_DONE, GO_FAILED };

  bool parsed() const {
    return stacks != nullptr || background != nullptr || card != nullptr;
  }
  static Step failed(DzScanner &sp, uint16_t code);
  DzParseStatus parsecardexpression(DzScanner &sp);
  DzParseStatus parsemotion(DzScanner &sp, uint16_t code);
  Step parseobject(DzScanner &sp, int32_t type, Progress &at);
  DzParseStatus parsemode(DzScanner &sp);
  DzParseStatus parsewindow(DzScanner &sp);
  void settlepending(Progress &at);
  // Files a new part by its object type; false for a type go cannot use.
  bool addpart(DzChunkPart *part);
  // The card a part of the stack names, or none after putting the failure
  // into the result; error after a recorded execution error.
  bool findcard(DzValueHolder &ep, DzStack *stack, DzCard *&card, bool &done,
                DzExecStatus &status);
  // exec's steps, part by part (commands/go.cpp): each answers the
  // command's status when it ends the trip, nothing when the trip goes on.
  struct Trip;
  DzExecStatus noway(DzStack *stack);
  std::optional<DzExecStatus> findstack(DzValueHolder &ep, Trip &t);
  std::optional<DzExecStatus> findbackground(DzValueHolder &ep, Trip &t);
  std::optional<DzExecStatus> findtarget(DzValueHolder &ep, Trip &t);
  std::optional<DzExecStatus> findwindow(DzValueHolder &ep, Trip &t);
  DzExecStatus arrive(Trip &t);

  DzChunkPart *background = nullptr;
  DzChunkPart *stacks = nullptr;  // outermost first
  DzChunkPart *card = nullptr;
  DzExpression *window = nullptr;
  uint16_t mode = 16;  // none given: the stack's own
  bool marked = false;
  bool visible = true;
  bool thiswindow = false;
};

// A stack from a value (used for stack parts and card values): a value
// holding a whole stack file is read into a new stack; otherwise by altId
// (byid) or name from the default stack, and, unless forcard, the value as
// an object reference, whose card (if any) goes into card. None after
// putting the reason into the result where the lookup gives one.
DzStack *go_stackfromvalue(DzValueHolder &ep, bool byid, bool forcard,
                           DzCard *&card);

extern const DzStatementTable Dzgostatements;

#endif
