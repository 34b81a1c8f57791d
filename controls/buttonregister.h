// Buttons: the kind's row in the control-kinds registry.
#ifndef DZ_CONTROLS_BUTTONREGISTER_H
#define DZ_CONTROLS_BUTTONREGISTER_H

// Hands the kind's row (type, words, tag, maker, template, messages,
// property rows) to controlkinds_register().
void button_register();

#endif
