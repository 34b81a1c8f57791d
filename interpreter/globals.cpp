#include "interpreter/globals.h"

#include <algorithm>

#include "interpreter/chunk.h"
#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/globalprops.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/regex.h"
#include "interpreter/streamio.h"
#include "interpreter/textindex.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/cardlist.h"
#include "objects/clipboard.h"
#include "objects/colors.h"
#include "objects/control.h"
#include "objects/controlkinds.h"
#include "objects/customprops.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/externals.h"
#include "objects/fonts.h"
#include "objects/group.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/pending.h"
#include "objects/selection.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "objects/tooltip.h"
#include "objects/undo.h"
#include "objects/visualeffects.h"
#include "platform/appleevents.h"
#include "platform/cellpool.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/iotables.h"
#include "platform/processes.h"
#include "platform/sockets.h"
#include "platform/sysservices.h"

// The core's tables in the order they are reset. The objects go first:
// their destructors still reach the display and the lists. The app's
// table frees the objects (pending deletes, dispatcher, templates, stacks)
// under the message lock; the object modules' own rows follow.
static const DzGlobalTable *const coretables[] = {
    &selection_globals,      // objects/ the selection, the undo list,
    &undo_globals,           // the clipboards
    &edit_globals,           //
    &app_globals,            //
    &controlkinds_globals,   // the kinds' templates
    &tooltip_globals,        //
    &dispatch_globals,       //
    &stack_globals,          //
    &externals_globals,      //
    &card_globals,           //
    &cardevents_globals,     //
    &group_globals,          //
    &control_globals,        //
    &cardlist_globals,       //
    &stacklist_globals,      //
    &visualeffects_globals,  //
    &display_globals,        //
    &colors_globals,         //
    &pending_globals,        //
    &object_globals,         //
    &stackfile_globals,      //
    &iotables_globals,       // platform/ open files and processes
    &streamio_globals,       // interpreter/ sockets and stack-file streams
    &netsockets_globals,     // platform/ the live sockets
    &processes_globals,      // platform/
    &files_globals,          //
    &sysdates_globals,       //
    &sysservices_globals,    //
    &appleevents_globals,    //
    &util_globals,           // interpreter/
    &errorlist_globals,      //
    &expression_globals,     //
    &handler_globals,        //
    &handlerlist_globals,    //
    &regex_globals,          //
    &globalprops_globals,    //
    &debugger_globals,       //
    &variable_globals,       // kept rows only
    &nametable_globals,      // kept rows only
    &keywords_globals,       // kept rows only
    &chunkedit_globals,      // kept rows only
    &textindex_globals,      // kept rows only
    &valueholder_globals,    // kept rows only
    &fonts_globals,          // kept rows only
    &customprops_globals,    // kept rows only
    &cellpool_globals,       // kept rows only
};

// The upper layers' tables, in the order they were registered. The lists
// are the engine's configuration, not state: no reset clears them.
static std::vector<const DzGlobalTable *> &uppertables() {
  static std::vector<const DzGlobalTable *> tables;
  return tables;
}

void dz_register_globals(const DzGlobalTable *table) {
  std::vector<const DzGlobalTable *> &tables = uppertables();
  if (std::find(tables.begin(), tables.end(), table) == tables.end())
    tables.push_back(table);
}

// The upper layers' reset steps, in the order added.
static std::vector<void (*)()> &uppersteps() {
  static std::vector<void (*)()> steps;
  return steps;
}

void dz_add_reset_globals(void (*reset)()) {
  std::vector<void (*)()> &steps = uppersteps();
  if (std::find(steps.begin(), steps.end(), reset) == steps.end())
    steps.push_back(reset);
}

std::vector<const DzGlobalTable *> dz_global_tables() {
  std::vector<const DzGlobalTable *> tables(std::begin(coretables),
                                            std::end(coretables));
  tables.insert(tables.end(), uppertables().begin(), uppertables().end());
  return tables;
}

void dz_reset_globals() {
  for (const DzGlobalTable *table : coretables)
    table->reset();
  for (const DzGlobalTable *table : uppertables())
    table->reset();
  for (void (*step)() : uppersteps())
    step();
}

void dz_check_globals(std::vector<const char *> &changed) {
  for (const DzGlobalTable *table : dz_global_tables())
    table->check(changed);
}
