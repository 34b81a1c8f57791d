#include "functions/dates.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/keywords.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "platform/dates.h"
#include "platform/sysservices.h"

namespace {

const char *const abbrevweekdays[7] = {"Sun", "Mon", "Tue", "Wed",
                                       "Thu", "Fri", "Sat"};
const char *const weekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char *const abbrevmonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const months[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
const int monthdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The reference time of the localized names: Sunday 4 January 1970.
const time_t REFERENCE_TIME = 284400;
// Longest text of a written form (the writers' buffer).
const size_t DATE_BUFSIZE = 256;

int64_t floordiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t floormod(int64_t a, int64_t b) { return a - floordiv(a, b) * b; }

int monthlength(int64_t mon, int64_t fullyear) {
  return mon == 1 && date_is_leap_year(fullyear) ? 29 : monthdays[mon];
}

// Leap years from year 1 up to and including y (proleptic, y may be <= 0).
int64_t leapsthrough(int64_t y) {
  return floordiv(y, 4) - floordiv(y, 100) + floordiv(y, 400);
}

bool isblankchar(char c) { return util_is_blank(c); }

void skipblanks(const char *&p, uint32_t &len) {
  while (len != 0 && isblankchar(*p))
    p++, len--;
}

int32_t scanint(const char *&p, uint32_t &len, char delimiter, bool &ok) {
  // Up to nine plain digits need no general reader (signs, "0x", points,
  // blanks before) when the delimiter or the text's end follows them, with
  // the blanks after it skipped as it skips them; or when another byte
  // follows that is no blank, point or delimiter: then, as there, the
  // digits read are the value of no integer.
  uint32_t limit = len < 9 ? len : 9;
  uint32_t i = 0, v = 0;
  while (i < limit && (unsigned)(p[i] - '0') <= 9)
    v = v * 10 + (uint32_t)(p[i++] - '0');
  if (i != 0 && (i == len || (delimiter != '\0' && p[i] == delimiter))) {
    if (i != len)
      i++;
    p += i, len -= i;
    skipblanks(p, len);
    ok = true;
    return (int32_t)v;
  }
  if (i != 0 && i < limit && p[i] != '.' && p[i] != delimiter &&
      !isblankchar(p[i]) && !(p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))) {
    p += i, len -= i;
    ok = false;
    return (int32_t)v;
  }
  return util_scan_integer(p, len, delimiter, ok, false, false);
}

// An optional integer: read when one is there, else the cursor is kept.
bool scanoptional(const char *&p, uint32_t &len, char delimiter,
                  int32_t &value) {
  const char *q = p;
  uint32_t ql = len;
  bool ok;
  int32_t v = scanint(q, ql, delimiter, ok);
  if (!ok)
    return false;
  p = q, len = ql;
  value = v;
  return true;
}

// Two integers, each ended by the delimiter (month/day, hour:minute):
// false, the cursor kept, unless both are there.
bool scanpair(const char *&p, uint32_t &len, char delimiter, int32_t &first,
              int32_t &second) {
  const char *q = p;
  uint32_t ql = len;
  bool ok;
  first = scanint(q, ql, delimiter, ok);
  second = ok ? scanint(q, ql, delimiter, ok) : 0;
  if (!ok)
    return false;
  p = q, len = ql;
  return true;
}

// A year of a named, short or system date as years since 1900. Only a
// year written with one or two digits is placed by the cutoff (below it in
// the 2000s, else in the 1900s); a longer one is the year as written.
int yearsince1900(int32_t y, int digits, int16_t cutoff) {
  int64_t v = y;
  if (digits > 2)
    return (int)(v - 1900);
  if (v >= 0 && v < cutoff)
    v += 100;
  return (int)v;
}

// The digits among the characters a scan passed over.
int countdigits(const char *from, const char *to) {
  int n = 0;
  for (; from < to; from++)
    if (*from >= '0' && *from <= '9')
      n++;
  return n;
}

// A year, read when one is there (else the cursor is kept), as years since
// 1900.
bool scanyear(const char *&p, uint32_t &len, char delimiter, int16_t cutoff,
              int &year) {
  const char *from = p;
  int32_t v;
  if (!scanoptional(p, len, delimiter, v))
    return false;
  year = yearsince1900(v, countdigits(from, p), cutoff);
  return true;
}

// The seconds as "%lld", number and text.
void setseconds(DzValueHolder &ep, int64_t secs) {
  char buf[32];
  uint32_t n = util_format_integer(buf, secs);
  ep.copystring(buf, n);
  ep.number = (double)secs;
  ep.state = VS_BOTH;
}

void setbuffer(DzValueHolder &ep, const char *buf, int n) {
  if (n < 0)
    n = 0;
  if ((size_t)n >= DATE_BUFSIZE)
    n = (int)DATE_BUFSIZE - 1;
  ep.copystring(buf, (uint32_t)n);
}

// Loads the system formats when they have not been yet.
void ensureformats() {
  if (Dzshortdateformat[0] == '\0' && Dzlongdateformat[0] == '\0')
    date_load_system_formats();
}

// Hour and AM/PM of a time in the twelve-hour clock.
int twelvehour(int hour, const char *&ampm) {
  ampm = hour >= 12 ? "PM" : "AM";
  int h = hour % 12;
  return h == 0 ? 12 : h;
}

// The current second (truncated toward zero).
int64_t nowseconds() { return (int64_t)sys_time(); }

// The localized name i of a system table ("%a", "%A", "%b", "%B").
size_t systemname(char *buf, size_t cap, const char *directive, int i) {
  struct tm t;
  time_t ref = REFERENCE_TIME;
  gmtime_r(&ref, &t);
  if (directive[1] == 'a' || directive[1] == 'A')
    t.tm_mday += i;
  else
    t.tm_mon = i;
  return sys_strftime(buf, cap, directive, &t);
}

bool prefixmatch(const char *p, uint32_t len, const char *name, size_t n) {
  if (n == 0 || n > len)
    return false;
  for (size_t i = 0; i < n; i++)
    if (tolower((unsigned char)p[i]) != tolower((unsigned char)name[i]))
      return false;
  return true;
}

// The kinds of part a text of any form holds.
enum DzDatePart { DP_NAMED, DP_SHORT, DP_TIME, DP_ITEMS, DP_SECONDS, DP_NONE };

// The kind of the part at p, told by the integer it begins with (n, its
// value as far as read).
DzDatePart partkind(const char *p, uint32_t len, int32_t &n) {
  const char *q = p;
  uint32_t ql = len;
  bool ok;
  n = scanint(q, ql, '/', ok);
  if (q == p)
    return DP_NAMED;
  if ((ok && memchr(p, '/', (size_t)(q - p)) != nullptr) ||
      (!ok && ql != 0 && *q == '-'))
    return DP_SHORT;
  if (!ok && ql != 0 && *q == ':')
    return DP_TIME;
  if (!ok && ql != 0 && *q == ',')
    return DP_ITEMS;
  if (ok && ql == 0)
    return DP_SECONDS;
  return DP_NONE;
}

void skipblanksandcommas(const char *&p, uint32_t &len) {
  while (len != 0 && (isblankchar(*p) || *p == ','))
    p++, len--;
}

}  // namespace

// ---- Calendar arithmetic ---------------------------------------------------------

bool date_is_leap_year(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

void date_day_of_year(struct tm &tm) {
  // Days of the year before each month, February of 28 days.
  static const int daysbefore[12] = {0,   31,  59,  90,  120, 151,
                                     181, 212, 243, 273, 304, 334};
  if (tm.tm_mon < 0 || tm.tm_mon > 11)
    return;
  int yday = daysbefore[tm.tm_mon] + tm.tm_mday - 1;
  if (tm.tm_mon > 1 && date_is_leap_year((int64_t)tm.tm_year + 1900))
    yday++;
  tm.tm_yday = yday;
}

bool date_to_seconds(struct tm &tm, int64_t &secs) {
  if (tm.tm_mon < 0 || tm.tm_mon > 11)
    return false;
  int64_t fullyear = (int64_t)tm.tm_year + 1900;
  if (tm.tm_mday < 1 || tm.tm_mday > monthlength(tm.tm_mon, fullyear) ||
      tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59)
    return false;
  date_day_of_year(tm);
  int64_t leapdays = leapsthrough(fullyear - 1) - leapsthrough(1969);
  secs = (fullyear - 1970) * 31536000 + leapdays * 86400 +
         (int64_t)tm.tm_yday * 86400 + (int64_t)tm.tm_hour * 3600 +
         (int64_t)tm.tm_min * 60 + tm.tm_sec;
  return true;
}

bool date_local_to_seconds(struct tm &tm, int64_t &secs) {
  int64_t utc;
  if (!date_to_seconds(tm, utc))
    return false;
  struct tm t = tm;
  t.tm_isdst = -1;  // the daylight saving of the date itself
  t.tm_wday = -1;
  time_t r = mktime(&t);
  if (t.tm_wday == -1)
    return false;
  secs = (int64_t)r;
  return true;
}

bool date_localtime(int64_t secs, struct tm &tm) {
  time_t t = (time_t)secs;
  return localtime_r(&t, &tm) != nullptr;
}

// ---- Forms -----------------------------------------------------------------------

void date_load_system_formats() {
  sys_loaddatelocale();
  sys_getdateformat(DFK_SHORT, Dzshortdateformat, DATE_FORMAT_SIZE);
  sys_getdateformat(DFK_ABBREVIATED, Dzabbrevdateformat, DATE_FORMAT_SIZE);
  sys_getdateformat(DFK_LONG, Dzlongdateformat, DATE_FORMAT_SIZE);
}

int32_t date_decode_form(int32_t form, bool &system) {
  if (form > DF_SYSTEM) {
    form -= DF_SYSTEM;
    if (!system)
      date_load_system_formats();
    system = true;
  } else if (form > DF_ENGLISH) {
    form -= DF_ENGLISH;
    system = false;
  }
  return form;
}

// ---- Writers ---------------------------------------------------------------------

bool date_write_internet(char *buffer, int64_t secs) {
  struct tm tm;
  if (!date_localtime(secs, tm))
    return false;
  long offset = tm.tm_gmtoff;
  char sign = offset < 0 ? '-' : '+';
  long a = offset < 0 ? -offset : offset;
  snprintf(buffer, DATE_BUFSIZE, "%s, %d %s %04lld %02d:%02d:%02d %c%02ld%02ld",
           abbrevweekdays[tm.tm_wday], tm.tm_mday, abbrevmonths[tm.tm_mon],
           (long long)tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sign,
           a / 3600, (a / 60) % 60);
  return true;
}

bool date_write_date(int64_t secs, int32_t form, DzValueHolder &ep,
                     bool system) {
  struct tm tm;
  if (!date_localtime(secs, tm))
    return false;
  char buf[DATE_BUFSIZE];
  int n = 0;
  long long year = (long long)tm.tm_year + 1900;
  if (form == DF_INTERNET) {
    date_write_internet(buf, secs);
    n = (int)strlen(buf);
  } else if (system) {
    ensureformats();
    const char *f = form == DF_ABBREVIATED ? Dzabbrevdateformat
                    : form == DF_LONG      ? Dzlongdateformat
                                           : Dzshortdateformat;
    n = (int)sys_strftime(buf, sizeof buf, f, &tm);
  } else if (form == DF_ABBREVIATED) {
    n = snprintf(buf, sizeof buf, "%s, %s %d, %lld", abbrevweekdays[tm.tm_wday],
                 abbrevmonths[tm.tm_mon], tm.tm_mday, year);
  } else if (form == DF_LONG) {
    n = snprintf(buf, sizeof buf, "%s, %s %d, %lld", weekdays[tm.tm_wday],
                 months[tm.tm_mon], tm.tm_mday, year);
  } else {
    n = snprintf(buf, sizeof buf, "%d/%d/%02d", tm.tm_mon + 1, tm.tm_mday,
                 (int)floormod(year, 100));
  }
  setbuffer(ep, buf, n);
  return true;
}

bool date_write_time(int64_t secs, int32_t form, DzValueHolder &ep) {
  struct tm tm;
  if (!date_localtime(secs, tm))
    return false;
  char buf[DATE_BUFSIZE];
  int n;
  const char *ampm = "";
  int hour = Dztwelvehourtime ? twelvehour(tm.tm_hour, ampm) : tm.tm_hour;
  if (form == DF_LONG)
    n = Dztwelvehourtime ? snprintf(buf, sizeof buf, "%d:%02d:%02d %s", hour,
                                    tm.tm_min, tm.tm_sec, ampm)
                         : snprintf(buf, sizeof buf, "%d:%02d:%02d", hour,
                                    tm.tm_min, tm.tm_sec);
  else
    n = Dztwelvehourtime
            ? snprintf(buf, sizeof buf, "%d:%02d %s", hour, tm.tm_min, ampm)
            : snprintf(buf, sizeof buf, "%d:%02d", hour, tm.tm_min);
  setbuffer(ep, buf, n);
  return true;
}

bool date_write_form(DzValueHolder &ep, int32_t form, int64_t secs) {
  bool system = ep.usesystemdate;
  form = date_decode_form(form, system);
  switch (form) {
  case DF_SECONDS:
    setseconds(ep, secs);
    return true;
  case DF_ITEMS: {
    struct tm tm;
    if (!date_localtime(secs, tm))
      return false;
    // "%lld,%d,%d,%d,%d,%d,%d", without printf's cost.
    const int64_t fields[7] = {(int64_t)tm.tm_year + 1900,
                               tm.tm_mon + 1,
                               tm.tm_mday,
                               tm.tm_hour,
                               tm.tm_min,
                               tm.tm_sec,
                               tm.tm_wday + 1};
    char buf[DATE_BUFSIZE];
    char *out = buf;
    for (int i = 0; i < 7; i++) {
      if (i != 0)
        *out++ = ',';
      out += util_format_integer(out, fields[i]);
    }
    setbuffer(ep, buf, (int)(out - buf));
    return true;
  }
  case DF_SHORT_TIME:
  case DF_ABBREV_TIME:
  case DF_LONG_TIME:
    return date_write_time(secs, form - DF_TIME, ep);
  case DF_SHORT_DATE:
  case DF_ABBREV_DATE:
  case DF_LONG_DATE:
  case DF_INTERNET_DATE:
    return date_write_date(secs, form - DF_DATE, ep, system);
  default:
    return false;
  }
}

// ---- Readers ---------------------------------------------------------------------

int date_match_name(const char *&p, uint32_t &len, const char *const *names,
                    int count) {
  const char *q = p;
  uint32_t ql = len;
  skipblanksandcommas(q, ql);
  for (int i = 0; i < count; i++) {
    size_t n = strlen(names[i]);
    if (prefixmatch(q, ql, names[i], n)) {
      p = q + n;
      len = ql - (uint32_t)n;
      return i;
    }
  }
  return -1;
}

int date_match_system_name(const char *&p, uint32_t &len,
                           const char *directive) {
  const char *q = p;
  uint32_t ql = len;
  skipblanksandcommas(q, ql);
  int count = directive[1] == 'a' || directive[1] == 'A' ? 7 : 12;
  for (int i = 0; i < count; i++) {
    char name[16];
    size_t n = systemname(name, sizeof name, directive, i);
    if (prefixmatch(q, ql, name, n)) {
      p = q + n;
      len = ql - (uint32_t)n;
      return i;
    }
  }
  return -1;
}

bool date_parse_time(const char *&p, uint32_t &len, struct tm &tm) {
  const char *start = p;
  uint32_t startlen = len;
  int32_t hour, minute;
  if (!scanpair(p, len, ':', hour, minute))
    return false;
  int32_t second = 0;
  if (!scanoptional(p, len, ' ', second))
    second = 0;
  if (len >= 2 && (tolower((unsigned char)*p) == 'a' ||
                   tolower((unsigned char)*p) == 'p')) {
    if (tolower((unsigned char)p[1]) != 'm') {
      p = start, len = startlen;
      return false;
    }
    if (tolower((unsigned char)*p) == 'p') {
      if (hour != 12)
        hour += 12;
    } else if (hour == 12) {
      hour = 0;
    }
    p += 2, len -= 2;
  }
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return true;
}

// Days from 1970-01-01 to the first of the month (0-based) of the year,
// in the proleptic Gregorian calendar; years of 400 (146097 days) cycles.
static int64_t daysfromcivil(int64_t year, int64_t mon) {
  int64_t m = mon + 1;
  int64_t y = m <= 2 ? year - 1 : year;
  int64_t era = floordiv(y, 400);
  int64_t yoe = y - era * 400;                            // [0, 399]
  int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;  // [0, 365]
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;    // [0, 146096]
  return era * 146097 + doe - 719468;
}

// The year, month (0-based) and day of a day counted from 1970-01-01.
static void civilfromdays(int64_t z, int64_t &year, int64_t &mon,
                          int64_t &day) {
  z += 719468;
  int64_t era = floordiv(z, 146097);
  int64_t doe = z - era * 146097;  // [0, 146096]
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) /
                365;                                      // [0, 399]
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);  // [0, 365]
  int64_t mp = (5 * doy + 2) / 153;                       // [0, 11]
  day = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  year = yoe + era * 400 + (m <= 2 ? 1 : 0);
  mon = m - 1;
}

bool date_parse_items(const char *&p, uint32_t &len, struct tm &tm) {
  const char *start = p;
  uint32_t startlen = len;
  int64_t v[7];
  for (int i = 0; i < 7; i++) {
    bool ok;
    v[i] = scanint(p, len, i < 6 ? ',' : ' ', ok);
    if (!ok) {
      p = start, len = startlen;
      return false;
    }
  }
  int64_t year = v[0], mon = v[1] - 1, day = v[2], hour = v[3], min = v[4],
          sec = v[5];
  min += floordiv(sec, 60);
  sec = floormod(sec, 60);
  hour += floordiv(min, 60);
  min = floormod(min, 60);
  day += floordiv(hour, 24);
  hour = floormod(hour, 24);
  year += floordiv(mon, 12);
  mon = floormod(mon, 12);
  // Past these no date has a year of 32 bits (refused below).
  const int64_t far = (int64_t)1 << 44;
  if (day > far || day < -far || year > far || year < -far) {
    p = start, len = startlen;
    return false;
  }
  // The day counted from the first of the month, as a day number and back:
  // the same few steps whatever the day count.
  civilfromdays(daysfromcivil(year, mon) + (day - 1), year, mon, day);
  if (year - 1900 < INT32_MIN || year - 1900 > INT32_MAX) {
    p = start, len = startlen;
    return false;
  }
  tm.tm_year = (int)(year - 1900);
  tm.tm_mon = (int)mon;
  tm.tm_mday = (int)day;
  tm.tm_hour = (int)hour;
  tm.tm_min = (int)min;
  tm.tm_sec = (int)sec;
  date_day_of_year(tm);
  return true;
}

// A day or month number of a system date (%d, %e, %m) up to the delimiter
// or else a slash, into t; false when there is none.
static bool readsystemnumber(const char *&p, uint32_t &len, char d,
                             char delimiter, struct tm &t) {
  bool ok;
  int32_t v = scanint(p, len, delimiter, ok);
  if (!ok)
    v = scanint(p, len, '/', ok);
  if (!ok)
    return false;
  if (d == 'm')
    t.tm_mon = v - 1;
  else
    t.tm_mday = v;
  return true;
}

// A weekday (%a, %A) or month name (%b, %B) of a system date, short or
// long whichever the directive names first; a month goes into t. False
// when neither matches.
static bool readsystemname(const char *&p, uint32_t &len, char d,
                           struct tm &t) {
  static const char *const forms[][2] = {
      {"%a", "%A"}, {"%A", "%a"}, {"%b", "%B"}, {"%B", "%b"}};
  int which = d == 'a' ? 0 : d == 'A' ? 1 : d == 'b' ? 2 : 3;
  int i = date_match_system_name(p, len, forms[which][0]);
  if (i < 0)
    i = date_match_system_name(p, len, forms[which][1]);
  if (i < 0)
    return false;
  if (d == 'b' || d == 'B')
    t.tm_mon = i;
  return true;
}

// The part of a system date that the directive d reads, into t; the
// numeric ones end at delimiter. False when the text does not hold it.
static bool readsystempart(const char *&p, uint32_t &len, char d,
                           char delimiter, int16_t cutoff, struct tm &t) {
  switch (d) {
  case 'd':
  case 'e':
  case 'm':
    return readsystemnumber(p, len, d, delimiter, t);
  case 'Y':
  case 'y':
    return scanyear(p, len, delimiter, cutoff, t.tm_year);
  case 'a':
  case 'A':
  case 'b':
  case 'B':
    return readsystemname(p, len, d, t);
  case 'C':
  case 'H':
  case 'I':
  case 'J':
  case 'M':
  case 'S':
  case 'k':
  case 'l': {
    int32_t ignored;
    scanoptional(p, len, delimiter, ignored);
    return true;
  }
  case 'p':
    if (len >= 2)
      p += 2, len -= 2;
    else
      p += len, len = 0;
    return true;
  default:
    return true;
  }
}

bool date_parse_system(const char *&p, uint32_t &len, struct tm &tm,
                       const char *format, int16_t cutoff) {
  const char *start = p;
  uint32_t startlen = len;
  struct tm t = tm;
  const char *f = format;
  while (*f != '\0' && len != 0) {
    if (isblankchar(*p)) {
      p++, len--;
      continue;
    }
    if (*f == ' ') {
      f++;
      continue;
    }
    if (*f != '%') {
      f++;
      p++, len--;
      continue;
    }
    f++;
    if (*f == '#')
      f++;
    char d = *f;
    if (d == '\0')
      break;
    f++;
    // A numeric part ends at the format's next character; the last one
    // ends the reading.
    bool numeric = strchr("demYyCHIJMSkl", d) != nullptr;
    char delimiter = '\0';
    bool last = false;
    if (numeric) {
      delimiter = *f;
      if (*f != '\0')
        f++;
      else
        last = true;
    }
    if (!readsystempart(p, len, d, delimiter, cutoff, t)) {
      p = start, len = startlen;
      return false;
    }
    if (last)
      break;
  }
  // The text must move on (else reading parts would repeat without end),
  // and the format must be met to its last directive: "0" is no date.
  if (p == start || strchr(f, '%') != nullptr) {
    p = start, len = startlen;
    return false;
  }
  date_day_of_year(t);
  t.tm_hour = 2;
  tm = t;
  return true;
}

bool date_parse_short(const char *&p, uint32_t &len, struct tm &tm,
                      int16_t cutoff, bool system) {
  if (system) {
    ensureformats();
    return date_parse_system(p, len, tm, Dzshortdateformat, cutoff);
  }
  int32_t month, day;
  if (!scanpair(p, len, '/', month, day))
    return false;
  scanyear(p, len, '\0', cutoff, tm.tm_year);
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 2;
  date_day_of_year(tm);
  return true;
}

bool date_parse_named(const char *&p, uint32_t &len, DzDateFields &f,
                      int16_t cutoff, bool system) {
  if (system) {
    ensureformats();
    return date_parse_system(p, len, f.tm, Dzlongdateformat, cutoff);
  }
  const char *start = p;
  uint32_t startlen = len;
  struct tm t = f.tm;
  if (date_match_name(p, len, weekdays, 7) < 0)
    date_match_name(p, len, abbrevweekdays, 7);
  int mon = date_match_name(p, len, months, 12);
  if (mon < 0)
    mon = date_match_name(p, len, abbrevmonths, 12);
  bool ok;
  if (mon >= 0) {
    // "January 1, 1970": a date standing at two o'clock.
    int32_t day = scanint(p, len, ',', ok);
    if (!ok) {
      p = start, len = startlen;
      return false;
    }
    scanyear(p, len, '\0', cutoff, t.tm_year);
    t.tm_mon = mon;
    t.tm_mday = day;
    t.tm_hour = 2;
  } else {
    // "1 Jan 1970 00:00:00 +0000": the internet date.
    skipblanksandcommas(p, len);
    int32_t day = scanint(p, len, ',', ok);
    if (ok)
      mon = date_match_name(p, len, abbrevmonths, 12);
    if (!ok || mon < 0) {
      p = start, len = startlen;
      return false;
    }
    scanyear(p, len, '\0', cutoff, t.tm_year);
    t.tm_mon = mon;
    t.tm_mday = day;
    if (!date_parse_time(p, len, t)) {
      p = start, len = startlen;
      return false;
    }
    int32_t zone;
    if (scanoptional(p, len, '\0', zone)) {
      int32_t a = zone < 0 ? -zone : zone;
      if (a <= 2400 && a % 100 < 60) {
        f.zonegiven = true;
        f.zone = (a / 100 * 3600 + a % 100 * 60) * (zone < 0 ? -1 : 1);
      }
    }
  }
  date_day_of_year(t);
  f.tm = t;
  return true;
}

bool date_parse_form(DzValueHolder &ep, int32_t form, const char *&p,
                     uint32_t &len, DzDateFields &f) {
  bool system = ep.usesystemdate;
  form = date_decode_form(form, system);
  switch (form) {
  case DF_ITEMS:
    return date_parse_items(p, len, f.tm);
  case DF_SHORT_TIME:
  case DF_ABBREV_TIME:
  case DF_LONG_TIME:
    return date_parse_time(p, len, f.tm);
  case DF_SHORT_DATE:
    return date_parse_short(p, len, f.tm, ep.centurycutoff, system);
  case DF_ABBREV_DATE:
  case DF_LONG_DATE:
  case DF_INTERNET_DATE:
    return date_parse_named(p, len, f, ep.centurycutoff, system);
  default:
    return false;
  }
}

bool date_parse_any(DzValueHolder &ep, const char *&p, uint32_t &len,
                    DzDateFields &f, bool first) {
  while (len != 0) {
    if (ep.usesystemdate) {
      ensureformats();
      if (date_parse_system(p, len, f.tm, Dzshortdateformat,
                            ep.centurycutoff) ||
          date_parse_system(p, len, f.tm, Dzlongdateformat, ep.centurycutoff)) {
        first = false;
        continue;
      }
    }
    skipblanks(p, len);
    if (len == 0)
      break;
    int32_t n;
    bool part;
    switch (partkind(p, len, n)) {
    case DP_NAMED:
      part = date_parse_named(p, len, f, ep.centurycutoff, false);
      break;
    case DP_SHORT:
      part = date_parse_short(p, len, f.tm, ep.centurycutoff, false);
      break;
    case DP_TIME:
      part = date_parse_time(p, len, f.tm);
      break;
    case DP_ITEMS:
      return date_parse_items(p, len, f.tm);
    case DP_SECONDS:
      f.seconds = n;
      f.secondsgiven = true;
      return true;
    default:
      return false;
    }
    if (!part)
      return !first;  // a later part that is no date is ignored
    first = false;
  }
  return !first;
}

// ---- Conversion ------------------------------------------------------------------

// Reads the dateItems a text opens with when they are its first part
// (given as the source form, or found by the reader of any form). They
// set every field a conversion reads, so such a text needs no current
// date. False, with the cursor kept, otherwise.
static bool leadingitems(const DzValueHolder &ep, int32_t sform1,
                         const char *&p, uint32_t &len, struct tm &tm) {
  if (sform1 == DF_ITEMS)
    return date_parse_items(p, len, tm);
  if (sform1 != DF_NONE || ep.usesystemdate)
    return false;
  const char *q = p;
  uint32_t ql = len;
  skipblanks(q, ql);
  int32_t n;
  if (ql == 0 || partkind(q, ql, n) != DP_ITEMS || !date_parse_items(q, ql, tm))
    return false;
  p = q, len = ql;
  return true;
}

bool date_convert(DzValueHolder &ep, int32_t sform1, int32_t sform2,
                  int32_t dform1, int32_t dform2) {
  if (ep.state == VS_ARRAY)
    return false;
  DzDateFields f;
  int64_t secs = 0;
  double d = 0;
  bool isnumber = ep.state == VS_NUMBER || ep.state == VS_BOTH;
  if (isnumber)
    d = ep.number;
  else if (ep.state == VS_STRING && ep.text.len != 0)
    isnumber = util_text_to_real(ep.text, d, ep.convertoctals);
  if (isnumber && d != 0) {
    if (!std::isfinite(d) || fabs(d) >= 9.2e18)
      return false;
    secs = (int64_t)llround(d);
  } else {
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    if (ep.state == VS_NONE || ep.text.len == 0)
      return false;
    const char *p = ep.text.ptr;
    uint32_t len = ep.text.len;
    bool first = true;
    bool whole = false;  // the text's first part was the whole date
    if (leadingitems(ep, sform1, p, len, f.tm)) {
      // Without a source form the reader stops after dateItems.
      first = false;
      whole = sform1 == DF_NONE;
    } else {
      time_t now = (time_t)nowseconds();
      if (localtime_r(&now, &f.tm) == nullptr)
        return false;
      f.tm.tm_hour = f.tm.tm_min = f.tm.tm_sec = 0;
      if (sform1 != DF_NONE && date_parse_form(ep, sform1, p, len, f))
        first = false;
    }
    if (!first && sform1 != DF_NONE && sform2 != DF_NONE)
      date_parse_form(ep, sform2, p, len, f);
    if (!whole && !date_parse_any(ep, p, len, f, first))
      return false;
    if (f.secondsgiven)
      secs = f.seconds;
    else if (f.zonegiven) {
      if (!date_to_seconds(f.tm, secs))
        return false;
      secs -= f.zone;
    } else if (!date_local_to_seconds(f.tm, secs))
      return false;
  }
  if (!date_write_form(ep, dform1, secs))
    return false;
  if (dform2 != DF_NONE) {
    DzValueHolder second;
    second.copycontext(ep);
    if (date_write_form(second, dform2, secs))
      ep.append(second.text, SEP_SPACE);
  }
  return true;
}

bool date_is_date(DzValueHolder &ep) {
  DzValueHolder probe;
  probe.copycontext(ep);
  probe.copyvalue(ep);
  return date_convert(probe, DF_NONE, DF_NONE, DF_SECONDS, DF_NONE);
}

// ---- The current date and the names -------------------------------------------

bool date_format_date(int32_t form, DzValueHolder &ep) {
  bool system = ep.usesystemdate;
  form = date_decode_form(form, system);
  if (!date_write_date(nowseconds(), form, ep, system))
    ep.setempty();
  return true;
}

bool date_format_time(int32_t form, DzValueHolder &ep) {
  bool system = ep.usesystemdate;
  form = date_decode_form(form, system);
  if (!date_write_time(nowseconds(), form, ep))
    ep.setempty();
  return true;
}

// Fills the holder with one name per line of a table.
static void listnames(int32_t form, DzValueHolder &ep, int count,
                      const char *const *full, const char *const *abbrev,
                      const char *fulldirective, const char *abbrevdirective) {
  bool system = ep.usesystemdate;
  form = date_decode_form(form, system);
  ep.setempty();
  for (int i = 0; i < count; i++) {
    char buf[64];
    size_t n;
    if (form == DF_SHORT) {
      n = (size_t)snprintf(buf, sizeof buf, "%d", i + 1);
    } else if (system) {
      n = systemname(buf, sizeof buf,
                     form == DF_ABBREVIATED ? abbrevdirective : fulldirective,
                     i);
    } else {
      const char *s = form == DF_ABBREVIATED ? abbrev[i] : full[i];
      n = strlen(s);
      memcpy(buf, s, n);
    }
    ep.append(DzSlice(buf, (uint32_t)n), SEP_LINE, i == 0);
  }
}

void date_month_names(int32_t form, DzValueHolder &ep) {
  listnames(form, ep, 12, months, abbrevmonths, "%B", "%b");
}

void date_weekday_names(int32_t form, DzValueHolder &ep) {
  listnames(form, ep, 7, weekdays, abbrevweekdays, "%A", "%a");
}

void date_format_string(int32_t form, DzValueHolder &ep) {
  if (!ep.usesystemdate || Dzlongdateformat[0] == '\0')
    date_load_system_formats();
  const char *f = form == DF_SHORT         ? Dzshortdateformat
                  : form == DF_ABBREVIATED ? Dzabbrevdateformat
                                           : Dzlongdateformat;
  ep.setstring(DzSlice::fromcstr(f));
}

// The clock as a number: now times the factor, the fraction kept or cut.
static void setclock(DzValueHolder &ep, double factor, bool fraction) {
  double t = sys_time() * factor;
  ep.setnumber(fraction ? t : floor(t));
}

bool date_adjective_form(int32_t function, int32_t which, DzValueHolder &ep) {
  switch (function) {
  case F_DATE:
    return date_format_date(which, ep);
  case F_TIME:
    return date_format_time(which, ep);
  case F_DATEFORMAT:
    date_format_string(which, ep);
    return true;
  case F_MONTHNAMES:
    date_month_names(which, ep);
    return true;
  case F_WEEKDAYNAMES:
    date_weekday_names(which, ep);
    return true;
  case F_SECONDS:
    setclock(ep, 1, which == DF_LONG);
    return true;
  case F_TICKS:
    setclock(ep, 60, which == DF_LONG);
    return true;
  case F_MILLISECONDS:
    setclock(ep, 1000, which == DF_LONG);
    return true;
  default:
    return false;
  }
}

// ---- Function nodes --------------------------------------------------------------

// ---- Function nodes (no parameters: "the date", "date()") ----------------
static bool evaldate(DzRowFunction &, DzValueHolder &ep) {
  return date_format_date(0, ep);
}

static bool evaldateformat(DzRowFunction &, DzValueHolder &ep) {
  date_format_string(0, ep);
  return true;
}

static bool evaltime(DzRowFunction &, DzValueHolder &ep) {
  return date_format_time(0, ep);
}

static bool evalmonthnames(DzRowFunction &, DzValueHolder &ep) {
  date_month_names(0, ep);
  return true;
}

static bool evalweekdaynames(DzRowFunction &, DzValueHolder &ep) {
  date_weekday_names(0, ep);
  return true;
}

static bool evalseconds(DzRowFunction &, DzValueHolder &ep) {
  setclock(ep, 1, false);
  return true;
}

static bool evalticks(DzRowFunction &, DzValueHolder &ep) {
  setclock(ep, 60, false);
  return true;
}

static bool evalmilliseconds(DzRowFunction &, DzValueHolder &ep) {
  setclock(ep, 1000, false);
  return true;
}

namespace {
// The date and clock functions have no parameters: "the date", "date()".
const DzFunctionDef datedef = fn_noparams(evaldate);
const DzFunctionDef dateformatdef = fn_noparams(evaldateformat);
const DzFunctionDef timedef = fn_noparams(evaltime);
const DzFunctionDef monthnamesdef = fn_noparams(evalmonthnames);
const DzFunctionDef weekdaynamesdef = fn_noparams(evalweekdaynames);
const DzFunctionDef secondsdef = fn_noparams(evalseconds);
const DzFunctionDef ticksdef = fn_noparams(evalticks);
const DzFunctionDef millisecondsdef = fn_noparams(evalmilliseconds);

const DzFunctionRow rows[] = {
    {F_DATE, fn_makerow<datedef>},
    {F_DATEFORMAT, fn_makerow<dateformatdef>},
    {F_MILLISECONDS, fn_makerow<millisecondsdef>},
    {F_MONTHNAMES, fn_makerow<monthnamesdef>},
    {F_SECONDS, fn_makerow<secondsdef>},
    {F_TICKS, fn_makerow<ticksdef>},
    {F_TIME, fn_makerow<timedef>},
    {F_WEEKDAYNAMES, fn_makerow<weekdaynamesdef>},
};
}  // namespace

const DzFunctionTable Dzdatefunctions = {rows, sizeof rows / sizeof rows[0]};

namespace {
// Dates for "is a date" and the adjective date forms.
class DzDateForms : public DzDateService {
public:
  bool isdate(DzValueHolder &ep) override { return date_is_date(ep); }
  bool dateform(int32_t function, int32_t which, DzValueHolder &ep) override {
    return date_adjective_form(function, which, ep);
  }
};
DzDateForms dateservice;
}  // namespace

static void installhooks() {
  sysdates_reset_globals();
  Dzdateservice.install(&dateservice);
}

DZ_GLOBALS_DEFINE(dates, DZ_DATES_GLOBALS, installhooks)
