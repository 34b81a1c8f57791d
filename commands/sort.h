// The sort command, and the key rules by which lines and items are
// ordered: a stable merge sort (util_sort) over one key per line or item,
// made by sort_makekey. Fields will sort their paragraphs with the same
// keys, so a container and a field holding the same text sort alike.
#ifndef DZ_COMMANDS_SORT_H
#define DZ_COMMANDS_SORT_H

#include <string>
#include <vector>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"

class DzChunk;

enum : int {
  SORT_DATETIME = 10,   // number keys from dates and times
  SORT_UNIT_NONE = 56,  // no unit given: the lines of a container
  SORT_UNIT_LINES = 57,
  SORT_UNIT_ITEMS = 58,
  SORT_UNIT_CARDS = 43,
  SORT_UNIT_MARKED = 44,
};

// sort [lines|items|cards|marked cards] [of] target [ascending|descending]
//      [text|numeric|international|dateTime] [by key]
class DzSort : public DzStatement {
public:
  ~DzSort() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzParseStatus parsetarget(DzScanner &sp);

  DzChunk *target = nullptr;
  int unit = SORT_UNIT_NONE;
  int direction = SORT_ASCENDING;
  int kind = SORT_TEXT;
  DzExpression *key = nullptr;
};

// The keys of one sort. Key texts live in one arena, and until every key
// is made each record's text holds its text's offset there (the arena
// moves as it grows); sort_keys_finish makes the offsets pointers. Making
// n keys costs one growing buffer, not n allocations.
struct DzSortKeys {
  std::vector<DzSortKey> records;
  std::string arena;
};

// Adds the record for one line or item: with a key expression, "each" holds
// the text while the expression is evaluated in a copy of the holder's
// context (errors suppressed; a failing key is empty). Numeric keys read
// the leading run of digits, signs and points; dateTime keys go through
// the date conversion to seconds; both give the lowest double when there
// is no number. Text keys are lower-cased unless caseSensitive.
void sort_makekey(DzValueHolder &ep, DzSortKeys &keys, int kind, DzSlice text,
                  DzExpression *key, void *item);
// Points the records at their key texts; call after the last sort_makekey.
void sort_keys_finish(DzSortKeys &keys);

// Sorts the lines (split at the lineDelimiter) or items (itemDelimiter) of
// the holder's text in place. An empty last line takes no part and stays
// last; items keep a trailing empty item. A NUL itemDelimiter leaves the
// text as it is. Linear-logarithmic in the number of units.
void sort_text(DzValueHolder &ep, int unit, int direction, int kind,
               DzExpression *key);

extern const DzStatementTable Dzsortcommands;

#endif
