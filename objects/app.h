// The engine's life: start-up from the command line and the environment,
// the run loop, and shut-down with the exit status.
#ifndef DZ_OBJECTS_APP_H
#define DZ_OBJECTS_APP_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/dispatch.h"

class DzObject;
class DzStack;
class DzVariable;

// The option globals (the command line sets them), the start-up records
// and the run loop's. A reset first deletes the objects waiting for
// deletion, then the root object, the templates and the stack lists
// (their modules' tables), with messages locked.
#define DZ_APP_GLOBALS(V, O, K)                                                \
  V(const char *, Dzdisplayname, nullptr)     /* -d: opens, or the run ends */ \
  V(int, Dzinputfd, -1)                       /* -i: descriptor, -1 none */    \
  V(bool, Dzusemmap, true)                    /* -m clears it */               \
  V(bool, Dznopixmaps, false)                 /* -n */                         \
  V(bool, Dzpointerfocus, false)              /* -p */                         \
  V(bool, Dzsharedoff, false)                 /* -s */                         \
  V(bool, Dzsharedon, false)                  /* +s */                         \
  V(uint32_t, Dzvisualid, 0)                  /* -v */                         \
  V(uint32_t, Dzwindowid, 0)                  /* -w: kept, changes nothing */  \
  V(const char *, Dzprogrampath, "dz")        /* argv[0] as typed */           \
  V(std::vector<std::string>, Dzargnames, {}) /* "$" globals of start-up */    \
  V(size_t, Dznargnames, 0)                   /* numbers the next "$n" */      \
  V(std::vector<std::string>, Dzstartstacks, {}) /* words to open */           \
  O(char *, Dzmemoryreserve, nullptr, dz_free)   /* 65,535 bytes */            \
  O(char *, Dzmemoryreserve2, nullptr, dz_free)  /* 16,384 bytes */            \
  V(std::string, Dzstackfiletype, {}) /* "CorvRSTK" or "DZRDMSTK" */           \
  V(std::string, Dzserialcontrolstring, {})                                    \
  O(DzVariable *, Dzdialogdatavar, nullptr, dz_delete) /* "Dzdialogdata" */    \
  /* objects whose deletion waits for the run loop (a ring) */                 \
  O(DzObject *, Dzpendingdeletes, nullptr, app_deletependingobjects)           \
  V(int32_t, Dzexitcode, 0) /* what app_shutdown returns */                    \
  /* the script file run (as named) and the stack made of it (compared, */     \
  /* never followed: it may be gone) */                                        \
  V(std::string, Dzscriptfile, {})                                             \
  V(const DzStack *, Dzscriptstack, nullptr)                                   \
  /* exit status when start-up ends the run: 0 after -h or --version */        \
  V(int, Dzstartupstatus, 255)                                                 \
  /* the run is ending: stacks close for good, work for later is not done */   \
  V(bool, Dzshuttingdown, false)                                               \
  V(DzType<void (*)(int32_t)>, Dzwaitcallback, nullptr)
DZ_GLOBALS_DECLARE(app, DZ_APP_GLOBALS)

// Deletes the objects of the ring of pending deletions.
void app_deletependingobjects(DzObject *&ring);

// Initialises the engine from the command line and the environment and
// loads the first stack or script. 1 when ready to run; 0 when start-up
// ended the run: after a failure (a message is on standard error) the
// process ends with status 255, after -h, --help or --version with 0
// (Dzstartupstatus says which). externals is a host program's table (may
// be none).
int app_initialize(int argc, char **argv, char **envp,
                   const DzExternalEntry *externals);
// Makes the next "$n" global with the text (engine text) and records the
// word as a stack to open.
void app_addargument(const char *text);
// True when stack-file numbers must be byte-swapped on this host.
bool app_needsbyteswap();
// Runs until the engine quits: when nothing is left to do it sends
// "shutDown" to the current card of the default stack and stops.
void app_run();
// Whether a pending message other than an animation's next frame waits:
// without a user interface only those keep a run going.
bool app_messagewaiting();
// Closes everything down; returns Dzexitcode. When the process ends right
// after (processends), the stacks' cards are left to its end unfreed.
int app_shutdown(bool processends = false);
// Adds a shut-down step of a module above the core, which cannot be named
// here: app_shutdown runs the steps in the order added, once the objects
// and handlers are gone and before the system services stop. Adding one
// again changes nothing. The layers' registration calls this at start-up.
void app_add_shutdown(void (*step)());
void app_setwaitcallback(void (*callback)(int32_t result));
void app_setidlerate(uint32_t milliseconds);
// The usage text on the stream (standard output when asked for with -h
// or --help, standard error when nothing was given to run).
void app_usage(FILE *out);

#endif
