#include "objects/services.h"

#include "objects/dispatch.h"
#include "objects/object.h"

DzService<DzStackService> Dzstackservice;
DzService<DzMenuService> Dzmenuservice;
DzService<DzStackImportService> Dzstackimportservice;
DzService<DzDrawService> Dzdrawservice;
DzService<DzImageScaleService> Dzimagescaleservice;
DzService<DzImageService> Dzimageservice;
DzService<DzFieldTextService> Dzfieldtextservice;

uint16_t DzStackService::gettool(DzStack *stack, DzObject *obj) {
  return Dztool;
}

DzStack *DzStackService::findstack(DzSlice name) {
  return Dzdispatcher != nullptr ? Dzdispatcher->findstackname(name) : nullptr;
}
