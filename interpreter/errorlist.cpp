/*
 * Collects errors as text, one line each in the form code,line,column with an optional token after
 * a further comma. The scanner entry points work out a column and end in add, which refuses
 * entries while Dzerrorlock is nonzero or the text is fixed. Beside the text it keeps the first
 * position with a nonzero line and one remark tied to an accepted error.
 */
#include "interpreter/errorlist.h"

#include <cstdio>

#include "interpreter/scanner.h"
#include "interpreter/services.h"

DZ_GLOBALS_DEFINE(errorlist, DZ_ERRORLIST_GLOBALS, nullptr)

void DzErrorList::addatscan(uint16_t code, uint16_t line, uint16_t column,
                            const char *prevstart, const char *position,
                            DzSlice token) {
  long col = (long)column;
  // Moves the column back to where the token began: column 20 with 5 characters scanned since
  // prevstart gives 15. Column 3 would give -2 and is raised to 1.
  if (prevstart != nullptr && position != nullptr)
    col -= (long)(position - prevstart);
  if (col <= 0)
    col = 1;
  add(code, line, (uint16_t)col, token);
}

void DzErrorList::adderror(uint16_t code, const DzScanner &scanner) {
  addatscan(code, scanner.getline(), scanner.getcolumn(),
            scanner.getprevstart(), scanner.getposition(), scanner.gettoken());
}

void DzErrorList::addexecerror(uint16_t code, uint16_t line, uint16_t column) {
  add(code, line, column, DzSlice());
}

void DzErrorList::add(uint16_t code, uint16_t line, uint16_t column,
                      DzSlice token) {
  // Cleared first, so that a remark after a refused error is dropped instead of sticking to an
  // older one.
  lastcode = 0;
  if (Dzerrorlock != 0 || fixed)
    return;
  lastcode = code;
  lastline = line;
  lastcolumn = column;
  if (line != 0 && firstline == 0) {
    firstline = line;
    firstcolumn = column;
  }
  char numbers[3 * 8];
  int n = snprintf(numbers, sizeof numbers, "%u,%u,%u", (unsigned)code,
                   (unsigned)line, (unsigned)column);
  if (!text.empty())
    text += '\n';
  text.append(numbers, (size_t)n);
  if (token.len != 0) {
    // The token is cut at its first LF to keep one line per error: code 7 at 2,4 with a token
    // "foo", LF, "bar" is stored as 7,2,4,foo.
    const void *lf = memchr(token.ptr, '\n', token.len);
    size_t keep = lf ? (size_t)((const char *)lf - token.ptr) : token.len;
    text += ',';
    text.append(token.ptr, keep);
  }
}

void DzErrorList::cut(size_t len) {
  if (len >= text.size())
    return;
  text.resize(len > 0 ? len : 0);
  // Drops a separator left at the end: for "7,2,4", LF, "9,3,1", both cut(5) and cut(6) leave
  // "7,2,4".
  if (!text.empty() && text.back() == '\n')
    text.pop_back();
  firstline = firstcolumn = 0;
  for (size_t at = 0; at < text.size() && firstline == 0;) {
    unsigned code = 0, line = 0, column = 0;
    if (sscanf(text.c_str() + at, "%u,%u,%u", &code, &line, &column) == 3 &&
        line != 0) {
      firstline = (uint16_t)line;
      firstcolumn = (uint16_t)column;
    }
    size_t lf = text.find('\n', at);
    at = lf == std::string::npos ? text.size() : lf + 1;
  }
}

void DzErrorList::remark(const std::string &sentence) {
  if (lastcode == 0)
    return;
  remarkcode = lastcode;
  remarkline = lastline;
  remarkcolumn = lastcolumn;
  remarktext = sentence;
}

const char *DzErrorList::remarkfor(unsigned long code, unsigned long line,
                                   unsigned long column) const {
  if (remarkcode == 0 || code != remarkcode || line != remarkline ||
      column != remarkcolumn)
    return nullptr;
  return remarktext.c_str();
}

DzSlice DzErrorList::gettext() const {
  // The slice points into the list's own text and holds only until that text changes.
  return DzSlice(text.data(), (uint32_t)text.size());
}

void DzErrorList::settext(DzSlice newtext, bool isfixed) {
  text.assign(newtext.ptr ? newtext.ptr : "", newtext.len);
  fixed = isfixed;
}

void DzErrorList::clear() {
  text.clear();
  firstline = 0;
  firstcolumn = 0;
  fixed = false;
  if (this == &Dzexecerrors)
    Dzmessagepathservice->execerrorscleared();
}

void DzErrorList::getfirstpos(uint16_t &line, uint16_t &column) const {
  line = firstline;
  column = firstcolumn;
}
