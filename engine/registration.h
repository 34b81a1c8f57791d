// The one registration call of the engine: every layer hands the core its
// rows (statements, functions, control kinds, globals, services) before
// the engine starts. The program, the unit tests, the script tests (through
// the program) and every fuzz target call it first; a new layer adds its
// own call here, and nowhere else.
#ifndef DZ_ENGINE_REGISTRATION_H
#define DZ_ENGINE_REGISTRATION_H

// Registers every layer; calling it again changes nothing.
void engine_register();

#endif
