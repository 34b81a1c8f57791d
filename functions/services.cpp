/*
 * Defines the one shared slot that holds the font service.
 */
#include "functions/services.h"

DzService<DzFontService> Dzfontservice;
