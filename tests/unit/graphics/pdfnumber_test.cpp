// Numbers of PDF content streams: at most three decimals, no trailing
// zeros, no "-0", written digit by digit; checked against a table and
// against the C library's own formatting of the same rounded value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "graphics/pdfdocument.h"

namespace {

std::string pdfnumber(double v) {
  std::string s = "x";  // appended to what is there
  DzPdfDocument::number(s, v);
  return s.substr(1);
}

// What printf gives for the value rounded to thousandths, trailing zeros
// (and a bare point) taken off.
std::string reference(double v) {
  long long scaled = std::llround(v * 1000);
  if (scaled == 0)
    return "0";
  char b[64];
  snprintf(b, sizeof b, "%s%lld.%03lld", scaled < 0 ? "-" : "",
           std::llabs(scaled) / 1000, std::llabs(scaled) % 1000);
  std::string s = b;
  while (s.back() == '0')
    s.pop_back();
  if (s.back() == '.')
    s.pop_back();
  return s;
}

TEST(PdfNumber, Table) {
  const struct {
    double v;
    const char *text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-1, "-1"},
      {0.5, "0.5"},
      {-0.5, "-0.5"},
      {12.25, "12.25"},
      {0.001, "0.001"},
      {-0.0004, "0"},
      {0.0005, "0.001"},
      {123.4567, "123.457"},
      {100, "100"},
      {-2000.05, "-2000.05"},
      {0.01, "0.01"},
      {1e9, "1000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(pdfnumber(c.v), c.text) << c.v;
}

TEST(PdfNumber, AgreesWithPrintf) {
  for (int i = -200000; i <= 200000; i += 7) {
    double v = i / 997.0;
    ASSERT_EQ(pdfnumber(v), reference(v)) << v;
  }
}

}  // namespace
