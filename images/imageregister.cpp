#include "images/imageregister.h"

// The kind is not built yet: no row, so it stays absent.
void image_register() {}
