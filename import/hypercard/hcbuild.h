// The conversion of a HyperCard stack, as its reader keeps it, into a
// stack of the engine: one card per HyperCard card in the stack's order,
// one background group per background, buttons and fields with their text
// on each card, images for the pictures.
#ifndef DZ_IMPORT_HYPERCARD_HCBUILD_H
#define DZ_IMPORT_HYPERCARD_HCBUILD_H

#include <cstdint>

class DzHcStack;
class DzStack;

// A new stack made from what the reader kept (the caller owns it and
// places it among the main stacks). It uses HyperCard's addressing, is
// marked as converted and is named by the file's name.
DzStack *hc_buildstack(const DzHcStack &hc);

// The engine's icon id for a HyperCard icon id: 0 for none, the table's
// id for one of HyperCard's own icons, 330 for any other.
uint32_t hc_mapicon(int32_t hcicon);

#endif
