// The words of the error codes, for error reports.
#ifndef DZ_INTERPRETER_ERRORTEXTS_H
#define DZ_INTERPRETER_ERRORTEXTS_H

#include <cstdint>

// The short text of an error code of the parse-error list (parse set) or
// of the execution-error list: a static string, or nullptr for a code that
// has none.
const char *util_errortext(bool parse, uint16_t code);

#endif
