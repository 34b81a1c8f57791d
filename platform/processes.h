// Child processes: the open process and launch commands, the shell
// function, killing and reaping, and the engine's one descriptor wait.
// Processes live in Dzprocesstable (platform/iotables.h); results that
// scripts see go through sys_setresult.
#ifndef DZ_PLATFORM_PROCESSES_H
#define DZ_PLATFORM_PROCESSES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/globaltable.h"

class DzValueHolder;

// Open modes of the open commands.
enum : int32_t {
  OM_APPEND = 0,
  OM_NEITHER = 1,
  OM_READ = 3,
  OM_WRITE = 4,
  OM_UPDATE = 5,
};

// Dzwaitfd: the descriptor a blocking pipe read waits on, else -1.
// Dzshellcommand: the shellCommand property, the shell program (engine
// text).
#define DZ_PROCESSES_GLOBALS(V, O, K)                                          \
  V(int, Dzwaitfd, -1)                                                         \
  V(std::string, Dzshellcommand, "/bin/sh")
DZ_GLOBALS_DECLARE(processes, DZ_PROCESSES_GLOBALS)

// Starts a program (or, with a document or a name ending in ".app", an
// application) from a command line in engine text. command (new[]) passes
// to the process table or is freed. Modes as above: read and update get a
// pipe from the child's output and errors, append, write and update one to
// its input; what a child is not given reads or writes /dev/null. The
// result is empty, "not opened", "no such program" or "no such document".
void sys_startprocess(char *command, const char *document, int32_t mode);
// Splits a command line into words at white space; a word that begins with
// a double quote runs to the next one, without the quotes.
std::vector<std::string> sys_splitcommand(const std::string &command);
// A program named by a command's first word: a path (which must be an
// executable file) or a name looked up along PATH. Answers the system's
// path, or empty.
std::string sys_findprogram(const std::string &word);
// The environment of a program the engine runs for itself (Ghostscript
// and the like): fixed and minimal, nothing taken from the process, so
// that neither the user's nor a script's variables steer the helper.
// folder becomes its home and temporary folder.
std::vector<std::string> sys_helperenvironment(const std::string &folder);
// Collects ended children without waiting: their entries get pid 0 and the
// exit status, and their output stream's end and error marks are cleared.
void sys_checkprocesses();
// Closes the entry's streams; its mode becomes neither.
void sys_closeprocess(size_t index);
// Sends the signal to the process; a pid below 1 does nothing.
void sys_killprocess(int32_t pid, int sig);
// Kills and waits for every child that has a stream, closes every entry and
// empties the process table.
void sys_killall();
// Only kills the children (async-signal-safe, for the fatal signals).
void sys_killchildren();

// Execution errors of the shell, for the caller to record.
enum : uint16_t {
  EE_SHELL_ABORT = 538,    // the user aborted while the shell ran
  EE_SHELL_NOSTART = 539,  // the shell could not be started
};

// Bytes read from a pipe, kept in pieces that reads fill in place and that
// never move, so that a long output is copied once, into its final place.
class DzPipeData {
public:
  // One read of what the descriptor has: the byte count, 0 at its end, -1
  // with errno set.
  ssize_t readfrom(int fd);
  void append(const char *bytes, size_t n);
  size_t size() const { return total; }
  // Copies all the bytes to dest, which has room for size().
  void copyto(char *dest) const;

private:
  std::vector<std::unique_ptr<char[]>> pieces;
  std::vector<size_t> used;  // bytes filled in each piece
  size_t room = 0;           // free bytes at the end of the last piece
  size_t total = 0;
  // A new last piece of at least n bytes.
  void grow(size_t n);
};

// Runs the holder's text through Dzshellcommand ("-s", the text and a line
// feed on its standard input). On success the holder holds the output
// (standard output and error, as engine text), the result is empty, the exit
// status, or "killed by signal <n>" when a signal ended the shell, and the
// answer is 0. Otherwise the answer is the error to record:
// EE_SHELL_NOSTART or EE_SHELL_ABORT.
int sys_runshell(DzValueHolder &holder);
// The same on plain text: output and exit status (-1 when the shell had to
// be killed, 128 + the signal when a signal ended it). 0, or the error to
// record as above.
int sys_runshelltext(const std::string &command, std::string &output,
                     int &exitstatus);
// Reads the pipe to its end, appending to out: 0 at the end, 2 when the
// user aborted.
int sys_readpipe(int fd, DzPipeData &out);
// One wait of at most the given seconds on Dzwaitfd, the signal pipe, the
// sockets and the display's connection (displayfd, -1 for none). True when
// something was handled or became readable.
bool sys_poll(double seconds, int displayfd = -1);
// Keeps only O_APPEND of the descriptor's status flags and adds O_NONBLOCK.
bool sys_setnonblocking(int fd);

#endif
