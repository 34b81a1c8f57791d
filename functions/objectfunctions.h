// Functions that describe the engine's stacks and objects as text: the
// main, open and front stacks, the button whose menu opened last, the
// controls being moved, the height of an object's formatted text,
// whether a point lies within an object, and the names of all properties.
#ifndef DZ_FUNCTIONS_OBJECTFUNCTIONS_H
#define DZ_FUNCTIONS_OBJECTFUNCTIONS_H

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

class DzChunk;

// The short names of the main stacks, one a line.
class DzMainStacks : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

// The open stacks (not menus) front to back: openStacks (also windows)
// gives their short names, stacks their file names.
class DzOpenStacks : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzStacks : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

// topStack (also currentWindow, topWindow): the long name of the front
// stack, or of the n-th open stack; empty when there is none.
class DzTopStack : public DzFunction {
public:
  ~DzTopStack() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

private:
  DzExpression *index = nullptr;  // owned; none when absent
};

// menuObject (also menuButton): the name of the button whose menu opened
// last; menus: always empty.
class DzMenuObject : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzMenus : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

// The long ids of the controls being moved, one a line.
class DzMovingControls : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

// The formattedHeight of the object.
class DzTextHeightSum : public DzFunction {
public:
  ~DzTextHeightSum() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;

private:
  DzChunk *object = nullptr;  // owned
};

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

// Every property keyword, one a line, in table order.
class DzPropertyNames : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

extern const DzFunctionTable Dzobjectfunctions;

#endif
