// The list of the engine's global tables (platform/globaltable.h): the
// core's own in a fixed order, then the upper layers' as they register.
// One reset puts every global back to its start value and frees what the
// globals own, so that tests running in one process stay independent.
#ifndef DZ_INTERPRETER_GLOBALS_H
#define DZ_INTERPRETER_GLOBALS_H

#include <vector>

#include "platform/globaltable.h"

// Adds an upper layer's table to the list, after the core's tables and
// those registered before it. Registering a table twice keeps one entry.
void dz_register_globals(const DzGlobalTable *table);

// Adds a reset step of a module above the core that has no globals of its
// own but installs hooks: dz_reset_globals runs the steps after every
// table, in the order added. Adding one again changes nothing.
void dz_add_reset_globals(void (*reset)());

// Resets every registered table, the core's first (the objects before the
// rest, since their destructors still reach the display and the lists),
// then runs the added reset steps.
void dz_reset_globals();

// Appends the names of the globals that are not at their start values.
void dz_check_globals(std::vector<const char *> &changed);

// The tables walked, in order (the core's and the registered ones).
std::vector<const DzGlobalTable *> dz_global_tables();

#endif
