#include "functions/screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"

bool DzScreenRect::eval(DzValueHolder &ep) {
  sys_getscreenrects(ep, false, all);
  return true;
}

// The centre of the main screen, halves by integer division.
bool DzScreenLoc::eval(DzValueHolder &ep) {
  ep.setempty();
  const DzScreenRec *screens = nullptr;
  if (Dzscreen->getscreens(screens) == 0 || screens == nullptr)
    return true;
  const DzRect &r = screens[0].bounds;
  char buf[32];
  snprintf(buf, sizeof buf, "%d,%d", r.x + r.width / 2, r.y + r.height / 2);
  ep.copystring(buf, (uint32_t)strlen(buf));
  return true;
}

bool DzScreenDepth::eval(DzValueHolder &ep) {
  ep.setnumber(Dzscreen->getdepth());
  return true;
}

bool DzScreenColors::eval(DzValueHolder &ep) {
  ep.setnumber(std::ldexp(1.0, Dzscreen->getdepth()));
  return true;
}

bool DzScreenType::eval(DzValueHolder &ep) {
  static const char *const names[] = {"StaticGray",  "GrayScale",
                                      "StaticColor", "PseudoColor",
                                      "TrueColor",   "DirectColor"};
  uint16_t type = Dzscreen->getscreentype();
  ep.setstring(DzSlice::fromcstr(type < 6 ? names[type] : ""));
  return true;
}

bool DzScreenName::eval(DzValueHolder &ep) {
  const char *name = Dzscreen->getdisplayname();
  ep.setstring(DzSlice::fromcstr(name != nullptr ? name : ""));
  return true;
}

bool DzScreenVendor::eval(DzValueHolder &ep) {
  ep.setempty();
  Dzscreen->getvendorname(ep);
  return true;
}

// ---- Factory rows -------------------------------------------------------------

static DzExpression *make_screenrect() { return new DzScreenRect(false); }
static DzExpression *make_screenrects() { return new DzScreenRect(true); }

static const DzFunctionRow rows[] = {
    {F_SCREENRECT, make_screenrect},
    {F_SCREENRECTS, make_screenrects},
    {F_SCREENLOC, factory_makefunction<DzScreenLoc>},
    {F_SCREENDEPTH, factory_makefunction<DzScreenDepth>},
    {F_SCREENCOLORS, factory_makefunction<DzScreenColors>},
    {F_SCREENTYPE, factory_makefunction<DzScreenType>},
    {F_SCREENNAME, factory_makefunction<DzScreenName>},
    {F_SCREENVENDOR, factory_makefunction<DzScreenVendor>},
};
const DzFunctionTable Dzscreenfunctions = {rows, sizeof rows / sizeof rows[0]};
