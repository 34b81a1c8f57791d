// Process-level glue between the engine and the system: start-up and
// shut-down of the system services, the signal handler, the standard
// streams, the clock, the environment and the engine's result text.
//
// Signal handlers only count and set flags and write a byte to a self-pipe
// (Dzsignalpipe), which wakes the descriptor wait (sys_poll); the run loop
// then calls sys_dispatchsignals, and the display's signal delivery sends
// "signal" for the user-signal counts. Nothing runs scripts inside a
// handler.
#ifndef DZ_PLATFORM_SYSSERVICES_H
#define DZ_PLATFORM_SYSSERVICES_H

#include <csignal>
#include <cstdint>
#include <string>

#include "interpreter/types.h"
#include "platform/attention.h"
#include "platform/globaltable.h"

struct DzStream;

// Dzstdin, Dzstdout, Dzstderr: the three standard streams, made by
// sys_init, never freed.
// Dzattention: the attention word of running scripts (platform/attention.h);
// the DzAlert rows here and in the core raise it.
// Dzsignalinterrupt: set by hang-up, interrupt, quit and abort while there
// is a user interface; stream reads fail while it is set; the run loop
// clears it. Dzpollwanted: a display holds input that the abort test of
// running scripts must look at (a queued interrupt key); the display raises
// it and its abort test lowers it once none is left. Dzsigusr1count, Dzsigusr2count: user-defined signals received
// and not yet delivered as "signal". Dzsigchldcount, Dzsigtermcount: a
// child ended (sys_dispatchsignals reaps it) / termination was asked for.
// Dzsysnoui: without a user interface the interrupting signals end the
// process with status 1; start-up copies its no-user-interface flag here.
// Dzsignalpipe: read and write ends of the self-pipe (-1 before sys_init).
// Dzinfinity: positive infinity.
// What the system is: never a PowerPC, always the Mac OS X branches, no
// old-system text handling, no HIView, program-to-program or Apple events.
// Dzhttpproxy, Dzhttpproxyport: HTTP proxy host and port, from the
// http_proxy environment variable.
#define DZ_SYSSERVICES_GLOBALS(V, O, K)                                        \
  K(DzStream *, Dzstdin, nullptr)                                              \
  K(DzStream *, Dzstdout, nullptr)                                             \
  K(DzStream *, Dzstderr, nullptr)                                             \
  V(volatile sig_atomic_t, Dzattention, 0)                                     \
  V(DzAlert<volatile sig_atomic_t>, Dzsignalinterrupt, 0)                      \
  V(DzAlert<bool>, Dzpollwanted, false)                                        \
  V(volatile sig_atomic_t, Dzsigusr1count, 0)                                  \
  V(volatile sig_atomic_t, Dzsigusr2count, 0)                                  \
  V(volatile sig_atomic_t, Dzsigchldcount, 0)                                  \
  V(DzAlert<volatile sig_atomic_t>, Dzsigtermcount, 0)                         \
  K(volatile sig_atomic_t, Dzsysnoui, 0)                                       \
  K(DzType<int[2]>, Dzsignalpipe, DZ_SIGNALPIPE_START)                         \
  V(double, Dzinfinity, HUGE_VAL)                                              \
  V(bool, Dzisppc, false)                                                      \
  V(bool, Dzisosx, true)                                                       \
  V(bool, Dzoldsystem, false)                                                  \
  V(bool, Dzhashiview, false)                                                  \
  V(bool, Dzhasppc, false)                                                     \
  V(bool, Dzhasae, false)                                                      \
  V(std::string, Dzhttpproxy, {})                                              \
  V(uint16_t, Dzhttpproxyport, 0)
#define DZ_SIGNALPIPE_START                                                    \
  { -1, -1 }
DZ_GLOBALS_DECLARE(sysservices, DZ_SYSSERVICES_GLOBALS)

// Name of the engine in the line a fatal signal prints (set at start-up).
void sys_setcmdname(const char *name);

// Hands a result text ("" to empty it) to the script's result through the
// result service (platform/services.h). Every sys_ operation that reports
// through the result goes through here.
void sys_setresult(const char *text);

// Makes the standard streams, installs the signal handler for the 14
// signals and the self-pipe, sets the system flags and reads the proxy.
// Called once, before the command line is read.
void sys_init();
// Puts the signals back to their defaults and closes the self-pipe.
void sys_shutdown();

// The signal handler's work for one signal (see sysservices.cpp).
void sys_handlesignal(int sig);

// Run-loop side of the signals: drains the self-pipe, reaps ended children
// and answers a termination request. True when anything was pending.
bool sys_dispatchsignals();
// Answers a termination request that came since the last call: the hook
// above runs, or the engine ends as on a fatal signal. Called at the run
// loop, in every wait and between the statements of a running handler, so
// that a busy script still ends; a request also breaks a blocked read.
void sys_dispatchtermination();

// Clock, process and environment.
int sys_getpid();
// Seconds since the epoch with the microseconds as fraction.
double sys_time();
// Waits that long (interrupted waits go on until the time is over).
void sys_sleep(double seconds);
// Does nothing on this system.
void sys_alarm(double seconds);
void sys_seterrno(int value);
int sys_geterrno();
// The value of an environment variable (name and value in engine text);
// false when it is not set.
bool sys_getenv(const char *name, std::string &value);
// "host:program path", in a buffer kept by the callee until the next call.
const char *sys_getaddress();

#endif
