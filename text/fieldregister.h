// Fields: the kind's row in the control-kinds registry.
#ifndef DZ_TEXT_FIELDREGISTER_H
#define DZ_TEXT_FIELDREGISTER_H

// Hands the kind's row (type, words, tag, maker, template, messages,
// property rows) to controlkinds_register(), registers the selection's
// globals and installs the field-text service.
void field_register();
// Installs the field-text service (text/fieldservice.cpp).
void fieldservice_register();
// Installs the field-event service: drags over fields and the caret's
// blink (text/fielddrag.cpp).
void fielddrag_register();

#endif
