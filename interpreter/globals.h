// The engine's globals are defined by the modules that own them; this is
// the one place that can put them all back to their start-up values, so
// that tests running in one process stay independent.
#ifndef DZ_INTERPRETER_GLOBALS_H
#define DZ_INTERPRETER_GLOBALS_H

// Resets every engine global to its initial value and frees what they own.
void dz_reset_globals();

#endif
