/*
 * Defines the one slot of each service, and the default wait, which sleeps and reports no abort.
 */
#include "platform/services.h"

#include "platform/sysservices.h"

DzService<DzResultService> Dzresultservice;
DzService<DzSignalService> Dzsignalservice;
DzService<DzWaitService> Dzwaitservice;
DzService<DzPollService> Dzpollservice;
DzService<DzSerialService> Dzserialservice;

bool DzWaitService::wait(double seconds, bool dispatch) {
  sys_sleep(seconds);
  return false;
}
