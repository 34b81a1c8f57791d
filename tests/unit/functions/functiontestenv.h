// Parses and evaluates one function node of a given class over the text
// after its keyword (as in "(x, 2)"), with variables from ExprTestEnv, so
// the nodes can be tested before the node factories know them.
#ifndef DZ_TESTS_FUNCTIONTESTENV_H
#define DZ_TESTS_FUNCTIONTESTENV_H

#include <memory>
#include <string>

#include "../interpreter/exprtestenv.h"

class FunctionTestEnv : public ExprTestEnv {
public:
  // The value as text, or "<parse error>" / "<exec error>" (then the
  // code of the node's own error is in code).
  template <class T>
  std::string call(const std::string &args, bool the = false) {
    code = 0;
    Dzparseerrors.clear();
    Dzexecerrors.clear();
    node.reset();
    text = args;
    sp = std::make_unique<DzScanner>(nullptr, nullptr, text.c_str());
    static int token;
    sp->sethandler(reinterpret_cast<DzHandler *>(&token));
    node = std::make_unique<T>();
    if (node->parse(*sp, the) != PS_NORMAL) {
      code = lastcode(Dzparseerrors);
      return "<parse error>";
    }
    DzValueHolder ep;
    ep.useunicode = useunicode;
    if (!node->eval(ep)) {
      code = firstcode(Dzexecerrors);
      return "<exec error>";
    }
    if (ep.state == VS_ARRAY) {
      array = std::make_unique<DzVariable>(*ep.array);
      return "<array>";
    }
    return astext(ep);
  }

  // The code of the last error line of a list (the node's own code comes
  // after the codes of the parsers it called), 0 when empty.
  static int lastcode(const DzErrorList &list) {
    std::string t = ExprTestEnv::text(list);
    size_t nl = t.rfind('\n');
    return t.empty() ? 0
                     : atoi(t.c_str() + (nl == std::string::npos ? 0 : nl + 1));
  }

  // A variable's text.
  std::string value(const std::string &name) {
    DzValueHolder h;
    var(name).fetch(h, false);
    return astext(h);
  }

  static std::string hex(const std::string &s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    return out;
  }

  int code = 0;
  bool useunicode = false;
  std::unique_ptr<DzVariable> array;  // copy of the last array value

private:
  std::unique_ptr<DzExpression> node;
  std::unique_ptr<DzScanner> sp;
  std::string text;
};

#endif
