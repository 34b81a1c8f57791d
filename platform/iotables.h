// The engine's tables of open files and processes: the entries the open,
// read, write and close commands find by name, and the children the
// processes module starts, reaps and kills.
#ifndef DZ_PLATFORM_IOTABLES_H
#define DZ_PLATFORM_IOTABLES_H

#include <cstddef>
#include <cstdint>

#include "platform/globaltable.h"

struct DzStream;

// One open file or process.
struct DzIOEntry {
  char *name = nullptr;        // owned (new[]): path or command line
  int32_t mode = 0;            // open mode of the open command
  DzStream *input = nullptr;   // read from: a file, a process's output
  DzStream *output = nullptr;  // written to
  int32_t pid = 0;             // 0 once ended; -1 while a fork failed
  uint32_t psn[2] = {0, 0};    // launched application's serial number
  int32_t exitstatus = 0;      // the ended child's exit code
  int32_t termsignal = 0;      // the signal that ended the child, or 0
  uint8_t flag = 0;            // kept for the open command
};

// The tables: arrays grown by one entry per open and closed up when an
// entry goes (new[] / delete[]). A reset closes every open file's streams
// (without truncating) and kills every process (sys_killall).
#define DZ_IOTABLES_GLOBALS(V, O, K)                                           \
  O(DzIOEntry *, Dzopenfiletable, nullptr, iotables_closefiles)                \
  V(size_t, Dzopenfilecount, 0)                                                \
  O(DzIOEntry *, Dzprocesstable, nullptr, iotables_killprocesses)              \
  V(size_t, Dzprocesscount, 0)
DZ_GLOBALS_DECLARE(iotables, DZ_IOTABLES_GLOBALS)

// Free rules of the tables (the counts are read, not reset): the files'
// streams are closed and the entries freed; the processes go through
// sys_killall.
void iotables_closefiles(DzIOEntry *&table);
void iotables_killprocesses(DzIOEntry *&table);
// Appends a default entry to a table and answers it; the reference stays
// valid until the table next changes.
DzIOEntry &io_append_entry(DzIOEntry *&table, size_t &count);
// Frees the entry's name and closes the table up; streams are the
// caller's to close first.
void io_remove_entry(DzIOEntry *&table, size_t &count, size_t index);

// Searches from the last entry to the first for the name (the same pointer,
// or equal bytes, case-sensitive). True with index set when found.
bool io_find_entry(DzIOEntry *table, size_t count, const char *name,
                   size_t &index);
bool io_find_file(const char *name, size_t &index);
// Closes the open file: its input stream, or its output stream truncated
// at its position when it was written and not opened for appending. False
// when no such file is open.
bool io_close_file(const char *name);
// Reaps processes first, then searches the processes.
bool io_find_process(const char *name, size_t &index);
// Collects ended children, then drops every entry of an ended process
// whose output has all been read.
void io_reap_processes();
// io_reap_processes after reading whether an ended child's pipe has
// anything left: one whose output has all been read is at its end, so its
// entry goes too. What "the openProcesses" and the process commands list.
void io_collect_processes();

#endif
