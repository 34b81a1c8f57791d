/*
 * Hands four tables of globals to the interpreter, then runs the display, printer and effects
 * installers.
 */
#include "graphics/registration.h"

#include "graphics/effects.h"
#include "graphics/path.h"
#include "graphics/printer.h"
#include "graphics/rasterizer.h"
#include "graphics/softdisplay.h"
#include "interpreter/globals.h"

void graphics_register() {
  dz_register_globals(&paths_globals);
  dz_register_globals(&rasterizer_globals);
  dz_register_globals(&printer_globals);
  dz_register_globals(&effects_globals);
  // Passes on pointers to a static display maker and draw service, so nothing needs freeing.
  softdisplay_install();
  printer_install();
  effects_install();
}
