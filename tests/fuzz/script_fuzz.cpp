// Fuzz target of whole scripts: any bytes become the script of a script
// stack, as a script file run by the engine does, which then gets
// "startUp", a call of its first message handler and of its first
// function, and a short turn of the run loop for messages sent meanwhile.
// A script that does not parse is run line by line through "do" instead.
// A malformed script must end in an error report, never in a crash, a
// hang, a leak or memory touched outside its buffers.
//
// Runs are bounded: secure mode refuses files, processes, the shell and
// kill; a display of our own counts steps (the abort test is asked at
// every repeat, command and function call) and interrupts the script when
// the budget is spent, and never waits for real time. The engine's
// output goes to /dev/null unless DZ_FUZZ_VERBOSE is set.
// It links the whole engine library.
#include "tests/fuzz/enginehost.h"

#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/statement.h"

namespace {

// Calls the first handler of the kind with two parameters, when the
// script (still) has one.
void callfirst(DzStack *stack, uint8_t kind) {
  if (Dzdefaultstack == nullptr || Dzquit)
    return;
  DzHandlerList *list = stack->gethandlers();
  DzHandler *h = list != nullptr ? list->gethandlers(kind) : nullptr;
  if (h == nullptr)
    return;
  std::string name(h->getname().ptr, h->getname().len);
  DzCard *card = stack->getcurcard();
  if (card == nullptr)
    return;
  if (kind == HT_MESSAGE) {
    card->messagewithstrings(name.c_str(), DzSlice::fromcstr("1"),
                             DzSlice::fromcstr("a,b"));
  } else {
    DzParameter p;
    DzValueHolder v;
    v.setstring(DzSlice::fromcstr("2"));
    p.setvalue(v);
    card->handle(kind, DzSlice(name.data(), (uint32_t)name.size()), &p, true,
                 true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  initengine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Large enough for nesting deeper than the machine stack allows.
  if (size > 1024 * 1024)
    return 0;
  int base = 0;
  DzStack *stack = startengine(true);
  object_set_stack_base(&base);
  std::string text(reinterpret_cast<const char *>(data), size);
  text += '\n';
  // Each step of the run has a budget of its own.
  if (stack->setscriptfromfile(text.c_str())) {
    stepsleft = STEP_BUDGET;
    stack->getcurcard()->message(nt_message(MN_START_UP));
    util_reset_locks(true);
    stepsleft = STEP_BUDGET;
    callfirst(stack, HT_MESSAGE);
    util_reset_locks(true);
    stepsleft = STEP_BUDGET;
    callfirst(stack, HT_FUNCTION);
    util_reset_locks(true);
    for (int i = 0; i < 3 && !Dzquit && Dzscreen != nullptr; i++) {
      stepsleft = STEP_BUDGET;
      Dzscreen->wait(0.0, true, false);
      util_reset_locks(true);
    }
  } else {
    // A script that does not parse still runs line by line through "do"
    // (the text is the global $0), so that one broken line does not hide
    // the statements of the others.
    Dzparseerrors.clear();
    app_addargument(text.c_str());
    Dzstartstacks.clear();
    static const char driver[] = "on startUp\n"
                                 "  repeat for each line fuzzline in $0\n"
                                 "    try\n"
                                 "      do fuzzline\n"
                                 "    end try\n"
                                 "  end repeat\n"
                                 "end startUp\n";
    if (stack->setscriptfromfile(driver)) {
      stepsleft = STEP_BUDGET;
      stack->getcurcard()->message(nt_message(MN_START_UP));
      util_reset_locks(true);
    }
  }
  stopengine();
  return 0;
}
