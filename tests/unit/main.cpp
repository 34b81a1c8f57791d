// The unit tests' entry: the layers above the core register what they
// offer, as the program does, before any test starts the engine.
#include <gtest/gtest.h>

#include "engine/registration.h"

int main(int argc, char **argv) {
  engine_register();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
