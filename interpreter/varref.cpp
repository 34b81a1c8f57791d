#include "interpreter/varref.h"

#include <strings.h>

#include "interpreter/errorlist.h"
#include "interpreter/handler.h"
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
  return PS_NORMAL;
}

bool DzVariableRef::evalindex(DzValueHolder &ep) {
  if (!index->eval(ep)) {
    Dzexecerrors.addexecerror(EE_VARREF_INDEX, line, column);
    return false;
  }
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  else if (ep.state == VS_NONE || ep.state == VS_ARRAY)
    ep.setempty();
  return true;
}

bool DzVariableRef::eval(DzValueHolder &ep) {
  DzVariable *v = target();
  if (v == nullptr)
    return false;
  if (index == nullptr)
    return v->fetch(ep, false) != 0;
  if (!evalindex(ep))
    return false;
  return v->fetch(ep, true) != 0;
}

int DzVariableRef::evalnumber(DzValueHolder &ep, double &d) {
  if (index != nullptr)
    return eval(ep) ? NR_HOLDER : NR_ERROR;
  DzVariable *v = target();
  if (v == nullptr)
    return NR_ERROR;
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

// Stores into the element of v that the node's index names. Never
// inlined: its holder would otherwise weigh on every plain store.
[[gnu::noinline]] static bool setelement(DzVariableRef *node, DzVariable *v,
                                         DzValueHolder &ep, bool append) {
  DzValueHolder kv;
  kv.copycontext(ep);
  if (!node->evalindex(kv))
    return false;
  return v->set(ep, kv.text, true, true, append) != 0;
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
