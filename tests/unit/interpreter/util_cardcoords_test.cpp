/*
 * Checks that util_snap_to_grid moves a number onto a multiple of Dzgridsize while Dzgrid is on
 * and returns it unchanged otherwise.
 */
#include "interpreter/util_cardcoords.h"

#include <gtest/gtest.h>

#include <string>

#include "interpreter/globalprops.h"

TEST(UtilGrid, SnapsToTheNearestLineWhileOn) {
  Dzgrid = true;
  Dzgridsize = 4;
  const int32_t given[] = {0, 1, 2, 5, 6, 13, -1, -3};
  // Halves go up: 2 gives 4 and 6 gives 8.
  const int32_t snapped[] = {0, 0, 4, 4, 8, 12, 0, 0};
  for (size_t i = 0; i < sizeof given / sizeof given[0]; i++)
    EXPECT_EQ(util_snap_to_grid(given[i]), snapped[i]) << given[i];
  Dzgrid = false;
  EXPECT_EQ(util_snap_to_grid(5), 5);
  Dzgrid = true;
}
