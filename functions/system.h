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

extern const DzFunctionTable Dzsystemfunctions;

#endif
