// The services the functions use and later subsystems provide. Each is an
// interface class whose base is inert and one slot that holds the
// installed instance (platform/service.h).
#ifndef DZ_FUNCTIONS_SERVICES_H
#define DZ_FUNCTIONS_SERVICES_H

#include "platform/service.h"

class DzValueHolder;

// ---- Fonts ------------------------------------------------------------------
class DzFontService {
public:
  // The platform's font list into a holder the caller emptied: the family
  // names, and the real sizes of a family, one a line. The base lists none.
  virtual void fontnames(DzValueHolder &ep) {}
  virtual void fontsizes(const char *family, DzValueHolder &ep) {}
};
extern DzService<DzFontService> Dzfontservice;

#endif
