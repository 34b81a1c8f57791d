// Chunk expressions: the node through which commands, functions and
// properties reach objects and text ranges. Stand-in until the chunk
// grammar is built: every parse fails, so expressions that name objects or
// chunks give their parse errors.
#ifndef DZ_INTERPRETER_CHUNK_H
#define DZ_INTERPRETER_CHUNK_H

#include <cstdint>

#include "interpreter/expression.h"

class DzObject;

class DzChunk : public DzExpression {
public:
  // dest: the chunk names a destination (put into, copy to ...).
  explicit DzChunk(bool dest) : destination(dest) {}
  // Fails: no chunk grammar yet.
  DzParseStatus parse(DzScanner &sp, bool the) override;
  // The object the chunk names and the id of the card it was found on;
  // false after recording an error (none yet: nothing is ever found).
  bool getobj(DzValueHolder &ep, DzObject *&obj, uint32_t &parid,
              bool recurse);

  DzChunk *next = nullptr;  // chain of a target list; owned by its holder
  bool destination;
};

#endif
