// The engine in a fuzz target: a script-file run's start-up without the
// process-wide parts, an inert display whose abort test and waits spend a
// step budget (so that no input runs for long or waits for real time), the
// engine's output sent to /dev/null unless DZ_FUZZ_VERBOSE is set, and a
// shut-down that leaves the signals to the sanitizers and libFuzzer.
// Included by each target that runs scripts (one target, one program).
#ifndef DZ_TESTS_FUZZ_ENGINEHOST_H
#define DZ_TESTS_FUZZ_ENGINEHOST_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "engine/registration.h"
#include "interpreter/errorlist.h"
#include "interpreter/globals.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/statement.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

namespace {

// Steps (abort tests and waits) one input may take.
const long STEP_BUDGET = 5000;
long stepsleft = 0;

// The inert display with a step budget: the abort test spends a step and
// reports an interrupt once none is left; waits never sleep, they only
// deliver what is due now.
class FuzzDisplay : public DzDisplay {
public:
  bool checkabort() override {
    Dzpollwanted = true;  // keeps the interpreter asking
    return --stepsleft < 0;
  }
  bool wait(double, bool dispatch, bool anyevent) override {
    if (--stepsleft < 0)
      return true;
    return DzDisplay::wait(0.0, dispatch, anyevent);
  }
};

std::string startdir;  // a script may set the directory: it is put back
DzStream *nullin = nullptr;
DzStream *nullout = nullptr;

// The start-up of a script-file run without the process-wide parts
// (signal handlers, environment, arguments): objects, lists, display;
// secure mode refuses files, processes, the shell and kill.
DzStack *startengine(bool secure) {
  dz_reset_globals();
  Dzsecuremode = secure;
  Dznoui = true;
  Dzsysnoui = 1;
  Dziobyteswap = app_needsbyteswap();
  Dzstdin = nullin;
  Dzstdout = Dzstderr = nullout;
  Dzdialogdatavar = new DzVariable(DzSlice::fromcstr("Dzdialogdata"), true);
  util_init();
  Dzrandomseed = 1;
  util_seed_random();
  Dztemplatestack = new DzStack;
  Dztemplatecard = new DzCard;
  Dzstacks = new DzStacklist;
  Dzpendingstacks = new DzStacklist;
  Dzdispatcher = new DzDispatch;
  Dzscreen = new FuzzDisplay;
  Dzpollwanted = true;
  DzStack *script = new DzStack;
  script->setparent(Dzdispatcher);
  script->setname("script");
  Dzdispatcher->appendstack(script);
  Dzdefaultstack = Dztopstack = script;
  return script;
}

// The process-wide set-up, once: the engine's rows and the null streams.
void initengine() {
  engine_register();
  char *cwd = getcwd(nullptr, 0);
  startdir = cwd != nullptr ? cwd : "/";
  free(cwd);
  FILE *in = fopen("/dev/null", "r");
  FILE *out = fopen("/dev/null", "w");
  nullin = sys_openfile(in);
  nullout = getenv("DZ_FUZZ_VERBOSE") != nullptr ? sys_openfile(stdout)
                                                 : sys_openfile(out);
  if (getenv("DZ_FUZZ_VERBOSE") == nullptr) {
    // libFuzzer keeps the stream it took at start-up for its own reports,
    // and the sanitizers write to the descriptor.
    stdout = out;
    stderr = out;
  }
}

// The end of one input's run: errors dropped, stacks closed, the globals
// reset and the directory put back.
void stopengine() {
  Dzparseerrors.clear();
  Dzexecerrors.clear();
  // The shut-down of a run without app_shutdown, which would also give
  // the signals (the sanitizers' and libFuzzer's too) back to the system.
  if (Dzstacks != nullptr)
    Dzstacks->closeall();
  Dzlockmessages = true;
  dz_reset_globals();
  if (chdir(startdir.c_str()) != 0)
    abort();
}

}  // namespace

#endif
