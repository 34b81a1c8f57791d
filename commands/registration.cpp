/*
 * Connects the command layer to the interpreter at start-up by handing over its statement tables,
 * then its reset functions and the file commands' globals. A table pairs statement codes with
 * functions that make the nodes, as C_RENAME is paired with one that makes a DzRename, so the
 * interpreter can build a command's node from its code without naming the class.
 */
#include "commands/registration.h"

#include "commands/cardcommands.h"
#include "commands/ciphercommands.h"
#include "commands/comref.h"
#include "commands/convert.h"
#include "commands/corecommands.h"
#include "commands/create.h"
#include "commands/delete.h"
#include "commands/dialogs.h"
#include "commands/edit.h"
#include "commands/files.h"
#include "commands/filter.h"
#include "commands/find.h"
#include "commands/flagchange.h"
#include "commands/go.h"
#include "commands/grouping.h"
#include "commands/imagecommands.h"
#include "commands/imageedit.h"
#include "commands/input.h"
#include "commands/lock.h"
#include "commands/messages.h"
#include "commands/print.h"
#include "commands/programs.h"
#include "commands/rename.h"
#include "commands/replace.h"
#include "commands/save.h"
#include "commands/showhide.h"
#include "commands/sockets.h"
#include "commands/sort.h"
#include "commands/urlcommands.h"
#include "commands/visual.h"
#include "commands/windowmodes.h"
#include "interpreter/factoryrows.h"
#include "interpreter/globals.h"

// A new statement table has to be added to this list, as defining it in its own file does not
// register it here.
void commands_register() {
  // A later table's row replaces an earlier one's for the same code.
  const DzStatementTable *const tables[] = {
      // object visibility, locks, flags, rename and revert
      &Dzlockstatements,       &Dzvisualstatements,     &Dzshowhidestatements,
      &Dzflagchangestatements, &Dzrenamestatements,     &Dzcorecommands,
      &Dzmessagestatements,    &Dzconvertstatements,    &Dzfilestatements,
      &Dzcipherstatements,     &Dzreplacecommands,      &Dzdeletecommands,
      &Dzsortcommands,         &Dzgostatements,         &Dzcardstatements,
      &Dzcreatestatements,     &Dzsavecommands,         &Dzsocketstatements,
      &Dzurlstatements,        &Dzfindstatements,       &Dzprogramstatements,
      &Dzgroupingstatements,   &Dzeditstatements,       &Dzprintstatements,
      &Dzdialogstatements,     &Dzwindowmodestatements, &Dzimagestatements,
      &Dzfilterstatements,     &Dzinputstatements,      &Dzimageeditstatements,
  };
  // Tables are added in the order listed, so moving an entry can change which row wins when two
  // tables share a code.
  for (const DzStatementTable *table : tables)
    factory_addstatements(*table);
  // These calls pass the functions themselves, so no reset runs at this point.
  dz_add_reset_globals(commands_reset_globals);
  dz_add_reset_globals(messages_reset_globals);
  dz_add_reset_globals(sockets_reset_globals);
  dz_add_reset_globals(grouping_reset_globals);
  dz_register_globals(&filecommands_globals);
}
