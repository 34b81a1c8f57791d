// Functions that describe the engine's stacks and objects as text: the
// main, open and front stacks, the button whose menu opened last, the
// controls being moved, the height of an object's formatted text,
// whether a point lies within an object, and the names of all properties.
#ifndef DZ_FUNCTIONS_OBJECTFUNCTIONS_H
#define DZ_FUNCTIONS_OBJECTFUNCTIONS_H

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

class DzChunk;

// within(object, point): "true" when the point lies within the object.
class DzWithin : public DzFunction {
public:
  ~DzWithin() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

private:
  DzChunk *object = nullptr;      // owned
  DzExpression *point = nullptr;  // owned
};

extern const DzFunctionTable Dzobjectfunctions;

#endif
