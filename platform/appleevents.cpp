#include "platform/appleevents.h"

#include "platform/sysservices.h"

// replydata, replykeyword: what the reply command set aside for the event
// being handled and its keyword; a run's replies go with the run.
#define APPLEEVENTS_PRIVATE(V, O, K)                                           \
  V(std::string, replydata, {})                                                \
  V(std::string, replykeyword, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(appleevents, DZ_GLOBALS_NONE,
                               APPLEEVENTS_PRIVATE, nullptr)

void sys_reply(DzSlice data, const char *keyword, bool error) {
  replydata.assign(data.ptr != nullptr ? data.ptr : "", data.len);
  replykeyword = keyword != nullptr ? keyword : error ? "errs" : "----";
}

const std::string &sys_replydata() { return replydata; }

const std::string &sys_replykeyword() { return replykeyword; }

std::string sys_requestae(const std::string &keyword, int kind) {
  // no event is ever offered to the scripts on this system
  (void)keyword;
  (void)kind;
  return "No current Apple event";
}

bool sys_requestprogram(const std::string &expression,
                        const std::string &program, std::string &answer) {
  (void)expression;
  (void)program;
  answer.clear();
  sys_setresult("no such program");
  return false;
}
