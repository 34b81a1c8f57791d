#include "platform/dates.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/macroman.h"

namespace {

// The names and formats of the time locale, in engine text.
struct DzDateLocale {
  bool loaded = false;
  std::string days[7];  // Sunday first
  std::string abdays[7];
  std::string months[12];  // January first
  std::string abmonths[12];
  std::string shortformat;
  std::string abbrevformat;
  std::string longformat;

  bool operator==(const DzDateLocale &o) const {
    return loaded == o.loaded && std::equal(days, days + 7, o.days) &&
           std::equal(abdays, abdays + 7, o.abdays) &&
           std::equal(months, months + 12, o.months) &&
           std::equal(abmonths, abmonths + 12, o.abmonths) &&
           shortformat == o.shortformat && abbrevformat == o.abbrevformat &&
           longformat == o.longformat;
  }
};

}  // namespace

// The loaded locale; a reset forgets it (the next use loads it again).
#define SYSDATES_PRIVATE(V, O, K) V(DzDateLocale, datelocale, {})
DZ_GLOBALS_DEFINE_WITH_PRIVATE(sysdates, DZ_GLOBALS_NONE, SYSDATES_PRIVATE,
                               nullptr)

namespace {

const char *const englishdays[7] = {"Sunday",    "Monday",   "Tuesday",
                                    "Wednesday", "Thursday", "Friday",
                                    "Saturday"};
const char *const englishmonths[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The locale name the environment gives the time category.
std::string envtimelocale() {
  const char *vars[] = {"LC_ALL", "LC_TIME", "LANG"};
  for (const char *v : vars) {
    const char *s = getenv(v);
    if (s != nullptr && *s != '\0')
      return s;
  }
  return "C";
}

// Whether a locale name is the C (POSIX) locale, whose formats are the
// English ones.
bool iscnames(const std::string &name) {
  return name == "C" || name == "POSIX" || name.compare(0, 2, "C.") == 0;
}

// A locale text in engine text: UTF-8 converted, other non-ASCII bytes
// replaced (the locale's own 8-bit sets are not Mac OS Roman).
std::string toengine(const char *s, bool utf8) {
  if (s == nullptr)
    return std::string();
  if (utf8)
    return sys_utf8tomacroman(s);
  std::string out(s);
  for (char &c : out)
    if ((unsigned char)c >= 0x80)
      c = '?';
  return out;
}

// Whether a directive letter is about the time of day or the zone.
bool istimedirective(char c) { return strchr("HIklMSTRrpPZzXs", c) != nullptr; }

// The date part of a date-and-time format: time and zone directives are
// dropped with the ":" and "." joined to them, blanks are collapsed and
// trimmed. Names become full (long) or abbreviated.
std::string datepart(const std::string &dt, bool full) {
  std::string out;
  for (size_t i = 0; i < dt.size(); i++) {
    char c = dt[i];
    if (c == '%' && i + 1 < dt.size()) {
      size_t j = i + 1;
      if (dt[j] == '#' || dt[j] == '-' || dt[j] == 'E' || dt[j] == 'O')
        j++;
      if (j >= dt.size())
        break;
      char d = dt[j];
      i = j;
      if (istimedirective(d)) {
        while (i + 1 < dt.size() && (dt[i + 1] == ':' || dt[i + 1] == '.'))
          i++;
        continue;
      }
      if (d == 'a' || d == 'A')
        d = full ? 'A' : 'a';
      else if (d == 'b' || d == 'B' || d == 'h')
        d = full ? 'B' : 'b';
      out += '%';
      out += d;
      continue;
    }
    if (c == ' ' && (out.empty() || out.back() == ' '))
      continue;
    out += c;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ','))
    out.pop_back();
  return out;
}

void loadlocale() {
  DzDateLocale &dl = datelocale;
  dl.loaded = true;
  std::string name = envtimelocale();
  locale_t loc = (locale_t)0;
  if (!iscnames(name)) {
    loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", (locale_t)0);
    if (loc == (locale_t)0)
      loc = newlocale(LC_TIME_MASK, "", (locale_t)0);
  }
  if (loc == (locale_t)0) {
    for (int i = 0; i < 7; i++) {
      dl.days[i] = englishdays[i];
      dl.abdays[i] = std::string(englishdays[i], 3);
    }
    for (int i = 0; i < 12; i++) {
      dl.months[i] = englishmonths[i];
      dl.abmonths[i] = std::string(englishmonths[i], 3);
    }
    dl.shortformat = "%m/%d/%y";
    dl.abbrevformat = "%a, %b %d, %Y";
    dl.longformat = "%A, %B %d, %Y";
    return;
  }
  const char *cs = nl_langinfo_l(CODESET, loc);
  bool utf8 = cs != nullptr &&
              (strcmp(cs, "UTF-8") == 0 || strcmp(cs, "utf8") == 0);
  for (int i = 0; i < 7; i++) {
    dl.days[i] = toengine(nl_langinfo_l((nl_item)(DAY_1 + i), loc), utf8);
    dl.abdays[i] = toengine(nl_langinfo_l((nl_item)(ABDAY_1 + i), loc), utf8);
  }
  for (int i = 0; i < 12; i++) {
    dl.months[i] = toengine(nl_langinfo_l((nl_item)(MON_1 + i), loc), utf8);
    dl.abmonths[i] = toengine(nl_langinfo_l((nl_item)(ABMON_1 + i), loc), utf8);
  }
  dl.shortformat = toengine(nl_langinfo_l(D_FMT, loc), utf8);
  std::string dt = toengine(nl_langinfo_l(D_T_FMT, loc), utf8);
  dl.longformat = datepart(dt, true);
  dl.abbrevformat = datepart(dt, false);
  if (dl.shortformat.empty())
    dl.shortformat = "%m/%d/%y";
  if (dl.longformat.find('%') == std::string::npos) {
    dl.longformat = "%A, %B %d, %Y";
    dl.abbrevformat = "%a, %b %d, %Y";
  }
  freelocale(loc);
}

const DzDateLocale &getlocale() {
  if (!datelocale.loaded)
    loadlocale();
  return datelocale;
}

// Output of sys_strftime: bytes go to dst while they fit in room.
struct DzTimeWriter {
  char *dst;
  size_t room;
  size_t length = 0;
  bool full = false;

  void put(const char *s, size_t n) {
    if (full || n > room - length) {
      full = true;
      return;
    }
    memcpy(dst + length, s, n);
    length += n;
  }
  void put(const std::string &s) { put(s.data(), s.size()); }
  // A number with width digits (zeros, or blanks with blank set); nopad
  // drops the padding.
  void number(long long v, int width, bool nopad, bool blank = false) {
    char buf[32];
    int n = nopad   ? snprintf(buf, sizeof buf, "%lld", v)
            : blank ? snprintf(buf, sizeof buf, "%*lld", width, v)
                    : snprintf(buf, sizeof buf, "%0*lld", width, v);
    put(buf, (size_t)n);
  }
};

// The record's weekday and month, 0 when out of range.
int weekdayof(const struct tm &t) {
  return t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
}
int monthof(const struct tm &t) {
  return t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
}

// The format a directive that stands for others (%c %x %X %D %F) is
// written as; none for the others.
const char *compositeformat(char c) {
  switch (c) {
  case 'c':
    return "%A, %d %B, %Y  %I:%M:%S %p";
  case 'x':
    return "%d %B, %Y";
  case 'X':
    return "%H:%M:%S";
  case 'D':
    return "%m/%d/%y";
  case 'F':
    return "%Y-%m-%d";
  default:
    return nullptr;
  }
}

// Writes the number of a numeric directive, padded to its width unless
// nopad; false when c is no numeric directive.
bool putnumber(DzTimeWriter &w, char c, const struct tm &t, bool nopad) {
  long long year = (long long)t.tm_year + 1900;
  switch (c) {
  case 'H':
    w.number(t.tm_hour, 2, nopad);
    return true;
  case 'I':
    w.number(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, 2, nopad);
    return true;
  case 'M':
    w.number(t.tm_min, 2, nopad);
    return true;
  case 'S':
    w.number(t.tm_sec, 2, nopad);
    return true;
  case 'U':
    w.number(sys_weeknumber(t, 0), 2, nopad);
    return true;
  case 'W':
    w.number(sys_weeknumber(t, 1), 2, nopad);
    return true;
  case 'Y':
    w.number(year, 4, nopad);
    return true;
  case 'y':
    w.number(((year % 100) + 100) % 100, 2, nopad);
    return true;
  case 'd':
    w.number(t.tm_mday, 2, nopad);
    return true;
  case 'e':
    w.number(t.tm_mday, 2, nopad, true);
    return true;
  case 'j':
    w.number(t.tm_yday + 1, 3, nopad);
    return true;
  case 'm':
    w.number(t.tm_mon + 1, 2, nopad);
    return true;
  case 'w':
    w.number(weekdayof(t), 1, nopad);
    return true;
  default:
    return false;
  }
}

// Writes a directive of text: a weekday or month name of the locale, AM or
// PM, a percent sign, line feed or tab, or nothing for the zone; false
// when c is none of these.
bool puttext(DzTimeWriter &w, char c, const struct tm &t,
             const DzDateLocale &dl) {
  switch (c) {
  case '%':
    w.put("%", 1);
    return true;
  case 'A':
    w.put(dl.days[weekdayof(t)]);
    return true;
  case 'a':
    w.put(dl.abdays[weekdayof(t)]);
    return true;
  case 'B':
    w.put(dl.months[monthof(t)]);
    return true;
  case 'b':
  case 'h':
    w.put(dl.abmonths[monthof(t)]);
    return true;
  case 'n':
    w.put("\n", 1);
    return true;
  case 't':
    w.put("\t", 1);
    return true;
  case 'p':
    w.put(t.tm_hour > 11 ? "PM" : "AM", 2);
    return true;
  case 'Z':
    return true;
  default:
    return false;
  }
}

// Writes format with the normalised record into w; an unknown directive
// is written as it stands.
void formatinto(DzTimeWriter &w, const char *format, const struct tm &t) {
  const DzDateLocale &dl = getlocale();
  for (const char *f = format; *f != '\0' && !w.full; f++) {
    if (*f != '%') {
      w.put(f, 1);
      continue;
    }
    f++;
    bool nopad = false;
    if (*f == '#' || *f == '-') {
      nopad = true;
      f++;
    }
    if (*f == '\0') {
      w.put("%", 1);
      break;
    }
    if (const char *whole = compositeformat(*f)) {
      formatinto(w, whole, t);
    } else if (!putnumber(w, *f, t, nopad) && !puttext(w, *f, t, dl)) {
      char two[2] = {'%', *f};
      w.put(two, 2);
    }
  }
}

}  // namespace

void sys_loaddatelocale() {
  datelocale = DzDateLocale();
  loadlocale();
}

void sys_getdateformat(int kind, char *buffer, size_t capacity) {
  if (capacity == 0)
    return;
  const DzDateLocale &dl = getlocale();
  const std::string &f = kind == DFK_SHORT         ? dl.shortformat
                         : kind == DFK_ABBREVIATED ? dl.abbrevformat
                                                   : dl.longformat;
  size_t n = f.size() < capacity - 1 ? f.size() : capacity - 1;
  memcpy(buffer, f.data(), n);
  buffer[n] = '\0';
}

size_t sys_strftime(char *dst, size_t capacity, const char *format,
                    const struct tm *t) {
  if (capacity == 0)
    return 0;
  dst[0] = '\0';
  if (capacity == 1 || format == nullptr)
    return 0;
  struct tm record = {};
  bool ok = false;
  if (t != nullptr) {
    record = *t;
    record.tm_wday = -1;
    timegm(&record);
    ok = record.tm_wday != -1;
  }
  if (!ok) {
    record = {};
    record.tm_mday = 1;
    record.tm_wday = 1;  // 1 January 1900 was a Monday
    record.tm_isdst = -1;
  }
  DzTimeWriter w{dst, capacity - 1};
  formatinto(w, format, record);
  if (w.full) {
    dst[0] = '\0';
    return 0;
  }
  dst[w.length] = '\0';
  return w.length;
}

int sys_weeknumber(const struct tm &t, int firstday) {
  int n = t.tm_yday - ((t.tm_wday - firstday) % 7 + 7) % 7;
  return n < 0 ? 0 : n / 7 + 1;
}
