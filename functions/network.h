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

// A function of one parameter (the socket, address or host name).
class DzNetworkFunction1 : public DzFunction {
public:
  ~DzNetworkFunction1() override;
  DzExpression *param = nullptr;
};
class DzHostAddress : public DzNetworkFunction1 {
public:
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
};
class DzHostAddressToName : public DzNetworkFunction1 {
public:
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
};
class DzHostNameToAddress : public DzNetworkFunction1 {
public:
  DzParseStatus parse(DzScanner &sp, bool the) override;
  bool eval(DzValueHolder &ep) override;
};
class DzHostName : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
// The name servers; the result holds the same list.
class DzDnsServers : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};
class DzCachedUrls : public DzFunction {
public:
  bool eval(DzValueHolder &ep) override;
};

extern const DzFunctionTable Dznetworkfunctions;

#endif
