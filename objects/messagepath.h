// What the message path needs to know of objects outside the scripts.
#ifndef DZ_OBJECTS_MESSAGEPATH_H
#define DZ_OBJECTS_MESSAGEPATH_H

// An object whose class answers messages in its own handle, without a
// script (none of the engine's classes does), counts itself in (1) while
// it lives and out (-1) after: while any does, every message walks its
// whole path, as one that no script handles could otherwise pass it by.
void object_countscriptlesshandler(int by);

#endif
