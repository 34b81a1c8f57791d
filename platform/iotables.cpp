/*
 * Holds the open files and the child processes in two arrays that share the same append, remove
 * and search code. A search gives an index that holds only until the table next changes. A process
 * entry is reaped only once its pid is 0 and its input is absent or at its end, so ended children
 * can stay listed while output is unread.
 */
#include "platform/iotables.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/processes.h"
#include "platform/streams.h"

DZ_GLOBALS_DEFINE(iotables, DZ_IOTABLES_GLOBALS, nullptr)

namespace {

// Closes the entry's streams (once, when both are the same stream).
void close_entry_streams(DzIOEntry &e) {
  if (e.output == e.input)
    e.output = nullptr;
  sys_close(&e.input);
  sys_close(&e.output);
}

}  // namespace

// The fatal signals read the process table to kill the children: the
// grown copy is complete before it is published, and the old one goes
// only after that.
DzIOEntry &io_append_entry(DzIOEntry *&table, size_t &count) {
  DzIOEntry *grown = new DzIOEntry[count + 1];
  std::copy(table, table + count, grown);
  DzIOEntry *old = table;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  table = grown;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  delete[] old;
  // The count rises last: a signal before that finds the old count, which fits either array.
  return table[count++];
}

void io_remove_entry(DzIOEntry *&table, size_t &count, size_t index) {
  if (index >= count)
    return;
  delete[] table[index].name;
  std::copy(table + index + 1, table + count, table + index);
  count--;
  // The last slot still shares its pointers with the entry moved down; blanking it leaves one
  // owner.
  table[count] = DzIOEntry();
  if (count == 0) {
    delete[] table;
    table = nullptr;
  }
}

bool io_find_entry(DzIOEntry *table, size_t count, const char *name,
                   size_t &index) {
  // With three entries this visits 2, 1, 0, so the newest of equal names wins.
  for (size_t i = count; i-- > 0;) {
    const char *n = table[i].name;
    if (n == name || (n && name && strcmp(n, name) == 0)) {
      index = i;
      return true;
    }
  }
  return false;
}

bool io_find_file(const char *name, size_t &index) {
  return io_find_entry(Dzopenfiletable, Dzopenfilecount, name, index);
}

bool io_close_file(const char *name) {
  size_t index;
  if (!io_find_file(name, index))
    return false;
  DzIOEntry &e = Dzopenfiletable[index];
  if (!e.input && e.output &&
      (e.output->flags & (SF_WRITTEN | SF_APPEND)) == SF_WRITTEN)
    sys_trunc(e.output);
  close_entry_streams(e);
  io_remove_entry(Dzopenfiletable, Dzopenfilecount, index);
  return true;
}

bool io_find_process(const char *name, size_t &index) {
  // Reaping shifts entries, so it must come before the search.
  io_reap_processes();
  return io_find_entry(Dzprocesstable, Dzprocesscount, name, index);
}

void io_reap_processes() {
  sys_checkprocesses();
  for (size_t i = 0; i < Dzprocesscount;) {
    DzIOEntry &e = Dzprocesstable[i];
    if (e.pid == 0 && (!e.input || sys_eof(e.input))) {
      close_entry_streams(e);
      // Index i stays put, as the next entry has moved into it.
      io_remove_entry(Dzprocesstable, Dzprocesscount, i);
    } else {
      i++;
    }
  }
}

void io_collect_processes() {
  sys_checkprocesses();
  for (size_t i = 0; i < Dzprocesscount; i++) {
    DzIOEntry &e = Dzprocesstable[i];
    // A running child is skipped because getc could block on its pipe.
    if (e.pid != 0 || e.input == nullptr || e.input->file == nullptr)
      continue;
    // the child has ended, so its pipe is closed: a byte or the end is
    // there without waiting
    int c = getc(e.input->file);
    if (c != EOF)
      ungetc(c, e.input->file);
    else if (feof(e.input->file))
      e.input->flags |= SF_EOF;
    else
      clearerr(e.input->file);
  }
  io_reap_processes();
}

void iotables_closefiles(DzIOEntry *&table) {
  // A globals check passes a null start value while the count may not be zero.
  if (table == nullptr)
    return;
  // Needs the old count, so the table's row must be reset before the count's.
  for (size_t i = 0; i < Dzopenfilecount; i++) {
    close_entry_streams(table[i]);
    delete[] table[i].name;
  }
  delete[] table;
}

void iotables_killprocesses(DzIOEntry *&table) {
  // A check's null start value must not kill the children still listed.
  if (table == Dzprocesstable)
    sys_killall();
}
