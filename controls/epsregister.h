// EPS objects: the kind's row in the control-kinds registry.
#ifndef DZ_CONTROLS_EPSREGISTER_H
#define DZ_CONTROLS_EPSREGISTER_H

void eps_register();

#endif
