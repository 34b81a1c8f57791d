// Functions that report the pointer, its buttons, the last click, the drag
// and drop under way and the keyboard's state as the display has them when they are evaluated, and
// turn screen points into card points and back.
#ifndef DZ_FUNCTIONS_POINTER_H
#define DZ_FUNCTIONS_POINTER_H
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

class DzChunk;

// intersect(object, object): "true" when the two objects' rectangles
// overlap by at least one pixel both ways (touching edges do not).
class DzIntersectFunction : public DzFunction {
public:
  ~DzIntersectFunction() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

private:
  DzChunk *first = nullptr;
  DzChunk *second = nullptr;
};

extern const DzFunctionTable Dzpointerfunctions;

#endif
