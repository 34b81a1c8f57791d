// The ask and answer commands. A dialog is a stack the application
// supplies ("Ask Dialog", "Answer Dialog", "File Selector", "Color
// Chooser"), opened as a modal window (or a sheet) after the request is
// handed to it in the dialogData, which holds its reply when it closes;
// without such a stack, the platform's dialogs (platform/dialogs.h). What
// the user chose goes into "it"; a cancelled dialog leaves "it" empty and
// "Cancel" in the result.
#ifndef DZ_COMMANDS_DIALOGS_H
#define DZ_COMMANDS_DIALOGS_H

#include "interpreter/factoryrows.h"

extern const DzStatementTable Dzdialogstatements;

#endif
