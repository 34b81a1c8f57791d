// Fuzz target of the stack-file reader: any bytes are read as a stack
// file (the frame, the stack, card and object records, property sets,
// protected stacks, substacks) while a home stack is loaded, as a file
// opened by a running engine is. A stack that reads is written out again.
// A damaged file must end in the reader's error, never in a crash, a
// hang, a leak or a large allocation that its bytes cannot back.
// It links the whole engine library.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/registration.h"
#include "interpreter/globals.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

namespace {
FILE *sink = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  engine_register();
  sink = fopen("/dev/null", "wb");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  dz_reset_globals();
  Dznoui = true;
  Dzsysnoui = 1;
  Dzlockmessages = true;
  Dziobyteswap = app_needsbyteswap();
  Dztemplatecard = new DzCard;
  Dzstacks = new DzStacklist;
  Dzpendingstacks = new DzStacklist;
  Dzdispatcher = new DzDispatch;
  Dzscreen = new DzDisplay;
  DzStack *home = new DzStack;
  home->setparent(Dzdispatcher);
  home->setname("home");
  Dzdispatcher->appendstack(home);
  Dzdefaultstack = Dztopstack = home;

  DzStream *stream = sys_openmemory(
      DzSlice(reinterpret_cast<const char *>(data), (uint32_t)size));
  DzStack *stack = nullptr;
  if (Dzdispatcher->readfile("/fuzz.dz", "fuzz.dz", stream, stack) ==
          IO_NORMAL &&
      stack != nullptr) {
    DzStream *out = sys_openfile(sink);
    stack->save(out);
    out->file = nullptr;  // the sink stays open for the next input
    sys_close(&out);
  }
  sys_close(&stream);
  dz_reset_globals();
  return 0;
}
