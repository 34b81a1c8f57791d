#include "controls/buttonregister.h"

// The kind is not built yet: no row, so it stays absent.
void button_register() {}
