// Fuzz target of the expression parser and the operators: any bytes are
// parsed as one expression inside a stand-in handler (names resolve to a
// small variable table, user function calls echo their parameters) and,
// when the parse succeeds, evaluated. Nothing may crash, hang or touch
// memory outside its buffers, whatever the parse or evaluation reports.
// It links the whole engine library.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/registration.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handlerlist.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "interpreter/varref.h"

namespace {

std::map<std::string, std::unique_ptr<DzVariable>> variables;

DzVariable &lookup(DzSlice name) {
  std::string key(name.ptr, name.len);
  for (char &c : key)
    c = (char)tolower((unsigned char)c);
  // "$" names would change the fuzzer's own environment
  if (!key.empty() && key[0] == '$')
    key[0] = '_';
  auto it = variables.find(key);
  if (it == variables.end())
    it = variables
             .emplace(key, std::make_unique<DzVariable>(
                               DzSlice(key.data(), (uint32_t)key.size()), true))
             .first;
  return *it->second;
}

DzParseStatus findvar(DzHandler *, DzSlice name, DzVariableRef **out) {
  std::string key(name.ptr, name.len);
  if (key.size() % 2 == 1)
    return PS_NO_MATCH;  // some names are unknown, so both paths run
  *out = new DzVariableRef(&lookup(name));
  return PS_NORMAL;
}

DzParseStatus newvar(DzHandler *, DzSlice name, DzSlice init,
                     DzVariableRef **out) {
  DzVariable &v = lookup(name);
  if (init.len != 0)
    v.setstring(init);
  *out = new DzVariableRef(&v);
  return PS_NORMAL;
}

DzExecStatus call(DzValueHolder &ep, DzObject *, uint8_t, DzSlice name,
                  DzParameter *params) {
  std::string s(name.ptr, name.len);
  for (DzParameter *p = params; p != nullptr; p = p->next) {
    DzValueHolder pv;
    pv.copycontext(ep);
    if (!p->eval(pv))
      return ES_ERROR;
    if (pv.state == VS_NUMBER)
      pv.numbertostring();
    if (pv.state == VS_STRING || pv.state == VS_BOTH)
      s.append(pv.text.ptr, pv.text.len);
  }
  Dzresultvar->setstring(DzSlice(s.data(), (uint32_t)s.size()));
  return ES_NORMAL;
}

// The handler and the message path as the functions above.
struct Names : DzHandlerService {
  DzParseStatus findvar(DzHandler *h, DzSlice name,
                        DzVariableRef **out) override {
    return ::findvar(h, name, out);
  }
  DzParseStatus newvar(DzHandler *h, DzSlice name, DzSlice init,
                       DzVariableRef **out) override {
    return ::newvar(h, name, init, out);
  }
} names;
struct Calls : DzMessagePathService {
  DzExecStatus call(DzValueHolder &ep, DzObject *obj, uint8_t kind,
                    DzSlice name, DzParameter *params, DzCallCache *) override {
    return ::call(ep, obj, kind, name, params);
  }
} calls;

}  // namespace

// The layers above the core register their nodes, as the program does.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  engine_register();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 4096)
    return 0;
  Dzhandlerservice.install(&names);
  Dzmessagepathservice.install(&calls);
  uint8_t mode = data[0];
  Dzexplicitvariables = (mode & 1) != 0;

  DzScanner sp(DzSlice((const char *)data + 1, (uint32_t)(size - 1)));
  static int token;
  sp.sethandler(reinterpret_cast<DzHandler *>(&token));
  sp.setescapes((mode & 2) != 0);
  DzExpression *root = nullptr;
  DzParseStatus st = scr_parseexp(sp, (mode & 4) != 0, (mode & 8) != 0, root);
  if (st == PS_NORMAL && root != nullptr) {
    DzValueHolder ep;
    ep.casesensitive = (mode & 16) != 0;
    ep.convertoctals = (mode & 32) != 0;
    if (root->eval(ep) && ep.state == VS_NUMBER)
      ep.numbertostring();
    // a second run over the same tree must behave alike
    DzValueHolder again;
    root->eval(again);
  }
  delete root;
  Dzparseerrors.clear();
  Dzexecerrors.clear();
  Dzerrorlock = 0;
  if (variables.size() > 256)
    variables.clear();
  return 0;
}
