// A tiny stand-in for a running handler, so expression tests can parse and
// evaluate text with variables before handlers exist: names resolve to
// variables of a table, unknown names become variables holding their own
// name, and user function calls echo their parameters as the result.
#ifndef DZ_TESTS_EXPRTESTENV_H
#define DZ_TESTS_EXPRTESTENV_H

#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

class ExprTestEnv {
public:
  ExprTestEnv() {
    current = this;
    Dzparseerrors.clear();
    Dzexecerrors.clear();
    expression_reset_globals();
    resetservices();
    Dzhandlerservice.install(&names);
    Dzmessagepathservice.install(&calls);
  }
  ~ExprTestEnv() {
    resetservices();
    expression_reset_globals();
    current = nullptr;
  }

  // The variable of that name, made empty when absent.
  DzVariable &var(const std::string &name) {
    std::string key = lower(name);
    auto it = vars.find(key);
    if (it == vars.end()) {
      auto v = std::make_unique<DzVariable>(
          DzSlice(name.data(), (uint32_t)name.size()), true);
      it = vars.emplace(key, std::move(v)).first;
    }
    return *it->second;
  }
  void setvar(const std::string &name, const std::string &value) {
    var(name).setstring(DzSlice(value.data(), (uint32_t)value.size()));
  }

  // Parses text as one expression in the fake handler; PS_NORMAL or
  // PS_ERROR. The tree is kept for eval.
  DzParseStatus parse(const std::string &text, bool lists = false) {
    source = text;
    tree.reset();
    scanner = std::make_unique<DzScanner>(nullptr, nullptr, source.c_str());
    scanner->sethandler(fakehandler());
    DzExpression *root = nullptr;
    DzParseStatus st = scr_parseexp(*scanner, false, lists, root);
    tree.reset(root);
    return st;
  }

  // Parses and evaluates; the value as text (numbers formatted, arrays
  // "<array>"), or "<parse error>" / "<exec error>".
  std::string eval(const std::string &text, bool lists = false) {
    if (parse(text, lists) != PS_NORMAL)
      return "<parse error>";
    DzValueHolder ep;
    if (!tree || !tree->eval(ep))
      return "<exec error>";
    return astext(ep);
  }

  static std::string astext(DzValueHolder &ep) {
    if (ep.state == VS_ARRAY)
      return "<array>";
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    if (ep.state == VS_NONE)
      return "";
    return std::string(ep.text.ptr ? ep.text.ptr : "", ep.text.len);
  }

  // The code of the first error line of a list, 0 when empty.
  static int firstcode(const DzErrorList &list) {
    DzSlice t = list.gettext();
    return t.len == 0 ? 0 : atoi(std::string(t.ptr, t.len).c_str());
  }
  static std::string text(const DzErrorList &list) {
    DzSlice t = list.gettext();
    return std::string(t.ptr ? t.ptr : "", t.len);
  }

  std::map<std::string, std::unique_ptr<DzVariable>> vars;
  std::unique_ptr<DzExpression> tree;
  std::unique_ptr<DzScanner> scanner;
  std::string source;
  std::string lastcall;  // name and parameter values of the last call
  bool refuse = false;   // calls are not handled

private:
  static std::string lower(std::string s) {
    for (char &c : s)
      c = (char)tolower((unsigned char)c);
    return s;
  }
  static DzHandler *fakehandler() {
    static int token;
    return reinterpret_cast<DzHandler *>(&token);
  }
  static DzParseStatus findvar(DzHandler *, DzSlice name, DzVariableRef **out) {
    std::string key = lower(std::string(name.ptr, name.len));
    auto it = current->vars.find(key);
    if (it == current->vars.end())
      return PS_NO_MATCH;
    *out = new DzVariableRef(it->second.get());
    return PS_NORMAL;
  }
  static DzParseStatus newvar(DzHandler *, DzSlice name, DzSlice init,
                              DzVariableRef **out) {
    DzVariable &v = current->var(std::string(name.ptr, name.len));
    if (init.len != 0)
      v.setstring(init);
    *out = new DzVariableRef(&v);
    return PS_NORMAL;
  }
  static DzExecStatus call(DzValueHolder &ep, DzObject *, uint8_t kind,
                           DzSlice name, DzParameter *params) {
    if (current->refuse)
      return ES_NOT_HANDLED;
    std::string s(name.ptr, name.len);
    for (DzParameter *p = params; p != nullptr; p = p->next) {
      DzValueHolder pv;
      if (!p->eval(pv))
        return ES_ERROR;
      s += "|" + astext(pv);
    }
    current->lastcall = s;
    Dzresultvar->setstring(
        DzSlice(current->lastcall.data(), (uint32_t)current->lastcall.size()));
    return ES_NORMAL;
  }

  // Only the doubles below serve while the environment lives.
  static void resetservices() {
    Dzhandlerservice.reset();
    Dzmessagepathservice.reset();
    Dzdebuggerservice.reset();
    Dzdateservice.reset();
    Dzcolorservice.reset();
    Dzprocessservice.reset();
  }
  struct Names : DzHandlerService {
    DzParseStatus findvar(DzHandler *h, DzSlice name,
                          DzVariableRef **out) override {
      return ExprTestEnv::findvar(h, name, out);
    }
    DzParseStatus newvar(DzHandler *h, DzSlice name, DzSlice init,
                         DzVariableRef **out) override {
      return ExprTestEnv::newvar(h, name, init, out);
    }
  };
  struct Calls : DzMessagePathService {
    DzExecStatus call(DzValueHolder &ep, DzObject *obj, uint8_t kind,
                      DzSlice name, DzParameter *params,
                      DzCallCache *) override {
      return ExprTestEnv::call(ep, obj, kind, name, params);
    }
  };
  Names names;
  Calls calls;

  static inline ExprTestEnv *current = nullptr;
};

#endif
