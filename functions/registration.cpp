/*
 * Makes the script functions and their modules' shared state known to the rest of the engine. It
 * passes the function tables to the factory one after another, then registers the modules'
 * globals, and finally hooks in the work to be done at shut-down and at a reset. The secure socket
 * and SSL modules take part through globals and clean-up, with no table of their own in the list.
 */
#include "functions/registration.h"

#include "functions/cipher.h"
#include "functions/compression.h"
#include "functions/context.h"
#include "functions/dates.h"
#include "functions/digest.h"
#include "functions/encoding.h"
#include "functions/filesystem.h"
#include "functions/math.h"
#include "functions/names.h"
#include "functions/network.h"
#include "functions/objectfunctions.h"
#include "functions/pointer.h"
#include "functions/regexfunctions.h"
#include "functions/screen.h"
#include "functions/securesockets.h"
#include "functions/selection.h"
#include "functions/sslbinding.h"
#include "functions/statistics.h"
#include "functions/sysqueries.h"
#include "functions/system.h"
#include "functions/text.h"
#include "functions/textconversion.h"
#include "interpreter/factoryrows.h"
#include "interpreter/globals.h"
#include "objects/app.h"

void functions_register() {
  // A later table's row replaces an earlier one's for the same code.
  const DzFunctionTable *const tables[] = {
      &Dzobjectfunctions,  // stacks and objects as text
      &Dzcipherfunctions,    &Dzmathfunctions,           &Dzstatisticsfunctions,
      &Dztextfunctions,      &Dzcontextfunctions,        &Dznamefunctions,
      &Dzencodingfunctions,  &Dzcompressionfunctions,    &Dzdigestfunctions,
      &Dzregexfunctions,     &Dztextconversionfunctions, &Dzdatefunctions,
      &Dzsystemfunctions,    &Dzsysqueryfunctions,       &Dzfilesystemfunctions,
      &Dznetworkfunctions,   &Dzscreenfunctions,         &Dzpointerfunctions,
      &Dzselectionfunctions,
  };
  // Walks the array from front to back, so the order of the entries decides which row wins; moving
  // a table can change which evaluator a function code gets.
  for (const DzFunctionTable *table : tables)
    factory_addfunctions(*table);
  dz_register_globals(&regexfunctions_globals);
  dz_register_globals(&dates_globals);
  dz_register_globals(&cipher_globals);
  dz_register_globals(&sslbinding_globals);
  dz_register_globals(&securesockets_globals);
  dz_register_globals(&compression_globals);
  // The compiled patterns and the kept TLS context go, and OpenSSL's error
  // queue is emptied.
  app_add_shutdown(regexfunctions_reset_globals);
  app_add_shutdown(securesockets_reset_globals);
  app_add_shutdown(ssl_cleanup);
  // This is securesockets_reset, a different function from the securesockets_reset_globals added
  // for shut-down above.
  dz_add_reset_globals(securesockets_reset);
}
