// What the commands hand the core at start-up: their node rows and their
// reset functions. The core names no class of this layer, so the program
// (and every test or fuzz target that runs scripts) calls this once before
// the engine starts.
#ifndef DZ_COMMANDS_REGISTRATION_H
#define DZ_COMMANDS_REGISTRATION_H

// Registers the command nodes and resets; calling it again changes nothing.
void commands_register();

#endif
