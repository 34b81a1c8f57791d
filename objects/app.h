// The engine's life: start-up from the command line and the environment,
// the run loop, and shut-down with the exit status.
#ifndef DZ_OBJECTS_APP_H
#define DZ_OBJECTS_APP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/dispatch.h"

class DzObject;
class DzVariable;

// Option globals (the command line sets them).
extern const char *Dzdisplayname;  // -d: kept, unused on this platform
extern int Dzinputfd;              // -i: descriptor, -1 none
extern bool Dzusemmap;             // -m clears it
extern bool Dznopixmaps;           // -n
extern bool Dzpointerfocus;        // -p
extern bool Dzsharedoff;           // -s
extern bool Dzsharedon;            // +s
extern uint32_t Dzvisualid;        // -v
extern uint32_t Dzwindowid;        // -w: while set the loop never ends

// Start-up records.
extern const char *Dzprogrampath;           // argv[0] as typed
extern std::vector<std::string> Dzargnames; // "$" globals made at start-up
extern size_t Dznargnames;                  // numbers the next "$n"
extern std::vector<std::string> Dzstartstacks;  // words to open as stacks
extern char *Dzmemoryreserve;               // 65,535 bytes
extern char *Dzmemoryreserve2;              // 16,384 bytes
extern std::string Dzstackfiletype;         // "CorvRSTK" or "DZRDMSTK"
extern std::string Dzserialcontrolstring;
extern DzVariable *Dzdialogdatavar;         // "Dzdialogdata"
// Objects whose deletion waits for the run loop (a ring, owned).
extern DzObject *Dzpendingdeletes;

// The run loop.
extern int32_t Dzexitcode;                  // what app_shutdown returns
extern void (*Dzwaitcallback)(int32_t result);

// Initialises the engine from the command line and the environment and
// loads the first stack or script. 1 when ready to run; 0 when start-up
// failed (a message is on standard error), and the process should end
// with status -1. externals is a host program's table (may be none).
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
// Closes everything down; returns Dzexitcode.
int app_shutdown();
// Adds a shut-down step of a module above the core, which cannot be named
// here: app_shutdown runs the steps in the order added, once the objects
// and handlers are gone and before the system services stop. Adding one
// again changes nothing. The layers' registration calls this at start-up.
void app_add_shutdown(void (*step)());
void app_setwaitcallback(void (*callback)(int32_t result));
void app_setidlerate(uint32_t milliseconds);
// The usage text on standard error.
void app_usage();

// Frees what start-up made and puts the globals of start-up, the stacks,
// the open-stacks lists and the root object back to their start-up values.
void app_reset_globals();

#endif
