/*
 * Calls the register function of each part of this layer in turn; a new control kind joins the
 * layer by getting its call here.
 */
#include "controls/registration.h"

#include "controls/buttonmenu.h"
#include "controls/buttonregister.h"
#include "controls/clipkinds.h"
#include "controls/epsregister.h"
#include "controls/graphicregister.h"
#include "controls/mediacommands.h"
#include "controls/playerregister.h"
#include "controls/scrollbarregister.h"

void controls_register() {
  scrollbar_register();
  graphic_register();
  button_register();
  buttonmenu_register();
  player_register();
  eps_register();
  clips_register();
  media_register();
}
