// The display's pending-message queue, its wait loop without a user
// interface, the delivery of user signals and the controls moving along a
// path. Everything that is to happen later goes through here: delayed
// messages, "idle", tooltip and blink timers, socket callbacks and the
// steps of timed moves.
#include "objects/pending.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/util_rect.h"
#include "interpreter/valueholder.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "platform/processes.h"
#include "platform/sysservices.h"

DZ_GLOBALS_DEFINE(pending, DZ_PENDING_GLOBALS, nullptr)

void pending_free_params(DzParameter *params) {
  while (params != nullptr) {
    DzParameter *next = params->next;
    params->next = nullptr;
    delete params;
    params = next;
  }
}

void pending_free_entry(DzPendingMessage &entry) {
  pending_free_params(entry.params);
  entry.params = nullptr;
  delete[] entry.ownedname;
  entry.ownedname = nullptr;
  entry.message = nullptr;
  entry.object = nullptr;
}

// ---- The timeline ---------------------------------------------------------

// A time as the timeline orders it: a time that is not a number is never
// due, as it never was by comparison.
static double key_time(double firetime) {
  return std::isnan(firetime) ? INFINITY : firetime;
}

// Heap order of the timeline: the earliest key on top, equal times the
// first queued.
static bool key_later(const DzPendingKey &a, const DzPendingKey &b) {
  return a.firetime > b.firetime ||
         (a.firetime == b.firetime && a.order > b.order);
}

// The queued entry a key stands for, or none when the key is stale (its
// entry left the queue or was re-timed). The queue keeps rising order
// stamps, so a binary search finds it.
static DzPendingMessage *key_entry(std::vector<DzPendingMessage> &queue,
                                   const DzPendingKey &key) {
  auto at = std::lower_bound(queue.begin(), queue.end(), key.order,
                             [](const DzPendingMessage &e, uint64_t order) {
                               return e.order < order;
                             });
  if (at == queue.end() || at->order != key.order || at->message == nullptr ||
      key_time(at->firetime) != key.firetime)
    return nullptr;
  return &*at;
}

// Adds a key for the entry; when stale keys (of cancelled and re-timed
// entries) outnumber the live ones, the timeline is made again from the
// queue first, so it stays within twice the queue.
static void push_key(std::vector<DzPendingKey> &timeline,
                     std::vector<DzPendingMessage> &queue, size_t live,
                     const DzPendingMessage &entry) {
  if (timeline.size() > 2 * live + 64) {
    timeline.clear();
    for (const DzPendingMessage &e : queue)
      if (e.message != nullptr && &e != &entry)
        timeline.push_back({key_time(e.firetime), e.order});
    std::make_heap(timeline.begin(), timeline.end(), key_later);
  }
  timeline.push_back({key_time(entry.firetime), entry.order});
  std::push_heap(timeline.begin(), timeline.end(), key_later);
}

void DzDisplay::enqueue(const DzPendingMessage &entry) {
  queue.push_back(entry);
  queue.back().order = ++lastorder;
  push_key(timeline, queue, queued(), queue.back());
}

void DzDisplay::retime(DzPendingMessage &entry, double firetime) {
  entry.firetime = firetime;
  push_key(timeline, queue, queued(), entry);
}

// ---- Queueing -------------------------------------------------------------

void DzDisplay::delaymessage(DzObject *object, const char *message,
                             int32_t delay) {
  double due = sys_time() + delay / 1000.0;
  for (DzPendingMessage &entry : queue) {
    if (entry.object == object && entry.message == message) {
      retime(entry, due);
      return;
    }
  }
  // One waiting in the batch being delivered goes back with its new time.
  for (size_t i = firingnext; i < firing.size(); i++) {
    DzPendingMessage &entry = firing[i];
    if (entry.object == object && entry.message == message) {
      entry.firetime = due;
      enqueue(entry);
      entry = DzPendingMessage();
      return;
    }
  }
  DzPendingMessage entry;
  entry.object = object;
  entry.message = message;
  entry.firetime = due;
  enqueue(entry);
}

void DzDisplay::schedulemessage(DzObject *object, char *message,
                                double firetime, DzParameter *params) {
  DzPendingMessage entry;
  entry.object = object;
  entry.message = message;
  entry.ownedname = message;
  entry.firetime = firetime;
  entry.params = params;
  entry.id = ++lastid;
  enqueue(entry);
  char idtext[16];
  snprintf(idtext, sizeof idtext, "%u", entry.id);
  sys_setresult(idtext);
}

// A parameter holding a copy of the text as its stored value.
static DzParameter *string_parameter(const char *text) {
  DzValueHolder holder;
  holder.copystring(text, (uint32_t)strlen(text));
  DzParameter *param = new DzParameter;
  param->setvalue(holder);
  return param;
}

void DzDisplay::postmessage(DzObject *object, char *message, char *param1,
                            char *param2) {
  DzParameter *params = nullptr;
  if (param1 != nullptr) {
    params = string_parameter(param1);
    if (param2 != nullptr)
      params->next = string_parameter(param2);
  }
  delete[] param1;
  delete[] param2;
  postparameters(object, message, params);
}

void DzDisplay::postparameters(DzObject *object, char *message,
                               DzParameter *params) {
  DzPendingMessage entry;
  entry.object = object;
  entry.message = message;
  entry.ownedname = message;
  entry.firetime = sys_time();
  entry.params = params;
  entry.id = ++lastid;
  enqueue(entry);
}

// ---- Cancelling -----------------------------------------------------------

void DzDisplay::cancelmessageindex(size_t index, bool free) {
  if (index >= queue.size())
    return;
  if (free)
    pending_free_entry(queue[index]);
  queue.erase(queue.begin() + (ptrdiff_t)index);
}

void DzDisplay::cancelmessageid(uint32_t id) {
  for (size_t i = firingnext; i < firing.size(); i++) {
    if (firing[i].id == id && firing[i].message != nullptr) {
      pending_free_entry(firing[i]);
      return;
    }
  }
  for (size_t i = 0; i < queue.size(); i++) {
    if (queue[i].id == id && queue[i].message != nullptr) {
      cancelmessageindex(i, true);
      return;
    }
  }
}

// One pass that keeps the other entries in order, so that cancelling many
// entries of one object costs no more than a scan of the queue.
void DzDisplay::cancelheldentries(DzObject *object, const char *message) {
  for (size_t i = firingnext; i < firing.size(); i++) {
    DzPendingMessage &entry = firing[i];
    if (entry.object == object && entry.message != nullptr &&
        (message == nullptr || entry.message == message))
      pending_free_entry(entry);
  }
  size_t kept = 0;
  for (size_t i = 0; i < queue.size(); i++) {
    DzPendingMessage &entry = queue[i];
    if (entry.message == nullptr)
      continue;  // an empty slot goes with the others
    if (entry.object == object &&
        (message == nullptr || entry.message == message)) {
      pending_free_entry(entry);
      continue;
    }
    if (kept != i)
      queue[kept] = entry;
    kept++;
  }
  queue.resize(kept);
  queueempty = 0;
  // A control whose move ended and that goes before it hears of it.
  if (message == nullptr) {
    for (DzObject *&done : movesdone)
      if (done == object)
        done = nullptr;
  }
}

// ---- Listing --------------------------------------------------------------

void DzDisplay::listmessages(DzValueHolder &holder) {
  holder.setempty();
  bool first = true;
  char *buf = nullptr;
  uint32_t size = 0;
  // The due entries of the batch being delivered come first.
  std::vector<DzPendingMessage> entries(firing.begin() + (ptrdiff_t)firingnext,
                                        firing.end());
  entries.insert(entries.end(), queue.begin(), queue.end());
  for (size_t i = 0; i < entries.size(); i++) {
    // The long id may run scripts (getprop handlers): the entries are a
    // copy, and the objects are those queued when the list began.
    const DzPendingMessage entry = entries[i];
    if (entry.id == 0 || entry.message == nullptr)
      continue;
    char idtext[16];
    snprintf(idtext, sizeof idtext, "%u", entry.id);
    holder.append(DzSlice::fromcstr(idtext), SEP_LINE, first);
    first = false;
    uint32_t n = util_format_real(buf, size, entry.firetime, 6, 6, 0);
    holder.append(DzSlice(buf, n), SEP_COMMA);
    holder.append(DzSlice::fromcstr(entry.message), SEP_COMMA);
    DzValueHolder longid;
    if (entry.object != nullptr)
      entry.object->getlongid(longid);
    holder.append(longid.text, SEP_COMMA);
  }
  delete[] buf;
}

// ---- Delivery -------------------------------------------------------------

// Sends one entry taken out of the queue (with the per-event locks reset)
// and frees it; true when it had an object to go to.
bool DzDisplay::deliver(DzPendingMessage &entry) {
  bool sent = false;
  if (entry.object != nullptr) {
    DzLockState locks;
    util_save_locks(locks);
    util_reset_locks(false);
    entry.object->timer(entry.message, entry.params);
    util_restore_locks(locks);
    sent = true;
  }
  pending_free_entry(entry);
  return sent;
}

// Takes the due entries off the top of the timeline into the firing batch,
// leaving their slots empty; the empty slots are swept out once they are
// half the queue, so that a batch costs its own entries and not the queue.
bool DzDisplay::collectdue(double now, double &next) {
  bool any = false;
  while (!timeline.empty()) {
    const DzPendingKey top = timeline.front();
    DzPendingMessage *entry = key_entry(queue, top);
    if (entry != nullptr && !(top.firetime <= now)) {
      if (top.firetime < next)
        next = top.firetime;
      break;
    }
    std::pop_heap(timeline.begin(), timeline.end(), key_later);
    timeline.pop_back();
    if (entry == nullptr)
      continue;  // stale
    if (!any) {
      firing.clear();
      firingnext = 0;
      any = true;
    }
    firing.push_back(*entry);
    uint64_t order = entry->order;
    *entry = DzPendingMessage();  // the slot is taken; it keeps its place
    entry->order = order;
    queueempty++;
  }
  if (queueempty > 16 && queueempty * 2 > queue.size()) {
    size_t kept = 0;
    for (size_t i = 0; i < queue.size(); i++) {
      if (queue[i].message == nullptr)
        continue;
      if (kept != i)
        queue[kept] = queue[i];
      kept++;
    }
    queue.resize(kept);
    queueempty = 0;
  }
  return any;
}

bool DzDisplay::handlepending(double &now, double &next, bool dispatchall) {
  bool delivered = false;
  size_t handled = 0;
  if (!dispatchall) {
    // Internal timers waiting in a batch go back: this wait delivers only
    // them, and the batch's script entries must wait for a dispatching one.
    for (size_t i = firingnext; i < firing.size(); i++) {
      if (firing[i].id == 0 && firing[i].message != nullptr) {
        enqueue(firing[i]);
        firing[i] = DzPendingMessage();
      }
    }
  }
  for (;;) {
    size_t waiting = firing.size() - firingnext;
    if (queued() + waiting <= handled)
      break;
    if (!dispatchall || waiting == 0) {
      if (dispatchall) {
        firing.clear();
        firingnext = 0;
      }
      // A non-dispatching wait scans for its internal timers each time;
      // they are few.
      if (!dispatchall) {
        size_t best = queue.size();
        for (size_t i = 0; i < queue.size(); i++)
          if (queue[i].id == 0 && queue[i].message != nullptr &&
              (best == queue.size() ||
               queue[i].firetime < queue[best].firetime))
            best = i;
        if (best == queue.size())
          break;
        if (now < queue[best].firetime) {
          if (queue[best].firetime < next)
            next = queue[best].firetime;
          break;
        }
        handled++;
        if (strcmp(queue[best].message, "idle") == 0) {
          // Waits that do not dispatch only push "idle" back.
          retime(queue[best], now + Dzidlerate / 1000.0);
          continue;
        }
        DzPendingMessage entry = queue[best];
        cancelmessageindex(best, false);
        delivered |= deliver(entry);
        now = sys_time();
        continue;
      }
      if (!collectdue(now, next))
        break;
      continue;
    }
    DzPendingMessage entry = firing[firingnext];
    firing[firingnext] = DzPendingMessage();  // the batch no longer owns it
    firingnext++;
    handled++;
    if (entry.message == nullptr)
      continue;  // cancelled while it waited in the batch
    delivered |= deliver(entry);
    now = sys_time();
  }
  if (moves != nullptr)
    handlemoves(now, next);
  double deadline = Dzsocketservice->check(now);
  if (deadline < next)
    next = deadline;
  return delivered;
}

// Sends "signal" with the number of the user signal to the current card of
// the default stack, once for each signal counted. The counters are
// lowered one at a time here, on the run loop's thread.
void DzDisplay::handlesignals() {
  static const struct {
    volatile sig_atomic_t *counter;
    const char *number;
  } signals[] = {{&Dzsigusr1count, "1"}, {&Dzsigusr2count, "2"}};
  for (const auto &sig : signals) {
    while (*sig.counter > 0) {
      // One indivisible decrement: a signal arriving meanwhile still counts.
      __atomic_fetch_sub(const_cast<sig_atomic_t *>(sig.counter), 1,
                         __ATOMIC_SEQ_CST);
      DzObject *target = nullptr;
      if (Dzdefaultstack != nullptr)
        target = Dzdefaultstack->getcurcard();
      if (target != nullptr)
        target->messagewithstring(nt_message(MN_SIGNAL),
                                  DzSlice::fromcstr(sig.number));
    }
  }
}

bool DzDisplay::pollevents(double span) { return sys_poll(span); }

// Each pass delivers the due messages and user signals, takes one input
// event of the display, then sleeps on the descriptors until the next
// thing is due (not at all when something just happened), in pieces of
// at most an hour, which the loop repeats.
bool DzDisplay::wait(double seconds, bool dispatch, bool anyevent) {
  DzWaitCount depth;
  double now = sys_time();
  if (!(seconds > 0))
    seconds = 0;
  double deadline = now + seconds;
  for (;;) {
    refreshwindows();
    double next = deadline;
    bool delivered = handlepending(now, next, dispatch);
    boundwait(now, next);
    handlesignals();
    sys_dispatchtermination();
    if (Dzquit)
      return true;
    bool handled = takeinput(now, next, dispatch);
    bool polled = false;
    if (now < next) {
      double span = delivered || handled || inputready(now, dispatch)
                        ? 0.0
                        : std::min(next - now, 3600.0);
      polled = pollevents(span);
      now = sys_time();
    }
    if (Dzquit)
      return true;
    if (now >= deadline)
      return false;
    if (anyevent && (polled || delivered || handled))
      return false;
  }
}

// ---- Timed moves ----------------------------------------------------------

// Top-left corner that puts the object's centre on the point (halves of
// the size rounded down).
static void centred_corner(const DzObject *object, const DzPoint &p, int16_t &x,
                           int16_t &y) {
  const DzRect &r = object->getrect();
  x = (int16_t)(p.x - r.width / 2);
  y = (int16_t)(p.y - r.height / 2);
}

static double segment_length(const DzPoint &a, const DzPoint &b) {
  double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
  return sqrt(dx * dx + dy * dy);
}

// Smallest rectangle holding both (16-bit, as the object model keeps it).
static DzRect union_rects(const DzRect &a, const DzRect &b) {
  int32_t left = a.x < b.x ? a.x : b.x;
  int32_t top = a.y < b.y ? a.y : b.y;
  int32_t ar = a.x + a.width, br = b.x + b.width;
  int32_t ab = a.y + a.height, bb = b.y + b.height;
  int32_t right = ar > br ? ar : br;
  int32_t bottom = ab > bb ? ab : bb;
  return util_make_rect(left, top, right - left, bottom - top);
}

// Moves the object's top-left corner there and redraws where it was and
// where it is; false when it stood there already.
static bool move_object(DzObject *object, int16_t x, int16_t y) {
  DzRect old = object->getrect();
  if (old.x == x && old.y == y)
    return false;
  DzRect moved = old;
  moved.x = x;
  moved.y = y;
  object->setrect(moved);
  object->redrawrect(union_rects(old, moved), false);
  return true;
}

// Sets up segment n of the node's path: its extent, its duration at the
// node's speed (0 when there is no speed) and the target corner.
static void set_segment(DzMovenode *node, uint16_t n) {
  const DzPoint &a = node->points[n], &b = node->points[n + 1];
  node->current = n;
  node->dx = (double)b.x - a.x;
  node->dy = (double)b.y - a.y;
  node->duration = node->speed > 0 ? segment_length(a, b) / node->speed : 0.0;
  centred_corner(node->object, b, node->targetx, node->targety);
}

DzMovenode *DzDisplay::findmove(DzObject *control) {
  DzMovenode *node = moves;
  if (node != nullptr) {
    do {
      if (node->object == control)
        return node;
      node = node->nextnode();
    } while (node != moves);
  }
  return nullptr;
}

void DzDisplay::addmove(DzObject *control, DzPoint *points, uint16_t npoints,
                        double &duration, bool waiting) {
  stopmove(control, false);
  if (control == nullptr || points == nullptr || npoints < 2) {
    delete[] points;
    duration = 0.0;
    return;
  }
  DzMovenode *node = new DzMovenode;
  node->object = control;
  node->points = points;
  node->segments = (uint16_t)(npoints - 1);
  node->waiting = waiting;
  double length = 0.0;
  for (uint16_t i = 0; i + 1 < npoints; i++)
    length += segment_length(points[i], points[i + 1]);
  if (duration != 0.0) {
    node->speed = length / duration;
  } else {
    node->speed = Dzmovespeed;
    duration = Dzmovespeed > 0 ? length / Dzmovespeed : 0.0;
  }
  if (!(node->speed > 0) || !std::isfinite(node->speed))
    node->speed = 0.0;  // no distance to cover or no time: one step
  set_segment(node, 0);
  node->appendto(moves);
  int16_t x, y;
  centred_corner(control, points[0], x, y);
  move_object(control, x, y);
  node->start = sys_time();
}

void DzDisplay::stopmove(DzObject *control, bool finish) {
  DzMovenode *node = findmove(control);
  if (node == nullptr)
    return;
  node->remove(moves);
  if (finish) {
    int16_t x, y;
    centred_corner(control, node->points[node->segments], x, y);
    move_object(control, x, y);
  }
  delete node;
}

void DzDisplay::listmoves(DzValueHolder &holder) {
  holder.setempty();
  DzMovenode *node = moves;
  if (node == nullptr)
    return;
  bool first = true;
  do {
    DzValueHolder longid;
    node->object->getlongid(longid);
    holder.append(longid.text, SEP_LINE, first);
    first = false;
    node = node->nextnode();
  } while (node != moves);
}

void DzDisplay::handlemoves(double &now, double &next) {
  next = now + Dzsyncrate / 1000.0;
  bool moved = false;
  DzMovenode *node = moves;
  while (node != nullptr) {
    DzMovenode *after = node->nextnode();
    if (Dzlockmoves) {
      // Held: the segment's clock stands still from the hold time on.
      if (moveholdtime != 0.0)
        node->start += now - moveholdtime;
    } else {
      DzObject *object = node->object;
      const DzRect &r = object->getrect();
      bool finished = node->duration <= 0.0 ||
                      node->start + node->duration <= now ||
                      (r.x == node->targetx && r.y == node->targety);
      int16_t x = node->targetx, y = node->targety;
      double overshoot = 0.0;
      if (finished) {
        overshoot = now - (node->start + node->duration);
      } else {
        double part = (now - node->start) / node->duration;
        if (!(part > 0))
          part = 0;  // a clock that went back: stay at the segment start
        int16_t sx, sy;
        centred_corner(object, node->points[node->current], sx, sy);
        x = (int16_t)(int32_t)(sx + node->dx * part);
        y = (int16_t)(int32_t)(sy + node->dy * part);
      }
      if (move_object(object, x, y))
        moved = true;
      if (finished && node->current + 1 < node->segments) {
        // On to the segment the overshoot ends in.
        for (;;) {
          set_segment(node, (uint16_t)(node->current + 1));
          overshoot -= node->duration;
          if (overshoot < 0 || node->current + 1 >= node->segments)
            break;
        }
        node->duration = -overshoot;
        node->start = now;
        if (node == moves)
          break;   // the step ends at the head
        continue;  // the same node again: placed at its new segment
      }
      if (finished) {
        // The path's end: the node before becomes the head.
        bool alone = after == node;
        DzMovenode *before = node->prevnode();
        DzMovenode *list = node;
        node->remove(list);
        moves = alone ? nullptr : before;
        if (!node->waiting)
          movesdone.push_back(object);
        delete node;
        if (alone || after == moves)
          break;
        node = after;
        continue;
      }
    }
    node = after;
    if (node == moves)
      break;
  }
  moveholdtime = Dzlockmoves ? now : 0.0;
  if (moved && moves != nullptr) {
    DzStack *stack = moves->object->getstack();
    if (stack != nullptr)
      syncwindow(stack->getwindow());
  }
  // "moveStopped" goes out once the walk is over, so that what its
  // handlers do to the moves (start one again, stop another) cannot break
  // the walk. A control deleted meanwhile is dropped from the list.
  while (!movesdone.empty()) {
    DzObject *object = movesdone.front();
    movesdone.erase(movesdone.begin());
    if (object == nullptr)
      continue;
    const char *name = nt_message(MN_MOVE_STOPPED);
    if (Dzlockmessages) {
      size_t n = strlen(name) + 1;
      char *copy = new char[n];
      memcpy(copy, name, n);
      postmessage(object, copy, nullptr, nullptr);
    } else {
      object->message(name);
    }
  }
}
