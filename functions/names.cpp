#include "functions/names.h"

#include <cstring>
#include <string>

#include "interpreter/charsets.h"
#include "interpreter/errorlist.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/clipboard.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/fonts.h"
#include "objects/object.h"

// ---- The language's own names ------------------------------------------------

static bool evalcommandnames(DzRowFunction &, DzValueHolder &ep) {
  scr_listcommands(ep);
  return true;
}

static bool evalconstantnames(DzRowFunction &, DzValueHolder &ep) {
  scr_listconstants(ep);
  return true;
}

static bool evalfunctionnames(DzRowFunction &, DzValueHolder &ep) {
  scr_listkeywords(ep, TT_FUNCTION);
  return true;
}

// A declared global that never got a value has an empty cell and no
// buffer.
static bool hasvalue(const DzVariable &v) {
  const DzValueCell &c = v.cell;
  bool empty = c.state == VS_NONE ||
               ((c.state == VS_STRING) && c.text.len == 0);
  return !empty || c.buffer != nullptr;
}

// The globals that hold a value, separated by commas.
static bool evalglobalnames(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  bool first = true;
  for (DzVariable *v = Dzglobals; v != nullptr; v = v->next) {
    if (!hasvalue(*v))
      continue;
    ep.append(v->getname(), SEP_COMMA, first);
    first = false;
  }
  return true;
}

// The long ids of the objects in the front or back script list, one a
// line, skipping removed entries.
template <bool front>
static bool evalinsertedscripts(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  DzScriptnode *head = front ? Dzfrontscripts : Dzbackscripts;
  if (head == nullptr)
    return true;
  std::string out;
  bool first = true;
  DzScriptnode *node = head;
  do {
    if (!node->removed && node->object != nullptr) {
      DzValueHolder id;
      id.copycontext(ep);
      node->object->getlongid(id);
      if (!first)
        out += '\n';
      out += util_holder_text(id);
      first = false;
    }
    node = static_cast<DzScriptnode *>(node->getnext());
  } while (node != head);
  ep.copystring(out.data(), (uint32_t)out.size());
  return true;
}

// ---- keys and extents ------------------------------------------------------

DzKeys::~DzKeys() { delete source; }

DzParseStatus DzKeys::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  bool paren = !the && sp.skip(ST_FACTOR, TT_LPAREN, 0) == PS_NORMAL;
  if (!paren && sp.skip(ST_FACTOR, TT_OF, 0) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_KEYS_OF, sp);
    return PS_ERROR;
  }
  if (sp.skip(ST_FACTOR, TT_THE, 0) == PS_NORMAL) {
    if (sp.skip(ST_FACTOR, TT_PROPERTY, P_CLIPBOARDDATA) == PS_NORMAL)
      which = P_CLIPBOARDDATA;
    else if (sp.skip(ST_FACTOR, TT_PROPERTY, P_DRAGDATA) == PS_NORMAL)
      which = P_DRAGDATA;
    else {
      Dzparseerrors.adderror(PE_KEYS, sp);
      return PS_ERROR;
    }
  } else if (scr_parseexp(sp, true, false, source) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_KEYS, sp);
    return PS_ERROR;
  }
  if (paren)
    sp.skip(ST_FACTOR, TT_RPAREN, 0);
  return PS_NORMAL;
}

bool DzKeys::eval(DzValueHolder &ep) {
  if (source == nullptr) {
    // the types the clipboard or the drag data hold
    ep.setempty();
    (which == P_DRAGDATA ? Dzdragdata : Dzclipboarddata).gettypenames(ep);
    return true;
  }
  DzVariable *v = source->getvar();
  if (v == nullptr) {
    Dzexecerrors.addexecerror(EE_KEYS, line, column);
    return false;
  }
  ep.setempty();
  if (v->isarray())
    v->getkeys(ep);
  return true;
}

// The number of lines of an array's keys, kept with the array while no key
// is empty or holds a line feed: "the number of lines of the keys of A" in
// a loop does not make the keys each time.
bool DzKeys::peeklines(uint64_t &n) {
  DzVariable *v = source != nullptr ? source->getvar() : nullptr;
  return v != nullptr && v->keylines(n);
}

DzVariable *DzKeys::keysource() {
  return source != nullptr ? source->getvar() : nullptr;
}

static bool extents(DzRowFunction &node, DzValueHolder &ep) {
  DzVariable *v = node.params[0]->getvar();
  if (v == nullptr)
    return fn_execfail(node, EE_EXTENTS);
  ep.setempty();
  if (v->isarray())
    v->getextents(ep);
  return true;
}

// ---- Fonts ---------------------------------------------------------------------

// Runs a request on the root object's font list (on a passing one before
// start-up made the root object).
template <class Request> static void withfontlist(Request request) {
  if (Dzdispatcher != nullptr) {
    request(Dzdispatcher->getfontlist());
  } else {
    DzFontList fonts;
    request(fonts);
  }
}

// The font functions ask the platform's font list; until fonts exist it
// holds no family (fontNames and fontSizes are empty).
static bool evalfontnames(DzRowFunction &node, DzValueHolder &ep) {
  // The parameter is evaluated for its errors; the list ignores it.
  if (node.params[0] != nullptr && !node.params[0]->eval(ep))
    return fn_execfail(node, EE_FONTNAMES);
  ep.setempty();
  withfontlist([&](DzFontList &fonts) { fonts.getfontnames(ep); });
  return true;
}

static bool fontsizes(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_FONTSIZES);
  std::string family = util_holder_text(ep);
  ep.setempty();
  withfontlist(
      [&](DzFontList &fonts) { fonts.getfontsizes(family.c_str(), ep); });
  return true;
}

static bool fontstyles(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *fontname = node.params[0], *fontsize = node.params[1];
  if (!fontname->eval(ep))
    return fn_execfail(node, EE_FONTSTYLES_NAME);
  uint16_t size = 0;
  if (!fontsize->eval(ep) ||
      !ep.getuint16(size, line, column, EE_FONTSTYLES_SIZE))
    return false;
  // Every font offers the same four styles at every size.
  withfontlist([&](DzFontList &fonts) { fonts.getfontstyles(ep); });
  return true;
}

static bool fontlanguage(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_FONTSIZES);
  std::string family = util_holder_text(ep);
  uint16_t charset = Dzscreen->getfontlanguage(family.c_str());
  const char *language = util_charset_to_language(charset);
  ep.setempty();
  if (language != nullptr)
    ep.copystring(language, (uint32_t)strlen(language));
  return true;
}

// {parse error, fewest, most, "the" form, error at the token, evaluator}
static const DzFunctionDef extentsdef = {PE_EXTENTS, 1,    1,
                                         FF_FACTOR,  true, extents};
static const DzFunctionDef fontsizesdef = {PE_FONTSIZES, 1,    1,
                                           FF_FACTOR,    true, fontsizes};
static const DzFunctionDef fontstylesdef = {PE_FONTSTYLES, 2,    2,
                                            FF_LIST,       true, fontstyles};
static const DzFunctionDef fontlanguagedef = {PE_FONTSIZES, 1,    1,
                                              FF_FACTOR,    true, fontlanguage};

static const DzFunctionDef fontnamesdef = {PE_FONTNAMES, 0,    1,
                                           FF_BARE,      true, evalfontnames};
template <bool front>
const DzFunctionDef
    insertedscriptsdef = fn_noparams(evalinsertedscripts<front>);

// ---- Factory rows ------------------------------------------------------------

static const DzFunctionDef commandnamesdef = fn_noparams(evalcommandnames);
static const DzFunctionDef constantnamesdef = fn_noparams(evalconstantnames);
static const DzFunctionDef functionnamesdef = fn_noparams(evalfunctionnames);
static const DzFunctionDef globalnamesdef = fn_noparams(evalglobalnames);

static const DzFunctionRow rows[] = {
    {F_BACKSCRIPTS, fn_makerow<insertedscriptsdef<false>>},
    {F_COMMANDNAMES, fn_makerow<commandnamesdef>},
    {F_CONSTANTNAMES, fn_makerow<constantnamesdef>},
    {F_EXTENTS, fn_makerow<extentsdef>},
    {F_FONTLANGUAGE, fn_makerow<fontlanguagedef>},
    {F_FONTNAMES, fn_makerow<fontnamesdef>},
    {F_FONTSIZES, fn_makerow<fontsizesdef>},
    {F_FONTSTYLES, fn_makerow<fontstylesdef>},
    {F_FRONTSCRIPTS, fn_makerow<insertedscriptsdef<true>>},
    {F_FUNCTIONNAMES, fn_makerow<functionnamesdef>},
    {F_GLOBALNAMES, fn_makerow<globalnamesdef>},
    {F_KEYS, factory_makefunction<DzKeys>},
};
const DzFunctionTable Dznamefunctions = {rows, sizeof rows / sizeof rows[0]};
