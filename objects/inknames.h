// The ink names: how scripts name the ways a source pixel combines with
// the pixel beneath it (the ink property of objects, the drawing inks).
#ifndef DZ_OBJECTS_INKNAMES_H
#define DZ_OBJECTS_INKNAMES_H

// Number of inks; ink numbers run from 0 to 49.
constexpr int Dzinkcount = 50;

// The ink names as scripts write them, by ink number, then "undefined".
extern const char *const Dzinknames[Dzinkcount + 1];

#endif
