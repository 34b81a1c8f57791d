#include "controls/graphicregister.h"

// The kind is not built yet: no row, so it stays absent.
void graphic_register() {}
