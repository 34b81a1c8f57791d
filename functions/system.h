// Functions that report the machine, the engine and the outside world:
// platform, processor, machine and system version, version, process id and
// last system error; the open files, processes and sockets; a temporary
// file name; the output of a shell command; the status of a URL as the
// scripts report it; and the media and scripting-language stand-ins of
// this system. The clock functions live with the dates.
#ifndef DZ_FUNCTIONS_SYSTEM_H
#define DZ_FUNCTIONS_SYSTEM_H
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"
#include <string>

class DzSocket;

// Errors of these functions.
enum : uint16_t {
  PE_MCISENDSTRING = 240,
  PE_PEERADDRESS = 271,
  PE_SHELL = 377,
  PE_URLSTATUS = 439,
  EE_MCISENDSTRING = 307,
  EE_PEERADDRESS = 385,
  EE_SHELL_ABORTED = 538,
  EE_SHELL_START = 539,
  EE_SHELL_COMMAND = 540,
  EE_SHELL_SECURE = 541,
  EE_URLSTATUS = 616,
};

// What the system says of itself (from uname and the firmware tables):
// the processor ("x86_64"), the machine's product name ("unknown" when the
// system cannot tell) and the kernel version as dotted digits ("6.1.0").
std::string sys_getprocessor();
std::string sys_getmachine();
std::string sys_getsystemversion();

// The colour names of the engine's table, one per line.
class DzColorNames : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzPlatform : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzProcessor : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzMachine : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzSystemVersion : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzVersion : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzQtVersion : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzProcessId : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzSysError : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
// A new temporary file (made, so the name stays taken) and its path.
class DzTempName : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzOpenFiles : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
// Reaps ended processes whose output was all read, then lists the names.
class DzOpenProcesses : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzOpenProcessIds : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzOpenSockets : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzStackSpace : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzMovie : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzSound : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzAlternateLanguages : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

// Base of the functions of one parameter: shell, peerAddress, urlStatus.
class DzSystemFunction1 : public DzFunction {
public:
  ~DzSystemFunction1() override;
  DzExpression *param = nullptr;
};
// Runs the command through the shell; the value is its output, the result
// its exit status (empty for 0). Refused in secure mode.
class DzShell : public DzSystemFunction1 {
public:
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
};
class DzPeerAddress : public DzSystemFunction1 {
public:
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
};
// Sends "getURLStatus" with the URL; the value is then the result.
class DzUrlStatus : public DzSystemFunction1 {
public:
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
};
// No media-control interface here: the value is the command itself (empty
// for the parameterless "the" form).
class DzMciSendString : public DzSystemFunction1 {
public:
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
};

extern const DzFunctionTable Dzsystemfunctions;

#endif
