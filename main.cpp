// The engine's entry: start up, run until there is nothing left to do,
// shut down and end with the status the scripts chose.
#include <cstdlib>

#include "objects/app.h"

int main(int argc, char **argv, char **envp) {
  if (!app_initialize(argc, argv, envp, nullptr))
    exit(-1);
  app_run();
  exit(app_shutdown());
}
