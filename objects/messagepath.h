// What the message path needs to know of objects outside the scripts.
#ifndef DZ_OBJECTS_MESSAGEPATH_H
#define DZ_OBJECTS_MESSAGEPATH_H

#include <cstdint>

// An object whose class answers messages in its own handle, without a
// script (none of the engine's classes does), counts itself in (1) while
// it lives and out (-1) after: while any does, every message walks its
// whole path, as one that no script handles could otherwise pass it by.
void object_countscriptlesshandler(int by);

class DzObject;
class DzHandlerList;

// A parsed script about to be unloaded (a card's when it closes): the
// names its handlers define stay counted, and the object no longer counts
// among the scripts waiting to be parsed, so that messages none of its
// handlers takes still pass the paths by. Not for a script whose parse
// starts something (handlerflags holds idle, mouseWithin or
// mouseStillDown handlers): that one waits as before.
void object_keepnames(const DzObject *obj, const DzHandlerList &list,
                      uint8_t handlerflags);
// Gives the kept names back: before the script is parsed again or
// changed, and when the object goes.
void object_releasenames(const DzObject *obj);
// Whether the object's unloaded script keeps its names counted.
bool object_keepsnames(const DzObject *obj);

#endif
