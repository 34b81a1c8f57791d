#include "interpreter/property.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/valueholder.h"
#include "interpreter/varref.h"
#include "objects/object.h"

// ---- Classes of property codes ------------------------------------------

namespace {

// Code ranges [first, last] of one class.
struct DzCodeRange {
  int16_t first;
  int16_t last;
};

const DzCodeRange globalcodes[] = {
    {9, 14},    {16, 22},   {24, 24},   {26, 32},   {34, 36},   {39, 94},
    {97, 117},  {120, 121}, {124, 133}, {135, 135}, {138, 144}, {149, 165},
    {226, 226}, {230, 231}, {233, 234}, {236, 237}, {243, 244}, {254, 254},
    {260, 260}, {311, 311}, {495, 495},
};

const DzCodeRange conditionalcodes[] = {
    {15, 15},   {23, 23},   {25, 25},   {33, 33},   {37, 38},   {119, 119},
    {122, 123}, {134, 134}, {137, 137}, {145, 148}, {190, 190}, {227, 229},
    {232, 232}, {235, 235}, {238, 240}, {242, 242}, {245, 250}, {272, 273},
    {312, 312}, {444, 446}, {452, 452},
};

bool inranges(const DzCodeRange *r, size_t n, int32_t which) {
  for (size_t i = 0; i < n; i++)
    if (which >= r[i].first && which <= r[i].last)
      return true;
  return false;
}

// Whether the token just read is the keyword of that type (and, when
// word is given, that word).
bool iskeyword(const DzScanner &sp, DzTokenType type, const char *word) {
  const DzKeywordEntry *te = nullptr;
  if (sp.lookup(ST_FACTOR, te) != PS_NORMAL || te->type != type)
    return false;
  return word == nullptr || strcmp(te->token, word) == 0;
}

// Reads the next token; true when it is one of that class (the token is
// then consumed), else steps back over it.
bool skipclass(DzScanner &sp, DzCharClass want) {
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL)
    return false;
  if (cl == want)
    return true;
  sp.backup();
  return false;
}

// Whether the next word is the property word of that code (consumed when
// it is).
bool skipproperty(DzScanner &sp, uint16_t code) {
  return sp.skip(ST_FACTOR, TT_PROPERTY, code) == PS_NORMAL;
}

// Whether "of" or "on" comes next; the word stays unread.
bool ofnext(DzScanner &sp) {
  if (sp.skip(ST_FACTOR, TT_OF) != PS_NORMAL)
    return false;
  sp.backup();
  return true;
}

// Parses "[" expression "]" after a name whose "[" may follow: none there
// leaves the scanner as it was. False after recording err.
bool parsekey(DzScanner &sp, DzExpression *&key, uint16_t experr,
              uint16_t closeerr) {
  if (!skipclass(sp, CC_LBRACKET))
    return true;
  if (scr_parseexp(sp, false, true, key) != PS_NORMAL) {
    Dzparseerrors.adderror(experr, sp);
    return false;
  }
  if (!skipclass(sp, CC_RBRACKET)) {
    Dzparseerrors.adderror(closeerr, sp);
    return false;
  }
  return true;
}

}  // namespace

namespace {

DzPropertyClass classify(int32_t which) {
  if (inranges(globalcodes, sizeof globalcodes / sizeof globalcodes[0], which))
    return PC_GLOBAL;
  if (inranges(conditionalcodes,
               sizeof conditionalcodes / sizeof conditionalcodes[0], which))
    return PC_CONDITIONAL;
  if (which == P_DRAGDATA || which == P_CLIPBOARDDATA)
    return PC_KEYED;
  if (which == P_TOOL)
    return PC_TOOL;
  return PC_OBJECT;
}

// Every code below this has its class in a table made on the first call:
// the class is asked on every property read and write, and the walks of
// the ranges cost more than the rest of reading a custom property.
const int32_t CLASSTABLE = 1024;

}  // namespace

DzPropertyClass property_class(int32_t which) {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(CLASSTABLE);
    for (int32_t code = 0; code < CLASSTABLE; code++)
      t[(size_t)code] = (uint8_t)classify(code);
    return t;
  }();
  if (which >= 0 && which < CLASSTABLE)
    return (DzPropertyClass)table[(size_t)which];
  return classify(which);
}

DzProperty::~DzProperty() {
  delete target;
  delete variable;
  delete key;
}

bool DzProperty::isengine() const {
  switch (property_class(which)) {
  case PC_GLOBAL:
  case PC_KEYED:
  case PC_TOOL:
    return true;
  case PC_CONDITIONAL:
    return target == nullptr;
  default:
    return false;
  }
}

// ---- Parsing ----------------------------------------------------------------

DzParseStatus DzProperty::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  object = sp.getobject();
  if (skipproperty(sp, P_EFFECTIVE))
    effective = true;

  DzScanner wordpos(sp);  // before the property word, for the plain-name case
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st == PS_ERROR)
    return PS_ERROR;
  if (st != PS_NORMAL) {
    Dzparseerrors.adderror(PE_PROPERTY_EOL, sp);
    return PS_ERROR;
  }
  const DzKeywordEntry *te = nullptr;
  if (sp.lookup(ST_FACTOR, te) != PS_NORMAL)
    return parsename(sp, the, wordpos);
  if (te->type == TT_PROPERTY)
    which = te->code;
  else if (te->type == TT_CLASS && te->code == CT_MARKED)
    which = P_MARK;
  else {
    Dzparseerrors.adderror(PE_PROPERTY_NOT_PROPERTY, sp);
    return PS_ERROR;
  }
  if (which >= P_SHORT && which <= P_WORKING && which != P_EFFECTIVE) {
    bool finished = false;
    st = parseadjective(sp, wordpos, finished);
    if (st != PS_NORMAL || finished)
      return st;
  }
  return parseclassrest(sp, the, wordpos);
}

// A word that is no keyword: a handler variable naming the property, else
// a custom property (with its key in brackets). Either needs "the" and
// "of"; without them the parse fails silently (no property reference).
DzParseStatus DzProperty::parsename(DzScanner &sp, bool the,
                                    const DzScanner &wordpos) {
  DzSlice word = sp.gettoken();
  DzHandler *h = sp.gethandler();
  DzVariableRef *ref = nullptr;
  if (h != nullptr && Dzhandlerservice->findvar(h, word, &ref) == PS_NORMAL &&
      ref != nullptr) {
    variable = ref;
    ref->initpoint(sp);
    if (ref->parseindex(sp) != PS_NORMAL)
      return PS_ERROR;
    which = P_VARIABLE;
  } else {
    which = P_CUSTOM;
    customname = word;
    if (!parsekey(sp, key, PE_PROPERTY_KEY, PE_PROPERTY_KEY))
      return PS_ERROR;
  }
  if (!the || !ofnext(sp))
    return PS_ERROR;
  return parsetarget(sp, the, wordpos);
}

// Adjectives: "the long time", "the english date", "the short name". The
// word after the adjectives is read again from wordpos; finished when it
// is a function (the date, the screenRect ...), which ends the parse.
DzParseStatus DzProperty::parseadjective(DzScanner &sp, DzScanner &wordpos,
                                         bool &finished) {
  int32_t adjective = which;
  if (which == P_SYSTEM || skipproperty(sp, P_SYSTEM))
    which = adjective + P_SYSTEM_FORMS;
  else if (which == P_ENGLISH || which == P_WORKING ||
           skipproperty(sp, P_ENGLISH) || skipproperty(sp, P_WORKING))
    which = adjective + P_ENGLISH_FORMS;
  else if (skipproperty(sp, P_INTERNET))
    which = P_INTERNET;
  wordpos.restore(sp);
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st == PS_ERROR)
    return PS_ERROR;
  if (st != PS_NORMAL) {
    Dzparseerrors.adderror(PE_PROPERTY_ADJECTIVE_EOL, sp);
    return PS_ERROR;
  }
  const DzKeywordEntry *te = nullptr;
  if (sp.lookup(ST_FACTOR, te) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_PROPERTY_ADJECTIVE, sp);
    return PS_ERROR;
  }
  if (te->type == TT_FUNCTION) {
    finished = true;
    return parseadjectivefunction(sp, te->code);
  }
  if (te->type != TT_PROPERTY) {
    Dzparseerrors.adderror(PE_PROPERTY_ADJECTIVE, sp);
    return PS_ERROR;
  }
  if (te->code != P_NAME && te->code != P_ID && te->code != P_OWNER) {
    Dzparseerrors.adderror(PE_PROPERTY_ADJECTIVE_WORD, sp);
    return PS_ERROR;
  }
  if (which == P_SHORT || which == P_ABBREVIATED || which == P_LONG)
    which += te->code;
  return PS_NORMAL;
}

// The function an adjective qualifies: the date in any form, the other
// date and listing functions in all but the internet form, the screenRect
// (and screenRects, its long form) only as "the working screenRect".
DzParseStatus DzProperty::parseadjectivefunction(DzScanner &sp, uint16_t code) {
  switch (code) {
  case F_DATE:
    function = code;
    return PS_NORMAL;
  case F_DATEFORMAT:
  case F_DIRECTORIES:
  case F_FILES:
  case F_MILLISECONDS:
  case F_MONTHNAMES:
  case F_SECONDS:
  case F_TICKS:
  case F_TIME:
  case F_WEEKDAYNAMES:
    if (which == P_INTERNET) {
      Dzparseerrors.adderror(PE_PROPERTY_NOT_ALLOWED, sp);
      return PS_ERROR;
    }
    function = code;
    return PS_NORMAL;
  case F_SCREENRECT:
  case F_SCREENRECTS:
    if (which != P_ENGLISH_FORMS + P_WORKING) {
      Dzparseerrors.adderror(PE_PROPERTY_NOT_ALLOWED, sp);
      return PS_ERROR;
    }
    function = F_SCREENRECT;
    if (code == F_SCREENRECTS)
      which = P_ENGLISH_FORMS + P_LONG;
    return PS_NORMAL;
  default:
    Dzparseerrors.adderror(PE_PROPERTY_FUNCTION, sp);
    return PS_ERROR;
  }
}

// What follows the property word by its class: nothing for a global, a key
// for a keyed one, "()" or a target for the tool, a target when "of"
// follows for a conditional one, else the target.
DzParseStatus DzProperty::parseclassrest(DzScanner &sp, bool the,
                                         const DzScanner &wordpos) {
  switch (property_class(which)) {
  case PC_GLOBAL:
    return PS_NORMAL;
  case PC_KEYED:
    if (!parsekey(sp, key, PE_PROPERTY_DATA_KEY, PE_PROPERTY_DATA_BRACKET))
      return PS_ERROR;
    return PS_NORMAL;
  case PC_TOOL:
    if (skipclass(sp, CC_LPAREN)) {
      if (!skipclass(sp, CC_RPAREN)) {
        Dzparseerrors.adderror(PE_PROPERTY_TOOL_PAREN, sp);
        return PS_ERROR;
      }
      return PS_NORMAL;
    }
    [[fallthrough]];
  case PC_CONDITIONAL: {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st != PS_NORMAL)
      return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
    bool of = iskeyword(sp, TT_OF, "of");
    sp.backup();
    if (!of)
      return PS_NORMAL;
    return parsetarget(sp, the, wordpos);
  }
  default:
    return parsetarget(sp, the, wordpos);
  }
}

// The target after the property word: "of" and a chunk, the counting form
// of "the number of", or (without "the" and "of") the word as a variable.
DzParseStatus DzProperty::parsetarget(DzScanner &sp, bool the,
                                      const DzScanner &wordpos) {
  if (which == P_CUSTOMKEYS || which == P_CUSTOMPROPERTIES)
    if (!parsekey(sp, key, PE_PROPERTY_KEY, PE_PROPERTY_KEY))
      return PS_ERROR;
  bool paren = skipclass(sp, CC_LPAREN);
  if (!paren && sp.skip(ST_FACTOR, TT_OF) != PS_NORMAL && !the) {
    // A property word used as a plain name: the handler's variable.
    sp.restore(wordpos);
    DzCharClass cl;
    sp.next(cl);
    DzSlice word = sp.gettoken();
    DzHandler *h = sp.gethandler();
    DzVariableRef *ref = nullptr;
    delete variable;
    variable = nullptr;
    if (h != nullptr && Dzhandlerservice->findvar(h, word, &ref) == PS_NORMAL &&
        ref != nullptr) {
      variable = ref;
    } else if (h != nullptr &&
               Dzhandlerservice->newvar(h, word, word, &ref) == PS_NORMAL &&
               ref != nullptr) {
      variable = ref;
    } else {
      Dzparseerrors.adderror(PE_PROPERTY_NO_VARIABLE, sp);
      return PS_ERROR;
    }
    variable->initpoint(sp);
    return PS_NORMAL;
  }
  DzScanner before(sp);
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st == PS_ERROR)
    return PS_ERROR;
  if (st != PS_NORMAL) {
    Dzparseerrors.adderror(PE_PROPERTY_NO_TARGET, sp);
    return PS_ERROR;
  }
  if (which == P_NUMBER) {
    st = parsecount(sp);
    if (st != PS_NO_MATCH)
      return st;
  }
  sp.restore(before);
  target = new DzChunk(false);
  if (target->parse(sp, false) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_PROPERTY_TARGET, sp);
    return PS_ERROR;
  }
  if (paren)
    skipclass(sp, CC_RPAREN);
  return PS_NORMAL;
}

// "the number of [card|background] <plural> [of <chunk>]", with the first
// word of the target just read. PS_NO_MATCH when it is no counting form.
DzParseStatus DzProperty::parsecount(DzScanner &sp) {
  const DzKeywordEntry *te = nullptr;
  if (sp.lookup(ST_FACTOR, te) != PS_NORMAL)
    return PS_NO_MATCH;
  if (te->type == TT_CHUNK &&
      (te->code == CT_BACKGROUND || te->code == CT_CARD)) {
    int32_t owner = te->code;
    DzCharClass cl;
    if (sp.next(cl) != PS_NORMAL || sp.lookup(ST_FACTOR, te) != PS_NORMAL ||
        te->type != TT_CLASS || te->code <= CT_GROUP)
      return PS_NO_MATCH;
    countowner = owner;
  } else if (te->type != TT_CLASS) {
    return PS_NO_MATCH;
  }
  counttype = te->code;
  if (counttype == CT_MARKED)
    sp.skip(ST_FACTOR, TT_CLASS, CT_CARD);
  bool textunit = counttype > CT_FIELD;
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st == PS_ERROR)
    return PS_ERROR;
  if (st != PS_NORMAL) {
    if (textunit) {
      Dzparseerrors.adderror(PE_PROPERTY_COUNT_EOL, sp);
      return PS_ERROR;
    }
    target = new DzChunk(false);
    return PS_NORMAL;
  }
  if (iskeyword(sp, TT_OF, nullptr) || iskeyword(sp, TT_IN, nullptr)) {
    bool the = sp.skip(ST_FACTOR, TT_THE) == PS_NORMAL;
    target = new DzChunk(false);
    if (target->parse(sp, the) != PS_NORMAL) {
      Dzparseerrors.adderror(PE_PROPERTY_TARGET, sp);
      return PS_ERROR;
    }
    return PS_NORMAL;
  }
  if (textunit) {
    Dzparseerrors.adderror(PE_PROPERTY_COUNT_OF, sp);
    return PS_ERROR;
  }
  sp.backup();
  target = new DzChunk(false);
  return PS_NORMAL;
}

// ---- Evaluating and setting -----------------------------------------------

namespace {

// Evaluates the naming variable (304) or the key into a child holder's
// text; false after error 422.
bool evalname(DzExpression *e, DzValueHolder &child, uint16_t line,
              uint16_t column) {
  if (!e->eval(child)) {
    Dzexecerrors.addexecerror(EE_PROPERTY_KEY, line, column);
    return false;
  }
  if (child.state == VS_NUMBER)
    child.numbertostring();
  child.ownstring();
  return true;
}

// Adds the error with the holder's text (a number formatted first).
void errorwithvalue(uint16_t code, DzValueHolder &ep, uint16_t line,
                    uint16_t column) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  Dzexecerrors.add(code, line, column, ep.text);
}

}  // namespace

bool DzProperty::eval(DzValueHolder &ep) {
  if (variable != nullptr && which != P_VARIABLE)
    return variable->eval(ep);
  if (function != 0)
    return evalfunction(ep);
  if (isengine())
    return evalglobal(ep);
  if (counttype != 0) {
    if (target == nullptr || !target->count(counttype, countowner, ep)) {
      Dzexecerrors.addexecerror(EE_PROPERTY_COUNT, line, column);
      return false;
    }
    return true;
  }
  return getobjectprop(ep);
}

[[gnu::always_inline]] inline bool DzProperty::gettarget(DzValueHolder &ep,
                                                         DzSlice keytext) {
  if (target == nullptr ||
      !target->getprop((uint16_t)which, ep, keytext, effective)) {
    Dzexecerrors.addexecerror(EE_PROPERTY_GET_OBJECT, line, column);
    return false;
  }
  return true;
}

// A custom property read from a text that is no object reference: more
// likely a misspelt property or function ("the lenght of x") than a
// property of an object, and said so in place of the errors the text got
// as an object reference (those added after before).
static void nosuchname(size_t before, DzSlice name) {
  DzSlice list = Dzexecerrors.gettext();
  if (before > list.len || Dzexecerrors.isfixed())
    return;
  std::string added(list.ptr + before, list.len - before);
  unsigned code = 0, line = 0, column = 0;
  if (sscanf(added.c_str() + (before != 0 ? 1 : 0), "%u,%u,%u", &code, &line,
             &column) != 3 ||
      code != EE_CHUNK_OBJECT)
    return;
  Dzexecerrors.cut(before);
  Dzexecerrors.add(EE_NO_SUCH_NAME, (uint16_t)line, (uint16_t)column, name);
}

// The name of a custom property goes to the target in the holder, its
// key beside it; holders are made only for what must be evaluated.
bool DzProperty::getobjectprop(DzValueHolder &ep) {
  if (which < P_CUSTOM || which > P_CUSTOMPROPERTIES)
    return gettarget(ep, DzSlice());
  if (which != P_CUSTOM)
    return getnamedprop(ep);
  size_t before = Dzexecerrors.gettext().len;
  if (getnamedprop(ep))
    return true;
  nosuchname(before, customname);
  return false;
}

bool DzProperty::getnamedprop(DzValueHolder &ep) {
  if (which == P_VARIABLE) {
    if (!evalname(variable, ep, line, column))
      return false;
  } else {
    ep.setstring(which == P_CUSTOM ? customname : DzSlice());
  }
  if (key == nullptr)
    return gettarget(ep, DzSlice());
  DzValueHolder child;
  child.copycontext(ep);
  if (!evalname(key, child, line, column))
    return false;
  return gettarget(ep, child.text);
}

bool DzProperty::set(DzValueHolder &ep) {
  if (variable != nullptr && which != P_VARIABLE)
    return variable->set(ep, false);
  if (isengine())
    return setglobal(ep);
  if (target == nullptr) {
    errorwithvalue(EE_PROPERTY_CANT_SET, ep, line, column);
    return false;
  }
  return setobjectprop(ep);
}

[[gnu::always_inline]] inline bool
DzProperty::settarget(DzValueHolder &ep, DzSlice name, DzSlice keytext) {
  if (target == nullptr ||
      !target->setprop((uint16_t)which, ep, name, keytext, effective)) {
    errorwithvalue(EE_PROPERTY_SET_OBJECT, ep, line, column);
    return false;
  }
  return true;
}

[[gnu::always_inline]] inline bool DzProperty::setkeyed(DzValueHolder &ep,
                                                        DzSlice name) {
  if (key == nullptr)
    return settarget(ep, name, DzSlice());
  DzValueHolder keyer;
  keyer.copycontext(ep);
  if (!evalname(key, keyer, line, column))
    return false;
  return settarget(ep, name, keyer.text);
}

// As getobjectprop, with the name beside the value.
bool DzProperty::setobjectprop(DzValueHolder &ep) {
  if (which < P_CUSTOM || which > P_CUSTOMPROPERTIES)
    return settarget(ep, DzSlice(), DzSlice());
  if (which != P_VARIABLE)
    return setkeyed(ep, which == P_CUSTOM ? customname : DzSlice());
  DzValueHolder namer;
  namer.copycontext(ep);
  if (!evalname(variable, namer, line, column))
    return false;
  return setkeyed(ep, namer.text);
}

DzObject *DzProperty::objectfromtext(DzValueHolder &ep) {
  DzErrorLock quiet;
  DzScanner sp(ep);
  DzChunk chunk(false);
  DzObject *obj = nullptr;
  if (chunk.parse(sp, false) == PS_NORMAL) {
    uint32_t parid = 0;
    if (!chunk.getobj(ep, obj, parid, true))
      obj = nullptr;
  }
  return obj;
}
