// Functions of the running handler and the message state: param,
// paramCount, params, result, me, target, variableNames, localNames,
// waitDepth, pendingMessages; and the two that run text in a handler's context:
// value (an expression) and merge (the [[expression]] and <?statements?>
// sections of a text).
#ifndef DZ_FUNCTIONS_CONTEXT_H
#define DZ_FUNCTIONS_CONTEXT_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

class DzChunk;
class DzHandler;

// Errors of these functions.
enum : uint16_t {
  PE_ME_THE = 242,
  PE_MERGE = 244,
  PE_PARAM = 266,
  PE_VALUE_EXPRESSION = 440,
  PE_VALUE_OBJECT = 441,
  EE_MERGE = 310,
  EE_PARAM_FETCH = 381,
  EE_PARAM_INDEX = 382,
  EE_VALUE_SOURCE = 617,
  EE_VALUE_EVAL = 618,  // token: the text that failed
  EE_VALUE_OBJECT = 619,
};

// value(expression [, object]) and "the value of x": the expression's
// text evaluated in the object's context, else in the handler the node was
// parsed in (or the running one).
class DzValue : public DzFunction {
public:
  ~DzValue() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  DzExpression *source = nullptr;
  DzChunk *object = nullptr;     // none: the handler's own context
  DzHandler *handler = nullptr;  // not owned

private:
  DzHandler *gethandler(const DzValueHolder &ep) const;
};

// "me": the running object's text (fields, buttons) or name. Reads no
// list, and has no "the" form.
class DzMe : public DzFunction {
public:
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
};

// "target", "the target" and "target()": the target's name; the bare word
// gives the text of a field.
class DzTarget : public DzFunction {
public:
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  bool bare = false;  // "target" without "the" and without "()"
};

// Replaces the [[expression]] and <?statements?> sections of the holder's
// text by their values in the handler's context (a section that fails
// stays as written; errors are suppressed). The holder keeps the result.
void context_merge(DzValueHolder &ep, DzHandler *handler, uint16_t line,
                   uint16_t column);

// The node classes of these functions, for the function factory.
extern const DzFunctionTable Dzcontextfunctions;

#endif
