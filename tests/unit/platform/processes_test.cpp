/*
 * Runs real child processes and shells and checks what the engine keeps about them: table entries,
 * pipes, exit statuses and result texts. The fixture installs a catcher for result texts before a
 * test and takes everything down after it, so a test starts with an empty process table. A started
 * child is found in Dzprocesstable, read through its input stream until the end, then polled with
 * sys_checkprocesses until its pid becomes 0, after which its exit status can be read. The shell
 * tests skip the table and get output and status straight from the call.
 */
#include "platform/processes.h"

#include <cstring>
#include <gtest/gtest.h>

#include "interpreter/errorlist.h"
#include "interpreter/streamio.h"
#include "interpreter/valueholder.h"
#include "platform/services.h"
#include "platform/streams.h"
#include "platform/sysservices.h"
#include "platformtestutil.h"

namespace {

class ProcessesTest : public ::testing::Test {
protected:
  // Static because the nested Catcher has no pointer to the fixture it sits in.
  static std::string result;
  // Catches the result texts.
  struct Catcher : DzResultService {
    void setresult(const char *text) override { result = text; }
  } catcher;
  void SetUp() override {
    // "unset" tells a call that reported nothing from one that reported an empty text.
    result = "unset";
    Dzresultservice.install(&catcher);
  }
  void TearDown() override {
    // The catcher is a member of the fixture and goes with it, so the service has to let go of it
    // first.
    Dzresultservice.reset();
    sys_killall();
    processes_reset_globals();
    Dzexecerrors.clear();
  }
  // A new[] copy of a command line.
  static char *dup(const char *s) {
    char *c = new char[strlen(s) + 1];
    strcpy(c, s);
    return c;
  }
  // Reads the entry's input to its end (the pipe is non-blocking).
  static std::string drain(DzIOEntry &e) {
    std::string out;
    // The round limit keeps a child that never closes its pipe from hanging the test: 2000 polls
    // of 0.05 s are about 100 s at most.
    for (int i = 0; i < 2000 && !sys_eof(e.input); i++) {
      char buf[256];
      // The count goes in as the room in the buffer and comes back as the bytes read, so it is set
      // anew in each round.
      size_t count = sizeof buf;
      sys_read(buf, 1, &count, e.input);
      out.append(buf, count);
      if (!sys_eof(e.input)) {
        // A read from an empty non-blocking pipe leaves the stdio error flag set. clearerr wipes
        // the end-of-file flag too, so it runs only while the end has not been seen.
        clearerr(e.input->file);
        Dzwaitfd = fileno(e.input->file);
        sys_poll(0.05);
        // The descriptor is named only during the poll; later polls must not refer to a pipe that
        // may be closed by then.
        Dzwaitfd = -1;
      }
    }
    return out;
  }
};
std::string ProcessesTest::result;

}  // namespace

TEST(ProcessesSplit, QuotedWords) {
  using V = std::vector<std::string>;
  EXPECT_EQ(sys_splitcommand("\"/Applications/My Tool\" -a  b"),
            (V{"/Applications/My Tool", "-a", "b"}));
  EXPECT_EQ(sys_splitcommand("  ls\t-l "), (V{"ls", "-l"}));
  // An unclosed quote runs to the end of the line.
  EXPECT_EQ(sys_splitcommand("echo \"open"), (V{"echo", "open"}));
  EXPECT_EQ(sys_splitcommand(""), V{});
}

TEST_F(ProcessesTest, CatWrittenToReadFromAndWaitedFor) {
  sys_startprocess(dup("cat"), nullptr, OM_UPDATE);
  EXPECT_EQ(result, "");
  size_t index;
  ASSERT_TRUE(io_find_process("cat", index));
  DzIOEntry &e = Dzprocesstable[index];
  ASSERT_NE(e.input, nullptr);
  ASSERT_NE(e.output, nullptr);
  EXPECT_GT(e.pid, 0);
  EXPECT_EQ(sys_write("hello\nworld\n", 1, 12, e.output), IO_NORMAL);
  sys_flush(e.output);
  // Without this close cat would wait for more input, and drain would run to its limit.
  sys_close(&e.output);  // cat sees the end of its input
  EXPECT_EQ(drain(e), "hello\nworld\n");
  // Waits up to about 2 s (200 rounds of 0.01 s) for pid 0, the mark of an ended child.
  for (int i = 0; i < 200 && Dzprocesstable[index].pid != 0; i++) {
    sys_checkprocesses();
    sys_sleep(0.01);
  }
  EXPECT_EQ(Dzprocesstable[index].pid, 0);
  EXPECT_EQ(Dzprocesstable[index].exitstatus, 0);
  // Ended and read to the end: the reaping drops the entry.
  EXPECT_EQ(drain(Dzprocesstable[index]), "");
  io_reap_processes();
  EXPECT_FALSE(io_find_process("cat", index));
}

TEST_F(ProcessesTest, ReadModeBringsOutputAndErrors) {
  // The quoted part stays one argument of sh. Both outputs share one pipe, and the echoes run one
  // after the other, so the order of the lines is fixed.
  sys_startprocess(dup("sh -c \"echo out; echo err >&2; exit 4\""), nullptr,
                   OM_READ);
  ASSERT_EQ(Dzprocesscount, 1u);
  DzIOEntry &e = Dzprocesstable[0];
  EXPECT_EQ(e.output, nullptr);
  EXPECT_EQ(drain(e), "out\nerr\n");
  for (int i = 0; i < 200 && Dzprocesstable[0].pid != 0; i++) {
    sys_checkprocesses();
    sys_sleep(0.01);
  }
  EXPECT_EQ(Dzprocesstable[0].exitstatus, 4);
}

TEST_F(ProcessesTest, MissingProgramsAndDocuments) {
  // A missing .app path is refused before anything starts, while the plain missing path further
  // down gets a child and a table entry.
  sys_startprocess(dup("/no/such/program.app"), nullptr, OM_NEITHER);
  EXPECT_EQ(result, "no such program");
  sys_startprocess(dup("true"), "/no/such/document", OM_NEITHER);
  EXPECT_EQ(result, "no such document");
  result = "unset";
  sys_startprocess(dup("true"), "", OM_NEITHER);  // launched, not kept
  EXPECT_EQ(result, "unset");
  EXPECT_EQ(Dzprocesscount, 0u);
  // A program path that cannot run: the child ends with status 255.
  sys_startprocess(dup("/no/such/program"), nullptr, OM_READ);
  ASSERT_EQ(Dzprocesscount, 1u);
  for (int i = 0; i < 200 && Dzprocesstable[0].pid != 0; i++) {
    sys_checkprocesses();
    sys_sleep(0.01);
  }
  EXPECT_EQ(Dzprocesstable[0].exitstatus, 255);
  // kill() takes 0 as the caller's own process group and -1 as every process it may signal, so a
  // call passed on would take the test down with it.
  sys_killprocess(0, SIGKILL);  // never a pid below 1
  sys_killprocess(-1, SIGKILL);
}

TEST_F(ProcessesTest, ShellOutputAndStatus) {
  DzValueHolder h;
  h.copystring("echo hi; echo oops >&2; exit 3", 30);
  // The holder goes in with the command and comes out with the output. The return value 0 says
  // only that the shell was run; its status goes to the result text, "3" here and empty for status
  // 0.
  EXPECT_EQ(sys_runshell(h), 0);
  EXPECT_EQ(std::string(h.text.ptr, h.text.len), "hi\noops\n");
  EXPECT_EQ(result, "3");
  h.copystring("printf '%s' \"$((6*7))\"", 22);
  EXPECT_EQ(sys_runshell(h), 0);
  EXPECT_EQ(std::string(h.text.ptr, h.text.len), "42");
  EXPECT_EQ(result, "");
  // A big output and a big command pass through the pipes whole.
  std::string big = "head -c 300000 /dev/zero | tr '\\0' x #";
  // The # at the end of the command makes the 200000 y's a shell comment: they lengthen the
  // command and leave its output alone. Both directions exceed the usual 64 KiB of a Linux pipe,
  // so neither fits in one buffer.
  big += std::string(200000, 'y');
  std::string out;
  // A start value that is neither 0 nor -1 shows that the call really sets the status.
  int status = -2;
  EXPECT_EQ(sys_runshelltext(big, out, status), 0);
  EXPECT_EQ(out, std::string(300000, 'x'));
  EXPECT_EQ(status, 0);
  // The shell's command is engine text: e acute reaches it as UTF-8.
  EXPECT_EQ(sys_runshelltext("printf caf\x8E | xxd -p", out, status), 0);
  EXPECT_EQ(out, "636166c3a9\n");
  // Missing shell: the child cannot run it and ends with 255.
  Dzshellcommand = "/no/such/shell";
  EXPECT_EQ(sys_runshelltext("echo x", out, status), 0);
  EXPECT_EQ(status, 255);
}

TEST_F(ProcessesTest, ShellThatOutlivesItsOutputIsKilled) {
  std::string out;
  int status = 0;
  // The exec closes the shell's ends of the pipe, so the output ends at once while the shell would
  // sleep on for 30 s. The call gives up on it and reports -1 as the status.
  EXPECT_EQ(sys_runshelltext("exec >/dev/null 2>&1; sleep 30", out, status), 0);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(result, "-1");
}
