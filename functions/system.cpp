#include "functions/system.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "functions/network.h"
#include "functions/sysqueries.h"
#include "interpreter/errorlist.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/statement.h"
#include "interpreter/streamio.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/display.h"
#include "objects/object.h"
#include "platform/files.h"
#include "platform/iotables.h"
#include "platform/processes.h"
#include "platform/sysservices.h"

namespace {

// Puts a copy of the text into the holder.
void settext(DzValueHolder &ep, const std::string &text) {
  ep.copystring(text.data(), (uint32_t)text.size());
}

// The holder's value as text (a number formatted first).
std::string holderstring(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  if (ep.state == VS_ARRAY || ep.state == VS_NONE || ep.text.ptr == nullptr)
    return std::string();
  return std::string(ep.text.ptr, ep.text.len);
}

// One line per table entry, from the field the function picks.
template <class F>
void listentries(DzValueHolder &ep, DzIOEntry *table, size_t count, F field) {
  std::string out;
  for (size_t i = 0; i < count; i++) {
    if (i > 0)
      out += '\n';
    out += field(table[i]);
  }
  settext(ep, out);
}

}  // namespace

// ---- What the system is --------------------------------------------------------

std::string sys_getprocessor() {
  struct utsname u;
  if (uname(&u) != 0)
    return "unknown";
  return u.machine;
}

std::string sys_getmachine() {
  std::ifstream in("/sys/class/dmi/id/product_name");
  std::string name;
  if (!in || !std::getline(in, name))
    return "unknown";
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r'))
    name.pop_back();
  return name.empty() ? "unknown" : sys_fromfilesystempath(name);
}

std::string sys_getsystemversion() {
  struct utsname u;
  if (uname(&u) != 0)
    return std::string();
  // the leading dotted digits of the kernel release ("6.1.0-18-amd64")
  size_t n = 0;
  while (u.release[n] != 0 && (isdigit((unsigned char)u.release[n]) ||
                               (u.release[n] == '.' && n > 0 &&
                                isdigit((unsigned char)u.release[n + 1]))))
    n++;
  return std::string(u.release, n);
}

// ---- Fixed facts ---------------------------------------------------------------

// The colour names of the engine's table, one per line.
static bool evalcolornames(DzRowFunction &, DzValueHolder &ep) {
  DzDisplay::getcolornames(ep);
  return true;
}

static bool evalplatform(DzRowFunction &, DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("Linux"));
  return true;
}

static bool evalprocessor(DzRowFunction &, DzValueHolder &ep) {
  settext(ep, sys_getprocessor());
  return true;
}

static bool evalmachine(DzRowFunction &, DzValueHolder &ep) {
  settext(ep, sys_getmachine());
  return true;
}

static bool evalsystemversion(DzRowFunction &, DzValueHolder &ep) {
  settext(ep, sys_getsystemversion());
  return true;
}

static bool evalversion(DzRowFunction &, DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("2.7"));
  return true;
}

static bool evalqtversion(DzRowFunction &, DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("0.0"));
  return true;
}

static bool evalprocessid(DzRowFunction &, DzValueHolder &ep) {
  ep.setnumber(sys_getpid());
  return true;
}

static bool evalsyserror(DzRowFunction &, DzValueHolder &ep) {
  ep.setnumber(sys_geterrno());
  return true;
}

// A new temporary file (made, so the name stays taken) and its path.
static bool evaltempname(DzRowFunction &node, DzValueHolder &ep) {
  // Making the name makes the file.
  if (Dzsecuremode)
    return fn_execfail(node, EE_FILES_SECURE);
  settext(ep, sys_tmpnam());
  return true;
}

static bool evalstackspace(DzRowFunction &, DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("1000000"));
  return true;
}

// No movie or sound is ever played by this system.
static bool evalmovie(DzRowFunction &, DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("done"));
  return true;
}

static bool evalsound(DzRowFunction &, DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("done"));
  return true;
}

// No scripting components besides the engine's own.
static bool evalalternatelanguages(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  return true;
}

// ---- Open files, processes and sockets ---------------------------------------------

static bool evalopenfiles(DzRowFunction &, DzValueHolder &ep) {
  listentries(ep, Dzopenfiletable, Dzopenfilecount, [](const DzIOEntry &e) {
    return std::string(e.name ? e.name : "");
  });
  return true;
}

// Reaps ended processes whose output was all read, then lists the names.
static bool evalopenprocesses(DzRowFunction &, DzValueHolder &ep) {
  io_collect_processes();
  listentries(ep, Dzprocesstable, Dzprocesscount, [](const DzIOEntry &e) {
    return std::string(e.name ? e.name : "");
  });
  return true;
}

static bool evalopenprocessids(DzRowFunction &, DzValueHolder &ep) {
  io_collect_processes();
  listentries(ep, Dzprocesstable, Dzprocesscount,
              [](const DzIOEntry &e) { return std::to_string(e.pid); });
  return true;
}

static bool evalopensockets(DzRowFunction &, DzValueHolder &ep) {
  io_check_sockets(sys_time());
  std::string out;
  for (size_t i = 0; i < Dzsocketcount; i++) {
    DzSocketState state;
    Dzsocketservice->state(Dzsockettable[i], state);
    if (state.closing || (state.fd == 0 && state.unread == 0) ||
        state.name == nullptr)
      continue;  // being closed
    if (!out.empty())
      out += '\n';
    out += state.name;
  }
  settext(ep, out);
  return true;
}

// ---- Functions of one parameter ----------------------------------------------------

// Runs the command through the shell; the value is its output, the result
// its exit status (empty for 0). Refused in secure mode.
static bool evalshell(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_SHELL_SECURE);
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_SHELL_COMMAND);
  // The output goes straight into the value; the result is set there.
  if (int error = sys_runshell(ep)) {
    Dzexecerrors.add((uint16_t)error, 0, 0, DzSlice());
    return fn_execfail(node, EE_SHELL_START);
  }
  return true;
}

static bool evalpeeraddress(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_PEERADDRESS);
  std::string name = holderstring(ep), address;
  size_t index;
  if (io_find_socket(name.c_str(), index) &&
      Dzsocketservice->peeraddress(Dzsockettable[index], address)) {
    settext(ep, address);
    return true;
  }
  ep.setstring(DzSlice::fromcstr("not an open socket"));
  return true;
}

// Sends "getURLStatus" with the URL; the value is then the result.
static bool evalurlstatus(DzRowFunction &node, DzValueHolder &ep) {
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_URLSTATUS);
  DzParameter p;
  p.setvalue(ep);
  network_askscripts(ep, "getURLStatus", &p);
  return true;
}

// No media-control interface here: the value is the command itself (empty
// for the parameterless "the" form).
static bool evalmcisendstring(DzRowFunction &node, DzValueHolder &ep) {
  if (node.params[0] == nullptr) {
    ep.setempty();
    return true;
  }
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_MCISENDSTRING);
  return true;
}

// ---- Factory rows -------------------------------------------------------------

// {parse error, fewest, most, "the" form, error at the token, evaluator}
static const DzFunctionDef shelldef = {PE_SHELL,  1,     1,
                                       FF_FACTOR, false, evalshell};
static const DzFunctionDef peeraddressdef = {
    PE_PEERADDRESS, 1, 1, FF_FACTOR, false, evalpeeraddress};
static const DzFunctionDef urlstatusdef = {PE_URLSTATUS, 1,     1,
                                           FF_FACTOR,    false, evalurlstatus};
static const DzFunctionDef mcisendstringdef = {
    PE_MCISENDSTRING, 1, 1, FF_BARE, false, evalmcisendstring};
static const DzFunctionDef colornamesdef = fn_noparams(evalcolornames);
static const DzFunctionDef platformdef = fn_noparams(evalplatform);
static const DzFunctionDef processordef = fn_noparams(evalprocessor);
static const DzFunctionDef machinedef = fn_noparams(evalmachine);
static const DzFunctionDef systemversiondef = fn_noparams(evalsystemversion);
static const DzFunctionDef versiondef = fn_noparams(evalversion);
static const DzFunctionDef qtversiondef = fn_noparams(evalqtversion);
static const DzFunctionDef processiddef = fn_noparams(evalprocessid);
static const DzFunctionDef syserrordef = fn_noparams(evalsyserror);
static const DzFunctionDef tempnamedef = fn_noparams(evaltempname);
static const DzFunctionDef openfilesdef = fn_noparams(evalopenfiles);
static const DzFunctionDef openprocessesdef = fn_noparams(evalopenprocesses);
static const DzFunctionDef openprocessidsdef = fn_noparams(evalopenprocessids);
static const DzFunctionDef opensocketsdef = fn_noparams(evalopensockets);
static const DzFunctionDef stackspacedef = fn_noparams(evalstackspace);
static const DzFunctionDef moviedef = fn_noparams(evalmovie);
static const DzFunctionDef sounddef = fn_noparams(evalsound);
static const DzFunctionDef alternatelanguagesdef = fn_noparams(
    evalalternatelanguages);

static const DzFunctionRow rows[] = {
    {F_COLORNAMES, fn_makerow<colornamesdef>},
    {F_PLATFORM, fn_makerow<platformdef>},
    {F_PROCESSOR, fn_makerow<processordef>},
    {F_MACHINE, fn_makerow<machinedef>},
    {F_SYSTEMVERSION, fn_makerow<systemversiondef>},
    {F_VERSION, fn_makerow<versiondef>},
    {F_QTVERSION, fn_makerow<qtversiondef>},
    {F_PROCESSID, fn_makerow<processiddef>},
    {F_SYSERROR, fn_makerow<syserrordef>},
    {F_TEMPNAME, fn_makerow<tempnamedef>},
    {F_OPENFILES, fn_makerow<openfilesdef>},
    {F_OPENPROCESSES, fn_makerow<openprocessesdef>},
    {F_OPENPROCESSIDS, fn_makerow<openprocessidsdef>},
    {F_OPENSOCKETS, fn_makerow<opensocketsdef>},
    {F_STACKSPACE, fn_makerow<stackspacedef>},
    {F_MOVIE, fn_makerow<moviedef>},
    {F_SOUND, fn_makerow<sounddef>},
    {F_ALTERNATELANGUAGES, fn_makerow<alternatelanguagesdef>},
    {F_SHELL, fn_makerow<shelldef>},
    {F_PEERADDRESS, fn_makerow<peeraddressdef>},
    {F_URLSTATUS, fn_makerow<urlstatusdef>},
    {F_MCISENDSTRING, fn_makerow<mcisendstringdef>},
};
const DzFunctionTable Dzsystemfunctions = {rows, sizeof rows / sizeof rows[0]};
