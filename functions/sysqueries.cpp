#include "functions/sysqueries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "interpreter/chunk.h"
#include "interpreter/errorlist.h"
#include "interpreter/keywords.h"
#include "interpreter/scanner.h"
#include "interpreter/services.h"
#include "interpreter/util.h"
#include "interpreter/valueholder.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "platform/files.h"

namespace {

void settext(DzValueHolder &ep, const std::string &text) {
  ep.copystring(text.data(), (uint32_t)text.size());
}

// Octal escapes of the mount table ("\040" for a space) back to bytes.
std::string unescapemount(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\\' && i + 3 < s.size() && isdigit((unsigned char)s[i + 1])) {
      out += (char)strtol(s.substr(i + 1, 3).c_str(), nullptr, 8);
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// ---- System facts ------------------------------------------------------------------

double sys_availablememory() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  double kb;
  std::string unit;
  while (in >> key >> kb) {
    std::getline(in, unit);
    if (key == "MemAvailable:")
      return kb * 1024.0;
  }
  return 0;
}

std::string sys_getdrives() {
  std::ifstream in("/proc/self/mounts");
  std::string line, out;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, mountpoint;
    if (!(fields >> device >> mountpoint))
      continue;
    if (!out.empty())
      out += '\n';
    out += sys_fromfilesystempath(unescapemount(mountpoint));
  }
  return out;
}

std::string sys_getdrivernames() {
  // Serial ports with a device behind them: USB adapters, modems, and the
  // built-in ports that a driver claimed.
  std::vector<std::string> names;
  DIR *dir = opendir("/sys/class/tty");
  if (dir != nullptr) {
    while (struct dirent *d = readdir(dir)) {
      std::string name = d->d_name;
      bool usb = name.compare(0, 6, "ttyUSB") == 0 ||
                 name.compare(0, 6, "ttyACM") == 0;
      bool builtin = name.compare(0, 4, "ttyS") == 0;
      if (!usb && !builtin)
        continue;
      struct stat st;
      std::string base = "/sys/class/tty/" + name + "/device";
      if (stat(base.c_str(), &st) != 0)
        continue;
      if (builtin) {
        // a built-in port counts when it has a real UART (type not 0)
        std::ifstream type("/sys/class/tty/" + name + "/type");
        int t = 0;
        if (!(type >> t) || t == 0)
          continue;
      }
      names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string &n : names) {
    if (!out.empty())
      out += '\n';
    out += n + ",/dev/" + n + ",/dev/" + n;
  }
  return out;
}

// ---- Functions ----------------------------------------------------------------------

bool DzClipboardFunction::eval(DzValueHolder &ep) {
  const char *kind = Dzclipboardservice->clipboardkind();
  ep.setstring(DzSlice::fromcstr(kind != nullptr ? kind : "empty"));
  return true;
}

bool DzDiskSpace::eval(DzValueHolder &ep) {
  struct statvfs v;
  if (statvfs(".", &v) != 0) {
    ep.setnumber(0);
    return true;
  }
  ep.setnumber((double)v.f_bavail * (double)v.f_frsize);
  return true;
}

DzDrives::~DzDrives() { delete param; }

DzParseStatus DzDrives::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (the)
    return PS_NORMAL;
  if (get0or1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_DRIVES);
  return PS_NORMAL;
}

bool DzDrives::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_FILES_SECURE);
  if (param != nullptr && !param->eval(ep))
    return fn_execfail(*this, EE_DRIVES);
  settext(ep, sys_getdrives());
  return true;
}

DzParseStatus DzDriverNames::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (the)
    return PS_NORMAL;
  if (get0or1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_DRIVERNAMES);
  return PS_NORMAL;
}

bool DzDriverNames::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_FILES_SECURE);
  if (param != nullptr && !param->eval(ep))
    return fn_execfail(*this, EE_DRIVERNAMES);
  settext(ep, sys_getdrivernames());
  return true;
}

bool DzDirectories::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_FILES_SECURE);
  settext(ep, sys_getentries(false, false));
  return true;
}

bool DzFiles::eval(DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(*this, EE_FILES_SECURE);
  settext(ep, sys_getentries(true, false));
  return true;
}

bool DzEnvironment::eval(DzValueHolder &ep) {
  const char *text = Dznoui                         ? "command line"
                     : Dzsecuremode                 ? "helper application"
                     : Dzstandalonemarker[8] == 'X' ? "player"
                                                    : "standalone application";
  ep.setstring(DzSlice::fromcstr(text));
  return true;
}

DzExists::~DzExists() { delete object; }

DzParseStatus DzExists::parse(DzScanner &sp, bool the) {
  return getobjparam(sp, the, true, object);
}

bool DzExists::eval(DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  bool found;
  {
    DzErrorLock quiet;
    found = object != nullptr && object->getobj(ep, obj, parid, true) &&
            obj != nullptr;
  }
  ep.setstring(found ? Dztruestring : Dzfalsestring);
  return true;
}

DzHasMemory::~DzHasMemory() { delete param; }

DzParseStatus DzHasMemory::parse(DzScanner &sp, bool the) {
  initpoint(sp);
  if (get1param(sp, param, the) != PS_NORMAL)
    return fn_parsefail(*this, PE_HASMEMORY);
  return PS_NORMAL;
}

bool DzHasMemory::eval(DzValueHolder &ep) {
  double wanted;
  if (!param->eval(ep))
    return fn_execfail(*this, EE_HASMEMORY);
  if (!ep.getreal(wanted, line, column, EE_HASMEMORY))
    return false;
  wanted = wanted < 0 ? 0 : (double)(uint64_t)(wanted + 0.5);
  ep.setstring(sys_availablememory() >= wanted ? Dztruestring : Dzfalsestring);
  return true;
}

bool DzHeapSpace::eval(DzValueHolder &ep) {
  ep.setnumber(sys_availablememory());
  return true;
}

DzFlushEvents::~DzFlushEvents() { delete param; }

DzParseStatus DzFlushEvents::parse(DzScanner &sp, bool) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, param) != PS_NORMAL)
    return fn_parsefail(*this, PE_FLUSHEVENTS);
  return PS_NORMAL;
}

bool DzFlushEvents::eval(DzValueHolder &ep) {
  static const char *const kinds[] = {
      "all",     "mousedown", "mouseup",  "keydown",   "keyup",
      "autokey", "disk",      "activate", "highlevel", "system"};
  if (!param->eval(ep))
    return fn_execfail(*this, EE_FLUSHEVENTS);
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  DzSlice t = ep.state == VS_ARRAY ? DzSlice() : ep.text;
  for (uint16_t i = 0; i < sizeof kinds / sizeof kinds[0]; i++)
    if (t.len == strlen(kinds[i]) && strncasecmp(t.ptr, kinds[i], t.len) == 0)
      Dzscreen->discardevents(i);
  ep.setempty();
  return true;
}

bool DzInterrupt::eval(DzValueHolder &ep) {
  ep.setstring(Dzinterrupt ? Dztruestring : Dzfalsestring);
  return true;
}

bool DzBuildNumber::eval(DzValueHolder &ep) {
  ep.setnumber(192);
  return true;
}

// No media framework on this system: no effects, no recording.
bool DzQtEffects::eval(DzValueHolder &ep) {
  ep.setempty();
  return true;
}

bool DzRecordCompressionTypes::eval(DzValueHolder &ep) {
  ep.setstring(DzSlice::fromcstr("No compression,raw "));
  return true;
}

bool DzRecordLoudness::eval(DzValueHolder &ep) {
  ep.setnumber(0);
  return true;
}

// ---- Factory rows -------------------------------------------------------------

static const DzFunctionRow rows[] = {
    {F_CLIPBOARD, factory_makefunction<DzClipboardFunction>},
    {F_DISKSPACE, factory_makefunction<DzDiskSpace>},
    {F_DRIVES, factory_makefunction<DzDrives>},
    {F_DRIVERNAMES, factory_makefunction<DzDriverNames>},
    {F_DIRECTORIES, factory_makefunction<DzDirectories>},
    {F_FILES, factory_makefunction<DzFiles>},
    {F_ENVIRONMENT, factory_makefunction<DzEnvironment>},
    {F_EXISTS, factory_makefunction<DzExists>},
    {F_HASMEMORY, factory_makefunction<DzHasMemory>},
    {F_HEAPSPACE, factory_makefunction<DzHeapSpace>},
    {F_FLUSHEVENTS, factory_makefunction<DzFlushEvents>},
    {F_INTERRUPT, factory_makefunction<DzInterrupt>},
    {F_BUILDNUMBER, factory_makefunction<DzBuildNumber>},
    {F_QTEFFECTS, factory_makefunction<DzQtEffects>},
    {F_RECORDCOMPRESSIONTYPES, factory_makefunction<DzRecordCompressionTypes>},
    {F_RECORDLOUDNESS, factory_makefunction<DzRecordLoudness>},
};
const DzFunctionTable Dzsysqueryfunctions = {rows,
                                             sizeof rows / sizeof rows[0]};
