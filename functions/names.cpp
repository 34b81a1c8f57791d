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

bool DzCommandNames::eval(DzValueHolder &ep) {
  scr_listcommands(ep);
  return true;
}

bool DzConstantNames::eval(DzValueHolder &ep) {
  scr_listconstants(ep);
  return true;
}

bool DzFunctionNames::eval(DzValueHolder &ep) {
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

bool DzGlobalNames::eval(DzValueHolder &ep) {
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

bool DzInsertedScripts::eval(DzValueHolder &ep) {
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

static bool extents(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *source = node.params[0];
  DzVariable *v = source->getvar();
  if (v == nullptr) {
    Dzexecerrors.addexecerror(EE_EXTENTS, line, column);
    return false;
  }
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

DzFontNames::~DzFontNames() { delete type; }

DzParseStatus DzFontNames::parse(DzScanner &sp, bool the) {
  if (the) {
    initpoint(sp);
    return PS_NORMAL;
  }
  if (get0or1param(sp, type, false) != PS_NORMAL) {
    Dzparseerrors.adderror(PE_FONTNAMES, sp);
    return PS_ERROR;
  }
  return PS_NORMAL;
}

bool DzFontNames::eval(DzValueHolder &ep) {
  // The parameter is evaluated for its errors; the list ignores it.
  if (type != nullptr && !type->eval(ep)) {
    Dzexecerrors.addexecerror(EE_FONTNAMES, line, column);
    return false;
  }
  ep.setempty();
  withfontlist([&](DzFontList &fonts) { fonts.getfontnames(ep); });
  return true;
}

static bool fontsizes(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *fontname = node.params[0];
  if (!fontname->eval(ep)) {
    Dzexecerrors.addexecerror(EE_FONTSIZES, line, column);
    return false;
  }
  std::string family = util_holder_text(ep);
  ep.setempty();
  withfontlist(
      [&](DzFontList &fonts) { fonts.getfontsizes(family.c_str(), ep); });
  return true;
}

static bool fontstyles(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *fontname = node.params[0], *fontsize = node.params[1];
  if (!fontname->eval(ep)) {
    Dzexecerrors.addexecerror(EE_FONTSTYLES_NAME, line, column);
    return false;
  }
  uint16_t size = 0;
  if (!fontsize->eval(ep) ||
      !ep.getuint16(size, line, column, EE_FONTSTYLES_SIZE))
    return false;
  // Every font offers the same four styles at every size.
  withfontlist([&](DzFontList &fonts) { fonts.getfontstyles(ep); });
  return true;
}

static bool fontlanguage(DzRowFunction &node, DzValueHolder &ep) {
  const uint16_t line = node.line, column = node.column;
  DzExpression *fontname = node.params[0];
  if (!fontname->eval(ep)) {
    Dzexecerrors.addexecerror(EE_FONTSIZES, line, column);
    return false;
  }
  std::string family = util_holder_text(ep);
  uint16_t charset = Dzscreen->getfontlanguage(family.c_str());
  const char *language = util_charset_to_language(charset);
  ep.setempty();
  if (language != nullptr)
    ep.copystring(language, (uint32_t)strlen(language));
  return true;
}

// {parse error, fewest, most, "the f of x", error at the token, evaluator}
static const DzFunctionDef extentsdef = {PE_EXTENTS, 1,    1,
                                         TF_FACTOR,  true, extents};
static const DzFunctionDef fontsizesdef = {PE_FONTSIZES, 1,    1,
                                           TF_FACTOR,    true, fontsizes};
static const DzFunctionDef fontstylesdef = {PE_FONTSTYLES, 2,    2,
                                            TF_LIST,       true, fontstyles};
static const DzFunctionDef fontlanguagedef = {PE_FONTSIZES, 1,    1,
                                              TF_FACTOR,    true, fontlanguage};

DzExtents::DzExtents() : DzRowFunction(extentsdef) {}
DzFontSizes::DzFontSizes() : DzRowFunction(fontsizesdef) {}
DzFontStyles::DzFontStyles() : DzRowFunction(fontstylesdef) {}
DzFontLanguage::DzFontLanguage() : DzRowFunction(fontlanguagedef) {}

// ---- Factory rows ------------------------------------------------------------

static const DzFunctionRow rows[] = {
    {F_BACKSCRIPTS, factory_makefunction<DzBackScripts>},
    {F_COMMANDNAMES, factory_makefunction<DzCommandNames>},
    {F_CONSTANTNAMES, factory_makefunction<DzConstantNames>},
    {F_EXTENTS, factory_makefunction<DzExtents>},
    {F_FONTLANGUAGE, factory_makefunction<DzFontLanguage>},
    {F_FONTNAMES, factory_makefunction<DzFontNames>},
    {F_FONTSIZES, factory_makefunction<DzFontSizes>},
    {F_FONTSTYLES, factory_makefunction<DzFontStyles>},
    {F_FRONTSCRIPTS, factory_makefunction<DzFrontScripts>},
    {F_FUNCTIONNAMES, factory_makefunction<DzFunctionNames>},
    {F_GLOBALNAMES, factory_makefunction<DzGlobalNames>},
    {F_KEYS, factory_makefunction<DzKeys>},
};
const DzFunctionTable Dznamefunctions = {rows, sizeof rows / sizeof rows[0]};
