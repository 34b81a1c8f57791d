#include "functions/network.h"

#include <string>

#include "interpreter/errorlist.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "platform/sockets.h"
#include "platform/sysservices.h"

namespace {

void settext(DzValueHolder &ep, const std::string &text) {
  ep.copystring(text.data(), (uint32_t)text.size());
}

// Evaluates the parameter into a copy of its text.
bool paramtext(DzExpression *param, DzValueHolder &ep, std::string &out) {
  if (!param->eval(ep))
    return false;
  out = util_holder_text(ep);
  return true;
}

// A failed lookup: empty, and the result says so.
bool invalidaddress(DzValueHolder &ep) {
  ep.setempty();
  sys_setresult("invalid host address");
  return true;
}

}  // namespace

DzNetworkFunction1::~DzNetworkFunction1() { delete param; }

DzParseStatus DzHostAddress::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_HOSTADDRESS);
  return PS_NORMAL;
}

bool DzHostAddress::eval(DzValueHolder &ep) {
  std::string name, address;
  if (!paramtext(param, ep, name))
    return fn_execfail(*this, EE_HOSTADDRESS);
  size_t index;
  if (io_find_socket(name.c_str(), index) &&
      net_gethostaddress(Dzsockettable[index], address)) {
    settext(ep, address);
    return true;
  }
  ep.setstring(DzSlice::fromcstr("not an open socket"));
  return true;
}

DzParseStatus DzHostAddressToName::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_HOSTADDRESSTONAME);
  return PS_NORMAL;
}

bool DzHostAddressToName::eval(DzValueHolder &ep) {
  std::string address, name;
  if (!paramtext(param, ep, address))
    return fn_execfail(*this, EE_HOSTADDRESSTONAME);
  if (!net_hostaddresstoname(address, name))
    return invalidaddress(ep);
  settext(ep, name);
  return true;
}

DzParseStatus DzHostNameToAddress::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_HOSTNAMETOADDRESS);
  return PS_NORMAL;
}

bool DzHostNameToAddress::eval(DzValueHolder &ep) {
  std::string name, addresses;
  if (!paramtext(param, ep, name))
    return fn_execfail(*this, EE_HOSTNAMETOADDRESS);
  if (!net_hostnametoaddress(name, addresses))
    return invalidaddress(ep);
  settext(ep, addresses);
  return true;
}

bool DzHostName::eval(DzValueHolder &ep) {
  settext(ep, net_gethostname());
  return true;
}

bool DzDnsServers::eval(DzValueHolder &ep) {
  std::string list = net_dnsservers();
  sys_setresult(list.c_str());
  settext(ep, list);
  return true;
}

bool DzCachedUrls::eval(DzValueHolder &ep) {
  if (Dzresultvar != nullptr)
    Dzresultvar->clear(false);
  if (ep.object != nullptr)
    ep.object->message(Dznametable[MN_GET_CACHED_URLS], nullptr, true, true);
  if (Dzresultvar != nullptr) {
    Dzresultvar->fetch(ep, false);
    ep.ownstring();
  } else {
    ep.setempty();
  }
  return true;
}

namespace {
const DzFunctionRow rows[] = {
    {F_HOSTADDRESS, factory_makefunction<DzHostAddress>},
    {F_HOSTADDRESSTONAME, factory_makefunction<DzHostAddressToName>},
    {F_HOSTNAMETOADDRESS, factory_makefunction<DzHostNameToAddress>},
    {F_HOSTNAME, factory_makefunction<DzHostName>},
    {F_DNSSERVERS, factory_makefunction<DzDnsServers>},
    {F_CACHEDURLS, factory_makefunction<DzCachedUrls>},
};
}  // namespace

const DzFunctionTable Dznetworkfunctions = {rows, sizeof rows / sizeof rows[0]};
