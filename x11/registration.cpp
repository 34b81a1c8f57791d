#include "x11/registration.h"

#include "x11/x11display.h"

void x11_register() { x11display_install(); }
