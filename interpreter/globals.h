// The engine's globals are defined by the modules that own them; this is
// the one place that can put them all back to their start-up values, so
// that tests running in one process stay independent.
#ifndef DZ_INTERPRETER_GLOBALS_H
#define DZ_INTERPRETER_GLOBALS_H

// Resets every engine global to its initial value and frees what they own.
void dz_reset_globals();

// Adds the reset function of a module above the core (commands, functions
// and the layers after them), which cannot be named here: dz_reset_globals
// calls them after the core's own, in the order added. Adding one again
// changes nothing. The layers' registration calls this at start-up.
void dz_add_reset_globals(void (*reset)());

#endif
