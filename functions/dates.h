// The date and time core: a count of seconds written as the textual forms
// (short, abbreviated, long and internet dates, short and long times,
// seconds, dateItems), any of those forms read back into seconds, the
// month and weekday names and the system date formats; and the function
// nodes of the clock (date, time, dateFormat, seconds, ticks, milliseconds,
// monthNames, weekdayNames).
//
// Seconds count from 1970-01-01 00:00:00 UTC in 64 bits. Calendar fields
// are local time of the process's zone (TZ), with daylight saving taken for
// each date itself.
#ifndef DZ_FUNCTIONS_DATES_H
#define DZ_FUNCTIONS_DATES_H

#include <cstdint>
#include <ctime>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"
#include "platform/globaltable.h"

class DzValueHolder;

// Form codes of the convert command and the date properties.
enum DzDateForm : int32_t {
  DF_NONE = 0,
  DF_SHORT = 1,  // adjectives, also the forms of the date functions
  DF_ABBREVIATED = 2,
  DF_LONG = 3,
  DF_INTERNET = 4,
  DF_SECONDS = 5,
  DF_ITEMS = 6,
  DF_TIME = 7,  // base of the time forms
  DF_SHORT_TIME = 8,
  DF_ABBREV_TIME = 9,
  DF_LONG_TIME = 10,
  DF_DATE = 11,  // base of the date forms
  DF_SHORT_DATE = 12,
  DF_ABBREV_DATE = 13,
  DF_LONG_DATE = 14,
  DF_INTERNET_DATE = 15,
  DF_ENGLISH = 1000,  // added: the English vocabulary whatever useSystemDate
  DF_SYSTEM = 2000,   // added: the system's vocabulary
};

// The system date formats (strftime style), loaded by
// date_load_system_formats; empty until then.
// A reset also forgets the system's loaded locale and installs the
// "is a date" and adjective date hooks.
enum : uint32_t { DATE_FORMAT_SIZE = 32 };
#define DZ_DATES_GLOBALS(V, O, K)                                              \
  V(DzType<char[DATE_FORMAT_SIZE]>, Dzshortdateformat, {})                     \
  V(DzType<char[DATE_FORMAT_SIZE]>, Dzabbrevdateformat, {})                    \
  V(DzType<char[DATE_FORMAT_SIZE]>, Dzlongdateformat, {})
DZ_GLOBALS_DECLARE(dates, DZ_DATES_GLOBALS)

// The working state of one conversion: the broken-down local time the
// readers fill, and the seconds when the text was a count of seconds.
struct DzDateFields {
  struct tm tm = {};
  int64_t seconds = 0;
  bool secondsgiven = false;
  bool zonegiven = false;  // an internet date's zone: zone is its offset
  int32_t zone = 0;        // seconds east of UTC
};

// Rewrites the holder's value from the source forms (0: any form) into
// target form 1, followed by a space and target form 2 when given. True on
// success; false, with the value untouched, when the value is no date or
// target form 1 is no form (the caller reports).
bool date_convert(DzValueHolder &ep, int32_t sform1, int32_t sform2,
                  int32_t dform1, int32_t dform2);

// The current date / time in a form (0-4, plus 1000 or 2000); true.
bool date_format_date(int32_t form, DzValueHolder &ep);
bool date_format_time(int32_t form, DzValueHolder &ep);
// The twelve month / seven weekday names, one per line: form 1 numbers,
// 2 abbreviated names, others full names.
void date_month_names(int32_t form, DzValueHolder &ep);
void date_weekday_names(int32_t form, DzValueHolder &ep);
// One of the system date formats: 1 short, 2 abbreviated, else long. The
// holder borrows the format buffer.
void date_format_string(int32_t form, DzValueHolder &ep);
// Reads the system's date formats and names from the environment's time
// locale into the three buffers.
void date_load_system_formats();

// Writes the seconds in a target form (after decoding it with the
// holder's useSystemDate): false for no form or no local time.
bool date_write_form(DzValueHolder &ep, int32_t form, int64_t secs);
// Writes a date in form 1-4 (others are short); false without local time.
bool date_write_date(int64_t secs, int32_t form, DzValueHolder &ep,
                     bool system);
// Writes a time: form 3 long, others short; false without local time.
bool date_write_time(int64_t secs, int32_t form, DzValueHolder &ep);
// The internet date ("Thu, 1 Jan 1970 00:00:00 +0000") with the zone
// offset in force at that date, into a buffer of 256 bytes; false without
// local time.
bool date_write_internet(char *buffer, int64_t secs);

// The readers. Each takes the text cursor and its remaining length, and
// on success advances them and sets fields; on failure gives false with
// the cursor as it was, except where noted.
//
// Reads the rest of the text as dates, times and dateItems; first: no part
// has been read yet, so the first part must succeed. Seconds given as a
// count set secondsgiven.
bool date_parse_any(DzValueHolder &ep, const char *&p, uint32_t &len,
                    DzDateFields &f, bool first);
// Reads one given form from the start of the text.
bool date_parse_form(DzValueHolder &ep, int32_t form, const char *&p,
                     uint32_t &len, DzDateFields &f);
// English named date ("Thursday, January 1, 1970", "Thu, 1 Jan 1970
// 00:00:00 +0000"); with system the long system format.
bool date_parse_named(const char *&p, uint32_t &len, DzDateFields &f,
                      int16_t cutoff, bool system);
// "month/day[/year]"; with system the short system format.
bool date_parse_short(const char *&p, uint32_t &len, struct tm &tm,
                      int16_t cutoff, bool system);
// "hour:minute[:second] [AM|PM]".
bool date_parse_time(const char *&p, uint32_t &len, struct tm &tm);
// "year,month,day,hour,minute,second,weekday", normalised.
bool date_parse_items(const char *&p, uint32_t &len, struct tm &tm);
// A date by a strftime-style format of the system; the text must move on.
bool date_parse_system(const char *&p, uint32_t &len, struct tm &tm,
                       const char *format, int16_t cutoff);

// Checks the fields (month, day, hour, minute) and gives the seconds they
// make when read as UTC; sets the day of the year.
bool date_to_seconds(struct tm &tm, int64_t &secs);
// The seconds of local calendar fields, with the daylight saving of that
// date; false when the fields are out of range.
bool date_local_to_seconds(struct tm &tm, int64_t &secs);
// The form without 1000 or 2000; system set for 2000 (loading the formats
// when it was clear), cleared for 1000, left for plain forms.
int32_t date_decode_form(int32_t form, bool &system);
// Sets tm_yday from month, day and year (left when the month is no month).
void date_day_of_year(struct tm &tm);
bool date_is_leap_year(int64_t fullyear);
// Local broken-down time of the seconds; false when there is none.
bool date_localtime(int64_t secs, struct tm &tm);
// Skips blanks and commas and matches the first name of the table that is
// a prefix of the text (any case); its index, or -1 with nothing consumed.
int date_match_name(const char *&p, uint32_t &len, const char *const *names,
                    int count);
// The same over the system's localized names made by sys_strftime with
// "%a", "%A", "%b" or "%B".
int date_match_system_name(const char *&p, uint32_t &len,
                           const char *directive);

// "is a date": whether the holder's text reads as a date (value untouched).
bool date_is_date(DzValueHolder &ep);
// The adjective forms of the date functions (the date service's dateform).
bool date_adjective_form(int32_t function, int32_t which, DzValueHolder &ep);

extern const DzFunctionTable Dzdatefunctions;

#endif
