// What the control layer (buttons, scrollbars, graphics) hands the core at start-up.
#ifndef DZ_CONTROLS_REGISTRATION_H
#define DZ_CONTROLS_REGISTRATION_H

// Registers the control kinds of this layer with the control-kinds
// registry; called once from engine_register().
void controls_register();

#endif
