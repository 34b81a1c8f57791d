// Host and network functions: the machine's host name, the local address
// of a socket, translations between host names and IPv4 addresses, the
// name servers the resolver uses, and the cached URLs (which the scripts
// keep themselves, through "getCachedURLs"). Failed lookups are no errors:
// the value is empty and the result says "invalid host address".
#ifndef DZ_FUNCTIONS_NETWORK_H
#define DZ_FUNCTIONS_NETWORK_H
#include "interpreter/factoryrows.h"
#include "interpreter/function.h"

enum : uint16_t {
  PE_HOSTADDRESS = 180,
  PE_HOSTADDRESSTONAME = 181,
  PE_HOSTNAMETOADDRESS = 183,
  EE_HOSTADDRESS = 247,
  EE_HOSTADDRESSTONAME = 248,
  EE_HOSTNAMETOADDRESS = 250,
};

extern const DzFunctionTable Dznetworkfunctions;

class DzParameter;
class DzValueHolder;

// Sends the message (with its parameters, when given) to the object the
// value runs in, and takes the result the scripts leave as the value:
// how they answer for the URLs they keep. Empty when they leave none.
void network_askscripts(DzValueHolder &ep, const char *message,
                        DzParameter *params);

#endif
