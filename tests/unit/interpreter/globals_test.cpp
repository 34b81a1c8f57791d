#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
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

// A script that works the service providers: a long-running loop while
// sockets are open, a secure socket, a find over the cards, a cursor and
// a pattern from an image. PORT stands for a free port.
const char *const providerscript = R"(on startUp
  set the socketTimeoutInterval to 300
  accept connections on port PORT with message "gotClient"
  open secure socket to "127.0.0.1:PORT" without verification
  repeat 100 times
    get the number of lines of the openSockets
  end repeat
  close socket "127.0.0.1:PORT"
  close socket "PORT"
  create field "f"
  put "a needle here" into field "f"
  find "needle"
  create image "dot"
  set the rect of image "dot" to 0,0,2,2
  put empty into tPixels
  repeat 4 times
    put numToChar(0) & numToChar(255) & numToChar(0) & numToChar(0) after tPixels
  end repeat
  set the imageData of image "dot" to tPixels
  set the cursor to the id of image "dot"
  go to this stack
  set the backPattern of this card to the id of image "dot"
end startUp
on gotClient
end gotClient
)";

// A port nobody listens on now.
int freeport() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0)
    close(fd);
  return port;
}

std::vector<std::string> changedglobals() {
  std::vector<const char *> changed;
  dz_check_globals(changed);
  return std::vector<std::string>(changed.begin(), changed.end());
}

// Runs the script as the engine's script file in a folder of its own,
// which goes at the end with what the script wrote there.
class ScriptRun {
public:
  explicit ScriptRun(const std::string &text) {
    char tmpl[] = "/tmp/dzglobalsXXXXXX";
    if (mkdtemp(tmpl) == nullptr || getcwd(cwd, sizeof cwd) == nullptr)
      return;
    dir = tmpl;
    script = dir + "/changes.dz";
    FILE *f = fopen(script.c_str(), "w");
    if (f == nullptr)
      return;
    fputs(text.c_str(), f);
    fclose(f);
    if (chdir(dir.c_str()) != 0)
      return;
    std::vector<char *> argv{const_cast<char *>("dz"), &script[0], nullptr};
    char *envp[] = {nullptr};
    ran = app_initialize(2, argv.data(), envp, nullptr) == 1;
  }
  ~ScriptRun() {
    if (dir.empty())
      return;
    EXPECT_EQ(chdir(cwd), 0);
    unlink((dir + "/out.txt").c_str());
    unlink(script.c_str());
    rmdir(dir.c_str());
  }
  bool ran = false;

private:
  std::string dir, script;
  char cwd[4096] = "";
};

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
  ScriptRun run(changingscript);
  ASSERT_TRUE(run.ran);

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
}

// What the service providers keep while scripts run is in their tables
// too: the message path's next socket pass, the TLS library and client
// context, where a find goes on, the last image cursor and the pattern
// cache. A reset frees and restores it all.
TEST(Globals, ResetRestoresWhatTheServicesKeep) {
  int port = freeport();
  ASSERT_GT(port, 0);
  std::string text = providerscript;
  for (size_t at; (at = text.find("PORT")) != std::string::npos;)
    text.replace(at, 4, std::to_string(port));
  ScriptRun run(text);
  ASSERT_TRUE(run.ran);
  std::vector<std::string> changed = changedglobals();
  for (const char *name :
       {"nextsocketpoll", "tlsloaded", "clientcontext", "findhints",
        "findfields", "lastimagecursor", "patterncache"})
    EXPECT_NE(std::find(changed.begin(), changed.end(), name), changed.end())
        << name << " did not change";
  dz_reset_globals();
  EXPECT_EQ(joined(changedglobals()), "");
}
