/*
 * Defines the global slots through which callers reach the menu, import, drawing, image and field
 * text services.
 */
#include "objects/services.h"

#include "objects/dispatch.h"
#include "objects/object.h"

DzService<DzMenuService> Dzmenuservice;
DzService<DzStackImportService> Dzstackimportservice;
DzService<DzDrawService> Dzdrawservice;
DzService<DzImageScaleService> Dzimagescaleservice;
DzService<DzImageService> Dzimageservice;
DzService<DzFieldTextService> Dzfieldtextservice;
