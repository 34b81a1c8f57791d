/*
 * Defines the three service holders that the header declares extern.
 */
#include "commands/services.h"

DzService<DzGroupService> Dzgroupservice;
DzService<DzMediaService> Dzmediaservice;
DzService<DzPopupService> Dzpopupservice;
