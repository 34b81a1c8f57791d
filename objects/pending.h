// The records of the display's pending-message queue and of its list of
// controls moving along a path. The operations on them are members of
// DzDisplay (objects/display.h), defined in objects/pending.cpp.
#ifndef DZ_OBJECTS_PENDING_H
#define DZ_OBJECTS_PENDING_H

#include <cstddef>
#include <cstdint>

#include "interpreter/dllist.h"
#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzObject;
class DzParameter;

// One queued message. An entry with id 0 is an engine-internal timer: its
// message is a names-table text that lives for the whole run and it owns
// no name. A script entry (id from 1) usually owns its message text.
struct DzPendingMessage {
  DzObject *object = nullptr;     // the target, not owned
  const char *message = nullptr;  // the message name
  double firetime = 0.0;          // seconds since the epoch (sys_time)
  DzParameter *params = nullptr;  // owned chain through each next
  uint32_t id = 0;                // 0: internal timer
  char *ownedname = nullptr;      // new[] text freed with the entry
  uint64_t order = 0;             // place in the queue: rises with each push
};

// When a queued entry is due, kept in the display's timeline (a heap,
// earliest first, equal times in queue order). A key whose entry left the
// queue or was re-timed since is stale and skipped when it comes up.
struct DzPendingKey {
  double firetime;
  uint64_t order;
};

// Frees a parameter chain one parameter at a time along next.
void pending_free_params(DzParameter *params);
// Frees what an entry owns (its parameters and owned name) and clears it.
void pending_free_entry(DzPendingMessage &entry);

// One control moving along a path of points (card coordinates).
class DzMovenode : public DzDLList {
public:
  DzObject *object = nullptr;  // the control moving, not owned
  DzPoint *points = nullptr;   // the path, owned (new[])
  uint16_t segments = 0;       // points - 1
  uint16_t current = 0;        // segment being travelled, from 0
  int16_t targetx = 0;         // top-left at the end of the segment
  int16_t targety = 0;
  double dx = 0.0;  // extent of the current segment
  double dy = 0.0;
  double start = 0.0;     // when the current segment began
  double duration = 0.0;  // seconds the current segment takes
  double speed = 0.0;     // pixels per second along the whole path
  uint8_t waiting = 0;    // the move command waits; no "moveStopped"

  DzMovenode() = default;
  ~DzMovenode() override { delete[] points; }
  DzMovenode *nextnode() const { return static_cast<DzMovenode *>(getnext()); }
  DzMovenode *prevnode() const { return static_cast<DzMovenode *>(getprev()); }
};

// Engine globals of the queue and the moves: Dzquit, the engine must end
// (waits return true); Dzmovespeed, moveSpeed in pixels per second;
// Dzsyncrate, syncRate in milliseconds between steps.
#define DZ_PENDING_GLOBALS(V, O, K)                                            \
  V(bool, Dzquit, false)                                                       \
  V(uint16_t, Dzmovespeed, 200)                                                \
  V(uint16_t, Dzsyncrate, 9)
DZ_GLOBALS_DECLARE(pending, DZ_PENDING_GLOBALS)

#endif
