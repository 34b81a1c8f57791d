// Functions that report the pointer, its buttons, the last click, the drag
// and drop under way and the keyboard's state as the display has them when they are evaluated, and
// turn screen points into card points and back.
#ifndef DZ_FUNCTIONS_POINTER_H
#define DZ_FUNCTIONS_POINTER_H
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

class DzChunk;

// the mouse, mouse(n): "down" or "up" of a button (none: any button).
class DzMouse : public DzFunction {
public:
  ~DzMouse() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

private:
  DzExpression *which = nullptr;
};

// localLoc(point): a screen point in the default stack's card.
class DzLocalLoc : public DzFunction {
public:
  ~DzLocalLoc() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

private:
  DzExpression *point = nullptr;
};

// globalLoc(point): a point of the default stack's card on the screen.
class DzGlobalLoc : public DzFunction {
public:
  ~DzGlobalLoc() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

private:
  DzExpression *point = nullptr;
};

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

// The functions without parameters.
#define DZ_POINTER_FUNCTION(name)                                              \
  class name : public DzFunction {                                             \
  public:                                                                      \
    bool eval(DzValueHolder &ep) override;                                     \
  };
DZ_POINTER_FUNCTION(DzMouseClick)
DZ_POINTER_FUNCTION(DzMouseH)
DZ_POINTER_FUNCTION(DzMouseV)
DZ_POINTER_FUNCTION(DzMouseLoc)
DZ_POINTER_FUNCTION(DzMouseColor)
DZ_POINTER_FUNCTION(DzMouseStack)
DZ_POINTER_FUNCTION(DzMouseControl)
DZ_POINTER_FUNCTION(DzOptionKey)
DZ_POINTER_FUNCTION(DzShiftKey)
DZ_POINTER_FUNCTION(DzCommandKey)
DZ_POINTER_FUNCTION(DzControlKey)
DZ_POINTER_FUNCTION(DzCapsLockKey)
DZ_POINTER_FUNCTION(DzKeysDown)
DZ_POINTER_FUNCTION(DzClickH)
DZ_POINTER_FUNCTION(DzClickV)
DZ_POINTER_FUNCTION(DzClickLoc)
DZ_POINTER_FUNCTION(DzClickStack)
DZ_POINTER_FUNCTION(DzDragSource)
DZ_POINTER_FUNCTION(DzDragDestination)
DZ_POINTER_FUNCTION(DzFocusedObject)
#undef DZ_POINTER_FUNCTION

extern const DzFunctionTable Dzpointerfunctions;

#endif
