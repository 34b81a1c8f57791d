#include "engine/registration.h"

#include "commands/registration.h"
#include "controls/registration.h"
#include "functions/registration.h"
#include "graphics/registration.h"
#include "images/registration.h"
#include "import/hypercard/registration.h"
#include "objects/registration.h"
#include "text/registration.h"
#include "x11/registration.h"

void engine_register() {
  objects_register();
  commands_register();
  functions_register();
  graphics_register();
  text_register();
  controls_register();
  images_register();
  hypercard_register();
  // After the drawing layer: a run with an X server shows its windows there.
  x11_register();
}
