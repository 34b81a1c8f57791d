// Apple events and the other scripting languages of a Mac, as this system
// has them: no program receives an event from the engine, none sends one
// to it, and no language but the engine's own is installed. The commands
// that reach them get the answers a Mac gives when the other side is not
// there; what a script sets aside for a reply is kept.
#ifndef DZ_PLATFORM_APPLEEVENTS_H
#define DZ_PLATFORM_APPLEEVENTS_H

#include <string>

#include "interpreter/types.h"
#include "platform/globaltable.h"

// Keeps the reply command's data for the event being handled: under the
// keyword when given, else "errs" with error set, else "----".
void sys_reply(DzSlice data, const char *keyword, bool error);
// What the reply command kept last, and its keyword.
const std::string &sys_replydata();
const std::string &sys_replykeyword();

// A part of the Apple event being handled (kinds 2 class, 3 data, 4 id,
// 6 return id, 7 sender): with no event ever handled, "No current Apple
// event".
std::string sys_requestae(const std::string &keyword, int kind);

// Asks a running program to evaluate an expression: false with the result
// "no such program" when no such program runs (no program runs for the
// engine here).
bool sys_requestprogram(const std::string &expression,
                        const std::string &program, std::string &answer);

// The Apple events' table holds only file-private rows (the reply kept).
DZ_GLOBALS_DECLARE(appleevents, DZ_GLOBALS_NONE)

#endif
