// The engine's entry: hand the core what the layers above it offer, start
// up, run until there is nothing left to do, shut down and end with the
// status the scripts chose.
#include <cstdlib>

#include "commands/registration.h"
#include "functions/registration.h"
#include "graphics/registration.h"
#include "objects/app.h"

int main(int argc, char **argv, char **envp) {
  commands_register();
  functions_register();
  graphics_register();
  if (!app_initialize(argc, argv, envp, nullptr))
    exit(-1);
  app_run();
  exit(app_shutdown());
}
