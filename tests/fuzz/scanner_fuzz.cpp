// Fuzz target of the scanner: any bytes, scanned the way the parsers drive
// it (tokens, lookups, constants, steps back, saved positions, statement
// skips), must never read outside the text, crash or hang.
// fuzz-sources: interpreter/scanner.cpp interpreter/keywords.cpp
// fuzz-sources: interpreter/keywordtables.cpp interpreter/keywordfactor.cpp
// fuzz-sources: interpreter/errorlist.cpp interpreter/services.cpp
#include <cstddef>
#include <cstdint>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  // The first byte steers the walk; the rest is the script. The slice
  // constructor copies it into a buffer of exactly size bytes plus the NUL,
  // so the sanitizer sees any read past the end.
  uint8_t mode = data[0];
  DzScanner sp(DzSlice((const char *)data + 1, (uint32_t)(size - 1)));
  sp.setescapes(mode & 1);
  DzScanner saved(sp);
  bool havesaved = false;

  size_t steps = 0;
  size_t limit = 8 * size + 64;
  while (steps++ < limit) {
    DzCharClass cl = CC_UNDEFINED;
    DzParseStatus st = (mode & 2) ? sp.nextacrosslines(cl) : sp.next(cl);
    if (st == PS_EOF)
      break;
    if (st == PS_ERROR || st == PS_EOL) {
      if (sp.skipline() == PS_EOF)
        break;
      continue;
    }
    const DzKeywordEntry *e = nullptr;
    sp.lookup((DzKeywordTable)(steps % ST_LAST), e);
    sp.lookup(ST_FACTOR, e);
    const DzConstantEntry *c = nullptr;
    sp.findconstant(c);
    // Read a token's bytes in full, as the parsers do.
    volatile uint8_t sink = 0;
    DzSlice tok = sp.gettoken();
    for (uint32_t i = 0; i < tok.len; i++)
      sink = sink + (uint8_t)tok.ptr[i];
    (void)sink;

    uint8_t pick = data[steps % size];
    if ((pick & 7) == 1) {
      // One step back and read again: always progress afterwards.
      sp.backup();
      sp.next(cl);
    } else if ((pick & 7) == 2 && (mode & 4)) {
      sp.skip(ST_FACTOR, TT_OF);
    } else if ((pick & 7) == 3) {
      saved.restore(sp);
      havesaved = true;
    } else if ((pick & 7) == 4 && havesaved && (mode & 8)) {
      // Going back to a saved position must not loop forever: the step
      // limit bounds it.
      sp.restore(saved);
      havesaved = false;
    }
  }
  Dzparseerrors.clear();
  return 0;
}
