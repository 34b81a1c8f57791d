// The services the platform layer uses and the engine above provides: the
// script's result, the handling of a termination request, the display's
// wait, the sockets' share of the descriptor wait and serial settings.
// Each is an interface class whose base is inert (what it does without a
// provider is said above each operation) and one slot that holds the
// installed instance (platform/service.h).
#ifndef DZ_PLATFORM_SERVICES_H
#define DZ_PLATFORM_SERVICES_H

#include <poll.h>

#include <vector>

#include "platform/service.h"

struct DzStream;

// ---- The script's result ----------------------------------------------------
class DzResultService {
public:
  // Hands a result text ("" to empty it) to the script's result; the base
  // drops it (no result variable exists).
  virtual void setresult(const char *text) {}
};
extern DzService<DzResultService> Dzresultservice;

// ---- Termination requests ---------------------------------------------------
class DzSignalService {
public:
  // SIGTERM arrived: true when the scripts took part in the shut-down;
  // false (the base) makes it end the engine like a fatal signal.
  virtual bool sigterm() { return false; }
};
extern DzService<DzSignalService> Dzsignalservice;

// ---- The display's wait -----------------------------------------------------
class DzWaitService {
public:
  // Waits the given seconds (dispatching events when asked); true when
  // the user aborted. The base only sleeps and never aborts.
  virtual bool wait(double seconds, bool dispatch);
  // Whether a wait dispatches events, so that a loop waiting on a
  // descriptor must give it time; not in the base.
  virtual bool dispatches() { return false; }
};
extern DzService<DzWaitService> Dzwaitservice;

// ---- The sockets' share of the descriptor wait ------------------------------
class DzPollService {
public:
  // Adds the sockets' descriptors (and sets busy when a socket already had
  // activity, which makes the wait not block); the base adds none.
  virtual void pollprepare(std::vector<pollfd> &fds, bool &busy) {}
  // Runs the sockets' handlers for what the wait found.
  virtual void polldone(const std::vector<pollfd> &fds) {}
  // Seconds after which the sockets need a pass even if no descriptor is
  // ready (a deadline, a paused listener); negative for none.
  virtual double pollwithin() { return -1.0; }
};
extern DzService<DzPollService> Dzpollservice;

// ---- Serial ports -----------------------------------------------------------
class DzSerialService {
public:
  // Gives a stream opened with the driver flag the serial settings; the
  // base leaves it as opened.
  virtual void serialsettings(DzStream *stream) {}
};
extern DzService<DzSerialService> Dzserialservice;

#endif
