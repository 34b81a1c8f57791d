// Every text, math and statistics function given empty, huge, non-numeric,
// non-finite and NUL-holding arguments gives a result or records an error;
// it never crashes or reads outside its buffers (the sanitizers watch).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/unit/interpreter/exprtestenv.h"

namespace {

TEST(FunctionsBadInput, ResultOrError) {
  // Each % in a call is replaced by the variable name v, so "round(%, %)" is parsed as "round(v,
  // v)". The bad text reaches the function through the variable and never passes through the
  // parser.
  const char *calls[] = {
      "abs(%)",
      "acos(%)",
      "asin(%)",
      "atan(%)",
      "cos(%)",
      "exp(%)",
      "exp1(%)",
      "exp10(%)",
      "exp2(%)",
      "ln(%)",
      "ln1(%)",
      "log10(%)",
      "log2(%)",
      "sin(%)",
      "sqrt(%)",
      "tan(%)",
      "trunc(%)",
      "random(%)",
      "round(%)",
      "round(1.5, %)",
      "round(%, %)",
      "statRound(%)",
      "statRound(2.5, %)",
      "annuity(%, 2)",
      "annuity(0.1, %)",
      "atan2(%, %)",
      "compound(%, %)",
      "sum(%)",
      "sum(%, %)",
      "average(%)",
      "average(1, %)",
      "median(%)",
      "median(%, 1, %)",
      "min(%)",
      "max(%, %)",
      "standardDeviation(%)",
      "standardDeviation(%, 1)",
      "offset(%, %)",
      "offset(\"a\", %, %)",
      "wordOffset(%, %)",
      "wordOffset(\"a\", %, %)",
      "itemOffset(%, %, %)",
      "lineOffset(%, %, %)",
      "length(%)",
      "isNumber(%)",
      "dzEncrypt(%)",
      "format(%)",
      "format(%, %)",
      "format(\"%d%s%c%f\", %, %, %, %)",
      "format(\"%*.*e\", %, %, %)",
  };
  // An explicit length keeps the NUL bytes that a plain literal would end at. The literal holding
  // 1, NUL and 2 is split in two because "\02" would be read as a single octal escape. The row of
  // 300000 sevens and the 1e400 rows exceed the range of a double, and the two rows of ten digits
  // lie one step outside a signed 32-bit integer.
  const std::string args[] = {
      "",
      std::string(300000, '7'),
      std::string(200000, 'a') + "," + std::string(200000, ' '),
      "abc",
      std::string("1\0"
                  "2",
                  3),
      std::string("\0", 1),
      std::string(",,\0,", 4),
      "1e400",
      "-1e400",
      "nan",
      "-inf",
      "0x",
      "2147483648",
      "-2147483649",
      "1e300",
      "\"\"\"",
      "%n%n%s%s%999999999d",
      "\\x\\",
  };
  for (const char *call : calls) {
    for (const std::string &arg : args) {
      ExprTestEnv env;
      env.setvar("v", arg);
      std::string text;
      for (const char *p = call; *p; p++)
        text += *p == '%' ? std::string("v") : std::string(1, *p);
      // Parsing has to succeed, so that what follows tests evaluation alone.
      ASSERT_EQ(env.parse(text), PS_NORMAL) << text;
      DzValueHolder ep;
      bool ok = env.tree->eval(ep);
      // The result and the error list must agree: a failure leaves an error text and a success
      // leaves none.
      if (!ok) {
        EXPECT_NE(ExprTestEnv::text(Dzexecerrors), "") << text;
      } else {
        EXPECT_EQ(ExprTestEnv::text(Dzexecerrors), "") << text;
        // A numeric result is finite.
        if (ep.state == VS_NUMBER || ep.state == VS_BOTH) {
          EXPECT_TRUE(std::isfinite(ep.number)) << text;
        }
      }
    }
  }
}

}  // namespace
