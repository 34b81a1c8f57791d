#include "commands/services.h"

DzService<DzGroupService> Dzgroupservice;
DzService<DzMediaService> Dzmediaservice;
