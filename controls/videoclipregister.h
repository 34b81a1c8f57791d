// Video clips: the kind's row in the control-kinds registry (a stack's clip
// list, not its controls; made by import, never by create).
#ifndef DZ_CONTROLS_VIDEOCLIPREGISTER_H
#define DZ_CONTROLS_VIDEOCLIPREGISTER_H

void videoclip_register();

#endif
