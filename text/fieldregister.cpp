#include "text/fieldregister.h"

// The kind is not built yet: no row, so it stays absent.
void field_register() {}
