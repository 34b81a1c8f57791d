#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "interpreter/globals.h"
#include "objects/app.h"
#include "objects/display.h"

namespace {

// A script that changes globals of many tables: properties, variables,
// open files and processes, front scripts, the regex error, the locale,
// the reply set aside.
const char *const changingscript = R"(on startUp
  global gCount
  put 1 into gCount
  set the twelveHourTime to false
  set the blinkRate to 100
  set the recordCompression to "abcd"
  set the recordRate to 11
  set the randomSeed to 5
  set the socketTimeoutInterval to 3
  set the shellCommand to "/bin/bash"
  set the fileType to "abcdEFGH"
  set the moveSpeed to 10
  set the syncRate to 20
  set the idleRate to 50
  set the recursionLimit to 100000
  set the dashes to "1,2"
  set the accentColor to "1,2,3"
  set the penColor to "255,0,0"
  set the httpHeaders to "X-A: b"
  set the userLevel to 3
  set the stackFileVersion to 2.4
  set the lookAndFeel to "Motif"
  set the screenGamma to 2.2
  set the tool to "pencil"
  set the emacsKeyBindings to true
  set the showInvisibles to true
  set the dragSpeed to 7
  set the preserveVariables to true
  set the traceReturn to false
  set the traceDelay to 20
  set the messageMessages to true
  set the lockCursor to true
  set the lockRecent to true
  set the lockMoves to true
  set the lockErrorDialogs to true
  set the backdrop to "black"
  set the scriptTextFont to "Courier"
  set the hideConsoleWindows to true
  set the jpegQuality to 50
  put the long date into tDate
  try
    get matchText("a", "(")
  end try
  open file "out.txt" for binary write
  open process "cat" for binary update
  insert the script of this card into front
  reply "done"
end startUp
)";

std::vector<std::string> changedglobals() {
  std::vector<const char *> changed;
  dz_check_globals(changed);
  return std::vector<std::string>(changed.begin(), changed.end());
}

std::string joined(const std::vector<std::string> &names) {
  std::string s;
  for (const std::string &n : names)
    s += n + " ";
  return s;
}

}  // namespace

TEST(Globals, ResetTwiceIsHarmless) {
  dz_reset_globals();
  dz_reset_globals();
  EXPECT_EQ(joined(changedglobals()), "");
}

TEST(Globals, EveryTableHasANameAndItsFunctions) {
  std::vector<const DzGlobalTable *> tables = dz_global_tables();
  EXPECT_GE(tables.size(), 20u);
  for (const DzGlobalTable *t : tables) {
    ASSERT_NE(t->name, nullptr);
    EXPECT_NE(t->reset, nullptr) << t->name;
    EXPECT_NE(t->check, nullptr) << t->name;
  }
}

// A run changes globals all over the engine; one reset puts every global
// of every table back to its start value (and frees what they own, which
// the leak checker sees).
TEST(Globals, ResetAfterARunRestoresEveryTable) {
  char tmpl[] = "/tmp/dzglobalsXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string script = dir + "/changes.dz";
  FILE *f = fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(changingscript, f);
  fclose(f);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);

  std::vector<char *> argv{const_cast<char *>("dz"), &script[0], nullptr};
  char *envp[] = {nullptr};
  ASSERT_EQ(app_initialize(2, argv.data(), envp, nullptr), 1);

  std::vector<std::string> changed = changedglobals();
  const char *const expected[] = {"Dztwelvehourtime",
                                  "Dzblinkrate",
                                  "Dzrecordcompression",
                                  "Dzrecordrate",
                                  "Dzrandomseed",
                                  "Dzsockettimeout",
                                  "Dzshellcommand",
                                  "Dzfiletype",
                                  "Dzmovespeed",
                                  "Dzsyncrate",
                                  "Dzidlerate",
                                  "Dzrecursionlimit",
                                  "Dzdashes",
                                  "Dzaccentcolor",
                                  "Dzpencolor",
                                  "Dzhttpheaders",
                                  "Dzuserlevel",
                                  "Dzstackfileversion",
                                  "Dzlookandfeel",
                                  "Dzscreengamma",
                                  "Dztool",
                                  "Dzemacskeybindings",
                                  "Dzshowinvisibles",
                                  "Dzdragspeed",
                                  "Dzpreservevariables",
                                  "Dztracereturn",
                                  "Dztracedelay",
                                  "Dzmessagemessages",
                                  "Dzlockcursor",
                                  "Dzbackdrop",
                                  "Dzscripttextfont",
                                  "Dzhideconsolewindows",
                                  "Dzjpegquality",
                                  "Dzregexerror",
                                  "Dzopenfiletable",
                                  "Dzopenfilecount",
                                  "Dzprocesstable",
                                  "Dzfrontscripts",
                                  "Dzglobals",
                                  "Dzstacks",
                                  "Dzdispatcher",
                                  "Dztemplatestack",
                                  "Dzscreen",
                                  "Dzdefaultstack",
                                  "Dzmemoryreserve",
                                  "Dzregexcache",
                                  "replydata",
                                  "replykeyword"};
  for (const char *name : expected)
    EXPECT_NE(std::find(changed.begin(), changed.end(), name), changed.end())
        << name << " did not change";

  dz_reset_globals();
  EXPECT_EQ(joined(changedglobals()), "");

  ASSERT_EQ(chdir(cwd), 0);
  unlink((dir + "/out.txt").c_str());
  unlink(script.c_str());
  rmdir(dir.c_str());
}
