/*
 * Runs the binary packing, base conversion, base64 and character functions through their own
 * parser and evaluator and compares the results with fixed values. The argument text goes to
 * env.call with its parentheses and the answer comes back as text, either the value or a marker in
 * angle brackets, and then env.code tells which error it was. Packed bytes are compared as hex
 * because they may hold NULs. Within a test one env serves the calls in turn, so variables filled
 * by one decode are still there at the next, and several checks depend on that.
 */
#include "functions/encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "functiontestenv.h"

namespace {

struct EncodeCase {
  const char *args;
  const char *hex;  // or the error code as "#n"
};

std::string outcome(FunctionTestEnv &env, const std::string &value) {
  // The error markers begin with '<', so a packed result whose first byte is 0x3c would be taken
  // for an error and has to stay out of the table. An empty value works too: value[0] is then the
  // terminating NUL and the hex is empty.
  if (value[0] == '<')
    return "#" + std::to_string(env.code);
  return FunctionTestEnv::hex(value);
}

// Every letter of the format, counts and stars, and the errors.
TEST(EncodingBinary, Encode) {
  FunctionTestEnv env;
  // Unfilled digits become zeros: H3 of abc gives ab c0, and h3, low half first, gives ba 0c.
  // Numbers round half away from zero, so -2.5 packs as -3, fffd. Values out of range are clamped,
  // as in S of -5 to 0000 and i of 1e12 to 7fffffff. The letters x and a0 use up a parameter
  // though nothing of it is written. Code 50 answers a missing parameter, 49 a bad letter, value
  // or count.
  const EncodeCase cases[] = {
      {"(\"B4\",\"1010\")", "a0"},
      {"(\"b4\",\"1010\")", "05"},
      {"(\"B*\",\"111100001\")", "f080"},
      {"(\"b10\",\"11\")", "0300"},
      {"(\"H3\",\"abc\")", "abc0"},
      {"(\"h3\",\"abc\")", "ba0c"},
      {"(\"H*\",\"DEADbeef\")", "deadbeef"},
      {"(\"C\",-1)", "00"},
      {"(\"C\",255.5)", "00"},  // 256: only the low 8 bits are kept
      {"(\"c\",-1)", "ff"},
      {"(\"n\",2.5)", "0003"},
      {"(\"n\",-2.5)", "fffd"},
      {"(\"s\",65535)", "ffff"},
      {"(\"S\",-5)", "0000"},
      {"(\"S\",\"258\")", "0102"},
      {"(\"i2\",1,2)", "0000000100000002"},
      {"(\"N\",-1)", "ffffffff"},
      {"(\"I\",4294967295)", "ffffffff"},
      {"(\"I\",1e12)", "ffffffff"},
      {"(\"i\",1e12)", "7fffffff"},
      {"(\"f\",1.5)", "3fc00000"},
      {"(\"d\",-2)", "c000000000000000"},
      {"(\"a5\",\"ab\")", "6162000000"},
      {"(\"A5\",\"abcdefg\")", "6162636465"},
      {"(\"A4\",\"ab\")", "61622020"},
      {"(\"a*\",\"xyz\")", "78797a"},
      {"(\"x3\",\"q\")", "000000"},
      {"(\"x*\",\"qq\")", "0000"},
      {"(\"a0a3\",\"skipped\",\"xyz\")", "78797a"},
      {"(\"C2i*\",1,2,3)", "010200000003"},
      {"(\"a\",\"p\",\"left over\")", "70"},
      {"(\"\")", ""},
      {"(\"i2\",1)", "#50"},
      {"(\"a\")", "#50"},
      {"(\"q\",1)", "#49"},
      {"(\"@\",1)", "#49"},
      {"(\"C\",\"x\")", "#49"},
      {"(\"B\",\"2\")", "#49"},
      {"(\"H\",\"g\")", "#49"},
      {"(\"a99999999999\",\"x\")", "#49"},
  };
  for (const EncodeCase &c : cases)
    EXPECT_EQ(outcome(env, env.call<DzBinaryEncode>(c.args)), c.hex) << c.args;
  EXPECT_EQ(env.call<DzBinaryEncode>("()"), "<parse error>");
  EXPECT_EQ(env.code, PE_BINARYENCODE);
}

TEST(EncodingBinary, Decode) {
  FunctionTestEnv env;
  // The explicit length of 8 keeps the NUL bytes; built from the bare literal, the string would
  // end after fe.
  env.setvar("data", std::string("\x01\x02\xff\xfe\x00\x00\x00\x07", 8));
  env.var("a");
  env.var("b");
  env.var("c");
  // The first n takes 0x61 0x62, which is 24930. One byte is left for the second, too few, so the
  // count is 1.
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"n2\",\"abc\",a,b)"), "1");
  EXPECT_EQ(env.value("a"), "24930");
  EXPECT_EQ(env.value("b"), "");
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"s2\",data,a,b)"), "2");
  EXPECT_EQ(env.value("a"), "258");
  EXPECT_EQ(env.value("b"), "-2");
  env.var("skip");  // x takes up a parameter too
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"x2SI\",data,skip,a,b)"), "2");
  EXPECT_EQ(env.value("a"), "65534");
  EXPECT_EQ(env.value("b"), "7");
  // The i starts at the third byte, right after c and C, with no alignment: ff fe 00 00 is
  // -131072.
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"cCi\",data,a,b,c)"), "3");
  EXPECT_EQ(env.value("a"), "1");
  EXPECT_EQ(env.value("b"), "2");
  EXPECT_EQ(env.value("c"), "-131072");
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"B8b8\",data,a,b)"), "2");
  EXPECT_EQ(env.value("a"), "00000001");
  EXPECT_EQ(env.value("b"), "01000000");
  // H3 uses up two whole bytes though it shows three digits; h* therefore starts at ff, and its
  // swapped halves turn fe into ef and 07 into 70.
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"H3h*\",data,a,b)"), "2");
  EXPECT_EQ(env.value("a"), "010");
  EXPECT_EQ(env.value("b"), "ffef00000070");

  // a10 wants ten bytes and finds three, so nothing is stored and the old value must survive.
  env.setvar("a", "kept");
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"a10\",\"abc\",a)"), "0");
  EXPECT_EQ(env.value("a"), "kept");
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"x2a*\",\"..abc\",a,b)"), "1");
  EXPECT_EQ(env.value("b"), "abc");
  // A drops the trailing blank. Variables beyond the last letter are emptied: b held abc and c
  // held -131072 before this call.
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"A*\",\"ab \",a,b,c)"), "1");
  EXPECT_EQ(env.value("a"), std::string("ab"));
  EXPECT_EQ(env.value("b"), "");
  EXPECT_EQ(env.value("c"), "");

  env.setvar("f", std::string("\x3f\xc0\x00\x00", 4));
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"f\",f,a)"), "1");
  EXPECT_EQ(env.value("a"), "1.5");

  // A literal as the first target has a code of its own; as a later one it gives the parameter
  // error, even when no letter of the format is left for it.
  struct {
    const char *args;
    int code;
  } errors[] = {
      {"(\"a\",\"x\",\"lit\")", EE_BINARYDECODE_NOVAR},
      {"(\"q\",\"x\",a)", EE_BINARYDECODE_LETTER},
      {"(\"n2\",\"abcd\",a,\"lit\")", EE_BINARYDECODE_PARAM},
      {"(\"a\",\"x\",a,\"lit\")", EE_BINARYDECODE_PARAM},
      {"(\"a\")", EE_BINARYDECODE_PARAM},
  };
  for (const auto &e : errors) {
    EXPECT_EQ(env.call<DzBinaryDecode>(e.args), "<exec error>") << e.args;
    EXPECT_EQ(env.code, e.code) << e.args;
  }
}

// Whatever binaryEncode packs, binaryDecode reads back.
TEST(EncodingBinary, RoundTrip) {
  FunctionTestEnv env;
  env.var("v1");
  env.var("v2");
  env.var("v3");
  env.setvar("packed",
             env.call<DzBinaryEncode>("(\"ncI\",-300,-7,4000000000)"));
  EXPECT_EQ(env.call<DzBinaryDecode>("(\"ncI\",packed,v1,v2,v3)"), "3");
  EXPECT_EQ(env.value("v1") + " " + env.value("v2") + " " + env.value("v3"),
            "-300 -7 4000000000");
}

TEST(EncodingBaseConvert, Table) {
  FunctionTestEnv env;
  // Code 39 is for the target base, 41 for the source base, 42 for a bad digit and 40 for a number
  // above 4294967295. Bases are rounded, 35.6 to 36, but 36.4 is refused although it would round
  // to 36.
  struct {
    const char *args, *result;
  } cases[] = {
      {"(\"FF\",16,10)", "255"},
      {"(-10,10,2)", "-1010"},
      {"(\"1G\",16,10)", "16"},
      {"(0,10,2)", "0"},
      {"(\"zz\",36,10)", "1295"},
      {"(255,10,16)", "FF"},
      {"(\"+12\",10,36)", "C"},
      {"(4294967295,10,16)", "FFFFFFFF"},
      {"(\"FFFFFFFF\",16,10)", "4294967295"},
      {"(4294967296,10,16)", "#40"},
      {"(\"FFFFFFFFF\",16,10)", "#40"},
      {"(\"12x\",10,16)", "#42"},
      {"(\"1 2\",10,16)", "#42"},
      {"(1,10,37)", "#39"},
      {"(1,10,1)", "#39"},
      {"(1,\"x\",10)", "#41"},
      {"(\"Z\",35.6,10)", "35"},
      {"(1,36.4,10)", "#41"},
  };
  for (const auto &c : cases) {
    std::string v = env.call<DzBaseConvert>(c.args);
    EXPECT_EQ(v[0] == '<' ? "#" + std::to_string(env.code) : v, c.result)
        << c.args;
  }
  EXPECT_EQ(env.call<DzBaseConvert>("(1,2)"), "<parse error>");
  EXPECT_EQ(env.code, PE_BASECONVERT);
}

TEST(EncodingBase64, LinesOf72) {
  FunctionTestEnv env;
  EXPECT_EQ(env.call<DzBase64Encode>("(\"abc\")"), "YWJj");
  env.setvar("b", std::string(54, 'x'));
  // 54 bytes make exactly 72 characters. A full line gets its line feed even when no data follows,
  // hence 73, while the short "YWJj" above has none.
  std::string line = env.call<DzBase64Encode>("(b)");
  EXPECT_EQ(line.size(), 73u);
  EXPECT_EQ(line.back(), '\n');
  env.setvar("e", line + line);
  EXPECT_EQ(env.call<DzBase64Decode>("(e)"), std::string(108, 'x'));
  // White space between the characters is skipped and the first = ends the data, so the Z's after
  // it add nothing.
  env.setvar("e", "YW\n Jj=ZZZZ");
  EXPECT_EQ(env.call<DzBase64Decode>("(e)"), "abc");
}

TEST(EncodingChars, CharToNumAndIsoToMac) {
  FunctionTestEnv env;
  EXPECT_EQ(env.call<DzCharToNum>("(\"A\")"), "65");
  EXPECT_EQ(env.call<DzCharToNum>("(empty)"), "");
  env.setvar("hi", "\xe9");
  EXPECT_EQ(env.call<DzCharToNum>("(hi)"), "233");
  EXPECT_EQ(FunctionTestEnv::hex(env.call<DzIsoToMac>("(hi)")),
            "8e");  // e acute
  // In this mode a character is two bytes, high byte first: "AB" is 65 * 256 + 66 = 16706, and a
  // single byte is not enough for a number.
  env.useunicode = true;
  EXPECT_EQ(env.call<DzCharToNum>("(\"A\")"), "");
  EXPECT_EQ(env.call<DzCharToNum>("(\"AB\")"), "16706");
}

}  // namespace
