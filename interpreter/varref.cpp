#include "interpreter/varref.h"

#include <strings.h>

#include "interpreter/errorlist.h"
#include "interpreter/handler.h"
#include "interpreter/operators.h"
#include "interpreter/scanner.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"

DzVariableRef::~DzVariableRef() { delete index; }

DzParseStatus DzVariableRef::parseindex(DzScanner &sp) {
  DzCharClass cl;
  DzParseStatus st = sp.next(cl);
  if (st == PS_ERROR)
    return PS_ERROR;
  if (st != PS_NORMAL)
    return PS_NORMAL;  // line or script end: no index
  if (cl != CC_LBRACKET) {
    sp.backup();
    return PS_NORMAL;
  }
  if (scr_parseexp(sp, false, true, index) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_VARREF_INDEX, sp);
    return PS_ERROR;
  }
  if (sp.next(cl) != PS_NORMAL || cl != CC_RBRACKET) {
    Dzparseerrors.adderror(PE_VARREF_CLOSE, sp);
    return PS_ERROR;
  }
  learnindex();
  return PS_NORMAL;
}

void DzVariableRef::learnindex() {
  indexnumber = dynamic_cast<DzVariableRef *>(index) != nullptr ||
                dynamic_cast<DzArithmetic *>(index) != nullptr;
  bool plus = dynamic_cast<DzAddition *>(index) != nullptr;
  bool minus = dynamic_cast<DzSubtraction *>(index) != nullptr;
  DzExpression *var = plus || minus ? index->left : index;
  double c = 0.0;
  if ((plus || minus) &&
      (index->right == nullptr || !index->right->fixednumber(c)))
    return;
  indexvar = dynamic_cast<DzVariableRef *>(var);
  if (indexvar != nullptr && indexvar->index != nullptr)
    indexvar = nullptr;
  indexsum = indexvar != nullptr && (plus || minus);
  indexoffset = minus ? -c : c;
}

// Inline into its callers, which all lie here: every element read or
// store by a computed index comes this way.
[[gnu::always_inline]] inline int DzVariableRef::evalkey(DzValueHolder &ep,
                                                         uint32_t &k) {
  double d;
  int st;
  DzVariable *iv;
  if (indexvar != nullptr && !indexsum &&
      (iv = indexvar->target()) != nullptr) {
    // a plain variable: its number alone, else its value as a read gives
    // it
    if (iv->cell.state == VS_NUMBER) {
      d = iv->cell.number;
      st = NR_NUMBER;
    } else {
      iv->fetch(ep, false);
      st = NR_HOLDER;
    }
  } else if (keyathand(ep, k)) {
    return KEY_WHOLE;
  } else {
    // an index that gives no number alone (a text, a concatenation) is
    // evaluated for its text, without evalnumber's way to eval
    st = !indexnumber ? (index->eval(ep) ? NR_HOLDER : NR_ERROR)
                      : index->evalnumber(ep, d);
  }
  if (st == NR_ERROR) {
    Dzexecerrors.addexecerror(EE_VARREF_INDEX, line, column);
    return KEY_ERROR;
  }
  if (st == NR_NUMBER) {
    if (ep.writesdigits(d, k))
      return KEY_WHOLE;
    ep.setnumber(d);
  }
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  else if (ep.state == VS_NONE || ep.state == VS_ARRAY)
    ep.setempty();
  return KEY_TEXT;
}

bool DzVariableRef::evalindex(DzValueHolder &ep) {
  uint32_t k;
  int ks = evalkey(ep, k);
  if (ks == KEY_WHOLE) {
    ep.setnumber((double)k);
    ep.numbertostring();
  }
  return ks != KEY_ERROR;
}

// Reads the element of v that the node's index names: a number alone as
// evalnumber gives it (with d set), else into the holder. The index of a
// whole number finds its element by its digits, without a holder's text.
[[gnu::noinline]] static int readelement(DzVariableRef *node, DzVariable *v,
                                         DzValueHolder &ep, double *d) {
  uint32_t k;
  int ks = node->evalkey(ep, k);
  if (ks == DzVariableRef::KEY_ERROR)
    return NR_ERROR;
  if (ks == DzVariableRef::KEY_TEXT) {
    node->lastelement = v->fetchkeyed(ep);
    return NR_HOLDER;
  }
  const DzArrayElement *e = v->numberelement(k);
  node->lastelement = e;
  if (d != nullptr && e != nullptr && e->value.state == VS_NUMBER) {
    *d = e->value.number;
    return NR_NUMBER;
  }
  DzVariable::fetchelement(ep, e);
  return NR_HOLDER;
}

bool DzVariableRef::eval(DzValueHolder &ep) {
  DzVariable *v = target();
  if (v == nullptr)
    return false;
  if (index == nullptr)
    return v->fetch(ep, false) != 0;
  return readelement(this, v, ep, nullptr) != NR_ERROR;
}

int DzVariableRef::evalnumber(DzValueHolder &ep, double &d) {
  DzVariable *v = target();
  if (v == nullptr)
    return NR_ERROR;
  if (index != nullptr) {
    // a number at an index at hand (A[j] of a loop) without a frame
    uint32_t k;
    const DzArrayElement *e;
    if (keyathand(ep, k) && (e = v->numberelement(k)) != nullptr &&
        e->value.state == VS_NUMBER) {
      d = e->value.number;
      return NR_NUMBER;
    }
    return readelement(this, v, ep, &d);
  }
  if (v->cell.state == VS_NUMBER) {
    d = v->cell.number;
    return NR_NUMBER;
  }
  return v->fetch(ep, false) != 0 ? NR_HOLDER : NR_ERROR;
}

// evaloperand's way for a value that is not a number at hand; apart, so
// that the common read saves no registers.
[[gnu::noinline]] static int operandslow(DzVariableRef *node, DzValueHolder &ep,
                                         double &d) {
  return node->DzVariableRef::evalnumber(ep, d);
}

int DzVariableRef::evaloperand(DzValueHolder &ep, double &d) {
  if (DzVariableRef::peeknumber(d))
    return NR_NUMBER;
  return operandslow(this, ep, d);
}

bool DzVariableRef::peeknumber(double &d) { return peeknumberhere(d); }

bool DzVariableRef::peektext(DzValueHolder &, DzSlice &s) {
  return peektexthere(s);
}

DzVariable *DzVariableRef::getvar() {
  return index == nullptr ? target() : nullptr;
}

// Stores into the element of v that the node's index names; an index of
// a whole number finds an element there by its digits and stores into it
// without the general path. Never inlined: its holder would otherwise
// weigh on every plain store.
[[gnu::noinline]] static bool setelement(DzVariableRef *node, DzVariable *v,
                                         DzValueHolder &ep, bool append) {
  uint32_t k;
  // an index at hand needs no holder of its own
  if (!node->keyathand(ep, k)) {
    DzValueHolder kv;
    kv.copycontext(ep);
    int ks = node->evalkey(kv, k);
    if (ks == DzVariableRef::KEY_ERROR)
      return false;
    if (ks == DzVariableRef::KEY_TEXT)
      return v->set(ep, kv.text, true, true, append) != 0;
  }
  DzArrayElement *e = append ? nullptr : v->numberelement(k);
  if (e != nullptr && v->setelementplain(e, ep))
    return true;
  return v->set(ep, DzNumberKey(k).text(), true, true, append) != 0;
}

bool DzVariableRef::set(DzValueHolder &ep, bool append) {
  DzVariable *v = target();
  if (v == nullptr)
    return false;
  // The element store lives apart, so that this common path builds no
  // holder.
  if (index != nullptr)
    return setelement(this, v, ep, append);
  return v->set(ep, DzSlice(), false, true, append) != 0;
}

bool DzVariableRef::remove(DzValueHolder &ep) {
  DzVariable *v = target();
  if (v == nullptr)
    return false;
  if (index == nullptr) {
    v->remove(ep, false);
    return true;
  }
  if (!evalindex(ep))
    return false;
  v->remove(ep, true);
  return true;
}

bool DzVariableRef::setsliceslow(DzSlice s) {
  DzVariable *v = target();
  if (v == nullptr)
    return false;
  v->clear(true);
  if (s.len == 0)
    return true;
  // the cell borrows the repeated text: it owns no buffer meanwhile, so
  // that the later turns take the inline way
  v->cell.text = s;
  v->cell.state = VS_STRING;
  return true;
}

void DzVariableRef::clear() {
  DzVariable *v = target();
  if (v != nullptr)
    v->clear(true);
}

void DzVariableRef::clearifunset() {
  DzVariable *v = target();
  if (v == nullptr || v->cell.state != VS_STRING)
    return;
  if (v->cell.text.len != v->getname().len)
    return;
  v->closegap();
  DzSlice t = v->cell.text, n = v->getname();
  if (t.len == 0 || strncasecmp(t.ptr, n.ptr, t.len) == 0)
    v->clear(true);
}
