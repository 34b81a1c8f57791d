// The system's own date vocabulary: the date format strings of the user's
// locale (LC_TIME from the environment) and a strftime that writes the
// locale's weekday and month names in the engine's text (Mac OS Roman).
// The locale is read into a private locale object; the process locale is
// never changed, so tolower and friends keep their C behaviour.
#ifndef DZ_PLATFORM_DATES_H
#define DZ_PLATFORM_DATES_H

#include <cstddef>
#include <ctime>

#include "platform/globaltable.h"

// Kinds of sys_getdateformat.
enum DzDateFormatKind : int {
  DFK_SHORT = 1,
  DFK_ABBREVIATED = 2,
  DFK_LONG = 3,  // any other value counts as long
};

// Reads the time locale of the environment (LC_ALL, LC_TIME, LANG) anew:
// the names and formats the next calls give. A locale that cannot be
// loaded gives the C locale's.
void sys_loaddatelocale();

// The system date format of a kind as a strftime-style format into buffer
// (capacity bytes, always terminated when capacity > 0). The C and POSIX
// locales give "%m/%d/%y", "%a, %b %d, %Y" and "%A, %B %d, %Y"; other
// locales their date format (short) and the date part of their date-and-
// time format with full (long) or abbreviated names.
void sys_getdateformat(int kind, char *buffer, size_t capacity);

// Formats t (normalised first as a UTC calendar record; none or one that
// cannot be normalised gives Monday 1 January 1900 0:00:00) by format into
// dst. Names come from the locale; numbers as the C strftime writes them;
// "%#d" and the like drop the leading zeros. Answers the length written,
// or 0 when the result does not fit in capacity - 1 bytes; dst is always
// terminated when capacity > 0.
size_t sys_strftime(char *dst, size_t capacity, const char *format,
                    const struct tm *t);

// The week of the year of t, weeks starting on firstday (0 Sunday, 1
// Monday): 0 before the first such day, else 1 upwards.
int sys_weeknumber(const struct tm &t, int firstday);

// The module's loaded locale is file-private; its reset forgets it.
DZ_GLOBALS_DECLARE(sysdates, DZ_GLOBALS_NONE)

#endif
