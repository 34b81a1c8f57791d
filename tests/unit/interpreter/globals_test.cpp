#include <gtest/gtest.h>

#include "interpreter/globals.h"

TEST(Globals, ResetTwiceIsHarmless) {
  dz_reset_globals();
  dz_reset_globals();
  SUCCEED();
}
