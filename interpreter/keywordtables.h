// Private to the keyword module: the main table lives in a file of its own.
#ifndef DZ_INTERPRETER_KEYWORDTABLES_H
#define DZ_INTERPRETER_KEYWORDTABLES_H

#include "interpreter/keywords.h"

// Entries of the main table (ST_FACTOR); keywordfactor.cpp checks it.
#define DZ_FACTOR_COUNT 933

extern const DzKeywordEntry Dzfactortable[DZ_FACTOR_COUNT];

#endif
