#include "engine/registration.h"

#include "commands/registration.h"
#include "functions/registration.h"
#include "graphics/registration.h"
#include "objects/registration.h"

void engine_register() {
  objects_register();
  commands_register();
  functions_register();
  graphics_register();
}
