#include "functions/system.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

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

bool DzColorNames::eval(DzValueHolder &ep) {
  DzDisplay::getcolornames(ep);
  return true;
}

bool DzPlatform::eval(DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("Linux"));
  return true;
}

bool DzProcessor::eval(DzValueHolder &ep) {
  settext(ep, sys_getprocessor());
  return true;
}

bool DzMachine::eval(DzValueHolder &ep) {
  settext(ep, sys_getmachine());
  return true;
}

bool DzSystemVersion::eval(DzValueHolder &ep) {
  settext(ep, sys_getsystemversion());
  return true;
}

bool DzVersion::eval(DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("2.7"));
  return true;
}

bool DzQtVersion::eval(DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("0.0"));
  return true;
}

bool DzProcessId::eval(DzValueHolder &ep) {
  ep.setnumber(sys_getpid());
  return true;
}

bool DzSysError::eval(DzValueHolder &ep) {
  ep.setnumber(sys_geterrno());
  return true;
}

bool DzTempName::eval(DzValueHolder &ep) {
  // Making the name makes the file.
  if (Dzsecuremode)
    return fn_execfail(*this, EE_FILES_SECURE);
  settext(ep, sys_tmpnam());
  return true;
}

bool DzStackSpace::eval(DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("1000000"));
  return true;
}

// No movie or sound is ever played by this system.
bool DzMovie::eval(DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("done"));
  return true;
}

bool DzSound::eval(DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("done"));
  return true;
}

// No scripting components besides the engine's own.
bool DzAlternateLanguages::eval(DzValueHolder &ep) {
  ep.setempty();
  return true;
}

// ---- Open files, processes and sockets ---------------------------------------------

bool DzOpenFiles::eval(DzValueHolder &ep) {
  listentries(ep, Dzopenfiletable, Dzopenfilecount, [](const DzIOEntry &e) {
    return std::string(e.name ? e.name : "");
  });
  return true;
}

bool DzOpenProcesses::eval(DzValueHolder &ep) {
  io_collect_processes();
  listentries(ep, Dzprocesstable, Dzprocesscount, [](const DzIOEntry &e) {
    return std::string(e.name ? e.name : "");
  });
  return true;
}

bool DzOpenProcessIds::eval(DzValueHolder &ep) {
  io_collect_processes();
  listentries(ep, Dzprocesstable, Dzprocesscount,
              [](const DzIOEntry &e) { return std::to_string(e.pid); });
  return true;
}

bool DzOpenSockets::eval(DzValueHolder &ep) {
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

DzSystemFunction1::~DzSystemFunction1() { delete param; }

DzParseStatus DzShell::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_SHELL);
  return PS_NORMAL;
}

bool DzShell::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_SHELL_SECURE);
  if (!param->eval(ep))
    return fn_execfail(*this, EE_SHELL_COMMAND);
  // The output goes straight into the value; the result is set there.
  if (int error = sys_runshell(ep)) {
    Dzexecerrors.add((uint16_t)error, 0, 0, DzSlice());
    return fn_execfail(*this, EE_SHELL_START);
  }
  return true;
}

DzParseStatus DzPeerAddress::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_PEERADDRESS);
  return PS_NORMAL;
}

bool DzPeerAddress::eval(DzValueHolder &ep) {
  if (!param->eval(ep))
    return fn_execfail(*this, EE_PEERADDRESS);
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

DzParseStatus DzUrlStatus::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_URLSTATUS);
  return PS_NORMAL;
}

bool DzUrlStatus::eval(DzValueHolder &ep) {
  if (!param->eval(ep))
    return fn_execfail(*this, EE_URLSTATUS);
  if (Dzresultvar != nullptr)
    Dzresultvar->clear(false);
  if (ep.object != nullptr) {
    DzParameter p;
    p.setvalue(ep);
    ep.object->message("getURLStatus", &p, true, true);
  }
  if (Dzresultvar != nullptr) {
    Dzresultvar->fetch(ep, false);
    ep.ownstring();
  } else {
    ep.setempty();
  }
  return true;
}

DzParseStatus DzMciSendString::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (the)
    return PS_NORMAL;
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_MCISENDSTRING);
  return PS_NORMAL;
}

bool DzMciSendString::eval(DzValueHolder &ep) {
  if (param == nullptr) {
    ep.setempty();
    return true;
  }
  if (!param->eval(ep))
    return fn_execfail(*this, EE_MCISENDSTRING);
  return true;
}

// ---- Factory rows -------------------------------------------------------------

static const DzFunctionRow rows[] = {
    {F_COLORNAMES, factory_makefunction<DzColorNames>},
    {F_PLATFORM, factory_makefunction<DzPlatform>},
    {F_PROCESSOR, factory_makefunction<DzProcessor>},
    {F_MACHINE, factory_makefunction<DzMachine>},
    {F_SYSTEMVERSION, factory_makefunction<DzSystemVersion>},
    {F_VERSION, factory_makefunction<DzVersion>},
    {F_QTVERSION, factory_makefunction<DzQtVersion>},
    {F_PROCESSID, factory_makefunction<DzProcessId>},
    {F_SYSERROR, factory_makefunction<DzSysError>},
    {F_TEMPNAME, factory_makefunction<DzTempName>},
    {F_OPENFILES, factory_makefunction<DzOpenFiles>},
    {F_OPENPROCESSES, factory_makefunction<DzOpenProcesses>},
    {F_OPENPROCESSIDS, factory_makefunction<DzOpenProcessIds>},
    {F_OPENSOCKETS, factory_makefunction<DzOpenSockets>},
    {F_STACKSPACE, factory_makefunction<DzStackSpace>},
    {F_MOVIE, factory_makefunction<DzMovie>},
    {F_SOUND, factory_makefunction<DzSound>},
    {F_ALTERNATELANGUAGES, factory_makefunction<DzAlternateLanguages>},
    {F_SHELL, factory_makefunction<DzShell>},
    {F_PEERADDRESS, factory_makefunction<DzPeerAddress>},
    {F_URLSTATUS, factory_makefunction<DzUrlStatus>},
    {F_MCISENDSTRING, factory_makefunction<DzMciSendString>},
};
const DzFunctionTable Dzsystemfunctions = {rows, sizeof rows / sizeof rows[0]};
