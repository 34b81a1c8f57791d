// The names that parsed handler lists define, kept counted after a list
// is freed: an object whose parsed script is unloaded keeps the names it
// defines known to the check of messages nobody handles
// (handlerlist_maydefine).
#ifndef DZ_INTERPRETER_DEFINEDNAMES_H
#define DZ_INTERPRETER_DEFINEDNAMES_H

#include <cstdint>
#include <vector>

class DzHandlerList;

// Counts the list's handlers in once more and answers where: they stay
// counted after the list is freed, until given back.
std::vector<uint16_t> handlerlist_keepnames(const DzHandlerList &list);
// Counts kept names out again.
void handlerlist_releasenames(const std::vector<uint16_t> &slots);

#endif
