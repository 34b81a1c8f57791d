// Fuzz target of PICT pictures: any bytes are played as a picture into an
// off-screen drawing context of the soft display, at its own size and
// scaled. A damaged picture must draw what it can and stop, never crash,
// hang or read beyond its bytes. It links the whole engine library.
#include <cstddef>
#include <cstdint>

#include "engine/registration.h"
#include "graphics/pictplayer.h"
#include "graphics/quickdrawcontext.h"
#include "graphics/softdisplay.h"
#include "interpreter/globals.h"
#include "objects/dispatch.h"
#include "objects/display.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  engine_register();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  dz_reset_globals();
  Dzdispatcher = new DzDispatch;
  Dzscreen = new DzSoftDisplay;
  DzQuickDrawContext *dc = gfx_newoffscreencontext(64, 64, true);
  if (dc != nullptr) {
    DzRect all{0, 0, 64, 64};
    gfx_playpicture(dc, data, size, all, all);
    DzRect small{8, 8, 20, 12};
    gfx_playpicture(dc, data, size, small, all);
    delete dc;
  }
  dz_reset_globals();
  return 0;
}
