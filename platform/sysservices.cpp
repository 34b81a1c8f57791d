#include "platform/sysservices.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/macroman.h"
#include "platform/processes.h"
#include "platform/services.h"
#include "platform/streams.h"

namespace {
// The stack the signal handler runs on: a fault from a machine stack that
// ran out has no room left there to print its line and end the children.
// Large enough for the sanitizer build's frames.
struct alignas(16) DzSignalStack {
  char bytes[256 * 1024];
};
}  // namespace

// Dzcommandname: the engine's name in its fatal line, kept in a fixed
// buffer because the fatal path of the signal handler reads it.
// Dzsignalstack and Dzsignalstackset: the signal handler's stack, installed
// once per process. Dzhostaddress: the text sys_getaddress last gave. All
// belong to the process and are kept by resets.
#define SYSSERVICES_PRIVATE(V, O, K)                                           \
  K(DzType<char[256]>, Dzcommandname, "dz")                                    \
  K(DzSignalStack, Dzsignalstack, {})                                          \
  K(bool, Dzsignalstackset, false)                                             \
  K(std::string, Dzhostaddress, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(sysservices, DZ_SYSSERVICES_GLOBALS,
                               SYSSERVICES_PRIVATE, nullptr)

namespace {

// Seconds a termination request may wait for the engine to reach a point
// where it answers it (between two statements, in a wait); an operation of
// the engine's own that runs longer (a child's output awaited, a large
// picture turned) ends the engine as an unanswered request does.
const unsigned TERMINATION_GRACE = 2;

// The signals the handler takes, in the order they are installed.
const int handled_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGABRT,
                               SIGFPE,  SIGBUS,  SIGSEGV, SIGPIPE, SIGALRM,
                               SIGTERM, SIGUSR1, SIGUSR2, SIGCHLD, SIGXFSZ};

// Wakes the descriptor wait; the pipe is non-blocking, so a full pipe only
// drops the byte (one waiting byte is enough to wake it).
void wake_run_loop() {
  if (Dzsignalpipe[1] >= 0) {
    int saved = errno;
    char b = 1;
    ssize_t r = write(Dzsignalpipe[1], &b, 1);
    (void)r;
    errno = saved;
  }
}

// Async-signal-safe decimal of a non-negative number.
size_t format_uint(char *out, unsigned v) {
  char tmp[16];
  size_t n = 0;
  do {
    tmp[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  for (size_t i = 0; i < n; i++)
    out[i] = tmp[n - 1 - i];
  return n;
}

// Prints "<name> exiting on signal <n>", ends the children and the engine.
// Only async-signal-safe calls: it may run inside the handler.
[[noreturn]] void fatal_exit(int sig) {
  char line[300];
  size_t n = strnlen(Dzcommandname, 200);
  memcpy(line, Dzcommandname, n);
  const char *mid = " exiting on signal ";
  memcpy(line + n, mid, strlen(mid));
  n += strlen(mid);
  n += format_uint(line + n, (unsigned)sig);
  line[n++] = '\n';
  ssize_t r = write(STDERR_FILENO, line, n);
  (void)r;
  sys_killchildren();
  _exit(255);
}

// Installs the signal stack once per process.
void set_signal_stack() {
  if (Dzsignalstackset)
    return;
  stack_t ss;
  memset(&ss, 0, sizeof ss);
  ss.ss_sp = Dzsignalstack.bytes;
  ss.ss_size = sizeof Dzsignalstack.bytes;
  Dzsignalstackset = sigaltstack(&ss, nullptr) == 0;
}

void signal_entry(int sig, siginfo_t *info, void *) {
  // A floating-point exception sent by kill only marks the error number;
  // a real arithmetic fault cannot be resumed and ends the engine.
  if (sig == SIGFPE && info && info->si_code > 0)
    fatal_exit(sig);
  // The termination grace ran out (the timer's alarm, not one sent).
  if (sig == SIGALRM && info && info->si_code == SI_KERNEL && Dzsigtermcount)
    fatal_exit(SIGTERM);
  sys_handlesignal(sig);
}

}  // namespace

void sys_setcmdname(const char *name) {
  if (!name)
    name = "dz";
  strncpy(Dzcommandname, name, sizeof Dzcommandname - 1);
  Dzcommandname[sizeof Dzcommandname - 1] = '\0';
}

void sys_setresult(const char *text) {
  Dzresultservice->setresult(text ? text : "");
}

void sys_handlesignal(int sig) {
  switch (sig) {
  case SIGHUP:
  case SIGINT:
  case SIGQUIT:
  case SIGABRT:
    if (Dzsysnoui) {
      // Every way out ends the children, as the shut-down does.
      sys_killchildren();
      _exit(1);
    }
    Dzsignalinterrupt = 1;
    break;
  case SIGFPE:
    errno = EDOM;
    return;
  case SIGALRM:
  case SIGPIPE:
  // A write beyond the file-size limit fails (EFBIG) and is reported as
  // any failed write: a save keeps the old file.
  case SIGXFSZ:
    return;
  case SIGTERM:
    Dzsigtermcount = Dzsigtermcount + 1;
    if (Dzsigtermcount == 1)
      alarm(TERMINATION_GRACE);
    break;
  case SIGILL:
  case SIGBUS:
  case SIGSEGV:
    fatal_exit(sig);
  case SIGCHLD:
    Dzsigchldcount = Dzsigchldcount + 1;
    break;
  case SIGUSR1:
    Dzsigusr1count = Dzsigusr1count + 1;
    break;
  case SIGUSR2:
    Dzsigusr2count = Dzsigusr2count + 1;
    break;
  default:
    return;
  }
  wake_run_loop();
}

void sys_init() {
  if (!Dzstdin) {
    Dzstdin = sys_openfile(stdin);
    Dzstdout = sys_openfile(stdout);
    Dzstderr = sys_openfile(stderr);
  }
  if (Dzsignalpipe[0] < 0 && pipe2(Dzsignalpipe, O_NONBLOCK | O_CLOEXEC) != 0)
    Dzsignalpipe[0] = Dzsignalpipe[1] = -1;
  set_signal_stack();
  for (int sig : handled_signals) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = signal_entry;
    sigemptyset(&sa.sa_mask);
    // A termination request interrupts a blocked read or write, which
    // then fails, so the statement ends and the request is answered.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | (sig == SIGTERM ? 0 : SA_RESTART);
    if (sig == SIGCHLD)
      sa.sa_flags |= SA_NOCLDSTOP;
    sigaction(sig, &sa, nullptr);
  }
  Dzinfinity = HUGE_VAL;
  Dzisppc = false;
  Dzisosx = true;
  Dzoldsystem = false;
  Dzhashiview = Dzhasppc = Dzhasae = false;

  // The proxy: "http://user@host:port/..." keeps host and port.
  Dzhttpproxy.clear();
  Dzhttpproxyport = 0;
  std::string proxy;
  if (sys_getenv("http_proxy", proxy) || sys_getenv("HTTP_PROXY", proxy)) {
    size_t p = proxy.find("://");
    if (p != std::string::npos)
      proxy.erase(0, p + 3);
    proxy = proxy.substr(0, proxy.find('/'));
    p = proxy.rfind('@');
    if (p != std::string::npos)
      proxy.erase(0, p + 1);
    if (!proxy.empty()) {
      p = proxy.find(':');
      Dzhttpproxyport = 80;
      if (p != std::string::npos) {
        long port = strtol(proxy.c_str() + p + 1, nullptr, 10);
        if (port > 0 && port <= 65535)
          Dzhttpproxyport = (uint16_t)port;
        proxy.erase(p);
      }
      Dzhttpproxy = proxy;
    }
  }
}

void sys_shutdown() {
  for (int sig : handled_signals)
    signal(sig, SIG_DFL);
  for (int &fd : Dzsignalpipe) {
    if (fd >= 0)
      close(fd);
    fd = -1;
  }
}

bool sys_dispatchsignals() {
  bool any = false;
  char buf[64];
  if (Dzsignalpipe[0] >= 0)
    while (read(Dzsignalpipe[0], buf, sizeof buf) > 0)
      any = true;
  if (Dzsigchldcount) {
    Dzsigchldcount = 0;
    sys_checkprocesses();
    any = true;
  }
  if (Dzsigtermcount) {
    any = true;
    sys_dispatchtermination();
  }
  return any;
}

void sys_dispatchtermination() {
  if (!Dzsigtermcount)
    return;
  Dzsigtermcount = 0;
  alarm(0);
  if (!Dzsignalservice->sigterm())
    fatal_exit(SIGTERM);
}

int sys_getpid() { return (int)getpid(); }

double sys_time() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return (double)tv.tv_sec + tv.tv_usec / 1000000.0;
}

void sys_sleep(double seconds) {
  if (!(seconds > 0))
    return;
  struct timespec ts;
  ts.tv_sec = (time_t)seconds;
  ts.tv_nsec = (long)((seconds - (double)ts.tv_sec) * 1e9);
  if (ts.tv_nsec > 999999999)
    ts.tv_nsec = 999999999;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void sys_alarm(double seconds) {}

void sys_seterrno(int value) { errno = value; }

int sys_geterrno() { return errno; }

bool sys_getenv(const char *name, std::string &value) {
  if (!name)
    return false;
  std::string key = sys_macromantoutf8(name);
  const char *v = getenv(key.c_str());
  if (!v)
    return false;
  value = v;
  sys_textfromsystem(value);
  return true;
}

const char *sys_getaddress() {
  std::string &address = Dzhostaddress;
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  exe[n > 0 ? n : 0] = '\0';
  address = sys_utf8tomacroman(host) + ":" + sys_utf8tomacroman(exe);
  return address.c_str();
}
