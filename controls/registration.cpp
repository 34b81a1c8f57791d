#include "controls/registration.h"

#include "controls/buttonmenu.h"
#include "controls/buttonregister.h"
#include "controls/graphicregister.h"
#include "controls/scrollbarregister.h"

void controls_register() {
  scrollbar_register();
  graphic_register();
  button_register();
  buttonmenu_register();
}
