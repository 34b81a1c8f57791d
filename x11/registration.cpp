/*
 * Installs the X11 display first, then registers two sets of globals.
 */
#include "x11/registration.h"

#include "interpreter/globals.h"
#include "x11/x11display.h"

void x11_register() {
  x11display_install();
  dz_register_globals(&x11display_globals);
  dz_register_globals(&x11dnd_globals);
}
