// Fields: the kind's row in the control-kinds registry.
#ifndef DZ_TEXT_FIELDREGISTER_H
#define DZ_TEXT_FIELDREGISTER_H

// Hands the kind's row (type, words, tag, maker, template, messages,
// property rows) to controlkinds_register(), registers the selection's
// globals and installs the field-text service.
void field_register();
// Installs the field-text service: the active field's selection, find,
// the caret's blink (text/selectionservice.cpp).
void fieldservice_register();

#endif
