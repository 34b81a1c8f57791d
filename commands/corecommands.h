// The statement classes of the language's core commands (control
// structures, declarations, value statements, session, arithmetic and
// array commands), offered to the statement factory as one table of rows.
#ifndef DZ_COMMANDS_CORECOMMANDS_H
#define DZ_COMMANDS_CORECOMMANDS_H

#include "interpreter/factoryrows.h"

extern const DzStatementTable Dzcorecommands;

#endif
