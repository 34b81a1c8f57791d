// What the core registers of its own at start-up, as the layers above it
// do: the group's control kind. Called by engine_register.
#ifndef DZ_OBJECTS_REGISTRATION_H
#define DZ_OBJECTS_REGISTRATION_H

// Registers the core's kinds; calling it again changes nothing.
void objects_register();

#endif
