// A stack's externals: the packages loaded from the list of its externals
// property (the loader is platform/externals.h), and the
// engine's table of callbacks that every package is given. The stack
// operations themselves (DzStack::loadexternals, callexternal,
// unloadexternals) are defined with this state in objects/externals.cpp.
#ifndef DZ_OBJECTS_EXTERNALS_H
#define DZ_OBJECTS_EXTERNALS_H

#include <string>
#include <vector>

#include "platform/externals.h"
#include "platform/globaltable.h"

struct DzStackExternals {
  std::vector<DzExternalPackage> packages;
  void (*idlefunc)(void) = nullptr;  // registered by a package, or none
  bool idle = false;                 // the idle function is called
};

// The callbacks handed to every package, in slot order.
extern const DzXCallback Dzexternalcallbacks[EXT_CALLBACKS];

// The externals' table holds only file-private rows (the stacks with an
// idle function, the texts handed out to packages).
DZ_GLOBALS_DECLARE(externals, DZ_GLOBALS_NONE)

#endif
