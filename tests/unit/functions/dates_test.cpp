// The date core against the C library (timegm, gmtime, strftime), the
// system strftime and formats of the C locale, and the convert command's
// form phrases and parse errors.
#include "functions/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "commands/convert.h"
#include "platform/dates.h"
#include "tests/unit/interpreter/exprtestenv.h"

namespace {

// Runs the tests of a suite in UTC and the C time locale.
class DatesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // TZ belongs to the whole process, so its value is kept for TearDown. The C library takes up a
    // changed TZ at tzset, and the date globals are reset last, once zone and locale are set.
    const char *tz = getenv("TZ");
    hadtz = tz != nullptr;
    if (hadtz)
      oldtz = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("LC_TIME", "C", 1);
    dates_reset_globals();
  }
  void TearDown() override {
    if (hadtz)
      setenv("TZ", oldtz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    unsetenv("LC_TIME");
    dates_reset_globals();
  }
  // Tells a TZ that was unset from one that was set but empty, as the two are restored
  // differently.
  bool hadtz = false;
  std::string oldtz;
};

std::string text(const DzValueHolder &ep) {
  return std::string(ep.text.ptr, ep.text.len);
}

// Converts a text between forms; "<invalid>" when it is no date.
std::string convert(const std::string &value, int32_t to1, int32_t to2 = 0,
                    int32_t from1 = 0, int16_t cutoff = 35,
                    bool systemdate = false) {
  // The second source form is always passed as 0. The cutoff and the system date switch travel in
  // the value holder, not as arguments of date_convert.
  DzValueHolder ep;
  ep.centurycutoff = cutoff;
  ep.usesystemdate = systemdate;
  ep.copystring(value.data(), (uint32_t)value.size());
  if (!date_convert(ep, from1, 0, to1, to2))
    return "<invalid>";
  // A conversion to seconds can leave a number, which has to be written out before the text is
  // read.
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  return text(ep);
}

// A small deterministic generator.
struct Lcg {
  uint64_t x;
  uint32_t next() {
    // Unsigned arithmetic wraps modulo 2^64, which the generator relies on.
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    // Dropping 33 of 64 bits leaves 31, so the result also fits an int and casts of it are never
    // negative.
    return (uint32_t)(x >> 33);
  }
};

TEST_F(DatesTest, SecondsOfFieldsMatchTimegm) {
  Lcg r{1};
  for (int i = 0; i < 2000; i++) {
    struct tm tm = {};
    tm.tm_year = (int)(r.next() % 800) - 300;  // 1600 .. 2399
    tm.tm_mon = (int)(r.next() % 12);
    // Days stop at 28 so that each date exists in any month; date_to_seconds refuses days that do
    // not.
    tm.tm_mday = 1 + (int)(r.next() % 28);
    tm.tm_hour = (int)(r.next() % 24);
    tm.tm_min = (int)(r.next() % 60);
    tm.tm_sec = (int)(r.next() % 60);
    // timegm fills in and normalises the record it is given, so it works on a copy. That keeps tm
    // as date_to_seconds left it, and the day of the year can be compared as well.
    struct tm copy = tm;
    int64_t secs;
    ASSERT_TRUE(date_to_seconds(tm, secs));
    EXPECT_EQ(secs, (int64_t)timegm(&copy)) << tm.tm_year << "/" << tm.tm_mon;
    EXPECT_EQ(tm.tm_yday, copy.tm_yday);
  }
}

TEST_F(DatesTest, FieldsOutOfRangeAreRefused) {
  // Years count from 1900 and months from 0, so {104, 1, 29} is 29 February 2004. Unlike timegm,
  // date_to_seconds must refuse a field out of range and not carry it over.
  struct Row {
    int year, mon, mday, hour, min;
    bool ok;
  } rows[] = {
      {104, 1, 29, 0, 0, true},   // 2004 is a leap year
      {105, 1, 29, 0, 0, false},  // 2005 is not
      {100, 1, 29, 0, 0, true},   // 2000 is
      {0, 1, 29, 0, 0, false},    // 1900 is not
      {105, 12, 1, 0, 0, false},  // month 13
      {105, -1, 1, 0, 0, false},  {105, 0, 32, 0, 0, false},
      {105, 0, 0, 0, 0, false},   {105, 0, 1, 24, 0, false},
      {105, 0, 1, 23, 60, false}, {105, 3, 31, 0, 0, false},  // 31 April
  };
  for (const Row &row : rows) {
    struct tm tm = {};
    tm.tm_year = row.year;
    tm.tm_mon = row.mon;
    tm.tm_mday = row.mday;
    tm.tm_hour = row.hour;
    tm.tm_min = row.min;
    int64_t secs;
    EXPECT_EQ(date_to_seconds(tm, secs), row.ok)
        << row.year << "," << row.mon << "," << row.mday;
  }
}

// dateItems normalise as timegm does: seconds, minutes, hours and months
// carry, days borrow and carry across months and years.
TEST_F(DatesTest, DateItemsNormaliseLikeTimegm) {
  Lcg r{7};
  for (int i = 0; i < 2000; i++) {
    int year = 1800 + (int)(r.next() % 500);
    // Months run from -13 to 26 and days from -400 to 399, so carries go both ways over more than
    // a year. Month 0 means December of the year before.
    int mon = (int)(r.next() % 40) - 13;
    int day = (int)(r.next() % 800) - 400;
    int hour = (int)(r.next() % 100) - 50;
    int min = (int)(r.next() % 200) - 100;
    int sec = (int)(r.next() % 200) - 100;
    char items[128];
    // The seventh item is the weekday. It is 1 throughout, whatever the date, so it must not
    // influence the result.
    snprintf(items, sizeof items, "%d,%d,%d,%d,%d,%d,1", year, mon, day, hour,
             min, sec);
    const char *p = items;
    uint32_t len = (uint32_t)strlen(items);
    struct tm tm = {};
    ASSERT_TRUE(date_parse_items(p, len, tm)) << items;
    // The parser moves p and len along the text; 0 left means that the whole list was consumed.
    EXPECT_EQ(len, 0u);
    int64_t secs;
    // Since date_to_seconds refuses fields out of range, this succeeds only if date_parse_items
    // has already normalised them.
    ASSERT_TRUE(date_to_seconds(tm, secs)) << items;
    struct tm ref = {};
    ref.tm_year = year - 1900;
    ref.tm_mon = mon - 1;
    ref.tm_mday = day;
    ref.tm_hour = hour;
    ref.tm_min = min;
    ref.tm_sec = sec;
    EXPECT_EQ(secs, (int64_t)timegm(&ref)) << items;
  }
}

TEST_F(DatesTest, HugeDayCountsStayQuick) {
  // Two billion days are over five million years. Carrying them month by month would take some 65
  // million steps, and the seconds, about 1.7e14, need 64 bits.
  const char *items = "2005,1,2000000000,0,0,0,1";
  const char *p = items;
  uint32_t len = (uint32_t)strlen(items);
  struct tm tm = {};
  ASSERT_TRUE(date_parse_items(p, len, tm));
  int64_t secs;
  ASSERT_TRUE(date_to_seconds(tm, secs));
  struct tm ref = {};
  ref.tm_year = 105;
  ref.tm_mday = 2000000000;
  EXPECT_EQ(secs, (int64_t)timegm(&ref));
}

TEST_F(DatesTest, WritersAgreeWithGmtime) {
  Lcg r{3};
  for (int i = 0; i < 500; i++) {
    // Gives times in steps of 4 seconds from -2^32 to just below 2^32, about 136 years to either
    // side of 1970, so negative seconds are covered too.
    int64_t s = ((int64_t)r.next() << 2) - ((int64_t)1 << 32);
    time_t t = (time_t)s;
    struct tm g;
    gmtime_r(&t, &g);
    char want[128];
    strftime(want, sizeof want, "%Y,%-m,%-d,%-H,%-M,%-S", &g);
    // tm_wday counts from Sunday as 0, while the weekday in dateItems counts from Sunday as 1;
    // Saturday is 7.
    std::string items = want + std::string(",") + std::to_string(g.tm_wday + 1);
    DzValueHolder ep;
    ASSERT_TRUE(date_write_form(ep, DF_ITEMS, s));
    EXPECT_EQ(text(ep), items) << s;
    strftime(want, sizeof want, "%a, %-d %b %Y %H:%M:%S +0000", &g);
    ASSERT_TRUE(date_write_form(ep, DF_INTERNET_DATE, s));
    if (g.tm_year + 1900 >= 1000) {
      EXPECT_EQ(text(ep), want) << s;
    }
  }
}

TEST_F(DatesTest, FormsOfTheEnglishVocabulary) {
  // A date without a time means two o'clock, which is why 1/1/70 gives 7200 seconds. Halves round
  // away from zero: 1.5 becomes 2 and -1.5 becomes -2. A zone in the text is taken into account,
  // so 10:30 at +0100 is 9:30 in UTC.
  struct Row {
    const char *value;
    int32_t to1, to2;
    const char *want;
  } rows[] = {
      {"3/5/05", DF_SHORT_DATE, 0, "3/5/05"},
      {"3/5/05", DF_ABBREV_DATE, 0, "Sat, Mar 5, 2005"},
      {"3/5/05", DF_LONG_DATE, 0, "Saturday, March 5, 2005"},
      {"3/5/05", DF_ITEMS, 0, "2005,3,5,2,0,0,7"},
      {"0", DF_INTERNET_DATE, 0, "Thu, 1 Jan 1970 00:00:00 +0000"},
      {"0", DF_LONG_DATE, DF_LONG_TIME,
       "Thursday, January 1, 1970 12:00:00 AM"},
      {"0", DF_SHORT_DATE, 11, "1/1/70"},  // "internet time" is no form
      {"0", 16, 0, "<invalid>"},
      {"0", DF_ENGLISH + DF_LONG_DATE, 0, "Thursday, January 1, 1970"},
      {"3600", DF_SECONDS, 0, "3600"},
      {"-1.5", DF_SECONDS, 0, "-2"},
      {"1.5", DF_SECONDS, 0, "2"},
      {"1/1/70", DF_SECONDS, 0, "7200"},
      {"1/15/2005 10:30 PM", DF_ITEMS, 0, "2005,1,15,22,30,0,7"},
      {"Sat, 5 Mar 2005 10:30:00 +0100", DF_ITEMS, 0, "2005,3,5,9,30,0,7"},
      {"March 5", DF_SHORT_DATE, 0, "<today>"},
      {"2005-01-15", DF_SECONDS, 0, "<invalid>"},
      {"", DF_SECONDS, 0, "<invalid>"},
      {"inf", DF_SECONDS, 0, "<invalid>"},
  };
  for (const Row &row : rows) {
    std::string got = convert(row.value, row.to1, row.to2);
    // A date without a year takes the current one, so the expected text is built at run time.
    if (strcmp(row.want, "<today>") == 0) {
      time_t now = time(nullptr);
      struct tm t;
      gmtime_r(&now, &t);
      // Adding 100 and dropping the first digit keeps two digits: for 2005, 100 + 5 gives "105"
      // and then "05".
      EXPECT_EQ(got, "3/5/" + std::to_string(100 + t.tm_year % 100).substr(1))
          << row.value;
      continue;
    }
    EXPECT_EQ(got, row.want) << row.value << " to " << row.to1;
  }
}

TEST_F(DatesTest, SourceFormsAreReadFirst) {
  EXPECT_EQ(convert("Saturday, March 5, 2005", DF_ITEMS, 0, DF_LONG_DATE),
            "2005,3,5,2,0,0,7");
  EXPECT_EQ(convert("10:30 PM 3/5/05", DF_ITEMS, 0, DF_SHORT_TIME),
            "2005,3,5,2,30,0,7");  // the date sets two o'clock afterwards
}

TEST_F(DatesTest, CenturyCutoff) {
  // A two-digit year below the cutoff belongs to the 2000s, the others to the 1900s. With the
  // default of 35, 34 is 2034 and 35 is 1935; with a cutoff of 0 further down, even 20 is 1920.
  EXPECT_EQ(convert("1/1/34", DF_ITEMS), "2034,1,1,2,0,0,1");
  EXPECT_EQ(convert("1/1/35", DF_ITEMS), "1935,1,1,2,0,0,3");
  // a year of four digits is the year written
  EXPECT_EQ(convert("1/1/1920", DF_ITEMS), "1920,1,1,2,0,0,5");
  EXPECT_EQ(convert("1/1/1900", DF_ITEMS, 0, 0, 100), "1900,1,1,2,0,0,2");
  EXPECT_EQ(convert("1/1/1920", DF_ITEMS, 0, 0, 35, true), "1920,1,1,2,0,0,5");
  EXPECT_EQ(convert("1/1/20", DF_ITEMS, 0, 0, 0), "1920,1,1,2,0,0,5");
  EXPECT_EQ(convert("1/1/1850", DF_ITEMS), "1850,1,1,2,0,0,3");
}

TEST_F(DatesTest, SystemFormsOfTheCLocale) {
  char buf[DATE_FORMAT_SIZE];
  sys_getdateformat(DFK_SHORT, buf, sizeof buf);
  EXPECT_STREQ(buf, "%m/%d/%y");
  sys_getdateformat(DFK_ABBREVIATED, buf, sizeof buf);
  EXPECT_STREQ(buf, "%a, %b %d, %Y");
  sys_getdateformat(DFK_LONG, buf, sizeof buf);
  EXPECT_STREQ(buf, "%A, %B %d, %Y");
  // The system form pads with zeros where the English one gives 1/1/70.
  EXPECT_EQ(convert("0", DF_SYSTEM + DF_SHORT_DATE), "01/01/70");
  EXPECT_EQ(convert("0", DF_SYSTEM + DF_LONG_DATE),
            "Thursday, January 01, 1970");
  // Reading is more lenient than writing: the system's long form writes "January 01", yet "January
  // 1" is accepted.
  EXPECT_EQ(convert("Thursday, January 1, 1970", DF_SECONDS, 0, 0, 35, true),
            "7200");
  EXPECT_EQ(convert("01/02/70", DF_ITEMS, 0, 0, 35, true), "1970,1,2,2,0,0,6");
  // An explicit English form wins over the holder's system date setting.
  EXPECT_EQ(convert("0", DF_ENGLISH + DF_SHORT_DATE, 0, 0, 35, true), "1/1/70");
}

TEST_F(DatesTest, StrftimeMatchesTheCLibrary) {
  const char *formats[] = {"%a %A %b %B %h", "%d %e %j %m %y %Y",
                           "%H %I %M %S %p", "%U %W %w", "%% %n%t x"};
  Lcg r{11};
  for (int i = 0; i < 400; i++) {
    // The generator gives 31 bits, so the times run from 1970 into 2038.
    time_t t = (time_t)(r.next() % 4000000000u);
    struct tm g;
    gmtime_r(&t, &g);
    for (const char *f : formats) {
      char want[128], got[128];
      strftime(want, sizeof want, f, &g);
      ASSERT_GT(sys_strftime(got, sizeof got, f, &g), 0u);
      EXPECT_STREQ(got, want) << f << " at " << t;
    }
  }
}

TEST_F(DatesTest, StrftimeEdges) {
  struct tm t = {};
  t.tm_year = 105;
  t.tm_mday = 1;
  char buf[64];
  // "2005." has 5 characters and needs a sixth byte for the end. With 5 bytes the result is 0 and
  // an empty text, not a cut one.
  EXPECT_EQ(sys_strftime(buf, 5, "%Y.", &t), 0u);  // the "." does not fit
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(sys_strftime(buf, 6, "%Y.", &t), 5u);
  EXPECT_EQ(sys_strftime(buf, 1, "x", &t), 0u);
  sys_strftime(buf, sizeof buf, "%I %p", &t);
  EXPECT_STREQ(buf, "12 AM");
  t.tm_hour = 12;
  // Noon is 12 PM, as midnight above is 12 AM. "%#d" drops the leading zero, an unknown "%q" is
  // copied as it stands and "%Z" gives nothing.
  sys_strftime(buf, sizeof buf, "%I %p|%#d|%q|%Z", &t);
  EXPECT_STREQ(buf, "12 PM|1|%q|");
  sys_strftime(buf, sizeof buf, "%A %Y", nullptr);  // the default record
  EXPECT_STREQ(buf, "Monday 1900");
}

TEST_F(DatesTest, NamesAndFormatStrings) {
  DzValueHolder ep;
  // Each call replaces the holder's text and does not append to it, so one holder serves them all.
  // The names are separated by newlines, with none after the last.
  date_month_names(0, ep);
  EXPECT_EQ(text(ep).substr(0, 17), "January\nFebruary\n");
  date_month_names(DF_SHORT, ep);
  // The short form of a month is its number, not a shortened name.
  EXPECT_EQ(text(ep), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
  date_weekday_names(DF_ABBREVIATED, ep);
  EXPECT_EQ(text(ep), "Sun\nMon\nTue\nWed\nThu\nFri\nSat");
  date_weekday_names(DF_SYSTEM + DF_LONG, ep);
  EXPECT_EQ(text(ep),
            "Sunday\nMonday\nTuesday\nWednesday\nThursday\nFriday\nSaturday");
  date_format_string(0, ep);
  EXPECT_EQ(text(ep), "%A, %B %d, %Y");
  date_format_string(DF_SHORT, ep);
  EXPECT_EQ(text(ep), "%m/%d/%y");
}

// The phrase after "to" gives the form codes; words that are no forms,
// a missing "to" and an early "and" are parse errors.
TEST_F(DatesTest, ConvertPhrases) {
  // A bare "date" or "time" means the short form, and "english" or "system" adds its own code to
  // that of the form. In the failing rows only the code is compared; the form columns are unused.
  struct Row {
    const char *text;
    int code;  // parse error, or 0
    int32_t from1, from2, to1, to2;
  } rows[] = {
      {"x to seconds", 0, 0, 0, DF_SECONDS, 0},
      {"x to date", 0, 0, 0, DF_SHORT_DATE, 0},
      {"x to time", 0, 0, 0, DF_SHORT_TIME, 0},
      {"x to long date and short time", 0, 0, 0, DF_LONG_DATE, DF_SHORT_TIME},
      {"x to date and long time", 0, 0, 0, DF_SHORT_DATE, DF_LONG_TIME},
      {"x to english long date", 0, 0, 0, DF_ENGLISH + DF_LONG_DATE, 0},
      {"x to system abbr date", 0, 0, 0, DF_SYSTEM + DF_ABBREV_DATE, 0},
      {"x to internet date", 0, 0, 0, DF_INTERNET_DATE, 0},
      {"x to dateItems", 0, 0, 0, DF_ITEMS, 0},
      {"x from seconds to short date and long time", 0, DF_SECONDS, 0,
       DF_SHORT_DATE, DF_LONG_TIME},
      {"x from long date and time to secs", 0, DF_LONG_DATE, DF_SHORT_TIME,
       DF_SECONDS, 0},
      {"x to", PE_CONVERT_NOFORM, 0, 0, 0, 0},
      {"x to foo", PE_CONVERT_NOTFORM, 0, 0, 0, 0},
      {"x from date", PE_CONVERT_NOTO, 0, 0, 0, 0},
      {"x to long and date", PE_CONVERT_AND, 0, 0, 0, 0},
      {"x to long date and", PE_CONVERT_NOFORM, 0, 0, 0, 0},
  };
  for (const Row &row : rows) {
    ExprTestEnv env;
    // The scanner is given a pointer to this text, so the string is declared first and outlives
    // it.
    std::string source = row.text;
    DzScanner sp(nullptr, nullptr, source.c_str());
    // Only the address is used, as a handler pointer that is not null. No DzHandler lies behind
    // it, so parsing a phrase must not read through it.
    static int token;
    sp.sethandler(reinterpret_cast<DzHandler *>(&token));
    DzConvert c;
    DzParseStatus st = c.parse(sp);
    if (row.code != 0) {
      EXPECT_EQ(st, PS_ERROR) << row.text;
      EXPECT_EQ(ExprTestEnv::firstcode(Dzparseerrors), row.code) << row.text;
      continue;
    }
    ASSERT_EQ(st, PS_NORMAL)
        << row.text << ": " << ExprTestEnv::text(Dzparseerrors);
    EXPECT_EQ(c.fromform1, row.from1) << row.text;
    EXPECT_EQ(c.fromform2, row.from2) << row.text;
    EXPECT_EQ(c.toform1, row.to1) << row.text;
    EXPECT_EQ(c.toform2, row.to2) << row.text;
  }
}

// Under a zone with daylight saving each date takes its own offset.
TEST_F(DatesTest, DaylightSavingOfTheDateItself) {
  // The zone replaces the UTC of SetUp for this test alone, as TearDown puts the old one back. At
  // 02:00 local time, July is two hours ahead and falls on midnight UTC, while January is one hour
  // ahead and falls on 01:00 UTC. Using the winter offset for July would give 3600 seconds too
  // many.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  EXPECT_EQ(convert("7/1/2005", DF_SECONDS), "1120176000");  // 02:00 CEST
  EXPECT_EQ(convert("1/1/2005", DF_SECONDS), "1104541200");  // 02:00 CET
  EXPECT_EQ(convert("1120176000", DF_INTERNET_DATE),
            "Fri, 1 Jul 2005 02:00:00 +0200");
  EXPECT_EQ(convert("1104541200", DF_INTERNET_DATE),
            "Sat, 1 Jan 2005 02:00:00 +0100");
}

// Random texts of date characters never crash or read outside the text,
// in both vocabularies.
TEST_F(DatesTest, RandomTextsAreSafe) {
  static const char alphabet[] = "0123456789/:,- .+apmAPMJanThuSundayx%#";
  Lcg r{5};
  for (int i = 0; i < 20000; i++) {
    // Lengths run from 0 to 23, so empty texts occur as well.
    std::string s(r.next() % 24, ' ');
    // The - 1 leaves out the literal's closing NUL.
    for (char &c : s)
      c = alphabet[r.next() % (sizeof alphabet - 1)];
    DzValueHolder ep;
    // Odd rounds use the system's date forms, even ones the English forms.
    ep.usesystemdate = (i & 1) != 0;
    ep.copystring(s.data(), (uint32_t)s.size());
    // The result is ignored, since random text may or may not be a date. The source form varies
    // from 0 to 15 so that different readers get the same kind of text.
    date_convert(ep, (int32_t)(r.next() % 16), 0, DF_ITEMS, DF_LONG_TIME);
  }
}

}  // namespace
