/*
 * Drives the application's start-up, loop and shut-down with made-up argument and environment
 * lists, and checks the globals and exit codes that result. The fixture writes a two-line script
 * into a fresh temporary folder, and its start() turns string vectors into the null-ended arrays
 * that app_initialize() takes. After a start that returns 1, a test reads the engine's flags or
 * the Dzglobals list and ends with app_shutdown(). Those globals belong to the whole process, so
 * TearDown resets them before the next test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "interpreter/globals.h"
#include "interpreter/handlerlist.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/pending.h"
#include "objects/stack.h"
#include "platform/files.h"
#include "platform/sysservices.h"

namespace {

// A script file in a fresh folder; removed with the fixture.
class AppStart : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp() writes the folder's name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/dzappXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    script = dir + "/s.dz";
    FILE *f = fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("on startUp\nend startUp\n", f);
    fclose(f);
  }
  void TearDown() override {
    dz_reset_globals();
    // rmdir() removes only an empty folder, so the script has to go first.
    unlink(script.c_str());
    rmdir(dir.c_str());
  }
  // Runs start-up with the words after the program name.
  int start(std::vector<std::string> words, std::vector<std::string> env) {
    // The pointers aim into the by-value parameters and hold only until start() returns.
    std::vector<char *> argv{const_cast<char *>("dz")};
    for (std::string &w : words)
      argv.push_back(&w[0]);
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : env)
      envp.push_back(&e[0]);
    envp.push_back(nullptr);
    // The count leaves out the closing null: one word gives three entries and a count of 2.
    return app_initialize((int)argv.size() - 1, argv.data(), envp.data(),
                          nullptr);
  }
  std::string global(const char *name) {
    for (DzVariable *v = Dzglobals; v != nullptr; v = v->next)
      if (std::string(v->name.ptr, v->name.len) == name) {
        DzValueHolder vh;
        v->fetch(vh, false);
        return std::string(vh.text.ptr != nullptr ? vh.text.ptr : "",
                           vh.text.len);
      }
    // A marker of its own keeps a missing variable apart from one that exists and is empty, as
    // $EMPTY is.
    return "<none>";
  }
  std::string dir, script;
};

TEST_F(AppStart, ArgumentAndEnvironmentGlobals) {
  // The -psn word is dropped and the script becomes $0, so "one" is $1. After the script, "-dx" is
  // an ordinary argument.
  ASSERT_EQ(start({"-psn_0_1", script, "one", "-dx", "two"},
                  {"FOO=bar", "path=/bin", "DZNOFILES=0", "EMPTY="}),
            1);
  EXPECT_EQ(global("$0"), script);
  EXPECT_EQ(global("$1"), "one");
  EXPECT_EQ(global("$2"), "-dx");
  EXPECT_EQ(global("$3"), "two");
  EXPECT_EQ(global("$4"), "<none>");
  EXPECT_EQ(global("$FOO"), "bar");
  EXPECT_EQ(global("$EMPTY"), "");
  EXPECT_EQ(global("$path"), "<none>");
  EXPECT_EQ(global("$DZNOFILES"), "0");
  EXPECT_FALSE(Dzsecuremode);
  EXPECT_TRUE(Dznoui);
  EXPECT_EQ(Dzstackfiletype, "DZRDMSTK");
  ASSERT_NE(Dzdefaultstack, nullptr);
  EXPECT_STREQ(Dzdefaultstack->getname(), "script");
  app_run();
  EXPECT_TRUE(Dzquit);
  EXPECT_EQ(app_shutdown(), 0);
}

TEST_F(AppStart, OptionsSetTheirGlobals) {
  // The word after -g is taken as its value although it starts with a dash; -v and -i take 33 and
  // 5 the same way.
  ASSERT_EQ(start({"-f", "-g", "-1+2", "-m", "-n", "-p", "-s", "+s", "-u", "-v",
                   "33", "-i", "5", script},
                  {"DZNOFILES=no"}),
            1);
  EXPECT_TRUE(Dzsecuremode);
  EXPECT_FALSE(Dzusemmap);
  EXPECT_TRUE(Dznopixmaps);
  EXPECT_TRUE(Dzpointerfocus);
  EXPECT_TRUE(Dzsharedoff);
  EXPECT_TRUE(Dzsharedon);
  EXPECT_EQ(Dzvisualid, 33u);
  EXPECT_EQ(Dzinputfd, 5);
  EXPECT_EQ(global("$0"), script);
  EXPECT_EQ(app_shutdown(), 0);
}

TEST_F(AppStart, BadOptionsFailStartUp) {
  const std::vector<std::vector<std::string>> cases = {
      {"-d"},
      {"-d", "-u"},
      {"-v", "x"},
      {"-w", "-1"},
      {"-w"},
      {"-g"},
      {"-i"},
      {"-i", "-u"},
      {"-i", "/nonexistent/pipe"},
      {"-h"},
      {"nosuch-file.dz"},
      {}};
  for (const auto &words : cases) {
    EXPECT_EQ(start(words, {}), 0) << (words.empty() ? "" : words[0]);
    // A row that fails may already have set some flags; the reset keeps them from the next row.
    dz_reset_globals();
  }
}

TEST_F(AppStart, HelpAfterAnArgumentIsAnArgument) {
  ASSERT_EQ(start({script, "-h"}, {}), 1);
  EXPECT_EQ(global("$1"), "-h");
  EXPECT_EQ(app_shutdown(), 0);
}

TEST_F(AppStart, ExitCodeIsWhatShutDownReturns) {
  ASSERT_EQ(start({script}, {}), 1);
  Dzexitcode = 3;
  EXPECT_EQ(app_shutdown(), 3);
}

// A queued timer keeps the loop running until it is delivered.
TEST_F(AppStart, PendingMessageKeepsTheLoop) {
  ASSERT_EQ(start({script}, {}), 1);
  ASSERT_NE(Dzscreen, nullptr);
  // The clock is read before the timer is queued: read after, a busy
  // machine could let most of the delay pass unmeasured.
  double before = sys_time();
  Dzscreen->delaymessage(Dzdefaultstack->getcurcard(), nt_message(MN_IDLE), 30);
  app_run();
  EXPECT_EQ(Dzscreen->getnpending(), 0u);
  // The bound lies below the delay asked for, so slight timer rounding passes but delivery at once
  // fails.
  EXPECT_GE(sys_time() - before, 0.02);
  EXPECT_EQ(app_shutdown(), 0);
}

TEST(AppByteSwap, LittleEndianHostSwaps) {
  uint16_t probe = 0x0102;
  EXPECT_EQ(app_needsbyteswap(), *reinterpret_cast<uint8_t *>(&probe) == 2);
}

}  // namespace
