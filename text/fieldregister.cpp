/*
 * Makes fields known to the rest of the program in one call: field_register describes the kind in
 * a local row, hands that row to the registry, then registers the globals tables of the field code
 * and installs its services.
 */
#include "text/fieldregister.h"

#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/stacktags.h"
#include "text/field.h"
#include "text/fieldedit.h"
#include "text/fontids.h"

namespace {
// The row carries this function, so a field can be made through a DzObject pointer without the
// DzField type.
DzObject *makefield() { return new DzField(); }
}  // namespace

void field_register() {
  DzControlKind row;
  row.type = CT_FIELD;
  row.word = "field";
  row.plural = "fields";
  row.shortword = "fld";
  row.shortplural = "flds";
  row.tag = TAG_FIELD;
  row.make = makefield;
  row.templateword = F_TEMPLATEFIELD;
  row.tool = 8;  // the field tool
  row.newmessage = "newField";
  row.deletemessage = "deleteField";
  row.caps = KC_HAS_TEXT | KC_VALUE_TEXT | KC_SELECTION | KC_SORTS_LINES |
             KC_BORDER_ON_PARENT | KC_BACKGROUND_NUMBERS;
  row.props = field_proplink();
  controlkinds_register(row);
  dz_register_globals(&fieldselect_globals);
  dz_register_globals(&field_globals);
  dz_register_globals(&fieldpointer_globals);
  dz_register_globals(&fontids_globals);
  fieldservice_register();
  dz_register_globals(&fieldedit_globals);
  fieldclipboard_register();
}
