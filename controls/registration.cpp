#include "controls/registration.h"

#include "controls/audioclipregister.h"
#include "controls/buttonmenu.h"
#include "controls/buttonregister.h"
#include "controls/epsregister.h"
#include "controls/graphicregister.h"
#include "controls/mediacommands.h"
#include "controls/playerregister.h"
#include "controls/scrollbarregister.h"
#include "controls/videoclipregister.h"

void controls_register() {
  scrollbar_register();
  graphic_register();
  button_register();
  buttonmenu_register();
  player_register();
  eps_register();
  audioclip_register();
  videoclip_register();
  media_register();
}
