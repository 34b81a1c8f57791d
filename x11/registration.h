// The X11 display's one registration call, made by engine_register().
#ifndef DZ_X11_REGISTRATION_H
#define DZ_X11_REGISTRATION_H

void x11_register();

#endif
