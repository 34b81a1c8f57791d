// The unit tests' entry: the layers above the core register what they
// offer, as the program does, before any test starts the engine.
#include <gtest/gtest.h>

#include "commands/registration.h"
#include "functions/registration.h"
#include "graphics/registration.h"

int main(int argc, char **argv) {
  commands_register();
  functions_register();
  graphics_register();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
