// Fields: the kind's row in the control-kinds registry.
#ifndef DZ_TEXT_FIELDREGISTER_H
#define DZ_TEXT_FIELDREGISTER_H

// Hands the kind's row (type, words, tag, maker, template, messages,
// property rows) to controlkinds_register().
void field_register();

#endif
