#include "interpreter/errorlist.h"

#include <cstdio>

#include "interpreter/scanner.h"
#include "interpreter/services.h"

DZ_GLOBALS_DEFINE(errorlist, DZ_ERRORLIST_GLOBALS, nullptr)

void DzErrorList::addatscan(uint16_t code, uint16_t line, uint16_t column,
                            const char *prevstart, const char *position,
                            DzSlice token) {
  long col = (long)column;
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
  if (Dzerrorlock != 0 || fixed)
    return;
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
    const void *lf = memchr(token.ptr, '\n', token.len);
    size_t keep = lf ? (size_t)((const char *)lf - token.ptr) : token.len;
    text += ',';
    text.append(token.ptr, keep);
  }
}

DzSlice DzErrorList::gettext() const {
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
