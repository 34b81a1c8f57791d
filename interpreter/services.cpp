#include "interpreter/services.h"

#include <cmath>

#include "interpreter/handlerlist.h"
#include "interpreter/statement.h"

DzService<DzHandlerService> Dzhandlerservice;
DzService<DzCommandCallService> Dzcommandcallservice;
DzService<DzMessagePathService> Dzmessagepathservice;
DzService<DzDebuggerService> Dzdebuggerservice;
DzService<DzMessageBoxService> Dzmessageboxservice;
DzService<DzDateService> Dzdateservice;
DzService<DzColorService> Dzcolorservice;
DzService<DzProcessService> Dzprocessservice;
DzService<DzSocketService> Dzsocketservice;
DzService<DzClipboardService> Dzclipboardservice;

double DzSocketService::check(double now) { return HUGE_VAL; }

DzRunStop DzCommandCallService::runstatements(DzStatement *s,
                                              DzValueHolder &vh) {
  return {nullptr, ES_NOT_HANDLED};
}

// Dzscreenservice lives in globalprops.cpp beside its base's answer, which
// needs the display; so does the printer service, whose inert open sets the
// result (this file stays free of variables, so that the scanner's fuzz
// target can link it alone).
