/*
 * Evaluates the script functions about hosts, sockets, name servers and cached URLs. An evaluator
 * with a parameter first copies its text out of the value holder, asks the platform's network
 * layer, and then reuses the same holder for the answer. Only a parameter that cannot be evaluated
 * makes a function fail; an unsuccessful lookup still returns true and is told through the value
 * or the result. The table at the end ties each function's keyword to its definition.
 */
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
  // Reports nothing itself; the caller adds the error code of its own function.
  if (!param->eval(ep))
    return false;
  // The copy is needed because ep, which holds the parameter here, is later overwritten with the
  // answer.
  out = util_holder_text(ep);
  return true;
}

// A failed lookup: empty, and the result says so.
bool invalidaddress(DzValueHolder &ep) {
  // Returning true lets a lookup end with "return invalidaddress(ep)" and the script carry on.
  ep.setempty();
  sys_setresult("invalid host address");
  return true;
}

}  // namespace

static bool evalhostaddress(DzRowFunction &node, DzValueHolder &ep) {
  std::string name, address;
  if (!paramtext(node.params[0], ep, name))
    return fn_execfail(node, EE_HOSTADDRESS);
  size_t index;
  // The order matters: index is set by the search, so the table may be read only after it
  // succeeds.
  if (io_find_socket(name.c_str(), index) &&
      net_gethostaddress(Dzsockettable[index], address)) {
    settext(ep, address);
    return true;
  }
  // An unknown socket and one whose address cannot be obtained end alike: this text becomes the
  // value, and the result is left alone, unlike in the lookups below.
  ep.setstring(DzSlice::fromcstr("not an open socket"));
  return true;
}

static bool evalhostaddresstoname(DzRowFunction &node, DzValueHolder &ep) {
  std::string address, name;
  if (!paramtext(node.params[0], ep, address))
    return fn_execfail(node, EE_HOSTADDRESSTONAME);
  if (!net_hostaddresstoname(address, name))
    return invalidaddress(ep);
  settext(ep, name);
  return true;
}

static bool evalhostnametoaddress(DzRowFunction &node, DzValueHolder &ep) {
  std::string name, addresses;
  if (!paramtext(node.params[0], ep, name))
    return fn_execfail(node, EE_HOSTNAMETOADDRESS);
  if (!net_hostnametoaddress(name, addresses))
    return invalidaddress(ep);
  settext(ep, addresses);
  return true;
}

static bool evalhostname(DzRowFunction &, DzValueHolder &ep) {
  settext(ep, net_gethostname());
  return true;
}

// The name servers; the result holds the same list.
static bool evaldnsservers(DzRowFunction &, DzValueHolder &ep) {
  // One query serves both the result and the value, so the two cannot differ.
  std::string list = net_dnsservers();
  sys_setresult(list.c_str());
  settext(ep, list);
  return true;
}

void network_askscripts(DzValueHolder &ep, const char *message,
                        DzParameter *params) {
  // Clearing comes before sending, so that an answer left by an earlier message is not taken for
  // this one's.
  if (Dzresultvar != nullptr)
    Dzresultvar->clear(false);
  // Without an object nothing is sent, and the cleared result gives the value. Whether a handler
  // took the message is not checked either; only what is left in the result counts.
  if (ep.object != nullptr)
    ep.object->message(message, params, true, true);
  if (Dzresultvar != nullptr) {
    Dzresultvar->fetch(ep, false);
    ep.ownstring();
  } else {
    ep.setempty();
  }
}

static bool evalcachedurls(DzRowFunction &, DzValueHolder &ep) {
  // The message goes out without parameters; the answer is whatever the scripts return.
  network_askscripts(ep, nt_message(MN_GET_CACHED_URLS), nullptr);
  return true;
}

namespace {
// {parse error, fewest, most, "the" form, error at the token, evaluator}
const DzFunctionDef hostaddressdef = {PE_HOSTADDRESS, 1,     1,
                                      FF_FACTOR,      false, evalhostaddress};
const DzFunctionDef hostaddresstonamedef = {
    PE_HOSTADDRESSTONAME, 1, 1, FF_FACTOR, false, evalhostaddresstoname};
const DzFunctionDef hostnametoaddressdef = {
    PE_HOSTNAMETOADDRESS, 1, 1, FF_FACTOR, false, evalhostnametoaddress};
const DzFunctionDef hostnamedef = fn_noparams(evalhostname);
const DzFunctionDef dnsserversdef = fn_noparams(evaldnsservers);
const DzFunctionDef cachedurlsdef = fn_noparams(evalcachedurls);

// A new function needs its definition above and a row here; the table's length below is computed
// from the array.
const DzFunctionRow rows[] = {
    {F_HOSTADDRESS, fn_makerow<hostaddressdef>},
    {F_HOSTADDRESSTONAME, fn_makerow<hostaddresstonamedef>},
    {F_HOSTNAMETOADDRESS, fn_makerow<hostnametoaddressdef>},
    {F_HOSTNAME, fn_makerow<hostnamedef>},
    {F_DNSSERVERS, fn_makerow<dnsserversdef>},
    {F_CACHEDURLS, fn_makerow<cachedurlsdef>},
};
}  // namespace

const DzFunctionTable Dznetworkfunctions = {rows, sizeof rows / sizeof rows[0]};
