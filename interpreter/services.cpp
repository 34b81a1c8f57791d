#include "interpreter/services.h"

#include <cmath>

#include "interpreter/handlerlist.h"
#include "interpreter/variable.h"

DzService<DzHandlerService> Dzhandlerservice;
DzService<DzCommandCallService> Dzcommandcallservice;
DzService<DzMessagePathService> Dzmessagepathservice;
DzService<DzDebuggerService> Dzdebuggerservice;
DzService<DzMessageBoxService> Dzmessageboxservice;
DzService<DzDateService> Dzdateservice;
DzService<DzColorService> Dzcolorservice;
DzService<DzProcessService> Dzprocessservice;
DzService<DzSocketService> Dzsocketservice;
DzService<DzPrinterService> Dzprinterservice;
DzService<DzClipboardService> Dzclipboardservice;

double DzSocketService::check(double now) { return HUGE_VAL; }

// Dzscreenservice lives in globalprops.cpp beside its base's answer, which
// needs the display.

bool DzPrinterService::open() {
  Dzresultvar->setstring(DzSlice::fromcstr("can't create printer session"));
  return false;
}
