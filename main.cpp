// The engine's entry: hand the core what the layers above it offer, start
// up, run until there is nothing left to do, shut down and end with the
// status the scripts chose.
#include <cstdlib>
#include <malloc.h>

#include "engine/registration.h"
#include "objects/app.h"

int main(int argc, char **argv, char **envp) {
  // The C library hands the top of the heap back to the system as soon as
  // 128 KB lie free there, and takes it back page by page on the next
  // growth: a loop that makes and frees a buffer beside a big text paid a
  // page fault per page on every round. Memory is given back past 32 MB.
  // Setting the trim threshold stops the library from raising its mmap
  // threshold as big blocks come and go, so every block of 128 KB or more
  // would be mapped and unmapped afresh (a text grown at its front
  // faulted in all its pages on every change): blocks under 32 MB come
  // from the heap.
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  engine_register();
  if (!app_initialize(argc, argv, envp, nullptr))
    exit(Dzstartupstatus);
  app_run();
  exit(app_shutdown(true));
}
