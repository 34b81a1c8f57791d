#ifndef DZ_CONTROLS_PLAYERREGISTER_H
#define DZ_CONTROLS_PLAYERREGISTER_H

// Players: the kind's row in the control-kinds registry.
void player_register();

#endif
