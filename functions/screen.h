// Functions that describe the screens through the display: their
// rectangles, centre, depth, colours, type, name and vendor.
#ifndef DZ_FUNCTIONS_SCREEN_H
#define DZ_FUNCTIONS_SCREEN_H
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

// screenRect (the main screen) and screenRects (every screen).
class DzScreenRect : public DzFunction {
public:
  explicit DzScreenRect(bool all) : all(all) {}
  bool eval(DzValueHolder &ep) override;

private:
  bool all;
};
class DzScreenLoc : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzScreenDepth : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzScreenColors : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzScreenType : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzScreenName : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzScreenVendor : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

extern const DzFunctionTable Dzscreenfunctions;

#endif
