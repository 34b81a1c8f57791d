// What the image layer (the image control) hands the core at start-up.
#ifndef DZ_IMAGES_REGISTRATION_H
#define DZ_IMAGES_REGISTRATION_H

// Registers the control kinds of this layer with the control-kinds
// registry; called once from engine_register().
void images_register();

#endif
