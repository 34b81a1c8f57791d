// The keyword tables: order, counts, lookups, codes and the name lists.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "interpreter/keywords.h"
#include "interpreter/valueholder.h"

namespace {

// Splits at LF and keeps empty pieces, so the number of pieces is the number of LFs plus one.
// "a\nb" gives two lines and "a\nb\n" gives three, the last one empty. The list tests rely on
// this: a name list that ended in LF would fail both its line count and its last name.
std::vector<std::string> splitlines(const std::string &s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t lf = s.find('\n', start);
    // With no LF left, npos as the length takes the rest of the text; otherwise the length stops
    // just before the LF.
    out.push_back(s.substr(start, lf == std::string::npos ? lf : lf - start));
    if (lf == std::string::npos)
      return out;
    start = lf + 1;
  }
}

// Counts the rows of one type by walking the whole sub-table; the comparison yields 0 or 1 and is
// added directly.
size_t counttype(DzKeywordTable table, DzTokenType type) {
  size_t n = 0;
  for (size_t i = 0; i < Dzkeywordcounts[table]; i++)
    n += Dzkeywordtables[table][i].type == type;
  return n;
}

}  // namespace

// The position in the array is the sub-table number, so the order must follow DzKeywordTable. If
// ST_LAST grows without a new figure here, the missing element is 0 and a non-empty new table
// fails; if it shrinks, the surplus figures no longer compile.
TEST(KeywordsTables, CountsOfEverySubTable) {
  static const uint16_t expected[ST_LAST] = {
      6, 7,  22, 139, 14, 9,  7,  24, 981, 7, 6, 9, 9,  2,  10, 6, 11,
      2, 13, 14, 5,   7,  15, 22, 13, 2,   9, 6, 5, 32, 33, 12, 43};
  for (int t = 0; t < ST_LAST; t++)
    EXPECT_EQ(Dzkeywordcounts[t], expected[t]) << "sub-table " << t;
  EXPECT_EQ(Dzconstantcount, 48);
}

// Splits the two largest sub-tables by type. Of the 139 command rows 132 are commands, and the
// rest are control words such as "end" and "finally". The five types counted for ST_FACTOR make
// 957 of its 981 rows; the other 24 have types such as TT_THE, TT_OF or TT_MINUS.
TEST(KeywordsTables, MainAndCommandTablesByType) {
  EXPECT_EQ(counttype(ST_COMMAND, TT_COMMAND), 132u);
  EXPECT_EQ(counttype(ST_FACTOR, TT_FUNCTION), 259u);
  EXPECT_EQ(counttype(ST_FACTOR, TT_PROPERTY), 578u);
  EXPECT_EQ(counttype(ST_FACTOR, TT_CHUNK), 63u);
  EXPECT_EQ(counttype(ST_FACTOR, TT_CLASS), 34u);
  EXPECT_EQ(counttype(ST_FACTOR, TT_BINOP), 23u);
  // The three Mac OS Roman operator bytes sort after every ASCII token.
  const DzKeywordEntry *f = Dzkeywordtables[ST_FACTOR];
  size_t n = Dzkeywordcounts[ST_FACTOR];
  // strcmp compares bytes as unsigned char, so these bytes rank above the ASCII range even where
  // plain char is signed. The three rows must stay last, in the order AD, B2, B3, or the search
  // order is broken.
  EXPECT_STREQ(f[n - 3].token, "\xAD");
  EXPECT_STREQ(f[n - 2].token, "\xB2");
  EXPECT_STREQ(f[n - 1].token, "\xB3");
  EXPECT_EQ(f[n - 3].code, O_NE);
  EXPECT_EQ(f[n - 2].code, O_LE);
  EXPECT_EQ(f[n - 1].code, O_GE);
}

// Binary search needs strictly ascending strcmp order; every entry must be
// found again, and keywords must be stored as the scanner's lower-cased
// buffer holds them.
TEST(KeywordsTables, SortedLowerCaseAndFindable) {
  for (int t = 0; t < ST_LAST; t++) {
    const DzKeywordEntry *rows = Dzkeywordtables[t];
    for (size_t i = 0; i < Dzkeywordcounts[t]; i++) {
      const char *tok = rows[i].token;
      // The assertions end the test here, because strlen and the loop below would read through a
      // null token.
      ASSERT_NE(tok, nullptr);
      ASSERT_GT(strlen(tok), 0u);
      // The operator bytes above 127 pass this check whether char is signed or not: they are
      // either negative or greater than 'Z'.
      for (const char *p = tok; *p; p++)
        EXPECT_FALSE(*p >= 'A' && *p <= 'Z') << tok;
      if (i > 0) {
        // Strictly less also rules out duplicates: two equal tokens compare as 0 and fail, so a
        // word has one row per sub-table.
        EXPECT_LT(strcmp(rows[i - 1].token, tok), 0)
            << "sub-table " << t << ": " << rows[i - 1].token << " / " << tok;
      }
      // Compares addresses, not contents, so the search must return this very row of the table.
      EXPECT_EQ(scr_findkeyword((DzKeywordTable)t, tok), &rows[i]);
    }
    // Two misses: the empty word, which sorts before every token, and a word that sorts after the
    // lower-case ones. In ST_FACTOR the second still falls before the three high-byte operators,
    // so the search ends inside the table there.
    EXPECT_EQ(scr_findkeyword((DzKeywordTable)t, ""), nullptr);
    EXPECT_EQ(scr_findkeyword((DzKeywordTable)t, "zzzzzz"), nullptr);
  }
  for (size_t i = 1; i < Dzconstantcount; i++)
    EXPECT_LT(strcmp(Dzconstanttable[i - 1].name, Dzconstanttable[i].name), 0);
  // "put" is a real command, so the null result here comes from the table number alone: one below
  // the first sub-table and one past the last.
  EXPECT_EQ(scr_findkeyword((DzKeywordTable)-1, "put"), nullptr);
  EXPECT_EQ(scr_findkeyword(ST_LAST, "put"), nullptr);
}

// Checks that the codes fill their ranges, not merely that they stay inside them. Several words
// can share a code, so the distinct codes are collected in sets: 132 command rows give 125 codes,
// and 259 function rows give 228.
TEST(KeywordsTables, CodeRanges) {
  std::set<int> commandcodes;
  for (size_t i = 0; i < Dzkeywordcounts[ST_COMMAND]; i++) {
    const DzKeywordEntry &e = Dzkeywordtables[ST_COMMAND][i];
    // Rows of other types use a numbering of their own; "end", for example, carries 10 as a TT_END
    // and must not count as command code 10.
    if (e.type != TT_COMMAND)
      continue;
    EXPECT_GE(e.code, 1);
    EXPECT_LE(e.code, 127);
    EXPECT_NE(e.code, 83);
    EXPECT_NE(e.code, 114);
    commandcodes.insert(e.code);
  }
  EXPECT_EQ(commandcodes.size(), 125u);  // 127 less the two without a word
  std::set<int> functioncodes;
  for (size_t i = 0; i < Dzkeywordcounts[ST_FACTOR]; i++) {
    const DzKeywordEntry &e = Dzkeywordtables[ST_FACTOR][i];
    if (e.type == TT_FUNCTION) {
      EXPECT_GE(e.code, 1);
      EXPECT_LE(e.code, 232);
      functioncodes.insert(e.code);
    } else if (e.type == TT_PROPERTY) {
      // Properties are held to their range only; unlike commands and functions, gaps in their
      // codes are not counted. P_LONGID must not be the code of any property word.
      EXPECT_GE(e.code, 1);
      EXPECT_LE(e.code, 501);
      EXPECT_NE(e.code, P_LONGID);
    }
  }
  for (int none : {94, 95, 170, 229})
    EXPECT_EQ(functioncodes.count(none), 0u) << none;
  // 232 codes less the four above leave 228, so every other function code has at least one word.
  EXPECT_EQ(functioncodes.size(), 228u);
}

struct KeywordCase {
  DzKeywordTable table;
  const char *token;
  int32_t type;
  uint16_t code;
};

// Some rows give the code by name and others by number. A number pins the value itself, so
// renumbering is noticed where a name would simply move along. The rows also show that a word
// depends on its sub-table: "on" is a command, a handler start, an "of" or a plain word.
TEST(KeywordsTables, SelectedEntries) {
  static const KeywordCase cases[] = {
      {ST_COMMAND, "put", TT_COMMAND, C_PUT},
      {ST_COMMAND, "clear", TT_COMMAND, C_DELETE},
      {ST_COMMAND, "delete", TT_COMMAND, 25},
      {ST_COMMAND, "new", TT_COMMAND, C_CREATE},
      {ST_COMMAND, "create", TT_COMMAND, 19},
      {ST_COMMAND, "release", TT_COMMAND, C_STOP},
      {ST_COMMAND, "dehilite", TT_COMMAND, C_UNHILITE},
      {ST_COMMAND, "unhilite", TT_COMMAND, 120},
      {ST_COMMAND, "on", TT_COMMAND, C_HANDLER},
      {ST_COMMAND, "getprop", TT_COMMAND, 99},
      {ST_COMMAND, "write", TT_COMMAND, 127},
      {ST_COMMAND, "end", TT_END, 10},
      {ST_COMMAND, "finally", TT_FINALLY, 14},
      {ST_SCRIPT, "on", TT_HANDLER, HT_MESSAGE},
      {ST_SCRIPT, "var", TT_VARIABLE, 55},
      {ST_FACTOR, "on", TT_OF, PR_ON},
      {ST_SOCKET, "on", TT_WORD, 0},
      {ST_FACTOR, "the", TT_THE, 0},
      {ST_FACTOR, "<>", TT_BINOP, O_NE},
      {ST_FACTOR, "&&", TT_BINOP, O_CONCAT_SPACE},
      {ST_FACTOR, "-", TT_MINUS, O_MINUS},
      {ST_FACTOR, "(", TT_LPAREN, O_LPAREN},
      {ST_FACTOR, ")", TT_RPAREN, O_RPAREN},
      {ST_FACTOR, "no", TT_UNOP, O_NOT},
      {ST_FACTOR, "onto", TT_PREP, PR_INTO},
      {ST_FACTOR, "relative", TT_TO, PR_RELATIVE},
      {ST_FACTOR, "window", TT_CHUNK, CT_STACK},
      {ST_FACTOR, "layers", TT_CLASS, CT_LAYER},
      {ST_FACTOR, "marked", TT_CLASS, CT_MARKED},
      {ST_FACTOR, "avg", TT_FUNCTION, F_AVERAGE},
      {ST_FACTOR, "screenrects", TT_FUNCTION, F_SCREENRECTS},
      {ST_FACTOR, "deleteregistry", TT_FUNCTION, 232},
      {ST_FACTOR, "templatebutton", TT_FUNCTION, 199},
      {ST_FACTOR, "backgroundcolor", TT_PROPERTY, P_BACKCOLOR},
      {ST_FACTOR, "secondcolor", TT_PROPERTY, 189},
      {ST_FACTOR, "hilited", TT_PROPERTY, P_HILITE},
      {ST_FACTOR, "zoombox", TT_PROPERTY, 265},
      {ST_SUGAR, "without", TT_PREP, PR_WITHOUT},
      {ST_TOOL, "tool", TT_END, 0},
      {ST_TOOL, "player", TT_TOOL, 22},
      {ST_VISUAL, "zoom", TT_VISUAL, 28},
      {ST_CONVERT, "system", TT_CHUNK, 2000},
  };
  for (const KeywordCase &c : cases) {
    const DzKeywordEntry *e = scr_findkeyword(c.table, c.token);
    // Stops at a missing word, since the next checks read through the pointer.
    ASSERT_NE(e, nullptr) << c.token;
    EXPECT_EQ(e->type, c.type) << c.token;
    EXPECT_EQ(e->code, c.code) << c.token;
  }
}

TEST(KeywordsConstants, Rows) {
  const DzConstantEntry *n = scr_findconstant("null");
  ASSERT_NE(n, nullptr);
  // The text of null is one NUL byte, which sets it apart from empty with its length of 0. The
  // length must therefore come from len and not from strlen.
  EXPECT_EQ(n->len, 1u);
  EXPECT_EQ(n->text[0], '\0');
  EXPECT_EQ(n->number, DBL_MAX);
  const DzConstantEntry *e = scr_findconstant("empty");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->len, 0u);
  EXPECT_EQ(e->number, DBL_MAX);
  const DzConstantEntry *pi = scr_findconstant("pi");
  ASSERT_NE(pi, nullptr);
  // The text keeps 20 decimals, more than a double can hold, so text and number are checked
  // separately.
  EXPECT_EQ(std::string(pi->text, pi->len), "3.14159265358979323846");
  EXPECT_EQ(pi->number, 3.141592653589793);
  const DzConstantEntry *crlf = scr_findconstant("crlf");
  ASSERT_NE(crlf, nullptr);
  EXPECT_EQ(std::string(crlf->text, crlf->len), "\r\n");
  // The numbers of colon, comma and slash are the codes of their text.
  for (const char *name : {"colon", "comma", "slash"}) {
    const DzConstantEntry *c = scr_findconstant(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->len, 1u);
    // The cast through uint8_t keeps the code positive where char is signed. For comma the text is
    // "," and the number is 44.
    EXPECT_EQ(c->number, (double)(uint8_t)c->text[0]) << name;
  }
  for (size_t i = 0; i < Dzconstantcount; i++) {
    const DzConstantEntry &c = Dzconstanttable[i];
    // null is left out because strlen stops at its NUL byte and gives 0 while len is 1.
    if (&c != n) {
      EXPECT_EQ(strlen(c.text), c.len) << c.name;
    }
  }
  EXPECT_EQ(scr_findconstant("Pi"), nullptr);  // callers lower-case first
  EXPECT_EQ(scr_findconstant(""), nullptr);
}

// The lists hold one name per line with no LF at the end. Their sizes equal the row counts by type
// checked above, so words that share a code are listed separately.
TEST(KeywordsLists, NameLists) {
  struct ListCase {
    std::string text;
    size_t lines;
    const char *first;
    const char *last;
  };
  const ListCase cases[] = {
      {scr_commandlist(), 132, "accept", "write"},
      {scr_keywordlist(TT_FUNCTION), 259, "abs", "wordoffset"},
      {scr_keywordlist(TT_PROPERTY), 578, "abbr", "zoombox"},
      {scr_constantlist(), 48, "arrow", "zero"},
  };
  for (const ListCase &c : cases) {
    std::vector<std::string> lines = splitlines(c.text);
    EXPECT_EQ(lines.size(), c.lines) << c.first;
    EXPECT_EQ(lines.front(), c.first);
    EXPECT_EQ(lines.back(), c.last);
    // A set drops repeats, so equal sizes mean that no name is listed twice.
    std::set<std::string> unique(lines.begin(), lines.end());
    EXPECT_EQ(unique.size(), lines.size()) << c.first;
  }
  // Control words and handler-only entries are not commands.
  std::vector<std::string> commands = splitlines(scr_commandlist());
  std::set<std::string> set(commands.begin(), commands.end());
  EXPECT_EQ(set.count("end"), 0u);
  EXPECT_EQ(set.count("put"), 1u);
}

TEST(KeywordsLists, IntoHolder) {
  DzValueHolder ep;
  // The holder starts as a number so that the state check below proves the list call turned it
  // into a string.
  ep.setnumber(5);
  scr_listconstants(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), scr_constantlist());
  EXPECT_EQ(ep.state, VS_STRING);
  // The same holder is used again, so these comparisons also show that a list replaces the earlier
  // text and is not appended to it.
  scr_listcommands(ep);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len), scr_commandlist());
  scr_listkeywords(ep, TT_FUNCTION);
  EXPECT_EQ(std::string(ep.text.ptr, ep.text.len),
            scr_keywordlist(TT_FUNCTION));
}
