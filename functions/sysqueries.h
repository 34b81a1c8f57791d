// Functions that answer questions about the running engine and the
// machine: the clipboard's kind, free disk space and memory, the mounted
// volumes and serial drivers, the files and folders of the current folder,
// how the engine runs, whether an object exists, whether the user
// interrupted, the build number, the media stand-ins; flushEvents discards
// pending events.
#ifndef DZ_FUNCTIONS_SYSQUERIES_H
#define DZ_FUNCTIONS_SYSQUERIES_H
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"
#include <cstdint>
#include <string>

// Errors of these functions.
enum : uint16_t {
  PE_DRIVERNAMES = 91,
  PE_DRIVES = 92,
  PE_FLUSHEVENTS = 135,
  PE_HASMEMORY = 177,
  EE_DRIVERNAMES = 177,
  EE_DRIVES = 178,
  EE_FILES_SECURE = 205,
  EE_FLUSHEVENTS = 212,
  EE_HASMEMORY = 244,
};

// Memory the system can still give (MemAvailable of /proc/meminfo), in
// bytes; 0 when it cannot be read.
double sys_availablememory();
// Mount points of the mounted file systems, one a line, in mount order.
std::string sys_getdrives();
// The serial devices as "name,/dev/name,/dev/name", one a line.
std::string sys_getdrivernames();

// The whole text of the parameter names one event kind ("all",
// "mousedown" ...) whose pending events the display discards.
class DzFlushEvents : public DzFunction {
public:
  ~DzFlushEvents() override;
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
  DzExpression *param = nullptr;
};

extern const DzFunctionTable Dzsysqueryfunctions;

#endif
