#include "interpreter/globals.h"

void dz_reset_globals() {
}
