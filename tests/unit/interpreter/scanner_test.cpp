// The scanner: tokens with their classes and positions, comments, lines,
// errors, stepping back and lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"

namespace {

// One step of the scanner as the tests compare it. The tables below write the status as a number:
// 1 is PS_NORMAL, 2 is PS_EOL and 3 is PS_EOF. For a status other than PS_NORMAL, cl is 0 and text
// is empty.
struct Tok {
  int status;
  int cl;
  std::string text;
  int line;
  int column;  // column after the token

  bool operator==(const Tok &o) const {
    return status == o.status && cl == o.cl && text == o.text &&
           line == o.line && column == o.column;
  }
};

// gtest prints a failed comparison through this operator; it must be in the namespace of Tok to be
// found.
std::ostream &operator<<(std::ostream &os, const Tok &t) {
  return os << "{" << t.status << "," << t.cl << ",\"" << t.text << "\","
            << t.line << "," << t.column << "}";
}

// Every token of a script until the end or an error, passing line ends with
// skipline as a statement parser would.
std::vector<Tok> scan(const std::string &text, bool escapes = false) {
  // The scanner reads this text in place, so the string has to outlive it; the tokens are copied
  // into out before the function returns.
  DzScanner sp(nullptr, nullptr, text.c_str());
  sp.setescapes(escapes);
  std::vector<Tok> out;
  // The bound ends the loop even if the scanner stops making progress, so such a fault fails a
  // test and does not hang it.
  for (int guard = 0; guard < 1000; guard++) {
    DzCharClass cl = CC_UNDEFINED;
    DzParseStatus st = sp.next(cl);
    // next stays at a line end, so skipline has to pass it before the next line can be read.
    if (st == PS_EOL) {
      out.push_back({st, 0, "", sp.getline(), sp.getcolumn()});
      sp.skipline();
      continue;
    }
    if (st != PS_NORMAL) {
      out.push_back({st, 0, "", sp.getline(), sp.getcolumn()});
      break;
    }
    out.push_back({st, (int)cl,
                   std::string(sp.gettoken().ptr, sp.gettoken().len),
                   sp.getline(), sp.getcolumn()});
  }
  return out;
}

// The collected errors as text: the error code first, then the line, as in "267,1,1"; error 268
// also carries the partial string at its end.
std::string errors() {
  DzSlice t = Dzparseerrors.gettext();
  return std::string(t.ptr, t.len);
}

class ScannerTest : public ::testing::Test {
protected:
  // The error list is global. It is cleared on both sides of a test, so that no errors come in
  // from an earlier test or go on to a later one.
  void SetUp() override { errorlist_reset_globals(); }
  void TearDown() override { errorlist_reset_globals(); }
};

}  // namespace

TEST_F(ScannerTest, NumbersAreOneToken) {
  for (const char *n :
       {"0x1F", "1e+5", "2.5E-3", "12abc", "1x", ".5", "1.2.3"}) {
    // Two entries are expected, the number and the end. A number split in two, say at the sign of
    // "1e+5" or the second dot of "1.2.3", would give more.
    std::vector<Tok> t = scan(n);
    ASSERT_EQ(t.size(), 2u) << n;
    EXPECT_EQ(t[0], (Tok{PS_NORMAL, CC_NUMBER, n, 1, 1 + (int)strlen(n)}));
    EXPECT_EQ(t[1].status, PS_EOF);
  }
  // Letters a to f go on with a number, so "12abc" ends at column 6 and z starts a name without a
  // blank between them. "1e+" is one token although no digit follows the sign.
  std::vector<Tok> t = scan("12abcz 1e+");
  std::vector<Tok> want = {{1, CC_NUMBER, "12abc", 1, 6},
                           {1, CC_ID, "z", 1, 7},
                           {1, CC_NUMBER, "1e+", 1, 11},
                           {3, 0, "", 1, 11}};
  EXPECT_EQ(t, want);
}

TEST_F(ScannerTest, TokenKinds) {
  // Operator characters run together into one token: ">=<>=&&" takes columns 31 to 37 and leaves
  // the column at 38. Brackets, parentheses and commas stay single. The quoted x moves the column
  // by three, from 20 to 23, as the quotes are passed but are not part of the token.
  std::vector<Tok> t = scan("put Abc_1 into fld[\"x\"],(a<=b)>=<>=&&{}");
  std::vector<Tok> want = {{1, CC_ID, "put", 1, 4},
                           {1, CC_ID, "Abc_1", 1, 10},
                           {1, CC_ID, "into", 1, 15},
                           {1, CC_ID, "fld", 1, 19},
                           {1, CC_LBRACKET, "[", 1, 20},
                           {1, CC_QUOTE, "x", 1, 23},
                           {1, CC_RBRACKET, "]", 1, 24},
                           {1, CC_COMMA, ",", 1, 25},
                           {1, CC_LPAREN, "(", 1, 26},
                           {1, CC_ID, "a", 1, 27},
                           {1, CC_OPERATOR, "<=", 1, 29},
                           {1, CC_ID, "b", 1, 30},
                           {1, CC_RPAREN, ")", 1, 31},
                           {1, CC_OPERATOR, ">=<>=&&", 1, 38},
                           {1, CC_LBRACKET, "{", 1, 39},
                           {1, CC_RBRACKET, "}", 1, 40},
                           {3, 0, "", 1, 40}};
  EXPECT_EQ(t, want);
}

TEST_F(ScannerTest, CommentsAndMinus) {
  struct Case {
    const char *text;
    std::vector<Tok> want;
  };
  const Case cases[] = {
      {"a - b",
       {{1, CC_ID, "a", 1, 2},
        {1, CC_MINUS, "-", 1, 4},
        {1, CC_ID, "b", 1, 6},
        {3, 0, "", 1, 6}}},
      {"a -- b", {{1, CC_ID, "a", 1, 2}, {3, 0, "", 1, 7}}},
      {"a # b\nc",
       {{1, CC_ID, "a", 1, 2},
        {2, 0, "", 1, 6},
        {1, CC_ID, "c", 2, 2},
        {3, 0, "", 2, 2}}},
      {"a // b\nc",
       {{1, CC_ID, "a", 1, 2},
        {2, 0, "", 1, 7},
        {1, CC_ID, "c", 2, 2},
        {3, 0, "", 2, 2}}},
      {"/* x */ put", {{1, CC_ID, "put", 1, 12}, {3, 0, "", 1, 12}}},
      {"/*/ put", {{1, CC_ID, "put", 1, 8}, {3, 0, "", 1, 8}}},
      {"/* a\nb */ c", {{1, CC_ID, "c", 2, 7}, {3, 0, "", 2, 7}}},
      {"a / b",
       {{1, CC_ID, "a", 1, 2},
        {1, CC_OPERATOR, "/", 1, 4},
        {1, CC_ID, "b", 1, 6},
        {3, 0, "", 1, 6}}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(scan(c.text), c.want) << c.text;
}

// An unclosed block comment is error 267 with the scanner left at its "/"
// (column of the previous token start in the error line); an unclosed
// string is error 268 with the partial string as token.
TEST_F(ScannerTest, UnclosedCommentAndString) {
  std::string text = "put x /* open\nmore";
  DzScanner sp(nullptr, nullptr, text.c_str());
  DzCharClass cl;
  ASSERT_EQ(sp.next(cl), PS_NORMAL);
  ASSERT_EQ(sp.next(cl), PS_NORMAL);
  EXPECT_EQ(sp.next(cl), PS_ERROR);
  // The slash is at offset 6, after "put x ", which is column 7. The scanner has not moved into
  // the comment, so the line is still 1.
  EXPECT_EQ(sp.getposition(), text.c_str() + 6);
  EXPECT_EQ(sp.getline(), 1);
  EXPECT_EQ(sp.getcolumn(), 7);
  EXPECT_EQ(errors(), "267,1,1");
  EXPECT_EQ(sp.next(cl), PS_ERROR);  // stays put: no progress, no overrun

  errorlist_reset_globals();
  // A line feed ends an open string just as the end of the text does: both report error 268 with
  // abc, and the x on the next line is not taken in.
  std::vector<Tok> t = scan("put \"abc\nx");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].status, PS_ERROR);
  EXPECT_EQ(errors(), "268,1,1,abc");

  errorlist_reset_globals();
  t = scan("\"abc");
  EXPECT_EQ(t.back().status, PS_ERROR);
  EXPECT_EQ(errors(), "268,1,1,abc");
}

TEST_F(ScannerTest, StringsAndEscapes) {
  const char *text = "\"a\\\" b\"";  // "a\" b"
  // Without escapes the quote after the backslash closes the string, four bytes in, so the column
  // is 5. With escapes it is passed and all seven bytes are read, giving column 8; the token keeps
  // its backslash, as the scanner does not resolve it.
  std::vector<Tok> plain = scan(text, false);
  EXPECT_EQ(plain[0], (Tok{1, CC_QUOTE, "a\\", 1, 5}));
  std::vector<Tok> esc = scan(text, true);
  EXPECT_EQ(esc[0], (Tok{1, CC_QUOTE, "a\\\" b", 1, 8}));
  EXPECT_EQ(esc[1].status, PS_EOF);
  // An escape before the end of the text does not take the NUL.
  std::vector<Tok> tail = scan("\"a\\", true);
  EXPECT_EQ(tail.back().status, PS_ERROR);
  EXPECT_EQ(scan("\"\"")[0], (Tok{1, CC_QUOTE, "", 1, 3}));
  // Comment characters inside a string are text.
  EXPECT_EQ(scan("\"-- # /*\"")[0], (Tok{1, CC_QUOTE, "-- # /*", 1, 10}));
}

TEST_F(ScannerTest, LineEndsContinuationAndSemicolon) {
  std::vector<Tok> crlf = scan("put 1\r\nput 2\r\n");
  std::vector<Tok> lf = scan("put 1\nput 2\n");
  ASSERT_EQ(crlf.size(), lf.size());
  // Text, status and line have to agree for both kinds of line end; columns are left out of this
  // comparison.
  for (size_t i = 0; i < lf.size(); i++) {
    EXPECT_EQ(crlf[i].text, lf[i].text);
    EXPECT_EQ(crlf[i].status, lf[i].status);
    EXPECT_EQ(crlf[i].line, lf[i].line);
  }

  // A continuation joins the next line: no line end between the tokens.
  for (const char *text : {"put \\ rest\n 1", "put \xC2\n 1", "put \xAC\n 1"}) {
    std::vector<Tok> t = scan(text);
    std::vector<Tok> want = {
        {1, CC_ID, "put", 1, 4}, {1, CC_NUMBER, "1", 2, 3}, {3, 0, "", 2, 3}};
    EXPECT_EQ(t, want) << text;
  }
  // A continuation with no line after it is the end of the text, not an error.
  EXPECT_EQ(scan("put \\")[1].status, PS_EOF);

  // ";" ends a statement; skipline passes it and stays on the same line.
  std::string text = "a;b";
  DzScanner sp(nullptr, nullptr, text.c_str());
  DzCharClass cl;
  EXPECT_EQ(sp.next(cl), PS_NORMAL);
  // The ";" is reported as a line end and leaves an empty token, so a lookup after it has no old
  // word to find.
  EXPECT_EQ(sp.next(cl), PS_EOL);
  EXPECT_EQ(sp.gettoken().len, 0u);
  EXPECT_EQ(sp.skipline(), PS_NORMAL);
  EXPECT_EQ(sp.getline(), 1);
  EXPECT_EQ(sp.next(cl), PS_NORMAL);
  EXPECT_EQ(sp.gettoken().ptr, text.c_str() + 2);
  // After b there is no further statement, so skipline answers PS_EOF and not PS_NORMAL.
  EXPECT_EQ(sp.skipline(), PS_EOF);

  // skipline passes a ";" inside quotes.
  std::string q = "put \"a;b\" ; c\nd";
  DzScanner sq(nullptr, nullptr, q.c_str());
  EXPECT_EQ(sq.skipline(), PS_NORMAL);
  EXPECT_EQ(sq.getposition(), q.c_str() + 11);
  EXPECT_EQ(sq.skipline(), PS_NORMAL);
  EXPECT_EQ(sq.getline(), 2);
  EXPECT_EQ(sq.getcolumn(), 1);
}

TEST_F(ScannerTest, MacRomanBytes) {
  // 0xCA is a blank; 0xB2 an operator; other high bytes are name characters.
  std::vector<Tok> t = scan("a\xCA\xB2 \x8A\x8B");
  std::vector<Tok> want = {{1, CC_ID, "a", 1, 2},
                           {1, CC_OPERATOR, "\xB2", 1, 4},
                           {1, CC_ID, "\x8A\x8B", 1, 7},
                           {3, 0, "", 1, 7}};
  EXPECT_EQ(t, want);
  // tolower of the C locale leaves bytes above 127 alone.
  std::string text = "\xC9"
                     "Ab";
  DzScanner sp(nullptr, nullptr, text.c_str());
  DzCharClass cl;
  ASSERT_EQ(sp.next(cl), PS_NORMAL);
  // The token buffer holds a lower-case copy, while gettoken gives the text as it was written.
  EXPECT_STREQ(sp.gettokenbuffer(), "\xC9"
                                    "ab");
}

TEST_F(ScannerTest, BackupRules) {
  std::string text = "aa bb cc";
  DzScanner sp(nullptr, nullptr, text.c_str());
  DzCharClass cl;
  const DzKeywordEntry *e = nullptr;
  sp.next(cl);
  sp.next(cl);
  EXPECT_EQ(sp.getcolumn(), 6);
  // Repeated calls switch between the starts of the last two tokens: offset 3, then 0, then 3
  // again. More than two tokens back cannot be reached this way; a saved copy of the scanner can
  // do that.
  EXPECT_EQ(sp.backup(), PS_NORMAL);
  EXPECT_EQ(sp.getposition(), text.c_str() + 3);
  EXPECT_EQ(sp.getcolumn(), 4);
  EXPECT_EQ(sp.gettoken().len, 0u);
  // A backup empties the token, so a lookup finds nothing until next has read again.
  EXPECT_EQ(sp.lookup(ST_FACTOR, e), PS_NO_MATCH);
  sp.backup();
  EXPECT_EQ(sp.getposition(), text.c_str());
  EXPECT_EQ(sp.getcolumn(), 1);
  sp.backup();
  EXPECT_EQ(sp.getposition(), text.c_str() + 3);
  EXPECT_EQ(sp.getcolumn(), 4);
  // Reading again after a backup gives the same token.
  sp.next(cl);
  EXPECT_EQ(std::string(sp.gettoken().ptr, sp.gettoken().len), "bb");
  sp.backup();
  sp.next(cl);
  EXPECT_EQ(std::string(sp.gettoken().ptr, sp.gettoken().len), "bb");
  EXPECT_EQ(sp.getcolumn(), 6);
}

TEST_F(ScannerTest, LookupIsCaseInsensitive) {
  std::string text = "PUT Put put of";
  DzScanner sp(nullptr, nullptr, text.c_str());
  DzCharClass cl;
  const DzKeywordEntry *first = nullptr;
  for (const char *written : {"PUT", "Put", "put"}) {
    ASSERT_EQ(sp.next(cl), PS_NORMAL);
    EXPECT_EQ(std::string(sp.gettoken().ptr, sp.gettoken().len), written);
    const DzKeywordEntry *e = nullptr;
    // The lookup works on the token read last and within the given table: put is a word of
    // ST_COMMAND, and the same token is not found in ST_FACTOR. All three spellings lead to the
    // same entry, so entries can be compared by address.
    ASSERT_EQ(sp.lookup(ST_COMMAND, e), PS_NORMAL);
    EXPECT_EQ(e->code, C_PUT);
    if (first == nullptr)
      first = e;
    EXPECT_EQ(e, first);
    EXPECT_EQ(sp.lookup(ST_FACTOR, e), PS_NO_MATCH);
  }
  // A number is never found, whatever the buffer held before.
  std::string num = "e 0e";
  DzScanner sn(nullptr, nullptr, num.c_str());
  const DzKeywordEntry *e = nullptr;
  // The first token is the name e, and "0e" is then one number. The lookup must not answer for the
  // e read before.
  sn.next(cl);
  sn.next(cl);
  EXPECT_EQ(cl, CC_NUMBER);
  EXPECT_EQ(sn.lookup(ST_VISUAL, e), PS_NO_MATCH);
}

TEST_F(ScannerTest, SkipKeyword) {
  std::string text = "of x\nin";
  DzScanner sp(nullptr, nullptr, text.c_str());
  // skip reads the next token and looks for it in the table by type and, if one is given, by code.
  // A match stays consumed. A mismatch steps back, so the caller can try another word at the same
  // place.
  EXPECT_EQ(sp.skip(ST_FACTOR, TT_OF, PR_OF), PS_NORMAL);
  EXPECT_EQ(sp.skip(ST_FACTOR, TT_OF), PS_NO_MATCH);
  EXPECT_EQ(sp.getposition(), text.c_str() + 3);  // stepped back before x
  DzCharClass cl;
  // The x has to be read here; until then each skip would meet it again and not reach the line end
  // at offset 4.
  sp.next(cl);
  EXPECT_EQ(sp.skip(ST_FACTOR, TT_IN), PS_EOL);  // handed on, not stepped back
  EXPECT_EQ(sp.getposition(), text.c_str() + 4);
  sp.skipline();
  EXPECT_EQ(sp.skip(ST_FACTOR, TT_IN, PR_OF), PS_NO_MATCH);  // wrong code
  // The mismatch before stepped back, so the same word "in" is read again and now fits both type
  // and code.
  EXPECT_EQ(sp.skip(ST_FACTOR, TT_IN, PR_IN), PS_NORMAL);
  EXPECT_EQ(sp.skip(ST_FACTOR, TT_IN), PS_EOF);
}

TEST_F(ScannerTest, NextAcrossLines) {
  std::string text = "\n\n  ; -- c\n  word";
  DzScanner sp(nullptr, nullptr, text.c_str());
  DzCharClass cl;
  EXPECT_EQ(sp.nextacrosslines(cl), PS_NORMAL);
  EXPECT_EQ(std::string(sp.gettoken().ptr, sp.gettoken().len), "word");
  EXPECT_EQ(sp.getline(), 4);
  EXPECT_EQ(sp.getcolumn(), 7);
  EXPECT_EQ(sp.nextacrosslines(cl), PS_EOF);
}

TEST_F(ScannerTest, BuiltInConstants) {
  std::string text = "PI Null empty nothing";
  DzScanner sp(nullptr, nullptr, text.c_str());
  DzCharClass cl;
  const DzConstantEntry *c = nullptr;
  sp.next(cl);
  ASSERT_EQ(sp.findconstant(c), PS_NORMAL);
  EXPECT_STREQ(c->name, "pi");
  sp.next(cl);
  ASSERT_EQ(sp.findconstant(c), PS_NORMAL);
  // The length is what tells the two constants apart: null is one byte long, empty has no bytes.
  // Code that uses an entry must go by len.
  EXPECT_EQ(c->len, 1u);
  sp.next(cl);
  ASSERT_EQ(sp.findconstant(c), PS_NORMAL);
  EXPECT_EQ(c->len, 0u);
  sp.next(cl);
  EXPECT_EQ(sp.findconstant(c), PS_NO_MATCH);
  sp.backup();
  // After the backup there is no current token, and an empty token must not be taken for a
  // constant.
  EXPECT_EQ(sp.findconstant(c), PS_NO_MATCH);
}

TEST_F(ScannerTest, LongTokensGrowTheBuffer) {
  std::string name(1000, 'Q');
  // A run of operator characters has no fixed limit either, so both kinds of token have to make
  // the buffer grow.
  std::string ops(300, '<');
  std::string text = name + " " + ops;
  DzScanner sp(nullptr, nullptr, text.c_str());
  DzCharClass cl;
  ASSERT_EQ(sp.next(cl), PS_NORMAL);
  EXPECT_EQ(std::string(sp.gettokenbuffer()), std::string(1000, 'q'));
  ASSERT_EQ(sp.next(cl), PS_NORMAL);
  EXPECT_EQ(std::string(sp.gettokenbuffer()), ops);
}

TEST_F(ScannerTest, SaveAndRestore) {
  std::string text = "Alpha beta gamma";
  DzScanner sp(nullptr, nullptr, text.c_str());
  DzCharClass cl;
  sp.next(cl);
  // The copy keeps the position, the column and the token buffer. After the restore the column is
  // 6 again, just behind Alpha, the buffer holds its lower-case form, and the next token is beta.
  DzScanner saved(sp);
  sp.next(cl);
  sp.next(cl);
  sp.restore(saved);
  EXPECT_EQ(sp.getcolumn(), 6);
  EXPECT_STREQ(sp.gettokenbuffer(), "alpha");
  sp.next(cl);
  EXPECT_EQ(std::string(sp.gettoken().ptr, sp.gettoken().len), "beta");
}

TEST_F(ScannerTest, OwnedTextConstructors) {
  // A slice is copied and NUL-terminated; a NUL inside ends the script.
  std::string raw("ab\0cd", 5);
  DzScanner ss(DzSlice(raw.data(), (uint32_t)raw.size()));
  EXPECT_EQ(ss.getline(), 0);
  EXPECT_EQ(ss.getcolumn(), 0);
  DzCharClass cl;
  EXPECT_EQ(ss.next(cl), PS_NORMAL);
  EXPECT_EQ(ss.next(cl), PS_EOF);
  // At the end the position would be raw.data() + 2 if the slice were read in place; a different
  // address shows the copy.
  EXPECT_NE(ss.getposition(), raw.data() + 2);

  // A holder's number is formatted by its numberFormat.
  DzValueHolder ep;
  ep.setnumber(2.5);
  DzScanner sv(ep);
  EXPECT_EQ(sv.next(cl), PS_NORMAL);
  EXPECT_EQ(cl, CC_NUMBER);
  EXPECT_EQ(std::string(sv.gettoken().ptr, sv.gettoken().len), "2.5");
  EXPECT_EQ(sv.getline(), 0);

  // A holder with nothing set gives an empty text, so the first read is already the end.
  DzValueHolder empty;
  DzScanner se(empty);
  EXPECT_EQ(se.next(cl), PS_EOF);
}

// The pointer and the remaining length move together to the character found, and neither moves
// without a hit. The hit itself stays in the range, so a caller must step over it before searching
// for the next one. In "abcabc" the c is found at offset 2, with 6 - 2 = 4 bytes left.
TEST_F(ScannerTest, FindChar) {
  const char *p = "";
  uint32_t len = 0;
  EXPECT_EQ(util_findchar(&p, &len, 'a', 0), 0);
  const char *text = "abcabc";
  p = text;
  len = 6;
  EXPECT_EQ(util_findchar(&p, &len, 'a', 0), 1);
  EXPECT_EQ(p, text);
  EXPECT_EQ(len, 6u);
  EXPECT_EQ(util_findchar(&p, &len, 'c', 0), 1);
  EXPECT_EQ(p, text + 2);
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(util_findchar(&p, &len, 'z', 0), 0);
  EXPECT_EQ(p, text + 2);
  // Wide text: 16-bit units, an odd trailing byte is not a unit.
  uint16_t units[3] = {0x41, 0x263A, 0x42};
  p = (const char *)units;
  len = 5;
  // The character is cut to 16 bits, so 0x1263A finds 0x263A, the second unit, at byte 2 with 3
  // bytes left. The unit 0x42 starts at byte 4 but has just one byte within the length, so the
  // next search fails.
  EXPECT_EQ(util_findchar(&p, &len, 0x1263A, 1), 1);
  EXPECT_EQ(p, (const char *)units + 2);
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(util_findchar(&p, &len, 0x42, 1), 0);
}
