// The X11 display: the soft display shown on an X server. Every window of
// the soft display gets an X window of the same place, size and title; the
// window's surface is copied into it whenever the engine redraws it or the
// server asks (expose), and what the user does there (pointer, keys, the
// window manager's moves, sizes and closes) enters the soft display's event
// queue as the injected events of the tests do. The clipboard is the
// CLIPBOARD selection shared with the other clients.
#ifndef DZ_X11_X11DISPLAY_H
#define DZ_X11_X11DISPLAY_H

#include "platform/globaltable.h"

// Installs the maker that gives a stack file run without -u an X11 display
// when DISPLAY names a server that can be reached (otherwise the soft
// display, as before).
void x11display_install();

// The X11 display's and its drag and drop's tables hold only file-private
// rows (the count of failed requests, the connection opened and not yet
// handed to a display, the number of the last drag).
DZ_GLOBALS_DECLARE(x11display, DZ_GLOBALS_NONE)
DZ_GLOBALS_DECLARE(x11dnd, DZ_GLOBALS_NONE)

#endif
