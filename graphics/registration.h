// What the drawing layer hands the core at start-up.
#ifndef DZ_GRAPHICS_REGISTRATION_H
#define DZ_GRAPHICS_REGISTRATION_H

// Registers the drawing layer's global tables (cached paths, the cell
// buffer) with the engine's reset, and makes the soft display the engine's
// display.
void graphics_register();

#endif
