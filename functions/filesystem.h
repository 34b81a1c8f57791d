// Functions that reach the file system and files' resource forks: special
// folders, the long and short forms of a path, the target of an alias,
// reading, listing, writing, copying and deleting resources; and the three
// registry functions, which this system does not have ("not supported").
// All but longFilePath, shortFilePath and aliasReference are refused in
// secure mode.
#ifndef DZ_FUNCTIONS_FILESYSTEM_H
#define DZ_FUNCTIONS_FILESYSTEM_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

// Errors of these functions.
enum : uint16_t {
  PE_ALIASREFERENCE = 9,
  PE_LONGFILEPATH = 226,
  PE_QUERYREGISTRY = 303,
  PE_RESOURCES = 350,
  PE_SETREGISTRY = 376,
  PE_DELETEREGISTRY = 377,
  PE_SHORTFILEPATH = 378,
  PE_SPECIALFOLDERPATH = 386,
  EE_ALIASREFERENCE = 13,
  EE_SPECIALFOLDER_SECURE = 205,
  EE_LONGFILEPATH = 295,
  EE_QUERYREGISTRY = 468,
  EE_RESOURCES = 509,
  EE_RESOURCES_SECURE = 510,
  EE_REGISTRY_SECURE = 536,
  EE_SETREGISTRY = 537,
  EE_SHORTFILEPATH = 542,
  EE_SPECIALFOLDERPATH = 553,
};

extern const DzFunctionTable Dzfilesystemfunctions;

#endif
