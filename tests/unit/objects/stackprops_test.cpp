// A locked stack: what a script only meets in a password-protected stack
// read from a file.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"
#include "objects/stack.h"

namespace {

// A property can come back as a number, whose text must be made before text.ptr is read. This
// changes the caller's holder.
std::string text(DzValueHolder &vh) {
  if (vh.state == VS_NUMBER)
    vh.numbertostring();
  return std::string(vh.text.ptr != nullptr ? vh.text.ptr : "", vh.text.len);
}

DzExecStatus setto(DzStack &s, uint16_t which, const char *value) {
  DzValueHolder vh(&s);
  vh.setstring(DzSlice::fromcstr(value));
  return s.setprop(0, which, vh, DzSlice(), DzSlice(), false);
}

TEST(StackPassword, LockedStackKeepsItsSecrets) {
  dz_reset_globals();
  DzStack s;
  // The script has to go in before the lock, because setting it is refused afterwards.
  ASSERT_EQ(setto(s, P_SCRIPT, "on mouseUp\nend mouseUp"), ES_NORMAL);
  ASSERT_EQ(setto(s, P_PASSWORD, "secret"), ES_NORMAL);
  s.setstate(false, CS_STACK_UNLOCKED);  // as a protected stack is read
  EXPECT_FALSE(s.isunlocked());

  DzValueHolder vh(&s);
  // Emptied here so that the list compared below holds just the five refusals that follow, two
  // reads and three writes, with one 564 line for each.
  Dzexecerrors.clear();
  EXPECT_EQ(s.getprop(0, P_SCRIPT, vh, DzSlice(), false), ES_ERROR);
  EXPECT_EQ(s.getprop(0, P_PASSWORD, vh, DzSlice(), false), ES_ERROR);
  EXPECT_EQ(setto(s, P_SCRIPT, "on x\nend x"), ES_ERROR);
  EXPECT_EQ(setto(s, P_PASSWORD, ""), ES_ERROR);
  EXPECT_EQ(setto(s, P_CANTMODIFY, "true"), ES_ERROR);
  EXPECT_EQ(std::string(Dzexecerrors.gettext().ptr, Dzexecerrors.gettext().len),
            "564,0,0\n564,0,0\n564,0,0\n564,0,0\n564,0,0");
  // Reading the passkey is allowed while locked but gives eight letters for a password of six, so
  // neither the text nor its length shows.
  ASSERT_EQ(s.getprop(0, P_PASSKEY, vh, DzSlice(), false), ES_NORMAL);
  EXPECT_EQ(text(vh), "aaaaaaaa");

  Dzexecerrors.clear();
  // A wrong key is an error that carries the tried value and leaves the lock in place; only the
  // right key opens the stack for the script read below.
  EXPECT_EQ(setto(s, P_PASSKEY, "wrong"), ES_ERROR);  // after a second
  EXPECT_EQ(std::string(Dzexecerrors.gettext().ptr, Dzexecerrors.gettext().len),
            "558,0,0,wrong");
  EXPECT_FALSE(s.isunlocked());
  EXPECT_EQ(setto(s, P_PASSKEY, "secret"), ES_NORMAL);
  EXPECT_TRUE(s.isunlocked());
  ASSERT_EQ(s.getprop(0, P_SCRIPT, vh, DzSlice(), false), ES_NORMAL);
  // The script comes back with a closing line feed that the text set above did not have.
  EXPECT_EQ(text(vh), "on mouseUp\nend mouseUp\n");
  Dzexecerrors.clear();
}

}  // namespace
