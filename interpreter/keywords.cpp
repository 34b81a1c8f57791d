// Searching the keyword tables and the built-in constants, and the name
// lists built from them.
#include "interpreter/keywords.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Binary search of rows sorted by their key text in strcmp order (which
// compares unsigned bytes).
template <typename Row, typename Key>
static const Row *findrow(const Row *rows, size_t count, const char *key,
                          Key keyof) {
  size_t low = 0;
  size_t high = count;
  // Candidates lie in [low, high): with 5 rows the first probe is 2, and a smaller key narrows the
  // range to [0, 2), probing 1 next.
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    int cmp = strcmp(key, keyof(rows[mid]));
    if (cmp == 0)
      return &rows[mid];
    if (cmp < 0)
      high = mid;
    else
      low = mid + 1;
  }
  return nullptr;
}

// Matching is by strcmp, so case counts: a word added as "Foo" is found only as "foo".
const DzKeywordEntry *scr_findkeyword(DzKeywordTable table, const char *token) {
  if (token == nullptr || table < 0 || table >= ST_LAST)
    return nullptr;
  return findrow(Dzkeywordtables[table], Dzkeywordcounts[table], token,
                 [](const DzKeywordEntry &e) { return e.token; });
}

bool scr_addkeyword(DzKeywordTable table, const char *word, int32_t type,
                    uint16_t code) {
  if (word == nullptr || *word == 0 || table < 0 || table >= ST_LAST)
    return false;
  std::string token(word);
  for (char &c : token)
    c = (char)tolower((unsigned char)c);
  if (scr_findkeyword(table, token.c_str()) != nullptr)
    return false;
  // The first addition copies the table's current rows here and later ones extend that copy, so
  // the original array is not written to.
  std::vector<DzKeywordEntry> &rows = Dzaddedkeywords.rows[table];
  if (rows.empty())
    rows.assign(Dzkeywordtables[table],
                Dzkeywordtables[table] + Dzkeywordcounts[table]);
  // Stored before the row is built, because the row only borrows the text and the local string
  // dies on return.
  Dzaddedkeywords.tokens.push_back(token);
  DzKeywordEntry row = {Dzaddedkeywords.tokens.back().c_str(), type, code};
  // Keeps the strcmp order that the binary search in findrow depends on.
  auto at = std::upper_bound(
      rows.begin(), rows.end(), row,
      [](const DzKeywordEntry &a, const DzKeywordEntry &b) {
        return strcmp(a.token, b.token) < 0;
      });
  rows.insert(at, row);
  // The insert may have moved the rows, so pointer and count are set again; entries looked up
  // earlier must not be kept across an addition.
  Dzkeywordtables[table] = rows.data();
  Dzkeywordcounts[table] = (uint16_t)rows.size();
  return true;
}

const DzConstantEntry *scr_findconstant(const char *name) {
  if (name == nullptr)
    return nullptr;
  return findrow(Dzconstanttable, Dzconstantcount, name,
                 [](const DzConstantEntry &e) { return e.name; });
}

// Tokens of one sub-table's entries of one type, one per line.
static std::string tokenlist(DzKeywordTable table, DzTokenType type) {
  // Reads the current table, so words from scr_addkeyword are listed too; no match gives an empty
  // string.
  std::string list;
  const DzKeywordEntry *rows = Dzkeywordtables[table];
  for (size_t i = 0; i < Dzkeywordcounts[table]; i++) {
    if (rows[i].type != type)
      continue;
    if (!list.empty())
      list += '\n';
    list += rows[i].token;
  }
  return list;
}

std::string scr_commandlist() { return tokenlist(ST_COMMAND, TT_COMMAND); }

std::string scr_keywordlist(DzTokenType type) {
  return tokenlist(ST_FACTOR, type);
}

// Names come in table order, the sorted order scr_findconstant needs, with no newline after the
// last.
std::string scr_constantlist() {
  std::string list;
  for (size_t i = 0; i < Dzconstantcount; i++) {
    if (i > 0)
      list += '\n';
    list += Dzconstanttable[i].name;
  }
  return list;
}
