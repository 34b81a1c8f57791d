/*
 * Parses the declaration statements and enters their names while the script is being read, so both
 * exec methods have nothing left to do. A shared loop walks the comma-separated names and hands
 * each to a callback, which for local and constant also consumes an optional "=" and value before
 * the loop looks for the next comma. Names go to the scanner's current handler if there is one,
 * otherwise to its handler list.
 */
#include "commands/declarations.h"

#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/varref.h"

// Whether the token just read may name a variable or constant: an
// identifier that is no keyword of the main table and no built-in constant.
static bool isname(const DzScanner &sp, DzCharClass cl) {
  const DzKeywordEntry *te;
  const DzConstantEntry *ce;
  // Both lookups must fail: a hit in either table means the word already has a meaning in
  // expressions.
  return cl == CC_ID && sp.lookup(ST_FACTOR, te) != PS_NORMAL &&
         sp.findconstant(ce) != PS_NORMAL;
}

// Reads the names of a declaration, separated by commas, to the end of the
// statement and hands each to declare, which answers PS_ERROR after its
// own error. A token that is no name records nameerror, a bad separator
// error 399.
template <typename Declare>
static DzParseStatus parsenames(DzScanner &sp, uint16_t nameerror,
                                Declare declare) {
  for (;;) {
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    // The end is accepted here too, so a declaration without names and one with a trailing comma,
    // such as "local a,", both parse.
    if (st == PS_EOL || st == PS_EOF)
      return PS_NORMAL;
    if (st != PS_NORMAL || !isname(sp, cl)) {
      Dzparseerrors.adderror(nameerror, sp);
      return PS_ERROR;
    }
    // The callback may read further tokens, so the separator is fetched only after it returns.
    if (declare(sp.gettoken()) != PS_NORMAL)
      return PS_ERROR;
    st = sp.next(cl);
    if (st == PS_EOL || st == PS_EOF)
      return PS_NORMAL;
    if (st != PS_NORMAL || cl != CC_COMMA) {
      Dzparseerrors.adderror(PE_LIST_SCAN, sp);
      return PS_ERROR;
    }
  }
}

DzParseStatus DzGlobal::parse(DzScanner &sp) {
  initpoint(sp);
  return parsenames(sp, PE_GLOBAL_NAME, [&sp](DzSlice name) {
    if (sp.gethandler() != nullptr)
      sp.gethandler()->newglobal(name);
    else if (sp.gethlist() != nullptr)
      sp.gethlist()->newglobal(name);
    return PS_NORMAL;
  });
}

DzExecStatus DzGlobal::exec(DzValueHolder &) { return ES_NORMAL; }

// Whether the name is declared at this level already.
static bool declared(DzScanner &sp, DzSlice name, bool constant) {
  DzHandler *h = sp.gethandler();
  DzHandlerList *hl = sp.gethlist();
  // This start value makes the answer false when there is neither a handler nor a handler list.
  DzParseStatus st = PS_NO_MATCH;
  if (constant) {
    DzExpression *node = nullptr;
    if (h != nullptr)
      st = h->findconstant(name, &node);
    else if (hl != nullptr)
      st = hl->findconstant(name, &node);
    // Only the status matters here; the node handed back belongs to this function and is freed.
    delete node;
  } else {
    DzVariableRef *ref = nullptr;
    if (h != nullptr)
      st = h->findvar(name, &ref);
    else if (hl != nullptr)
      st = hl->findvar(name, &ref);
    delete ref;
  }
  return st == PS_NORMAL;
}

// Reads the initial value after "=": PS_NORMAL with the value, PS_ERROR
// after the declaration's error.
static DzParseStatus initialvalue(DzScanner &sp, uint16_t errcode,
                                  DzSlice &value) {
  DzCharClass cl;
  if (sp.next(cl) != PS_NORMAL) {
    Dzparseerrors.adderror(errcode, sp);
    return PS_ERROR;
  }
  if (cl == CC_MINUS) {
    // Kept before the next read replaces the token. The value then runs from the minus sign to the
    // end of the number: for "-12" the number starts at start + 1 with length 2, giving a slice of
    // 3 characters.
    const char *start = sp.gettoken().ptr;
    if (sp.next(cl) != PS_NORMAL || cl != CC_NUMBER) {
      Dzparseerrors.adderror(errcode, sp);
      return PS_ERROR;
    }
    const DzSlice &num = sp.gettoken();
    value = DzSlice(start, (uint32_t)(num.ptr + num.len - start));
    return PS_NORMAL;
  }
  // With explicit variables on, an unquoted word is refused as a value; otherwise whatever token
  // follows is taken as it stands.
  if (Dzexplicitvariables && cl != CC_QUOTE && cl != CC_NUMBER) {
    Dzparseerrors.adderror(errcode, sp);
    return PS_ERROR;
  }
  value = sp.gettoken();
  return PS_NORMAL;
}

DzParseStatus DzDeclaration::parse(DzScanner &sp) {
  initpoint(sp);
  return parsenames(sp, PE_LOCAL_NAME, [this, &sp](DzSlice name) {
    // Checked before any value is read, while the name is still the current token.
    if (declared(sp, name, constant != 0) ||
        (Dzexplicitvariables && handler_find_global(name, false) != nullptr)) {
      Dzparseerrors.adderror(PE_LOCAL_DECLARED, sp);
      return PS_ERROR;
    }
    DzSlice value;
    bool given = false;
    DzCharClass cl;
    DzParseStatus st = sp.next(cl);
    if (st == PS_NORMAL && cl == CC_OPERATOR && sp.gettoken().len == 1 &&
        sp.gettoken().ptr[0] == '=') {
      if (initialvalue(sp, constant ? PE_CONSTANT_VALUE : PE_LOCAL_VALUE,
                       value) != PS_NORMAL)
        return PS_ERROR;
      given = true;
    } else {
      if (st == PS_ERROR)
        return PS_ERROR;
      // The token belongs to the loop in parsenames: in "local a, b" the comma read here must be
      // put back or it would not be found as separator. At the end of the statement no token was
      // read, so nothing goes back.
      if (st == PS_NORMAL)
        sp.backup();
      if (constant) {
        Dzparseerrors.adderror(PE_CONSTANT_NO_EQUAL, sp);
        return PS_ERROR;
      }
    }
    DzHandler *h = sp.gethandler();
    DzHandlerList *hl = sp.gethlist();
    if (constant) {
      if (h != nullptr)
        h->newconstant(name, value);
      else if (hl != nullptr)
        hl->newconstant(name, value);
    } else {
      DzVariableRef *ref = nullptr;
      // Starting from PS_ERROR makes a local fail when there is nowhere to enter it.
      DzParseStatus made = PS_ERROR;
      if (h != nullptr)
        made = h->newvar(name, value, &ref);
      else if (hl != nullptr)
        made = hl->newvar(name, value, &ref, given);
      delete ref;
      if (made != PS_NORMAL) {
        Dzparseerrors.adderror(PE_LOCAL_NAME, sp);
        return PS_ERROR;
      }
    }
    return PS_NORMAL;
  });
}

DzExecStatus DzDeclaration::exec(DzValueHolder &) { return ES_NORMAL; }
