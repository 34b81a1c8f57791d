// Fuzz target of the image records and the stored data inside them: any
// bytes are read as a stack file with the soft display installed, and every
// image of the stack that reads is opened (its stored data decoded into
// pixmaps), read back as the codecs see it, and the stack written out
// again. Damaged data must end in an image without pixels, never in a
// crash, a hang, a leak or an allocation its bytes cannot back.
// It links the whole engine library.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/registration.h"
#include "graphics/softdisplay.h"
#include "images/decodedimage.h"
#include "images/image.h"
#include "interpreter/globals.h"
#include "interpreter/keywords.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "objects/app.h"
#include "objects/card.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

namespace {
FILE *sink = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  engine_register();
  sink = fopen("/dev/null", "wb");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  dz_reset_globals();
  Dznoui = true;
  Dzsysnoui = 1;
  Dzlockmessages = true;
  Dziobyteswap = app_needsbyteswap();
  Dztemplatecard = new DzCard;
  Dzstacks = new DzStacklist;
  Dzpendingstacks = new DzStacklist;
  Dzdispatcher = new DzDispatch;
  Dzscreen = new DzSoftDisplay;
  DzStack *home = new DzStack;
  home->setparent(Dzdispatcher);
  home->setname("home");
  Dzdispatcher->appendstack(home);
  Dzdefaultstack = Dztopstack = home;

  DzStream *stream = sys_openmemory(
      DzSlice(reinterpret_cast<const char *>(data), (uint32_t)size));
  DzStack *stack = nullptr;
  if (Dzdispatcher->readfile("/fuzz.dz", "fuzz.dz", stream, stack) ==
          IO_NORMAL &&
      stack != nullptr) {
    DzObject *first = stack->getcontrols(), *c = first;
    if (c != nullptr)
      do {
        if (c->gettype() == CT_IMAGE) {
          DzImage *image = static_cast<DzImage *>(c);
          image->openimage();
          DzDecodedImage picture;
          image->getdecoded(picture);
          image->closeimage();
        }
        c = static_cast<DzObject *>(c->getnext());
      } while (c != first);
    DzStream *out = sys_openfile(sink);
    stack->save(out);
    out->file = nullptr;  // the sink stays open for the next input
    sys_close(&out);
  }
  sys_close(&stream);
  dz_reset_globals();
  return 0;
}
