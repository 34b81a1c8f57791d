/*
 * Hands the layer's registration straight to field_register() and keeps no state.
 */
#include "text/registration.h"

#include "text/fieldregister.h"

void text_register() { field_register(); }
