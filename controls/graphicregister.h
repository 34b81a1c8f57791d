// Graphics: the kind's row in the control-kinds registry.
#ifndef DZ_CONTROLS_GRAPHICREGISTER_H
#define DZ_CONTROLS_GRAPHICREGISTER_H

// Hands the kind's row (type, words, tag, maker, template, messages,
// property rows) to controlkinds_register().
void graphic_register();

#endif
