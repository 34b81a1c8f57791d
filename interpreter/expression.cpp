#include "interpreter/expression.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/factories.h"
#include "interpreter/funcref.h"
#include "interpreter/handlerlist.h"
#include "interpreter/operators.h"
#include "interpreter/property.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"
#include "objects/object.h"
#include "platform/attention.h"

// Slices of the table are the same when their texts are.
static bool dz_global_equal(const DzSlice &a, const DzSlice &b) {
  return a.len == b.len && (a.len == 0 || memcmp(a.ptr, b.ptr, a.len) == 0);
}

// untilaborttest: user function calls left before the next abort test.
// freedepth and freelater: the depth of the operand frees under way and
// the operands that wait below it (see ~DzExpression). innerheight: the
// greatest height of the expressions parsed inside the one being parsed
// (parameters, chunk and property parts); they hang below its operands.
#define EXPRESSION_PRIVATE(V, O, K)                                            \
  V(uint32_t, untilaborttest, 0)                                               \
  V(int, freedepth, 0)                                                         \
  V(DzExpression *, freelater, nullptr)                                        \
  V(uint32_t, innerheight, 0)
DZ_GLOBALS_DEFINE_WITH_PRIVATE(expression, DZ_EXPRESSION_GLOBALS,
                               EXPRESSION_PRIVATE, nullptr)

const double DzConstant::nonumber = DBL_MAX;

// Parse errors of this module that errorlist.h does not name.
enum : uint16_t {
  PE_LIST_OPEN = 124,
};

// ---- DzExpression -----------------------------------------------------------

// Operands are freed with a bounded recursion: below this depth the
// operands still to free wait in a list linked through their parent
// links (unused once parsed), so that freeing a long operator chain
// cannot run the machine stack out.
static const int FREE_DEPTH = 64;

DzExpression::~DzExpression() {
  for (DzExpression *e : {left, right}) {
    if (e == nullptr)
      continue;
    if (freedepth >= FREE_DEPTH) {
      e->parent = freelater;
      freelater = e;
      continue;
    }
    freedepth++;
    delete e;
    freedepth--;
  }
  if (freedepth != 0)
    return;
  while (freelater != nullptr) {
    DzExpression *e = freelater;
    freelater = e->parent;
    freedepth++;
    delete e;
    freedepth--;
  }
}

DzParseStatus DzExpression::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  return PS_NORMAL;
}

bool DzExpression::eval(DzValueHolder &ep) { return false; }

int DzExpression::evalnumber(DzValueHolder &ep, double &d) {
  return eval(ep) ? NR_HOLDER : NR_ERROR;
}

int DzExpression::evaloperand(DzValueHolder &ep, double &d) {
  return evalnumber(ep, d);
}

bool DzExpression::evaltruth(DzValueHolder &ep, bool &b) {
  if (!eval(ep))
    return false;
  b = dz_istrue(ep);
  return true;
}

bool DzExpression::peeknumber(double &) { return false; }

DzVariable *DzExpression::getvar() { return nullptr; }

bool DzExpression::fixednumber(double &) const { return false; }

bool DzExpression::fixedtext(DzSlice &) const { return false; }

bool DzExpression::peektext(DzValueHolder &, DzSlice &) { return false; }

bool DzExpression::peeklines(uint64_t &) { return false; }

DzVariable *DzExpression::keysource() { return nullptr; }

void DzExpression::initpoint(const DzScanner &sp) {
  line = sp.getline();
  long col = (long)sp.getcolumn() -
             (long)(sp.getposition() - sp.getprevstart());
  column = col > 0 ? (uint16_t)col : 1;
}

// Reads the next token and tells whether it is the keyword of the given
// type in the main table; steps back otherwise. Line ends are handed on.
static DzParseStatus nexttype(DzScanner &sp, DzTokenType type) {
  return sp.skip(ST_FACTOR, type, 0);
}

// The "(" that opens a parameter list, an error without it; empty tells
// that ")" follows at once.
static bool openlist(DzScanner &sp, bool &empty) {
  if (nexttype(sp, TT_LPAREN) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_MISSING_LIST_OPEN, sp);
    return false;
  }
  empty = nexttype(sp, TT_RPAREN) == PS_NORMAL;
  return true;
}

// What follows a parameter of a list: ")" ends it, "," (unless the list
// is full) goes on to another; anything else is an error.
enum ListStep { LIST_END, LIST_MORE, LIST_ERROR };

static ListStep afterparam(DzScanner &sp, bool full) {
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st != PS_NORMAL) {
    Dzparseerrors.adderror(PE_LIST_NOT_CLOSED, sp);
    return LIST_ERROR;
  }
  if (cl == CC_RPAREN)
    return LIST_END;
  if (full) {
    Dzparseerrors.adderror(PE_LIST_NOT_CLOSED, sp);
    return LIST_ERROR;
  }
  if (cl != CC_COMMA) {
    Dzparseerrors.adderror(PE_BAD_SEPARATOR, sp);
    return LIST_ERROR;
  }
  return LIST_MORE;
}

DzParseStatus DzExpression::getparams(DzScanner &sp, DzExpression **params,
                                      int &count) {
  initpoint(sp);
  count = 0;
  bool empty = false;
  if (!openlist(sp, empty))
    return PS_ERROR;
  if (empty)
    return PS_NORMAL;
  for (;;) {
    DzExpression *e = nullptr;
    if (scr_parseexp(sp, false, false, e) != PS_NORMAL) {
      delete e;
      Dzparseerrors.adderror(PE_PARAMETER, sp);
      return PS_ERROR;
    }
    params[count++] = e;
    ListStep step = afterparam(sp, count == 6);
    if (step != LIST_MORE)
      return step == LIST_END ? PS_NORMAL : PS_ERROR;
  }
}

void DzExpression::freeparams(DzExpression **params, int count) {
  for (int i = 0; i < count; i++) {
    delete params[i];
    params[i] = nullptr;
  }
}

// A list of minimum to maximum parameters into outs; a wrong count fails
// without an error of its own. Nothing stays with the caller on failure.
static DzParseStatus getlist(DzExpression *node, DzScanner &sp, int minimum,
                             int maximum, DzExpression **outs[]) {
  DzExpression *params[6] = {};
  int count = 0;
  if (node->getparams(sp, params, count) != PS_NORMAL || count < minimum ||
      count > maximum) {
    DzExpression::freeparams(params, count);
    return PS_ERROR;
  }
  for (int i = 0; i < maximum; i++)
    *outs[i] = i < count ? params[i] : nullptr;
  return PS_NORMAL;
}

// The "the" form: "of" (any type-24 word) and one operand, or with whole
// set a whole expression.
static DzParseStatus getofparam(DzExpression *node, DzScanner &sp,
                                DzExpression *&e, bool whole) {
  if (nexttype(sp, TT_OF) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_MISSING_OF, sp);
    return PS_ERROR;
  }
  if (scr_parseexp(sp, !whole, false, e) != PS_NORMAL) {
    delete e;
    e = nullptr;
    Dzparseerrors.adderror(PE_PARAMETER, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

DzParseStatus DzExpression::get0params(DzScanner &sp) {
  DzExpression **outs[1] = {};
  return getlist(this, sp, 0, 0, outs);
}

DzParseStatus DzExpression::get0or1param(DzScanner &sp, DzExpression *&e,
                                         bool the) {
  e = nullptr;
  if (the) {
    initpoint(sp);
    if (nexttype(sp, TT_OF) != PS_NORMAL)
      return PS_NORMAL;
    sp.backup();
    return getofparam(this, sp, e, true);
  }
  DzExpression **outs[1] = {&e};
  return getlist(this, sp, 0, 1, outs);
}

DzParseStatus DzExpression::get1param(DzScanner &sp, DzExpression *&e,
                                      bool the) {
  e = nullptr;
  if (the) {
    initpoint(sp);
    return getofparam(this, sp, e, false);
  }
  DzExpression **outs[1] = {&e};
  return getlist(this, sp, 1, 1, outs);
}

DzParseStatus DzExpression::get1or2params(DzScanner &sp, DzExpression *&e1,
                                          DzExpression *&e2, bool the) {
  e1 = e2 = nullptr;
  if (the) {
    initpoint(sp);
    return getofparam(this, sp, e1, false);
  }
  DzExpression **outs[2] = {&e1, &e2};
  return getlist(this, sp, 1, 2, outs);
}

DzParseStatus DzExpression::get2params(DzScanner &sp, DzExpression *&e1,
                                       DzExpression *&e2) {
  DzExpression **outs[2] = {&e1, &e2};
  return getlist(this, sp, 2, 2, outs);
}

DzParseStatus DzExpression::get2or3params(DzScanner &sp, DzExpression *&e1,
                                          DzExpression *&e2,
                                          DzExpression *&e3) {
  DzExpression **outs[3] = {&e1, &e2, &e3};
  return getlist(this, sp, 2, 3, outs);
}

DzParseStatus DzExpression::get3params(DzScanner &sp, DzExpression *&e1,
                                       DzExpression *&e2, DzExpression *&e3) {
  DzExpression **outs[3] = {&e1, &e2, &e3};
  return getlist(this, sp, 3, 3, outs);
}

DzParseStatus DzExpression::get4or5params(DzScanner &sp, DzExpression *&e1,
                                          DzExpression *&e2, DzExpression *&e3,
                                          DzExpression *&e4,
                                          DzExpression *&e5) {
  DzExpression **outs[5] = {&e1, &e2, &e3, &e4, &e5};
  return getlist(this, sp, 4, 5, outs);
}

DzParseStatus DzExpression::get6params(DzScanner &sp, DzExpression *&e1,
                                       DzExpression *&e2, DzExpression *&e3,
                                       DzExpression *&e4, DzExpression *&e5,
                                       DzExpression *&e6) {
  DzExpression **outs[6] = {&e1, &e2, &e3, &e4, &e5, &e6};
  return getlist(this, sp, 6, 6, outs);
}

DzParseStatus DzExpression::getvariableparams(DzScanner &sp,
                                              DzParameter *&params) {
  initpoint(sp);
  bool empty = false;
  if (!openlist(sp, empty))
    return PS_ERROR;
  if (empty)
    return PS_NORMAL;
  DzParameter **tail = &params;
  while (*tail != nullptr)
    tail = &(*tail)->next;
  for (;;) {
    DzParameter *p = new DzParameter;
    *tail = p;
    tail = &p->next;
    if (p->parse(sp) != PS_NORMAL) {
      Dzparseerrors.adderror(PE_PARAMETER, sp);
      return PS_ERROR;
    }
    ListStep step = afterparam(sp, false);
    if (step != LIST_MORE)
      return step == LIST_END ? PS_NORMAL : PS_ERROR;
    // "," directly before ")": one more, empty, parameter ends the list.
    if (nexttype(sp, TT_RPAREN) == PS_NORMAL) {
      p = new DzParameter;
      *tail = p;
      p->line = sp.getline();
      p->column = sp.getcolumn();
      p->kind = 1;  // the empty text
      return PS_NORMAL;
    }
  }
}

// textnumber past its plain digits.
[[gnu::noinline]] static bool textnumberslow(DzSlice s, bool convertoctals,
                                             double &d) {
  const char *p = s.ptr;
  const char *e = p + s.len;
  // isspace and isdigit of the C locale, without a call per byte
  while (p < e && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
    p++;
  if (p == e)
    return false;
  char c = *p;
  if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
    return false;
  return util_text_to_real(s, d, convertoctals);
}

// Whether a text counts as a number for comparison, and which: it must
// begin (after white space) with a digit, a sign or a point.
[[gnu::always_inline]] static inline bool
textnumber(DzSlice s, bool convertoctals, double &d) {
  // A few plain digits without a leading zero (an item of a list of
  // numbers) are read here, as util_text_to_real would read them; a text
  // that begins above '9' (a word) is none, with no call.
  return scr_plaindigits(s, d) ||
         (s.len != 0 && (unsigned char)s.ptr[0] <= '9' &&
          textnumberslow(s, convertoctals, d));
}

// Whether the holder's value counts as a number for comparison; converts a
// numeric text (state both).
static bool comparenumber(DzValueHolder &h) {
  if (h.state == VS_NUMBER || h.state == VS_BOTH)
    return true;
  if (h.state != VS_STRING)
    return false;
  double d;
  if (!textnumber(h.text, h.convertoctals, d))
    return false;
  h.number = d;
  h.state = VS_BOTH;
  return true;
}

// The holder's value as text for comparison (numbers formatted).
static DzSlice comparetext(DzValueHolder &h) {
  if (h.state == VS_NUMBER)
    h.numbertostring();
  if (h.state == VS_STRING || h.state == VS_BOTH)
    return h.text;
  return DzSlice();
}

int scr_compareslices(DzSlice l, DzSlice r, bool casesensitive) {
  uint32_t n = l.len < r.len ? l.len : r.len;
  for (uint32_t i = 0; i < n; i++) {
    int a = (unsigned char)l.ptr[i], b = (unsigned char)r.ptr[i];
    if (a == b)
      continue;
    if (!casesensitive) {
      a = util_lower((unsigned char)a);
      b = util_lower((unsigned char)b);
    }
    if (a != b)
      return a - b;
  }
  return l.len == r.len ? 0 : (l.len < r.len ? -1 : 1);
}

// The two values as texts in order (case as caseSensitive says).
static int comparetexts(DzValueHolder &lv, DzValueHolder &rv) {
  DzSlice l = comparetext(lv);
  return scr_compareslices(l, comparetext(rv), lv.casesensitive);
}

// A left operand that was a plain number met a right value in the holder
// that is no number: the texts compare, the number formatted.
static int comparenumbertotext(double a, DzValueHolder &rv) {
  DzValueHolder lv;
  lv.copycontext(rv);
  lv.setnumber(a);
  return comparetexts(lv, rv);
}

// The value of a literal or constant, or of a plain variable that holds
// a contiguous text (or nothing), as the text it would give and, with
// hasnumber set, the number beside it; false for any other operand,
// whose value must be evaluated.
static bool valueathand(DzExpression *e, DzVariable *v, DzSlice &text,
                        bool &hasnumber, double &number) {
  if (v == nullptr) {
    if (!e->fixedtext(text))
      return false;
    hasnumber = e->fixednumber(number);
    return true;
  }
  if (v->gapopen())
    return false;
  const DzValueCell &c = v->cell;
  switch (c.state) {
  case VS_STRING:
  case VS_BOTH:
    text = c.text.ptr != nullptr ? c.text : DzSlice("", 0);
    hasnumber = c.state == VS_BOTH;
    number = c.number;
    return true;
  case VS_NONE:
    // as a fetch gives it: empty, the number 0
    text = DzSlice("", 0);
    hasnumber = true;
    number = 0.0;
    return true;
  default:
    return false;
  }
}

// Keeps the number of a plain variable's text beside it (state both) once
// a comparison has read it, so that a loop comparing many values with one
// variable reads its text once, as an array element keeps its number once
// arithmetic has read it. Only for a text of one to nine decimal digits
// without a leading zero, which every reader takes for the same number
// (convertOctals aside), and only a text the variable owns: a borrowed one
// (the variable of a repeat for each) must stay plain text for the walk to
// copy it when it ends.
static void keepnumber(DzExpression *e, DzSlice text, double d) {
  if (text.len == 0 || text.len > 9 || (text.ptr[0] == '0' && text.len > 1))
    return;
  for (uint32_t i = 0; i < text.len; i++)
    if (text.ptr[i] < '0' || text.ptr[i] > '9')
      return;
  DzVariable *v = e->getvar();
  if (v == nullptr || v->cell.state != VS_STRING || v->cell.buffer == nullptr ||
      v->cell.text.ptr != v->cell.buffer)
    return;
  // the text stays as it is, and so does every position found in it
  v->cell.number = d;
  v->cell.state = VS_BOTH;
}

// The comparison of operands that are not both numbers at hand.
[[gnu::noinline]] static bool compareslow(DzExpression *node, DzValueHolder &ep,
                                          int &order);

bool DzExpression::compare(DzValueHolder &ep, int &order) {
  double a, b;
  // Two numbers at hand (counters, constants) compare as numbers whatever
  // their texts: nothing to evaluate.
  if (left != nullptr && right != nullptr && left->peeknumber(a) &&
      right->peeknumber(b)) {
    order = scr_comparenumbers(a, b);
    return true;
  }
  return compareslow(this, ep, order);
}

// scr_compareathand's comparison of the left text lt with the right
// value at hand, rt and its number b when rnumber.
static inline bool comparewith(DzSlice lt, DzExpression *right, DzSlice rt,
                               bool rnumber, double b, DzValueHolder &ep,
                               int &order) {
  double a;
  if (!rnumber && textnumber(rt, ep.convertoctals, b)) {
    rnumber = true;
    keepnumber(right, rt, b);
  }
  if (rnumber && textnumber(lt, ep.convertoctals, a))
    order = scr_comparenumbers(a, b);
  else
    order = scr_compareslices(lt, rt, ep.casesensitive);
  return true;
}

// A left text at hand (a plain variable's text, an item of one) against
// a right value at hand: compared where both lie, as compareslow would
// compare them, with no holder. False, with nothing read, when either is
// not at hand.
bool scr_compareathand(DzExpression *left, DzExpression *right,
                       DzValueHolder &ep, int &order,
                       const DzVariableRef *rightref) {
  DzSlice lt, rt;
  bool rnumber;
  double b;
  // the right value first: peeking at it evaluates nothing
  DzVariable *rv = rightref != nullptr ? rightref->target() : right->getvar();
  if (!valueathand(right, rv, rt, rnumber, b) || !left->peektext(ep, lt))
    return false;
  comparewith(lt, right, rt, rnumber, b, ep, order);
  // a plain variable on the left keeps its number as the right one does
  // ("if v >= w" in a loop): the text it has read is the variable's own
  double a;
  DzVariable *lv;
  if (scr_plaindigits(lt, a) && (lv = left->getvar()) != nullptr &&
      lv->cell.state == VS_STRING && lt.ptr == lv->cell.text.ptr &&
      lt.len == lv->cell.text.len)
    keepnumber(left, lt, a);
  return true;
}

bool scr_comparetextathand(DzSlice lt, DzExpression *right, DzValueHolder &ep,
                           int &order, const DzVariableRef *rightref) {
  DzSlice rt;
  bool rnumber;
  double b;
  DzVariable *rv = rightref != nullptr ? rightref->target() : right->getvar();
  if (!valueathand(right, rv, rt, rnumber, b))
    return false;
  return comparewith(lt, right, rt, rnumber, b, ep, order);
}

static bool compareslow(DzExpression *node, DzValueHolder &ep, int &order) {
  DzExpression *left = node->left, *right = node->right;
  order = 0;
  if (left != nullptr && right != nullptr &&
      scr_compareathand(left, right, ep, order))
    return true;
  double a = 0;
  int ls = left != nullptr ? left->evalnumber(ep, a) : NR_ERROR;
  return scr_compareleft(node, ep, ls, a, order);
}

bool scr_compareleft(DzExpression *node, DzValueHolder &ep, int ls, double a,
                     int &order) {
  DzExpression *right = node->right;
  uint16_t line = node->line, column = node->column;
  double b;
  order = 0;
  if (ls == NR_ERROR) {
    Dzexecerrors.addexecerror(EE_COMPARE_LEFT, line, column);
    return false;
  }
  if (ls == NR_NUMBER) {
    // Nothing of the left value lives in the holder: the right one may
    // go there.
    int rs = right == nullptr       ? NR_ERROR
             : right->peeknumber(b) ? NR_NUMBER
                                    : right->evalnumber(ep, b);
    if (rs == NR_ERROR) {
      Dzexecerrors.addexecerror(EE_COMPARE_RIGHT, line, column);
      return false;
    }
    if (rs == NR_HOLDER && !comparenumber(ep)) {
      order = comparenumbertotext(a, ep);
      return true;
    }
    order = scr_comparenumbers(a, rs == NR_NUMBER ? b : ep.number);
    return true;
  }
  DzSlice rt;
  bool rnumber;
  if (right != nullptr && valueathand(right, right->getvar(), rt, rnumber, b)) {
    // Reading it changes nothing: the left value stays where it is, and
    // no holder is needed for the right one.
    if (!rnumber && textnumber(rt, ep.convertoctals, b)) {
      rnumber = true;
      keepnumber(right, rt, b);
    }
    if (rnumber && comparenumber(ep))
      order = scr_comparenumbers(ep.number, b);
    else
      order = scr_compareslices(comparetext(ep), rt, ep.casesensitive);
    return true;
  }
  // The right operand may change a variable the left text borrows from.
  if ((ep.state == VS_STRING || ep.state == VS_BOTH) && !ep.inbuffer())
    ep.ownstring();
  DzValueHolder rv;
  rv.copycontext(ep);
  int rs = right != nullptr ? right->evalnumber(rv, b) : NR_ERROR;
  if (rs == NR_ERROR) {
    Dzexecerrors.addexecerror(EE_COMPARE_RIGHT, line, column);
    return false;
  }
  if (rs == NR_NUMBER)
    rv.setnumber(b);
  if (comparenumber(ep) && comparenumber(rv))
    order = scr_comparenumbers(ep.number, rv.number);
  else
    order = comparetexts(ep, rv);
  return true;
}

// ---- Literal, constant, user function call ---------------------------------

DzParseStatus DzLiteral::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  return PS_NORMAL;
}

bool DzLiteral::eval(DzValueHolder &ep) {
  ep.setstring(text);
  return true;
}

bool DzLiteral::fixedtext(DzSlice &s) const {
  s = text;
  return true;
}

bool DzLiteral::peektext(DzValueHolder &, DzSlice &s) {
  s = text;
  return true;
}

bool DzConstant::fixedtext(DzSlice &s) const {
  s = text;
  return true;
}

bool DzConstant::fixednumber(double &d) const {
  if (number == nonumber)
    return false;
  d = number;
  return true;
}

bool DzConstant::peeknumber(double &d) { return fixednumber(d); }

int DzConstant::evaloperand(DzValueHolder &ep, double &d) {
  if (number != nonumber) {
    d = number;
    return NR_NUMBER;
  }
  return eval(ep) ? NR_HOLDER : NR_ERROR;
}

bool DzConstant::eval(DzValueHolder &ep) {
  ep.setstring(text);
  if (number != nonumber) {
    ep.number = number;
    ep.state = VS_BOTH;
  }
  return true;
}

DzFuncref::~DzFuncref() { DzParameter::deletelist(params); }

DzParseStatus DzFuncref::parse(DzScanner &sp, bool the) {
  object = sp.getobject();
  initpoint(sp);
  if (getvariableparams(sp, params) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_USER_FUNCTION, sp);
    return PS_ERROR;
  }
  evalparams = DzParameter::someevaluated(params);
  return PS_NORMAL;
}

bool DzFuncref::eval(DzValueHolder &ep) {
  double d;
  int st = evalnumber(ep, d);
  if (st == NR_NUMBER)
    ep.setnumber(d);
  return st != NR_ERROR;
}

// Calls between two abort tests: the test asks the display, and a call
// costs far less. Calls count only while the attention word is raised:
// the test finds nothing while it is clear (see msg_checkabort).
const uint32_t ABORT_TEST_CALLS = 16;

bool DzFuncref::aborted() {
  if (untilaborttest-- != 0)
    return false;
  untilaborttest = ABORT_TEST_CALLS - 1;
  if (!msg_checkabort())
    return false;
  Dzexecerrors.addexecerror(EE_FUNCTION_INTERRUPT, 0, 0);
  return true;
}

bool DzFuncref::retryparameter(DzValueHolder &ep, DzParameter *p) {
  do {
    if (!Dzdebuggerservice->debugerror(EE_FUNCTION_PARAMETER, line, column)) {
      Dzexecerrors.addexecerror(EE_FUNCTION_PARAMETER, line, column);
      return false;
    }
  } while (!p->eval(ep));
  p->setvalue(ep);
  return true;
}

int DzFuncref::resultheld(DzValueHolder &ep) {
  DzVariable *rv = Dzresultvar;
  if (rv != nullptr)
    rv->fetch(ep, false);
  else
    ep.setempty();
  if (ep.state == VS_ARRAY)
    ep.ownarray();
  else if (ep.state != VS_NUMBER)
    ep.ownstring();
  return NR_HOLDER;
}

int DzFuncref::nohandler() {
  Dzexecerrors.add(EE_NO_FUNCTION_HANDLER, line, column, name);
  return NR_ERROR;
}

int DzFuncref::evalnumber(DzValueHolder &ep, double &d) {
  return callnumber(ep, d);
}

int DzFuncref::evaloperand(DzValueHolder &ep, double &d) {
  return DzFuncref::evalnumber(ep, d);
}

// ---- Constants found by the scanner ------------------------------------------

DzParseStatus DzScanner::lookupconstant(DzExpression *&node) {
  node = nullptr;
  if (handler != nullptr &&
      Dzhandlerservice->findconstant(handler, token, &node) == PS_NORMAL)
    return PS_NORMAL;
  const DzConstantEntry *entry = nullptr;
  if (findconstant(entry) != PS_NORMAL)
    return PS_NO_MATCH;
  node = new DzConstant(DzSlice(entry->text, entry->len), entry->number);
  node->initpoint(*this);
  return PS_NORMAL;
}

// ---- The parser ---------------------------------------------------------------

void scr_insertfactor(DzExpression *node, DzExpression *&curr,
                      DzExpression *&top) {
  if (curr == nullptr) {
    top = curr = node;
    return;
  }
  curr->right = node;
  node->parent = curr;
}

bool scr_insertoperator(DzScanner &sp, DzExpression *node, DzExpression *&curr,
                        DzExpression *&top) {
  if (curr == nullptr) {
    delete node;
    Dzparseerrors.adderror(PE_BINARY_NO_LEFT, sp);
    return false;
  }
  if (node->rank > curr->rank) {
    node->left = curr->right;
    if (node->left != nullptr)
      node->left->parent = node;
    curr->right = node;
    node->parent = curr;
    curr = node;
    return true;
  }
  while (curr->parent != nullptr && curr->parent->rank >= node->rank)
    curr = curr->parent;
  if (curr->rank == RANK_POW && node->rank == RANK_POW) {
    // "^" nests to the right
    node->left = curr->right;
    if (node->left != nullptr)
      node->left->parent = node;
    curr->right = node;
    node->parent = curr;
  } else {
    node->parent = curr->parent;
    if (node->parent != nullptr)
      node->parent->right = node;
    else
      top = node;
    node->left = curr;
    curr->parent = node;
  }
  curr = node;
  return true;
}

// State of one expression parse.
struct DzExpParse {
  DzScanner &sp;
  bool lists;
  const bool arglists;
  bool needfact = true;
  bool thepending = false;
  int depth = 0;
  DzExpression *curr = nullptr;
  DzExpression *&top;

  DzExpParse(DzScanner &s, bool l, DzExpression *&t)
      : sp(s), lists(l), arglists(l), top(t) {}

  DzParseStatus fail(uint16_t code) {
    Dzparseerrors.adderror(code, sp);
    return PS_ERROR;
  }
  // Hangs a complete operand in; no operand is expected after it.
  void factor(DzExpression *node) {
    scr_insertfactor(node, curr, top);
    needfact = false;
    thepending = false;
  }
  // Places a prefix node (unary operator, sign, "(") as the right operand
  // of the current node.
  bool prefix(DzExpression *node) {
    if (!needfact || (curr != nullptr && curr->right != nullptr)) {
      delete node;
      fail(PE_UNARY_AFTER_OPERAND);
      return false;
    }
    if (curr == nullptr) {
      top = node;
    } else {
      curr->right = node;
      node->parent = curr;
    }
    curr = node;
    return true;
  }
  // Hangs in a literal of the text.
  void literal(DzSlice text) {
    DzLiteral *lit = new DzLiteral(text);
    lit->initpoint(sp);
    factor(lit);
  }
  // A word that names nothing stands for itself, unless variables must be
  // declared.
  DzParseStatus bareword(DzSlice word) {
    if (Dzexplicitvariables)
      return fail(PE_BAD_NUMBER_OR_NAME);
    literal(word);
    return PS_NORMAL;
  }
  bool property(bool the);
  DzParseStatus name(DzSlice word);
  DzParseStatus variable(DzSlice word, bool &found);
  DzParseStatus step(DzCharClass cl);
  DzParseStatus keyword(const DzKeywordEntry *te, DzSlice word);
  DzParseStatus function(const DzKeywordEntry *te, DzSlice word);
  DzParseStatus unary(const DzKeywordEntry *te);
  DzParseStatus closeparen();
  DzParseStatus sign(const DzKeywordEntry *te);
  DzParseStatus binary(const DzKeywordEntry *te);
};

// Tries the word just read as a property (the: "the" came before it),
// with errors held back. True when it is one, hung in as an operand;
// false with the scanner where it was.
bool DzExpParse::property(bool the) {
  DzScanner saved(sp);
  sp.backup();
  DzProperty *prop = new DzProperty;
  DzParseStatus st;
  {
    DzErrorLock quiet;
    st = prop->parse(sp, the);
  }
  if (st == PS_NORMAL) {
    factor(prop);
    return true;
  }
  delete prop;
  sp.restore(saved);
  return false;
}

// A variable the handler knows, with its optional index. found tells
// whether the name resolved.
DzParseStatus DzExpParse::variable(DzSlice word, bool &found) {
  found = false;
  DzHandler *h = sp.gethandler();
  if (h == nullptr)
    return PS_NORMAL;
  DzVariableRef *ref = nullptr;
  if (Dzhandlerservice->findvar(h, word, &ref) != PS_NORMAL || ref == nullptr)
    return PS_NORMAL;
  found = true;
  ref->initpoint(sp);
  factor(ref);
  return ref->parseindex(sp);
}

// A word read as a name: a known variable, else (unless explicitVariables)
// a new local holding its own name, else an error.
DzParseStatus DzExpParse::name(DzSlice word) {
  bool found;
  if (variable(word, found) != PS_NORMAL)
    return PS_ERROR;
  if (found)
    return PS_NORMAL;
  DzHandler *h = sp.gethandler();
  // A following "[" makes an array variable, empty at first.
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st == PS_NORMAL)
    sp.backup();
  bool bracket = st == PS_NORMAL && cl == CC_LBRACKET;
  if (Dzexplicitvariables && h != nullptr)
    return fail(PE_BAD_NUMBER_OR_NAME);
  if (h == nullptr)
    return fail(PE_BAD_OPERAND);
  DzVariableRef *ref = nullptr;
  if (Dzhandlerservice->newvar(h, word, bracket ? Dzemptystring : word, &ref) !=
          PS_NORMAL ||
      ref == nullptr)
    return fail(PE_BAD_OPERAND);
  ref->initpoint(sp);
  factor(ref);
  return ref->parseindex(sp);
}

// A word of the keyword table: a dispatch on its type, each kind of
// operand or operator parsed by its own step.
DzParseStatus DzExpParse::keyword(const DzKeywordEntry *te, DzSlice word) {
  switch (te->type) {
  case TT_THE:
    thepending = true;
    return PS_NORMAL;
  case TT_CHUNK: {
    sp.backup();
    DzChunk *chunk = new DzChunk(false);
    if (chunk->parse(sp, thepending) != PS_NORMAL) {
      delete chunk;
      return fail(PE_CHUNK);
    }
    factor(chunk);
    return PS_NORMAL;
  }
  case TT_FUNCTION:
    return function(te, word);
  case TT_PROPERTY:
    return property(thepending) ? PS_NORMAL : bareword(word);
  case TT_UNOP:
    return unary(te);
  case TT_LPAREN: {
    DzExpression *op = scr_newoperator(O_LPAREN);
    op->parse(sp, thepending);
    if (!prefix(op))
      return PS_ERROR;
    depth++;
    lists = true;
    needfact = true;
    return PS_NORMAL;
  }
  case TT_RPAREN:
    return closeparen();
  case TT_MINUS:
    if (curr == nullptr ||
        (curr->rank == RANK_PAREN_OPEN && curr->right == nullptr) ||
        (curr->rank < RANK_UNARY && curr->left != nullptr &&
         curr->right == nullptr))
      return sign(te);
    return binary(te);  // a binary "+" or "-"
  case TT_BINOP:
    return binary(te);
  case TT_CLASS:
    // "the marked of card 2" reads the mark property
    if (te->code == CT_MARKED && property(thepending))
      return PS_NORMAL;
    sp.backup();
    return fail(PE_BAD_OPERAND);
  default:
    sp.backup();
    return fail(PE_BAD_OPERAND);
  }
}

// A function word: the call of a built-in function, else (when its words
// do not follow) a variable or a bare word of that name.
DzParseStatus DzExpParse::function(const DzKeywordEntry *te, DzSlice word) {
  DzScanner saved(sp);
  DzExpression *fn = scr_newfunction(te->code);
  if (fn->parse(sp, thepending) == PS_NORMAL) {
    if (!scr_hasfunction(te->code)) {
      // a call of a function that has no node yet: refused now rather
      // than failing when run
      delete fn;
      Dzparseerrors.adderror(PE_NOT_BUILT, saved);
      return PS_ERROR;
    }
    factor(fn);
    return PS_NORMAL;
  }
  delete fn;
  if (thepending)
    return fail(PE_THE_FUNCTION);
  sp.restore(saved);
  bool found;
  if (variable(word, found) != PS_NORMAL)
    return PS_ERROR;
  return found ? PS_NORMAL : bareword(word);
}

// A unary operator ("not", "there is a"...); one that parsed its operand
// itself leaves no operand wanted.
DzParseStatus DzExpParse::unary(const DzKeywordEntry *te) {
  DzExpression *op = scr_newoperator(te->code);
  DzParseStatus st = op->parse(sp, thepending);
  if (st == PS_ERROR) {
    delete op;
    return PS_ERROR;
  }
  if (!prefix(op))
    return PS_ERROR;
  needfact = st != PS_BREAK;
  return PS_NORMAL;
}

// ")": closes the innermost open parenthesis, or, with none open, ends
// the expression and is given back to the caller.
DzParseStatus DzExpParse::closeparen() {
  if (depth == 0) {
    if (needfact)
      return fail(PE_MISSING_OPERAND);
    sp.backup();
    return PS_BREAK;  // the ")" belongs to the caller
  }
  if (needfact || curr == nullptr || curr->right == nullptr)
    return fail(PE_MISSING_OPERAND);
  while (curr->rank != RANK_PAREN_OPEN && curr->parent != nullptr)
    curr = curr->parent;
  curr->rank = RANK_OPERAND;
  if (--depth == 0)
    lists = arglists;
  if (curr->parent != nullptr)
    curr = curr->parent;
  return PS_NORMAL;
}

// A "+" or "-" where an operand is wanted: a sign.
DzParseStatus DzExpParse::sign(const DzKeywordEntry *te) {
  DzExpression *op = scr_newoperator(te->code);
  if (op->parse(sp, thepending) == PS_ERROR) {
    delete op;
    return PS_ERROR;
  }
  op->rank = RANK_UNARY;
  if (!prefix(op))
    return PS_ERROR;
  needfact = true;
  return PS_NORMAL;
}

// A binary operator after an operand; one that parsed the words after it
// ("is a number") is complete.
DzParseStatus DzExpParse::binary(const DzKeywordEntry *te) {
  if (needfact)
    return fail(PE_BINARY_AS_OPERAND);
  DzExpression *op = scr_newoperator(te->code);
  DzParseStatus st = op->parse(sp, thepending);
  if (st == PS_ERROR) {
    delete op;
    return PS_ERROR;
  }
  if (!scr_insertoperator(sp, op, curr, top))
    return PS_ERROR;
  if (st == PS_BREAK) {
    op->right = op->left;
    op->left = nullptr;
    needfact = false;
  } else {
    needfact = true;
  }
  return PS_NORMAL;
}

// One token of the expression. PS_BREAK ends the expression successfully
// (the token was given back).
DzParseStatus DzExpParse::step(DzCharClass cl) {
  if (!needfact) {
    // only an operator can continue a complete operand
    bool goes = cl == CC_OPERATOR || cl == CC_MINUS || cl == CC_RPAREN ||
                (cl == CC_COMMA && lists);
    if (!goes && cl == CC_ID) {
      const DzKeywordEntry *te = nullptr;
      goes = sp.lookup(ST_FACTOR, te) == PS_NORMAL &&
             (te->type == TT_UNOP || te->type == TT_BINOP);
    }
    if (!goes) {
      if (depth > 0)
        return fail(PE_UNCLOSED_PAREN);
      sp.backup();
      return PS_BREAK;
    }
  }
  DzSlice word = sp.gettoken();
  switch (cl) {
  case CC_COMMA:
    if (!lists) {
      if (needfact)
        literal(Dzemptystring);
      sp.backup();
      return PS_BREAK;
    }
    if (needfact)
      return fail(PE_BINARY_AS_OPERAND);
    {
      DzExpression *comma = new DzCommaList;
      comma->initpoint(sp);
      comma->rank = RANK_CONCAT;
      if (!scr_insertoperator(sp, comma, curr, top))
        return PS_ERROR;
    }
    needfact = true;
    return PS_NORMAL;
  case CC_QUOTE:
    literal(word);
    return PS_NORMAL;
  case CC_NUMBER: {
    double d;
    if (!util_text_to_real(word, d, false))
      return fail(PE_BAD_NUMBER_OR_NAME);
    DzConstant *c = new DzConstant(word, d);
    c->initpoint(sp);
    factor(c);
    return PS_NORMAL;
  }
  default:
    break;
  }
  const DzKeywordEntry *te = nullptr;
  if (sp.lookup(ST_FACTOR, te) == PS_NORMAL)
    return keyword(te, word);
  if (cl != CC_ID)
    return fail(PE_BAD_OPERAND);
  if (thepending) {
    // "the" and a word: a property, else the call of a user function
    if (property(true))
      return PS_NORMAL;
    DzScanner atword(sp);
    DzCharClass ncl;
    DzParseStatus nst = sp.next(ncl);
    const DzKeywordEntry *ofword = nullptr;
    bool of = nst == PS_NORMAL && sp.lookup(ST_FACTOR, ofword) == PS_NORMAL &&
              ofword->type == TT_OF && strcmp(ofword->token, "of") == 0;
    if (nst == PS_NORMAL)
      sp.backup();
    if (of) {
      // "the <word> of" that is no property of an object: a misspelt
      // property or function, said as such rather than as the function
      // call's parameters that the words after it are not
      Dzparseerrors.adderror(PE_NO_SUCH_NAME, atword);
      return PS_ERROR;
    }
    DzFuncref *fr = new DzFuncref(word);
    if (nst == PS_NORMAL && ncl == CC_LPAREN) {
      if (fr->parse(sp, true) != PS_NORMAL) {
        delete fr;
        return PS_ERROR;
      }
    } else {
      fr->object = sp.getobject();
      fr->initpoint(sp);
    }
    factor(fr);
    return PS_NORMAL;
  }
  DzExpression *c = nullptr;
  if (sp.lookupconstant(c) == PS_NORMAL) {
    factor(c);
    return PS_NORMAL;
  }
  DzCharClass ncl;
  DzParseStatus nst = sp.next(ncl);
  if (nst == PS_NORMAL)
    sp.backup();
  if (nst == PS_NORMAL && ncl == CC_LPAREN) {
    DzFuncref *fr = new DzFuncref(word);
    if (fr->parse(sp, false) != PS_NORMAL) {
      delete fr;
      return PS_ERROR;
    }
    factor(fr);
    return PS_NORMAL;
  }
  return name(word);
}

// ---- Nesting -------------------------------------------------------------------

// Machine stack one nesting level may take when its tree runs (the
// sanitizer build's frames included).
static const size_t BYTES_PER_LEVEL = 4096;

uint32_t scr_maxnesting() {
  size_t n = object_stack_ceiling() / BYTES_PER_LEVEL;
  return n > 0xffff ? 0xffff : (uint32_t)n;
}

DzBlockNesting::DzBlockNesting(DzScanner &sp) {
  Dzblockdepth++;
  fits = Dzblockdepth <= scr_maxnesting() && !object_stack_exhausted();
  if (!fits)
    Dzparseerrors.adderror(PE_NESTING, sp);
}

// Height of the operand tree under e (left and right links), counted from
// level; once it passes limit the walk stops with a value above it.
static uint32_t treeheight(const DzExpression *e, uint32_t level,
                           uint32_t limit) {
  if (e == nullptr)
    return level;
  if (level >= limit)
    return limit + 1;
  uint32_t l = treeheight(e->left, level + 1, limit);
  if (l > limit)
    return l;
  uint32_t r = treeheight(e->right, level + 1, limit);
  return l > r ? l : r;
}

// The loop of scr_parseexp.
static DzParseStatus parseoperands(DzExpParse &p, bool single) {
  DzScanner &sp = p.sp;
  for (;;) {
    if (single && !p.needfact && p.depth == 0)
      return PS_NORMAL;
    DzCharClass cl = CC_UNDEFINED;
    DzParseStatus st = sp.next(cl);
    if (st != PS_NORMAL) {
      if (p.needfact)
        return p.fail(PE_MISSING_OPERAND);
      if (p.depth > 0)
        return p.fail(PE_OPEN_PAREN_AT_EOL);
      // a scanner error has recorded its own code
      return st == PS_ERROR ? PS_ERROR : PS_NORMAL;
    }
    st = p.step(cl);
    if (st == PS_BREAK)
      return PS_NORMAL;
    if (st != PS_NORMAL)
      return PS_ERROR;
  }
}

DzParseStatus scr_parseexp(DzScanner &sp, bool single, bool lists,
                           DzExpression *&root) {
  root = nullptr;
  DzExpParse p(sp, lists, root);
  if (object_stack_exhausted())
    return p.fail(PE_NESTING);
  uint32_t outer = innerheight;
  innerheight = 0;
  DzParseStatus st = parseoperands(p, single);
  // An upper bound of the levels the tree adds to the enclosing blocks:
  // the inner expressions may hang at the deepest operand.
  uint32_t limit = scr_maxnesting();
  uint32_t height = innerheight;
  if (height <= limit)
    height += treeheight(root, 0, limit - height);
  innerheight = height > outer ? height : outer;
  if (st == PS_NORMAL && Dzblockdepth + height > limit)
    return p.fail(PE_NESTING);
  return st;
}

int util_chunk_type_class(int type) {
  if (type == 0)
    return 0;
  if (type >= 1 && type <= 6)
    return 7;
  if (type >= 7 && type <= 24)
    return 25;
  if (type == 26 || type == 27)
    return type;
  return 62;
}
