// What the text layer (fields) hands the core at start-up.
#ifndef DZ_TEXT_REGISTRATION_H
#define DZ_TEXT_REGISTRATION_H

// Registers the control kinds of this layer with the control-kinds
// registry; called once from engine_register().
void text_register();

#endif
