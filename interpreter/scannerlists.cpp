// The scanner's ties to the value holder: a scanner over a holder's text,
// and the keyword name lists put into a holder. Kept apart so that the
// scanner and the tables stand alone (the fuzz target links only those).
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"

DzScanner::DzScanner(DzValueHolder &ep)
    : object(ep.object), hlist(ep.handlerlist), handler(ep.handler) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  DzSlice t;
  if (ep.state == VS_STRING || ep.state == VS_BOTH)
    t = ep.text;
  settext(t.ptr, t.len, 0);
}

static void putlist(DzValueHolder &ep, const std::string &list) {
  ep.copystring(list.data(), (uint32_t)list.size());
}

void scr_listcommands(DzValueHolder &ep) { putlist(ep, scr_commandlist()); }

void scr_listkeywords(DzValueHolder &ep, DzTokenType type) {
  putlist(ep, scr_keywordlist(type));
}

void scr_listconstants(DzValueHolder &ep) { putlist(ep, scr_constantlist()); }
