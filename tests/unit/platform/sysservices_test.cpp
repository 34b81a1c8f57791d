/*
 * Checks the signal handling, clock, environment and start-up values of the system layer. The
 * signal tests call sys_init in a child, raise signals there and judge the outcome by exit code
 * and error output. Some signals end the process from within the handler, while others are only
 * noted and acted on later by sys_dispatchsignals. Dzsysnoui decides which of the two an interrupt
 * does.
 */
#include "platform/services.h"
#include "platform/sysservices.h"

#include <cmath>
#include <gtest/gtest.h>

#include "platform/processes.h"
#include "platform/streams.h"

// Signal tests run in a child (death-test style) so that the handlers do
// not stay installed in the test process.

TEST(SysServicesDeathTest, InterruptWithoutUserInterfaceExits1) {
  // Nothing follows the raise, so the exit with 1 has to come from the handler itself.
  EXPECT_EXIT(
      {
        sys_init();
        Dzsysnoui = 1;
        raise(SIGINT);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(SysServicesDeathTest, FatalAndUnhandledTerminationPrintAndExit255) {
  EXPECT_EXIT(
      {
        sys_init();
        sys_setcmdname("dz");
        raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(255), "dz exiting on signal 11");
  // SIGTERM only takes effect in sys_dispatchsignals; the _exit(0) is reached only if that call
  // returns, and would fail the test.
  EXPECT_EXIT(
      {
        sys_init();
        raise(SIGTERM);
        sys_dispatchsignals();
        _exit(0);
      },
      ::testing::ExitedWithCode(255), "exiting on signal 15");
}

// Runs the machine stack out; the frames cannot be folded into a loop.
static volatile bool stopoverflow = false;
// The volatile flag keeps the compiler from treating the recursion as endless, the volatile array
// makes a frame take at least 4096 bytes, and the addition after the call rules out a tail call.
static int overflow(int n) {
  if (stopoverflow)
    return 0;
  volatile char frame[4096];
  frame[0] = (char)n;
  return overflow(n + 1) + frame[0];
}

TEST(SysServicesDeathTest, StackOverflowStillPrintsItsLine) {
  // With the normal stack used up, the handler can print its line only on a stack of its own.
  EXPECT_EXIT(
      {
        sys_init();
        sys_setcmdname("dz");
        _exit(overflow(0));
      },
      ::testing::ExitedWithCode(255), "dz exiting on signal 11");
}

TEST(SysServicesDeathTest, FlagsAndCountsWithAUserInterface) {
  // The exit codes 10 to 13 tell which step failed. SIGPIPE and SIGALRM would end a process by
  // default, so reaching _exit(0) also shows that they do not.
  EXPECT_EXIT(
      {
        sys_init();
        Dzsysnoui = 0;
        raise(SIGINT);
        size_t count = 1;
        char c;
        if (!Dzsignalinterrupt || sys_read(&c, 1, &count, Dzstdin) != IO_ERROR)
          _exit(10);
        raise(SIGUSR1);
        raise(SIGUSR1);
        raise(SIGUSR2);
        if (Dzsigusr1count != 2 || Dzsigusr2count != 1)
          _exit(11);
        // The self-pipe wakes the wait at once.
        if (!sys_poll(5.0))
          _exit(12);
        // A handled termination request leaves the engine running.
        static struct : DzSignalService {
          // True means the request was dealt with, so the dispatch returns where the earlier test
          // without a service exits with 255.
          bool sigterm() override { return true; }
        } handled;
        Dzsignalservice.install(&handled);
        raise(SIGTERM);
        raise(SIGPIPE);
        raise(SIGALRM);
        if (!sys_dispatchsignals())
          _exit(13);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SysServices, InitialValuesClockAndEnvironment) {
  EXPECT_TRUE(std::isinf(Dzinfinity) && Dzinfinity > 0);
  EXPECT_TRUE(Dzisosx);
  double t = sys_time();
  // Seconds since 1970: 1.6e9 falls in 2020, so a clock counting from start-up would fail.
  EXPECT_GT(t, 1.6e9);
  std::string v;
  setenv("DZ_TEST_VAR", "caf\xC3\xA9", 1);
  ASSERT_TRUE(sys_getenv("DZ_TEST_VAR", v));
  // The environment holds UTF-8 and the engine gets Mac OS Roman: the two bytes of e acute become
  // one.
  EXPECT_EQ(v, "caf\x8E");
  EXPECT_FALSE(sys_getenv("DZ_TEST_VAR_NOT_SET", v));
  EXPECT_EQ(sys_getpid(), (int)getpid());
  std::string address = sys_getaddress();
  EXPECT_NE(address.find(':'), std::string::npos);
  // Set right before it is read, since calls in between may change errno.
  sys_seterrno(EDOM);
  EXPECT_EQ(sys_geterrno(), EDOM);
}

TEST(SysServicesDeathTest, ProxyFromEnvironment) {
  // The variable has to be set before sys_init, which reads it. Scheme, user name and closing
  // slash are dropped, leaving the host and port 3128. In a child the setting does not reach the
  // other tests.
  EXPECT_EXIT(
      {
        setenv("http_proxy", "http://user@proxy.example:3128/", 1);
        sys_init();
        _exit(Dzhttpproxy == "proxy.example" && Dzhttpproxyport == 3128 ? 0
                                                                        : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
