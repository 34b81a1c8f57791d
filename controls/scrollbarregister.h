// Scrollbars: the kind's row in the control-kinds registry.
#ifndef DZ_CONTROLS_SCROLLBARREGISTER_H
#define DZ_CONTROLS_SCROLLBARREGISTER_H

// Hands the kind's row (type, words, tag, maker, template, messages,
// property rows) to controlkinds_register().
void scrollbar_register();

#endif
