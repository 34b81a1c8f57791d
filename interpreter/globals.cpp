#include "interpreter/globals.h"

#include <vector>

#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/regex.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "objects/app.h"
#include "objects/display.h"
#include "objects/object.h"
#include "objects/pending.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/sysservices.h"

// The reset functions of the layers above the core, in the order added.
// They are the engine's configuration, not state: no reset clears them.
static std::vector<void (*)()> &upperresets() {
  static std::vector<void (*)()> resets;
  return resets;
}

void dz_add_reset_globals(void (*reset)()) {
  for (void (*known)() : upperresets())
    if (known == reset)
      return;
  upperresets().push_back(reset);
}

// The objects go first (their destructors still reach the display and
// the lists), then every module's globals; services are installed anew.
void dz_reset_globals() {
  app_reset_globals();
  display_reset_globals();
  pending_reset_globals();
  object_reset_globals();
  streamio_reset_globals();
  processes_reset_globals();
  files_reset_globals();
  sysservices_reset_globals();
  util_reset_globals();
  errorlist_reset_globals();
  expression_reset_globals();
  handler_reset_globals();
  handlerlist_reset_globals();
  regex_reset_globals();
  globalprops_reset_globals();
  debugger_reset_globals();
  // The layers above come last: they install their services over the
  // core's.
  for (void (*reset)() : upperresets())
    reset();
}
