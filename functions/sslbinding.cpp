#include "functions/sslbinding.h"

#include <dlfcn.h>

#include <cstring>

namespace dzssl {
#define DZ_SSL_DEFINE(optional, result, name, params)                          \
  result(*name) params = nullptr;
DZ_SSL_CRYPTO_ENTRIES(DZ_SSL_DEFINE)
DZ_SSL_SSL_ENTRIES(DZ_SSL_DEFINE)
#undef DZ_SSL_DEFINE
}  // namespace dzssl

DZ_GLOBALS_DEFINE(sslbinding, DZ_SSLBINDING_GLOBALS, nullptr)

namespace {

// One entry point of a library: its symbol name, the address of its
// pointer in dzssl, and whether the load goes on without it.
struct DzSslEntry {
  const char *name;
  void *slot;
  bool optional;
};

#define DZ_SSL_ROW(optional, result, name, params)                             \
  {#name, (void *)&dzssl::name, optional != 0},
const DzSslEntry cryptoentries[] = {DZ_SSL_CRYPTO_ENTRIES(DZ_SSL_ROW)};
const DzSslEntry sslentries[] = {DZ_SSL_SSL_ENTRIES(DZ_SSL_ROW)};
#undef DZ_SSL_ROW

// Opens the library and binds the rows in order.
bool loadlibrary(const char *file, const DzSslEntry *rows, size_t count) {
  void *handle = nullptr;
  if (!ssl_openlibrary(file, handle))
    return false;
  for (size_t i = 0; i < count; i++)
    if (!ssl_bindsymbol(handle, rows[i].name, rows[i].slot) &&
        !rows[i].optional)
      return false;
  return true;
}

}  // namespace

bool ssl_openlibrary(const char *name, void *&handle) {
  // Local binding: the library's symbols stay out of the engine's global
  // namespace, so nothing else can pick them up by accident.
  void *h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr)
    return false;
  handle = h;
  return true;
}

bool ssl_bindsymbol(void *handle, const char *name, void *slot) {
  void *address = dlsym(handle, name);
  if (address == nullptr)
    return false;
  // The slot is a function pointer; POSIX guarantees the two have the same
  // representation.
  memcpy(slot, &address, sizeof address);
  return true;
}

bool ssl_loadcrypto() {
  return loadlibrary(Dzsslcryptoname, cryptoentries,
                     sizeof cryptoentries / sizeof cryptoentries[0]);
}

bool ssl_loadssl() {
  return loadlibrary(Dzsslsslname, sslentries,
                     sizeof sslentries / sizeof sslentries[0]);
}

bool ssl_load() { return ssl_loadcrypto() && ssl_loadssl(); }
