// The URL commands that hand their work to the scripts: the engine itself
// reads only "file:", "binfile:" and "resfile:" URLs, so load, unload and
// post send "loadURL" (URL, message), "unloadURL" (URL) and "postURL"
// (data, URL) to the object whose handler runs; post then puts the URL
// result that the handler left into it.
//   load [url] <url> [with [message] <message>]
//   unload [url] <url>
//   post <data> to [url] <url>
#ifndef DZ_COMMANDS_URLCOMMANDS_H
#define DZ_COMMANDS_URLCOMMANDS_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

enum : uint16_t {
  PE_LOAD_URL = 216,
  PE_LOAD_MESSAGE = 217,
  PE_POST_DATA = 282,
  PE_POST_TO = 283,
  PE_POST_URL = 284,
  PE_UNLOAD_URL = 433,
  EE_LOAD_URL = 288,
  EE_LOAD_MESSAGE = 289,
  EE_POST_URL = 398,
  EE_POST_DATA = 399,
  EE_UNLOAD_URL = 612,
};

class DzLoad : public DzStatement {
public:
  ~DzLoad() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzExpression *url = nullptr;
  DzExpression *message = nullptr;
};

class DzUnload : public DzStatement {
public:
  ~DzUnload() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzExpression *url = nullptr;
};

class DzPost : public DzStatement {
public:
  ~DzPost() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzExpression *data = nullptr;
  DzExpression *url = nullptr;
  DzVariableRef *it = nullptr;
};

extern const DzStatementTable Dzurlstatements;

#endif
