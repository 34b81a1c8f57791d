// The language reference (docs/reference.md) names every word the engine
// knows: each word of the keyword tables (commands, functions, properties,
// chunk and object words, the words of each command's forms), each
// built-in constant and each message the engine sends. A word counts as
// named when it stands, in any case, as a whole word inside a `code` span.
// The failure lists the words missing, by table, so a new keyword fails
// here until the reference has a line for it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/nametable.h"

namespace {

std::string lower(std::string s) {
  for (char &c : s)
    c = (char)std::tolower((unsigned char)c);
  return s;
}

bool isword(const char *s) {
  if (s == nullptr || !std::isalpha((unsigned char)*s))
    return false;
  for (; *s != '\0'; s++)
    if (!std::isalnum((unsigned char)*s))
      return false;
  return true;
}

// The words of the reference's code spans, lower-cased.
std::set<std::string> codewords(const std::string &text) {
  std::set<std::string> words;
  bool incode = false;
  std::string word;
  auto flush = [&] {
    if (!word.empty())
      words.insert(lower(word));
    word.clear();
  };
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '`') {
      flush();
      incode = !incode;
      continue;
    }
    if (c == '\n' && i + 1 < text.size() && text[i + 1] == '\n')
      incode = false;  // a lone backtick ends with its paragraph
    if (incode && std::isalnum((unsigned char)c))
      word += c;
    else
      flush();
  }
  flush();
  return words;
}

const char *tablename(int t) {
  static const char *const names[ST_LAST] = {
      "socket", "appleevent", "ask/answer", "command", "convert",   "encrypt",
      "exit",   "export",     "main",       "find",    "flip",      "go",
      "script", "insert",     "lock",       "mark",    "open mode", "move",
      "open",   "play",       "record",     "repeat",  "reset",     "show",
      "sort",   "ssl",        "start",      "sugar",   "there",     "tool",
      "unit",   "validation", "visual"};
  return names[t];
}

}  // namespace

TEST(Reference, NamesEveryKeywordConstantAndMessage) {
  std::ifstream in(DZ_TEST_DATA "/../../docs/reference.md");
  ASSERT_TRUE(in.good()) << "docs/reference.md is missing";
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::set<std::string> named = codewords(buffer.str());

  std::map<std::string, std::set<std::string>> missing;
  auto check = [&](const std::string &group, const char *word) {
    if (isword(word) && named.count(lower(word)) == 0)
      missing[group].insert(word);
  };
  for (int t = 0; t < ST_LAST; t++)
    for (size_t i = 0; i < Dzkeywordcounts[t]; i++)
      check(tablename(t), Dzkeywordtables[t][i].token);
  for (size_t i = 0; i < Dzconstantcount; i++)
    check("constant", Dzconstanttable[i].name);
  for (size_t i = NT_MESSAGE_FIRST; i < NT_COUNT; i++)
    check("message", Dznametable[i]);
  for (size_t i = 0; i < Dzcontrolkinds.size(); i++) {
    check("message", Dzcontrolkinds.at(i).newmessage);
    check("message", Dzcontrolkinds.at(i).deletemessage);
  }

  std::string report;
  size_t count = 0;
  for (const auto &group : missing) {
    report += "\n  " + group.first + ":";
    for (const std::string &w : group.second) {
      report += " " + w;
      count++;
    }
  }
  EXPECT_EQ(count, 0u) << "docs/reference.md does not name" << report;
}
