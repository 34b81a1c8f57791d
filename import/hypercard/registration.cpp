/*
 * Hands the registration call straight on to hcimport_install, adding nothing itself.
 */
#include "import/hypercard/registration.h"

#include "import/hypercard/hcimport.h"

void hypercard_register() { hcimport_install(); }
