#include "controls/buttonregister.h"

#include "controls/button.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "objects/controlkinds.h"
#include "objects/stacktags.h"

static DzObject *makebutton() { return new DzButton; }

void button_register() {
  DzControlKind row;
  row.type = CT_BUTTON;
  row.word = "button";
  row.plural = "buttons";
  row.shortword = "btn";
  row.shortplural = "btns";
  row.tag = TAG_BUTTON;
  row.make = makebutton;
  row.templateword = F_TEMPLATEBUTTON;
  row.tool = 4;  // the button tool
  row.newmessage = "newButton";
  row.deletemessage = "deleteButton";
  // A button's label is its text as "me"; its "text" is its menu text,
  // whose chunks scripts read and change.
  row.caps = KC_HAS_TEXT | KC_ME_TEXT | KC_RADIO_CHOICE | KC_ACCENT_HILITE |
             KC_OWNS_MENUS | KC_MENU_ITEMS;
  row.props = button_proplink();
  controlkinds_register(row);
  dz_register_globals(&button_globals);
}
