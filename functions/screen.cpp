/*
 * Answers script questions about the screens by asking Dzscreen at each call and writing the
 * result into the holder. Each evaluator is wrapped in a definition by fn_noparams, and the table
 * at the end ties that definition to its F_ code. The evaluators keep no state and return true
 * even when there is nothing to report, so a script then gets an empty value, not an error.
 */
#include "functions/screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"

// screenRect (the main screen) and screenRects (every screen).
template <bool all>
static bool evalscreenrect(DzRowFunction &, DzValueHolder &ep) {
  sys_getscreenrects(ep, false, all);
  return true;
}

// The centre of the main screen, halves by integer division.
static bool evalscreenloc(DzRowFunction &, DzValueHolder &ep) {
  // Emptied first, so the early return without screens leaves no old value behind.
  ep.setempty();
  const DzScreenRec *screens = nullptr;
  if (Dzscreen->getscreens(screens) == 0 || screens == nullptr)
    return true;
  const DzRect &r = screens[0].bounds;
  char buf[32];
  // The origin is added because a screen need not start at 0,0; 1366 by 769 at 0,0 gives
  // "683,384".
  snprintf(buf, sizeof buf, "%d,%d", r.x + r.width / 2, r.y + r.height / 2);
  ep.copystring(buf, (uint32_t)strlen(buf));
  return true;
}

static bool evalscreendepth(DzRowFunction &, DzValueHolder &ep) {
  ep.setnumber(Dzscreen->getdepth());
  return true;
}

static bool evalscreencolors(DzRowFunction &, DzValueHolder &ep) {
  // Two to the power of the depth, as a double: depth 32 gives 4294967296, too large for 32 bits.
  ep.setnumber(std::ldexp(1.0, Dzscreen->getdepth()));
  return true;
}

static bool evalscreentype(DzRowFunction &, DzValueHolder &ep) {
  // Indexed by the display's type code, so the order matters: 4 gives TrueColor, and 6 or more
  // gives empty text.
  static const char *const names[] = {"StaticGray",  "GrayScale",
                                      "StaticColor", "PseudoColor",
                                      "TrueColor",   "DirectColor"};
  uint16_t type = Dzscreen->getscreentype();
  ep.setstring(DzSlice::fromcstr(type < 6 ? names[type] : ""));
  return true;
}

static bool evalscreenname(DzRowFunction &, DzValueHolder &ep) {
  const char *name = Dzscreen->getdisplayname();
  ep.setstring(DzSlice::fromcstr(name != nullptr ? name : ""));
  return true;
}

static bool evalscreenvendor(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  Dzscreen->getvendorname(ep);
  return true;
}

// ---- Factory rows -------------------------------------------------------------

template <bool all>
const DzFunctionDef screenrectdef = fn_noparams(evalscreenrect<all>);

// Named objects, because fn_makerow takes each definition as a template argument.
static const DzFunctionDef screenlocdef = fn_noparams(evalscreenloc);
static const DzFunctionDef screendepthdef = fn_noparams(evalscreendepth);
static const DzFunctionDef screencolorsdef = fn_noparams(evalscreencolors);
static const DzFunctionDef screentypedef = fn_noparams(evalscreentype);
static const DzFunctionDef screennamedef = fn_noparams(evalscreenname);
static const DzFunctionDef screenvendordef = fn_noparams(evalscreenvendor);

static const DzFunctionRow rows[] = {
    {F_SCREENRECT, fn_makerow<screenrectdef<false>>},
    {F_SCREENRECTS, fn_makerow<screenrectdef<true>>},
    {F_SCREENLOC, fn_makerow<screenlocdef>},
    {F_SCREENDEPTH, fn_makerow<screendepthdef>},
    {F_SCREENCOLORS, fn_makerow<screencolorsdef>},
    {F_SCREENTYPE, fn_makerow<screentypedef>},
    {F_SCREENNAME, fn_makerow<screennamedef>},
    {F_SCREENVENDOR, fn_makerow<screenvendordef>},
};
const DzFunctionTable Dzscreenfunctions = {rows, sizeof rows / sizeof rows[0]};
