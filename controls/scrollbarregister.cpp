#include "controls/scrollbarregister.h"

// The kind is not built yet: no row, so it stays absent.
void scrollbar_register() {}
