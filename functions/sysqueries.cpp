/*
 * Answers a script's questions about the machine and the running program, such as free memory,
 * disk space, mounted volumes, serial ports and the run environment. The row table at the end ties
 * function codes to evaluators, which leave their answer in ep and return true, or fail with an
 * error code. The sys_ helpers gather raw facts from /proc and /sys, and the evaluators wrap them
 * as numbers or as text with one entry per line. The evaluators that list volumes, ports,
 * directories or files test secure mode before doing anything else. DzFlushEvents alone is a node
 * class with its own parsing, and it acts on the screen's pending events instead of reporting a
 * fact.
 */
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

// Callers pass temporaries that die at the end of their statement, so the text goes in through
// copystring with an explicit length, not through setstring as the literals below do.
void settext(DzValueHolder &ep, const std::string &text) {
  ep.copystring(text.data(), (uint32_t)text.size());
}

// Octal escapes of the mount table ("\040" for a space) back to bytes.
std::string unescapemount(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    // The bound asks for three characters after the backslash; a shorter tail is kept as it
    // stands. For "\040" strtol reads "040" in base 8 and gives 32, a space; i then moves 3 here
    // and 1 in the loop header, past all four characters.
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
  // Each pass takes a name and a number, and getline drops the rest of the line, so lines with and
  // without a unit both leave the stream at the next name. An unreadable file or an absent entry
  // ends in the 0 below.
  while (in >> key >> kb) {
    std::getline(in, unit);
    if (key == "MemAvailable:")
      return kb * 1024.0;
  }
  return 0;
}

// Lists the mount points in the table's order, separated by newlines with none at the end. The
// line is split at blanks first and unescaped afterwards: "/media/My\040Disk" must still be one
// field when it is read, and only then become "/media/My Disk".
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
        // A type that cannot be read counts like type 0, and the port is left out.
        if (!(type >> t) || t == 0)
          continue;
      }
      names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order, so sorting keeps the answer stable. The order is by bytes: ttyUSB10
  // comes before ttyUSB2.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string &n : names) {
    if (!out.empty())
      out += '\n';
    // Three fields per port, the name and then its device path twice, as in
    // "ttyUSB0,/dev/ttyUSB0,/dev/ttyUSB0".
    out += n + ",/dev/" + n + ",/dev/" + n;
  }
  return out;
}

// ---- Functions ----------------------------------------------------------------------

static bool evalclipboard(DzRowFunction &, DzValueHolder &ep) {
  const char *kind = Dzclipboardservice->clipboardkind();
  ep.setstring(DzSlice::fromcstr(kind != nullptr ? kind : "empty"));
  return true;
}

// Measures the file system that holds the current working directory. A failed query answers 0 and
// raises no error.
static bool evaldiskspace(DzRowFunction &, DzValueHolder &ep) {
  struct statvfs v;
  if (statvfs(".", &v) != 0) {
    ep.setnumber(0);
    return true;
  }
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. Both are widened
  // to double before multiplying, so the product cannot overflow an integer.
  ep.setnumber((double)v.f_bavail * (double)v.f_frsize);
  return true;
}

// drives and driverNames: an optional parameter, evaluated and unused.
static bool evaldrives(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_FILES_SECURE);
  // The parameter's value lands in ep and is overwritten by the list, but a failure while
  // evaluating it still fails the call.
  if (node.params[0] != nullptr && !node.params[0]->eval(ep))
    return fn_execfail(node, EE_DRIVES);
  settext(ep, sys_getdrives());
  return true;
}

static bool evaldrivernames(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_FILES_SECURE);
  if (node.params[0] != nullptr && !node.params[0]->eval(ep))
    return fn_execfail(node, EE_DRIVERNAMES);
  settext(ep, sys_getdrivernames());
  return true;
}

// Differs from evalfiles only in the first flag to sys_getentries, false here and true there.
static bool evaldirectories(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_FILES_SECURE);
  settext(ep, sys_getentries(false, false));
  return true;
}

static bool evalfiles(DzRowFunction &node, DzValueHolder &ep) {
  if (Dzsecuremode)
    return fn_execfail(node, EE_FILES_SECURE);
  settext(ep, sys_getentries(true, false));
  return true;
}

static bool evalenvironment(DzRowFunction &, DzValueHolder &ep) {
  // The first condition that holds wins: a run without a user interface answers "command line"
  // even in secure mode, and the marker is looked at only when neither flag is set.
  const char *text = Dznoui                         ? "command line"
                     : Dzsecuremode                 ? "helper application"
                     : Dzstandalonemarker[8] == 'X' ? "player"
                                                    : "standalone application";
  ep.setstring(DzSlice::fromcstr(text));
  return true;
}

// Resolves the reference with errors locked: "true" or "false", never an
// error.
static bool evalexists(DzRowFunction &node, DzValueHolder &ep) {
  DzObject *obj = nullptr;
  uint32_t parid = 0;
  bool found;
  {
    // The lock lives only in this block, so error recording is back to normal before the answer is
    // stored. getobj may use ep on the way; setstring then replaces whatever it left.
    DzErrorLock quiet;
    found = node.object != nullptr &&
            node.object->getobj(ep, obj, parid, true) && obj != nullptr;
  }
  ep.setstring(found ? Dztruestring : Dzfalsestring);
  return true;
}

static bool evalhasmemory(DzRowFunction &node, DzValueHolder &ep) {
  double wanted;
  // No null test is needed, since the row below demands exactly one parameter.
  if (!node.params[0]->eval(ep))
    return fn_execfail(node, EE_HASMEMORY);
  if (!ep.getreal(wanted, node.line, node.column, EE_HASMEMORY))
    return false;
  // Negative requests become 0, which any reading satisfies, even the 0 of a failed one. Others
  // round to the nearest whole byte: 1000.5 becomes 1001.
  wanted = wanted < 0 ? 0 : (double)(uint64_t)(wanted + 0.5);
  ep.setstring(sys_availablememory() >= wanted ? Dztruestring : Dzfalsestring);
  return true;
}

static bool evalheapspace(DzRowFunction &, DzValueHolder &ep) {
  ep.setnumber(sys_availablememory());
  return true;
}

// The node owns its parameter expression, which parse fills in.
DzFlushEvents::~DzFlushEvents() { delete param; }

DzParseStatus DzFlushEvents::parse(DzScanner &sp, bool) {
  initpoint(sp);
  if (scr_parseexp(sp, false, true, param) != PS_NORMAL)
    return fn_parsefail(*this, PE_FLUSHEVENTS);
  return PS_NORMAL;
}

// The position of a name in kinds is the number handed to discardevents, so the order of the table
// must match what the screen expects: "all" is 0 and "autokey" is 5. Names match in either case.
// An unknown name, an empty text or an array discards nothing and is no error.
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
  // Comes after the loop because t refers to the text held in ep.
  ep.setempty();
  return true;
}

static bool evalinterrupt(DzRowFunction &, DzValueHolder &ep) {
  ep.setstring(Dzinterrupt ? Dztruestring : Dzfalsestring);
  return true;
}

static bool evalbuildnumber(DzRowFunction &, DzValueHolder &ep) {
  ep.setnumber(192);
  return true;
}

// No media framework on this system: no effects, no recording.
static bool evalqteffects(DzRowFunction &, DzValueHolder &ep) {
  ep.setempty();
  return true;
}

static bool evalrecordcompressiontypes(DzRowFunction &, DzValueHolder &ep) {
  // One entry of a name and a code split by a comma. The blank after "raw" belongs to the answer
  // and makes the code four characters long.
  ep.setstring(DzSlice::fromcstr("No compression,raw "));
  return true;
}

static bool evalrecordloudness(DzRowFunction &, DzValueHolder &ep) {
  ep.setnumber(0);
  return true;
}

// ---- Factory rows -------------------------------------------------------------

// {parse error, fewest, most, "the" form, error at the token, evaluator}
static const DzFunctionDef drivesdef = {PE_DRIVES, 0,     1,
                                        FF_BARE,   false, evaldrives};
static const DzFunctionDef drivernamesdef = {
    PE_DRIVERNAMES, 0, 1, FF_BARE, false, evaldrivernames};
static const DzFunctionDef existsdef = {0, 0, 1, FF_OBJECT, false, evalexists};
static const DzFunctionDef hasmemorydef = {PE_HASMEMORY, 1,     1,
                                           FF_FACTOR,    false, evalhasmemory};

static const DzFunctionDef clipboarddef = fn_noparams(evalclipboard);
static const DzFunctionDef diskspacedef = fn_noparams(evaldiskspace);
static const DzFunctionDef directoriesdef = fn_noparams(evaldirectories);
static const DzFunctionDef filesdef = fn_noparams(evalfiles);
static const DzFunctionDef environmentdef = fn_noparams(evalenvironment);
static const DzFunctionDef heapspacedef = fn_noparams(evalheapspace);
static const DzFunctionDef interruptdef = fn_noparams(evalinterrupt);
static const DzFunctionDef buildnumberdef = fn_noparams(evalbuildnumber);
static const DzFunctionDef qteffectsdef = fn_noparams(evalqteffects);
static const DzFunctionDef recordcompressiontypesdef = fn_noparams(
    evalrecordcompressiontypes);
static const DzFunctionDef recordloudnessdef = fn_noparams(evalrecordloudness);

// fn_makerow takes each definition as a template argument, so a definition must be a named static
// object and cannot be written inline here. A new function needs its evaluator, its definition and
// a row; the table's count follows from the array size.
static const DzFunctionRow rows[] = {
    {F_CLIPBOARD, fn_makerow<clipboarddef>},
    {F_DISKSPACE, fn_makerow<diskspacedef>},
    {F_DRIVES, fn_makerow<drivesdef>},
    {F_DRIVERNAMES, fn_makerow<drivernamesdef>},
    {F_DIRECTORIES, fn_makerow<directoriesdef>},
    {F_FILES, fn_makerow<filesdef>},
    {F_ENVIRONMENT, fn_makerow<environmentdef>},
    {F_EXISTS, fn_makerow<existsdef>},
    {F_HASMEMORY, fn_makerow<hasmemorydef>},
    {F_HEAPSPACE, fn_makerow<heapspacedef>},
    {F_FLUSHEVENTS, factory_makefunction<DzFlushEvents>},
    {F_INTERRUPT, fn_makerow<interruptdef>},
    {F_BUILDNUMBER, fn_makerow<buildnumberdef>},
    {F_QTEFFECTS, fn_makerow<qteffectsdef>},
    {F_RECORDCOMPRESSIONTYPES, fn_makerow<recordcompressiontypesdef>},
    {F_RECORDLOUDNESS, fn_makerow<recordloudnessdef>},
};
const DzFunctionTable Dzsysqueryfunctions = {rows,
                                             sizeof rows / sizeof rows[0]};
