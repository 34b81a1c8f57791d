#include "platform/processes.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interpreter/valueholder.h"
#include "platform/files.h"
#include "platform/iotables.h"
#include "platform/macroman.h"
#include "platform/services.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

DZ_GLOBALS_DEFINE(processes, DZ_PROCESSES_GLOBALS, nullptr)

std::string sys_findprogram(const std::string &word) {
  auto runnable = [](const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(p.c_str(), X_OK) == 0;
  };
  if (word.empty())
    return "";
  if (word.find('/') != std::string::npos) {
    std::string resolved;
    if (!sys_resolvepath(sys_utf8tomacroman(word).c_str(), resolved))
      return "";
    std::string fs = sys_tofilesystempath(resolved);
    return runnable(fs) ? fs : "";
  }
  const char *path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos)
      end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + word;
    if (runnable(candidate))
      return candidate;
    start = end + 1;
  }
  return "";
}

std::vector<std::string> sys_helperenvironment(const std::string &folder) {
  std::vector<std::string> env{"PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                               "LC_ALL=C.UTF-8"};
  for (const char *name : {"HOME=", "TMPDIR=", "TEMP=", "TMP="})
    env.push_back(name + folder);
  return env;
}

namespace {

// Exit status a child reports when its program could not be run.
const int EXEC_FAILED = 255;

// Waits the display's way (without one only sleeps); true when the user
// aborted.
bool wait_a_while(double seconds, bool dispatch) {
  return Dzwaitservice->wait(seconds, dispatch);
}

// argv for execvp over the words (which must outlive it).
std::vector<char *> make_argv(std::vector<std::string> &words) {
  std::vector<char *> argv;
  for (std::string &w : words)
    argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return argv;
}

// fork() with every signal blocked across it; in the child the engine's
// signal handlers are put back to their defaults before signals are let in
// again, so a signal sent to a new child (kill right after open process)
// ends it instead of running the engine's handler in the child.
pid_t fork_child() {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &old);
  pid_t pid = fork();
  if (pid == 0) {
    for (int sig = 1; sig < NSIG; sig++)
      signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
  } else {
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  return pid;
}

// In the child: puts the descriptors in place and runs the program. Only
// async-signal-safe calls.
[[noreturn]] void exec_child(int in, int out, int err, char *const *argv,
                             bool search) {
  if (in >= 0)
    dup2(in, 0);
  if (out >= 0)
    dup2(out, 1);
  if (err >= 0)
    dup2(err, 2);
  if (search)
    execvp(argv[0], argv);
  else
    execv(argv[0], argv);
  _exit(EXEC_FAILED);
}

// Starts an application with an optional document argument: detached for
// the launch command (mode neither), else as a child kept in the table.
void start_application(char *command, const char *document, int32_t mode) {
  std::string cmd = sys_macromantoutf8(command);
  std::string program = sys_findprogram(cmd);
  if (program.empty()) {
    sys_setresult("no such program");
    delete[] command;
    return;
  }
  std::vector<std::string> words{program};
  if (document && *document) {
    std::string resolved;
    std::string fs;
    struct stat st;
    if (sys_resolvepath(document, resolved))
      fs = sys_tofilesystempath(resolved);
    if (fs.empty() || stat(fs.c_str(), &st) != 0) {
      sys_setresult("no such document");
      delete[] command;
      return;
    }
    words.push_back(fs);
  }
  std::vector<char *> argv = make_argv(words);
  int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t pid = fork_child();
  if (pid == 0) {
    if (mode == OM_NEITHER) {
      // Detach: the grandchild runs the program, the child ends at once.
      if (fork() != 0)
        _exit(0);
      setsid();
    }
    exec_child(devnull, -1, -1, argv.data(), false);
  }
  if (devnull >= 0)
    close(devnull);
  if (pid < 0) {
    char text[32];
    snprintf(text, sizeof text, "error %d", errno);
    sys_setresult(text);
    delete[] command;
    return;
  }
  if (mode == OM_NEITHER) {
    int status;
    waitpid(pid, &status, 0);
    delete[] command;
    return;
  }
  DzIOEntry &e = io_append_entry(Dzprocesstable, Dzprocesscount);
  e.name = command;
  e.mode = OM_NEITHER;
  e.pid = pid;
  sys_setresult("");
}

// The index of the process entry with this pid.
bool find_pid(int32_t pid, size_t &index) {
  for (size_t i = 0; i < Dzprocesscount; i++)
    if (Dzprocesstable[i].pid == pid) {
      index = i;
      return true;
    }
  return false;
}

// Writes all of data to a non-blocking pipe while draining the output pipe,
// so that a shell busy writing cannot block us. SIGPIPE is held back: a
// shell that stops reading only ends the writing.
void feed_pipe(int wfd, const std::string &data, int rfd, DzPipeData &out) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  bool broke = false;
  size_t off = 0;
  while (off < data.size()) {
    ssize_t w = write(wfd, data.data() + off, data.size() - off);
    if (w > 0) {
      off += (size_t)w;
      continue;
    }
    if (w < 0 && errno == EINTR)
      continue;
    if (w < 0 && errno == EAGAIN) {
      ssize_t r;
      while ((r = out.readfrom(rfd)) > 0) {
      }
      if (r == 0)
        break;
      pollfd fds[2] = {{wfd, POLLOUT, 0}, {rfd, POLLIN, 0}};
      poll(fds, 2, 50);
      continue;
    }
    broke = w < 0 && errno == EPIPE;
    break;
  }
  if (broke) {
    struct timespec zero = {0, 0};
    sigtimedwait(&block, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

std::vector<std::string> sys_splitcommand(const std::string &command) {
  std::vector<std::string> words;
  size_t i = 0, n = command.size();
  while (i < n) {
    while (i < n && isspace((unsigned char)command[i]))
      i++;
    if (i >= n)
      break;
    if (command[i] == '"') {
      size_t end = command.find('"', i + 1);
      if (end == std::string::npos)
        end = n;
      words.push_back(command.substr(i + 1, end - i - 1));
      i = end < n ? end + 1 : n;
    } else {
      size_t start = i;
      while (i < n && !isspace((unsigned char)command[i]))
        i++;
      words.push_back(command.substr(start, i - start));
    }
  }
  return words;
}

void sys_startprocess(char *command, const char *document, int32_t mode) {
  if (!command) {
    sys_setresult("not opened");
    return;
  }
  size_t len = strlen(command);
  if (document || (len > 4 && strcmp(command + len - 4, ".app") == 0)) {
    start_application(command, document, mode);
    return;
  }
  std::vector<std::string> words = sys_splitcommand(
      sys_macromantoutf8(command));
  bool from_child = mode == OM_READ || mode == OM_UPDATE;
  bool to_child = mode == OM_APPEND || mode == OM_WRITE || mode == OM_UPDATE;
  int frompipe[2] = {-1, -1}, topipe[2] = {-1, -1};
  int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (words.empty() || devnull < 0 ||
      (from_child && pipe2(frompipe, O_CLOEXEC) != 0) ||
      (to_child && pipe2(topipe, O_CLOEXEC) != 0)) {
    for (int fd : {frompipe[0], frompipe[1], topipe[0], topipe[1], devnull})
      if (fd >= 0)
        close(fd);
    delete[] command;
    sys_setresult("not opened");
    return;
  }
  std::vector<char *> argv = make_argv(words);
  pid_t pid = fork_child();
  if (pid == 0) {
    int out = from_child ? frompipe[1] : devnull;
    exec_child(to_child ? topipe[0] : devnull, out, out, argv.data(), true);
  }
  close(devnull);
  if (from_child)
    close(frompipe[1]);
  if (to_child)
    close(topipe[0]);
  if (pid < 0) {
    if (from_child)
      close(frompipe[0]);
    if (to_child)
      close(topipe[1]);
    delete[] command;
    sys_setresult("not opened");
    return;
  }
  sys_checkprocesses();
  DzIOEntry &e = io_append_entry(Dzprocesstable, Dzprocesscount);
  e.name = command;
  e.mode = mode;
  e.pid = pid;
  if (from_child) {
    sys_setnonblocking(frompipe[0]);
    e.input = sys_openfd(frompipe[0], "rb");
    if (!e.input)
      close(frompipe[0]);
  }
  if (to_child) {
    e.output = sys_openfd(topipe[1], "wb");
    if (!e.output)
      close(topipe[1]);
  }
  sys_setresult("");
}

void sys_checkprocesses() {
  for (size_t i = 0; i < Dzprocesscount; i++) {
    DzIOEntry &e = Dzprocesstable[i];
    if (e.pid <= 0)
      continue;
    // A child that is no longer ours (ECHILD) counts as ended too.
    int status = 0;
    pid_t r = waitpid(e.pid, &status, WNOHANG);
    if (r == e.pid || (r < 0 && errno == ECHILD)) {
      if (e.input && e.input->file)
        clearerr(e.input->file);
      if (r == e.pid) {
        e.exitstatus = (status >> 8) & 0xFF;
        e.termsignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      }
      e.pid = 0;
    }
  }
}

void sys_closeprocess(size_t index) {
  if (index >= Dzprocesscount)
    return;
  DzIOEntry &e = Dzprocesstable[index];
  if (e.output == e.input)
    e.output = nullptr;
  sys_close(&e.input);
  sys_close(&e.output);
  e.mode = OM_NEITHER;
}

void sys_killprocess(int32_t pid, int sig) {
  if (pid < 1)
    return;
  kill(pid, sig);
}

void sys_killall() {
  for (size_t i = Dzprocesscount; i-- > 0;) {
    DzIOEntry &e = Dzprocesstable[i];
    if (e.pid > 0 && (e.input || e.output)) {
      kill(e.pid, SIGKILL);
      int status;
      while (waitpid(e.pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    if (e.output == e.input)
      e.output = nullptr;
    sys_close(&e.input);
    sys_close(&e.output);
    delete[] e.name;
  }
  delete[] Dzprocesstable;
  Dzprocesstable = nullptr;
  Dzprocesscount = 0;
}

void sys_killchildren() {
  for (size_t i = 0; i < Dzprocesscount; i++)
    if (Dzprocesstable[i].pid > 0)
      kill(Dzprocesstable[i].pid, SIGKILL);
}

// The pieces of a pipe's data grow from this size to the largest.
const size_t PIPE_PIECE_FIRST = 64 * 1024;
const size_t PIPE_PIECE_MOST = 16 * 1024 * 1024;

void DzPipeData::grow(size_t n) {
  size_t size = pieces.empty() ? PIPE_PIECE_FIRST : 2 * used.back();
  if (size > PIPE_PIECE_MOST)
    size = PIPE_PIECE_MOST;
  if (size < n)
    size = n;
  // Left uninitialised: reads and appends fill it.
  pieces.emplace_back(new char[size]);
  sys_advisehugepages(pieces.back().get(), size);
  used.push_back(0);
  room = size;
}

ssize_t DzPipeData::readfrom(int fd) {
  if (room == 0)
    grow(0);
  ssize_t r = read(fd, pieces.back().get() + used.back(), room);
  if (r > 0) {
    used.back() += (size_t)r;
    room -= (size_t)r;
    total += (size_t)r;
  }
  return r;
}

void DzPipeData::append(const char *bytes, size_t n) {
  if (n == 0)
    return;
  if (room < n)
    grow(n);
  memcpy(pieces.back().get() + used.back(), bytes, n);
  used.back() += n;
  room -= n;
  total += n;
}

void DzPipeData::copyto(char *dest) const {
  for (size_t i = 0; i < pieces.size(); i++) {
    if (used[i] != 0)
      memcpy(dest, pieces[i].get(), used[i]);
    dest += used[i];
  }
}

namespace {

// Runs the command through the shell and collects its output. On success
// (0) exitstatus is as sys_runshelltext gives it and result the text for
// the result; otherwise the error to record.
int run_shell(const std::string &command, DzPipeData &output, int &exitstatus,
              std::string &result) {
  exitstatus = 0;
  io_reap_processes();
  int topipe[2], frompipe[2];
  if (pipe2(topipe, O_CLOEXEC) != 0) {
    return EE_SHELL_NOSTART;
  }
  if (pipe2(frompipe, O_CLOEXEC) != 0) {
    close(topipe[0]);
    close(topipe[1]);
    return EE_SHELL_NOSTART;
  }
  // A roomier pipe takes a long output in fewer reads.
  fcntl(frompipe[0], F_SETPIPE_SZ, 1024 * 1024);
  // A secure-mode script may set the shellCommand, but the engine's own
  // commands (the print job's lp) never run a program of its choosing.
  std::string shell = Dzsecuremode ? "/bin/sh"
                                   : sys_macromantoutf8(Dzshellcommand);
  std::vector<std::string> words{shell, "-s"};
  std::vector<char *> argv = make_argv(words);
  pid_t pid = fork_child();
  if (pid == 0)
    exec_child(topipe[0], frompipe[1], frompipe[1], argv.data(), false);
  close(topipe[0]);
  close(frompipe[1]);
  if (pid < 0) {
    close(topipe[1]);
    close(frompipe[0]);
    return EE_SHELL_NOSTART;
  }
  {
    DzIOEntry &e = io_append_entry(Dzprocesstable, Dzprocesscount);
    char *name = new char[6];
    memcpy(name, "shell", 6);
    e.name = name;
    e.mode = OM_NEITHER;
    e.pid = pid;
  }
  sys_setnonblocking(topipe[1]);
  sys_setnonblocking(frompipe[0]);
  feed_pipe(topipe[1], sys_texttosystem(command) + "\n", frompipe[0], output);
  close(topipe[1]);

  if (sys_readpipe(frompipe[0], output) != 0) {
    close(frompipe[0]);
    sys_killprocess(pid, SIGKILL);
    return EE_SHELL_ABORT;
  }
  close(frompipe[0]);

  // Give the shell a second to end after its output ended.
  size_t index;
  bool ended = false;
  for (int i = 0; i < 20 && !ended; i++) {
    sys_checkprocesses();
    ended = !find_pid(pid, index);
    if (ended)
      break;
    if (wait_a_while(0.05, false)) {
      sys_killprocess(pid, SIGKILL);
      return EE_SHELL_ABORT;
    }
    sys_checkprocesses();
    ended = !find_pid(pid, index);
  }
  int signal = 0;
  if (!ended) {
    int status;
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    exitstatus = -1;
    if (find_pid(pid, index)) {
      Dzprocesstable[index].pid = 0;
      Dzprocesstable[index].exitstatus = -1;
    }
  } else {
    // The entry of the ended shell has pid 0: find the newest "shell".
    for (size_t i = Dzprocesscount; i-- > 0;) {
      DzIOEntry &e = Dzprocesstable[i];
      if (e.pid == 0 && e.name && strcmp(e.name, "shell") == 0) {
        exitstatus = e.exitstatus;
        signal = e.termsignal;
        break;
      }
    }
  }
  // A shell ended by a signal gave no status: the result names the signal
  // rather than look like success.
  char text[32] = "";
  if (signal != 0) {
    exitstatus = 128 + signal;
    snprintf(text, sizeof text, "killed by signal %d", signal);
  } else if (exitstatus != 0) {
    snprintf(text, sizeof text, "%d", exitstatus);
  }
  result = text;
  return 0;
}

}  // namespace

int sys_runshell(DzValueHolder &holder) {
  if (holder.state == VS_NUMBER)
    holder.numbertostring();
  std::string command(holder.state == VS_ARRAY || !holder.text.ptr
                          ? ""
                          : std::string(holder.text.ptr, holder.text.len));
  DzPipeData output;
  int exitstatus = 0;
  std::string result;
  int error = run_shell(command, output, exitstatus, result);
  if (output.size() > 0xFFFFFE00u) {
    // More than a value can hold: nothing rather than a part.
    output = DzPipeData();
    result = "output too large";
  }
  // Straight into the holder's own buffer: the output is copied once.
  uint32_t n = (uint32_t)output.size();
  holder.setempty();
  if (n != 0) {
    char *buffer = holder.reservebuffer(n);
    sys_advisehugepages(buffer, n);
    output.copyto(buffer);
    holder.text = DzSlice(buffer, n);
    holder.state = VS_STRING;
    sys_textfromsystem(holder);
  }
  if (error == 0)
    sys_setresult(result.c_str());
  return error;
}

int sys_runshelltext(const std::string &command, std::string &output,
                     int &exitstatus) {
  DzPipeData data;
  std::string result;
  int error = run_shell(command, data, exitstatus, result);
  output.clear();
  output.resize(data.size());
  if (data.size() != 0)
    data.copyto(&output[0]);
  sys_textfromsystem(output);
  if (error == 0)
    sys_setresult(result.c_str());
  return error;
}

int sys_readpipe(int fd, DzPipeData &out) {
  Dzwaitfd = fd;
  int status = 0;
  for (;;) {
    ssize_t r = out.readfrom(fd);
    if (r > 0)
      continue;
    if (r == 0 || (errno != EAGAIN && errno != EINTR))
      break;
    if (errno == EINTR)
      continue;
    if (sys_poll(0.05) || !Dzwaitservice->dispatches())
      continue;
    if (wait_a_while(0.05, true)) {
      status = 2;
      break;
    }
  }
  Dzwaitfd = -1;
  return status;
}

bool sys_poll(double seconds, int displayfd) {
  std::vector<pollfd> fds;
  bool busy = false;
  if (Dzwaitfd != -1)
    fds.push_back({Dzwaitfd, POLLIN, 0});
  if (displayfd != -1)
    fds.push_back({displayfd, POLLIN, 0});
  if (Dzsignalpipe[0] >= 0)
    fds.push_back({Dzsignalpipe[0], POLLIN, 0});
  Dzpollservice->pollprepare(fds, busy);
  double within = Dzpollservice->pollwithin();
  if (within >= 0.0 && seconds > within)
    seconds = within;
  // Rounded up: a wait rounded down to nothing would spin until the
  // next due time came.
  int timeout = busy || !(seconds > 0) ? 0 : (int)ceil(seconds * 1000.0);
  int n = poll(fds.data(), fds.size(), timeout);
  if (n <= 0)
    return busy;
  size_t next = 0;
  if (Dzwaitfd != -1) {
    if (fds[next].revents)
      return true;
    next++;
  }
  if (displayfd != -1)
    next++;
  if (Dzsignalpipe[0] >= 0) {
    if (fds[next].revents) {
      char buf[64];
      while (read(Dzsignalpipe[0], buf, sizeof buf) > 0) {
      }
    }
  }
  Dzpollservice->polldone(fds);
  return true;
}

bool sys_setnonblocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags == -1)
    return false;
  return fcntl(fd, F_SETFL, (flags & O_APPEND) | O_NONBLOCK) == 0;
}
