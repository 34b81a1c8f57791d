// Commands that reach other programs: launch starts a program (or opens a
// document with one); request asks a part of the Apple event being handled
// or has another program evaluate an expression; reply answers the Apple
// event being handled.
#ifndef DZ_COMMANDS_PROGRAMS_H
#define DZ_COMMANDS_PROGRAMS_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzExpression;
class DzVariableRef;

// Errors of these commands.
enum : uint16_t {
  PE_LAUNCH = 212,
  PE_REPLY_DATA = 343,
  PE_REPLY_KEYWORD = 344,
  PE_REQUEST_KEYWORD = 345,
  PE_REQUEST_EXPRESSION = 346,
  PE_REQUEST_NOITEM = 347,
  PE_REQUEST_ITEM = 348,
  EE_LAUNCH = 280,
  EE_LAUNCH_SECURE = 369,
  EE_REPLY_KEYWORD = 503,
  EE_REPLY_DATA = 504,
  EE_REQUEST_KEYWORD = 505,
  EE_REQUEST_EXPRESSION = 506,
  EE_REQUEST_PROGRAM = 507,
  EE_REQUEST_SECURE = 508,
};

// launch application, or launch document with application.
class DzLaunch : public DzStatement {
public:
  ~DzLaunch() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzExpression *document = nullptr;
  DzExpression *application = nullptr;
};

// reply [error] data [with [keyword] keyword]
class DzReply : public DzStatement {
public:
  ~DzReply() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzExpression *data = nullptr;
  DzExpression *keyword = nullptr;
  bool iserror = false;
};

// request appleEvent item [with keyword], or request expression from
// program: the answer goes into it.
class DzRequest : public DzStatement {
public:
  ~DzRequest() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzExpression *expression = nullptr;
  DzExpression *program = nullptr;  // the keyword, in the Apple event form
  DzVariableRef *it = nullptr;
  uint16_t aeitem = 0;  // 0: the program form
};

extern const DzStatementTable Dzprogramstatements;

#endif
