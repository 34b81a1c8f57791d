// Shared record types and status codes of the engine.
#ifndef DZ_INTERPRETER_TYPES_H
#define DZ_INTERPRETER_TYPES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// A text slice: pointer and length, never owned and not NUL-terminated.
// Whoever hands one out says how long the bytes stay valid.
struct DzSlice {
  const char *ptr = nullptr;
  uint32_t len = 0;

  DzSlice() = default;
  DzSlice(const char *p, uint32_t n) : ptr(p), len(n) {}
  // A slice over a NUL-terminated C string (nullptr gives the empty slice).
  static DzSlice fromcstr(const char *s) {
    return s ? DzSlice(s, (uint32_t)strlen(s)) : DzSlice();
  }
  bool empty() const { return len == 0; }
  const char *begin() const { return ptr; }
  const char *end() const { return ptr + len; }
};

// Result of every parse operation.
enum DzParseStatus {
  PS_ERROR = 0,
  PS_NORMAL = 1,
  PS_EOL = 2,
  PS_EOF = 3,
  PS_NO_MATCH = 4,
  PS_BREAK = 5,  // the node parsed its own operand
};

// Result of statement exec, handler exec and message handling.
enum DzExecStatus {
  ES_ERROR = 0,
  ES_NORMAL = 1,
  ES_NEXT_REPEAT = 2,
  ES_EXIT_REPEAT = 3,
  ES_EXIT_HANDLER = 4,
  ES_EXIT_SWITCH = 5,
  ES_EXIT_ALL = 6,
  ES_PASS = 7,
  ES_PASS_ALL = 8,
  ES_NOT_HANDLED = 9,
  ES_NOT_FOUND = 10,
};

// I/O status of readers and writers of stack files and binary data.
enum DzIOStatus {
  IO_NORMAL = 0,
  IO_ERROR = 2,
  IO_EOF = 3,
};

// Geometry of the object model and the display.
struct DzPoint {
  int16_t x = 0;
  int16_t y = 0;
};

struct DzRect {
  int16_t x = 0;
  int16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

// One line segment of the drawing interface.
struct DzSegment {
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
};

class DzHandler;
class DzObject;

// What a call site keeps of the handler its last call ran, valid while
// Dzhandlerlistchanges equals stamp: handler, in the calling object's own
// script; or, with none there, pathhandler in the script of holder, an
// object further along the object's message path, while also the paths
// have not changed since pathstamp (see object_pathchanged). A walk past
// a stack's own script (to a library stack) depends on the message's
// target too: pastastack, with the target it was taken for.
struct DzCallCache {
  DzObject *object = nullptr;
  DzHandler *handler = nullptr;
  uint64_t stamp = 0;
  DzObject *holder = nullptr;
  DzHandler *pathhandler = nullptr;
  uint64_t pathstamp = 0;
  DzObject *pathtarget = nullptr;
  bool pastastack = false;
};

#endif
