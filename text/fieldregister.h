// Fields: the kind's row in the control-kinds registry.
#ifndef DZ_TEXT_FIELDREGISTER_H
#define DZ_TEXT_FIELDREGISTER_H

#include "platform/globaltable.h"

// Hands the kind's row (type, words, tag, maker, template, messages,
// property rows) to controlkinds_register(), registers the selection's
// globals and installs the field-text service.
void field_register();
// Installs the field-text service: the active field's selection, find,
// the caret's blink (text/selectionservice.cpp), and registers its table.
void fieldservice_register();
// The field-text service's table holds only file-private rows: where a
// find over the cards goes on in each field.
DZ_GLOBALS_DECLARE(selectionservice, DZ_GLOBALS_NONE)

#endif
