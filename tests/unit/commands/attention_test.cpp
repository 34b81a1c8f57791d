// The attention word of running scripts: every condition raises it as it
// becomes true, and lowering it keeps it raised while any still holds.
#include <gtest/gtest.h>

#include "commands/statementlist.h"
#include "interpreter/debugger.h"
#include "interpreter/globals.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "platform/sysservices.h"

TEST(Attention, EveryConditionRaisesAndHoldsTheWord) {
  struct Row {
    const char *name;
    void (*set)(bool on);
  } rows[] = {
      {"trace", [](bool on) { Dztrace = on; }},
      {"breakpoints", [](bool on) { Dznbreakpoints = on ? 1 : 0; }},
      {"termination", [](bool on) { Dzsigtermcount = on ? 1 : 0; }},
      {"interrupt", [](bool on) { Dzsignalinterrupt = on ? 1 : 0; }},
      {"queued key", [](bool on) { Dzpollwanted = on; }},
      {"sockets", [](bool on) { Dzsocketcount = on ? 1 : 0; }},
      {"exit to top", [](bool on) { Dzexitall = on; }},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    dz_reset_globals();
    cmd_lowerattention();
    EXPECT_EQ(Dzattention, 0);
    r.set(true);
    EXPECT_NE(Dzattention, 0);
    cmd_lowerattention();
    EXPECT_NE(Dzattention, 0);
    r.set(false);
    EXPECT_NE(Dzattention, 0);  // stale until lowered
    cmd_lowerattention();
    EXPECT_EQ(Dzattention, 0);
  }
  // A count raises the word at each step up, and a copy keeps the value.
  dz_reset_globals();
  Dznbreakpoints++;
  EXPECT_NE(Dzattention, 0);
  Dzattention = 0;
  ++Dznbreakpoints;
  EXPECT_NE(Dzattention, 0);
  EXPECT_EQ(Dznbreakpoints, 2);
  DzAlert<uint16_t> copy = Dznbreakpoints;
  EXPECT_EQ(copy, 2);
  dz_reset_globals();
  EXPECT_EQ(Dzattention, 0);
}
