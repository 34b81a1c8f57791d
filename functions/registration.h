// What the functions hand the core at start-up: their node rows, their
// reset functions and their shut-down steps. The core names no class of
// this layer, so the program (and every test or fuzz target that runs
// scripts) calls this once before the engine starts.
#ifndef DZ_FUNCTIONS_REGISTRATION_H
#define DZ_FUNCTIONS_REGISTRATION_H

// Registers the function nodes, resets and shut-down steps; calling it
// again changes nothing.
void functions_register();

#endif
