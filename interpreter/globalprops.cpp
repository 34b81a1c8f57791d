/*
 * Reads and sets the engine-wide properties, such as the cursor, colours, delimiters, recording
 * settings and breakpoints. evalglobal and setglobal look up the node's code in one table whose
 * rows pair a getter with a setter, and call that function with the node and the holder. A getter
 * leaves its result in the holder; a setter takes the new value from it and stores it in a global,
 * in the holder itself for the running handler's settings, or through a service. False means
 * failure, and errors recorded here carry the node's line and column. Times, file lists and screen
 * rectangles go through evalfunction instead.
 */
#include "interpreter/globalprops.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "interpreter/debugger.h"
#include "interpreter/errorlist.h"
#include "interpreter/expression.h"
#include "interpreter/handler.h"
#include "interpreter/handlerlist.h"
#include "interpreter/keywords.h"
#include "interpreter/property.h"
#include "interpreter/proptable.h"
#include "interpreter/services.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/util_color.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/controlkinds.h"
#include "objects/dispatch.h"
#include "objects/display.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/patterns.h"
#include "objects/pending.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "objects/stacklist.h"
#include "objects/visualeffects.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/sysservices.h"

// ---- Globals ----------------------------------------------------------------

namespace {

// A colour of the table: the channels, no kept name.
DzNamedColor namedcolor(uint8_t r, uint8_t g, uint8_t b) {
  DzNamedColor nc;
  nc.color = DzColor::rgb8(r, g, b);
  return nc;
}

// Rectangles of the table are the same when their four fields are.
bool dz_global_equal(const DzRect &a, const DzRect &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

DZ_GLOBALS_DEFINE(globalprops, DZ_GLOBALPROPS_GLOBALS, nullptr)

// ---- Helpers ----------------------------------------------------------------

namespace {

// The holder's value as text (a number formatted first).
DzSlice valuetext(DzValueHolder &ep) {
  // A holder with no value or with an array becomes the empty text, so setters that start here
  // treat both as empty instead of failing. The slice returned is the holder's own text: use it
  // before the holder is given another value.
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  else if (ep.state == VS_NONE || ep.state == VS_ARRAY)
    ep.setempty();
  return ep.text;
}

// Makes a copy that outlives the holder's value, which setters such as setbreakpoints need because
// they reuse the same holder to look up objects. The null test matters because a std::string must
// not be built from a null pointer.
std::string valuestring(DzValueHolder &ep) {
  DzSlice s = valuetext(ep);
  return std::string(s.ptr ? s.ptr : "", s.len);
}

void errorwithvalue(uint16_t code, DzValueHolder &ep, uint16_t line,
                    uint16_t column) {
  // The refused value goes into the error as text, so the holder may change from a number to its
  // text here.
  Dzexecerrors.add(code, line, column, valuetext(ep));
}

void settext(DzValueHolder &ep, const std::string &s) {
  ep.copystring(s.data(), (uint32_t)s.size());
}

void setcstring(DzValueHolder &ep, const char *s) {
  ep.copystring(s, (uint32_t)strlen(s));
}

void setboolean(DzValueHolder &ep, bool b) {
  ep.setstring(b ? Dztruestring : Dzfalsestring);
}

bool equalsnocase(DzSlice s, const char *word) {
  // The slice carries its own length and need not end in a zero byte, so the lengths are compared
  // first; "aiffx" differs from "aiff" by length before any character is looked at.
  size_t n = strlen(word);
  return s.len == n && strncasecmp(s.ptr, word, n) == 0;
}

// Passes a stack as its DzObject base; a null stack stays null, which objectname then reads as
// empty.
DzObject *stackobject(DzStack *stack) { return stack; }

// A stack's or group's name property (166 name, 167 short, 169 long).
void objectname(DzObject *obj, uint16_t which, DzValueHolder &ep,
                bool effective) {
  if (obj == nullptr) {
    ep.setempty();
    return;
  }
  obj->getprop(0, which, ep, DzSlice(), effective);
}

// The long id of an object into the holder's text.
void longid(DzObject *obj, DzValueHolder &ep) {
  if (obj == nullptr) {
    ep.setempty();
    return;
  }
  obj->getlongid(ep);
  // Callers append child.text directly, so an id left as a number has to be formatted before
  // returning.
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
}

// The stack a name finds.
DzStack *findstack(DzSlice name) {
  // Without a dispatcher no name is found, and the setters that call this report the name as an
  // error.
  return Dzdispatcher != nullptr ? Dzdispatcher->findstackname(name) : nullptr;
}

// Standard recording rates and the bounds halfway between them.
struct DzRateRow {
  // The highest value that still snaps to this rate, the bound itself included.
  double bound;
  double rate;
};
// The rows must ascend by bound, since snaprate stops at the first one that holds the value. The
// first bound, 9.5125, is half of 8.0 + 11.025; the last, 46.05, is half of 44.1 and the 48.0 that
// snaprate falls back to.
const DzRateRow raterows[] = {
    {9.5125, 8.0},     {11.076, 11.025}, {16.5885, 11.127}, {22.1525, 22.05},
    {27.1275, 22.255}, {38.05, 32.0},    {46.05, 44.1},
};

double snaprate(double v) {
  for (const DzRateRow &r : raterows)
    if (v <= r.bound)
      return r.rate;
  return 48.0;
}

// Picture ids: patterns 137-299 read as the id minus 136, shapes up to 135
// as the id minus 100.
uint32_t patternnumber(uint32_t id) {
  // Undoes the 136 that setpattern adds: a stored 141 reads as 5. The stored value for no pattern,
  // 136, lies outside the range and reads as 136.
  return id >= 137 && id <= 299 ? id - 136 : id;
}
// Undoes the 100 that setshape adds to small numbers: a stored 103 reads as 3, while 136 and above
// are returned unchanged.
uint32_t shapenumber(uint32_t id) { return id > 135 ? id : id - 100; }

// Splits the text into lines at line feeds, skipping empty ones.
std::vector<std::string> splitlines(const std::string &s) {
  std::vector<std::string> lines;
  size_t start = 0;
  // For "a\n\nb" the passes give "a", then an empty piece that is dropped, then "b". When no line
  // feed is left, end becomes the size and start moves one past it, which ends the loop; an empty
  // text makes one pass and gives no lines.
  while (start <= s.size()) {
    size_t end = s.find('\n', start);
    if (end == std::string::npos)
      end = s.size();
    if (end > start)
      lines.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// An object named by the text, resolved in the holder's context; the
// holder's value is replaced.
DzObject *objectnamed(DzValueHolder &ep, const std::string &text) {
  // objectfromtext takes its name from the holder, so the text has to be put there first. Callers
  // therefore copy whatever else they need out of ep before the first call.
  ep.copystring(text.data(), (uint32_t)text.size());
  return DzProperty::objectfromtext(ep);
}

// One line of an execution point: long id, handler name, line.
void contextline(DzValueHolder &ep, DzValueHolder *ctx, bool first) {
  // The id is written into a holder of its own because ep is already collecting the lines before
  // this one. A point without a handler still gets an empty name item, so the line number is the
  // last item in both cases.
  DzValueHolder child;
  child.copycontext(ep);
  longid(ctx->object, child);
  ep.append(child.text, SEP_LINE, first);
  DzSlice name = ctx->handler != nullptr ? ctx->handler->getname() : DzSlice();
  ep.append(name, SEP_COMMA);
  char buf[16];
  snprintf(buf, sizeof buf, "%u", (unsigned)ctx->line);
  ep.append(DzSlice::fromcstr(buf), SEP_COMMA);
}

}  // namespace

// ---- Colours ----------------------------------------------------------------

bool globalprops_parse_color(DzSlice text, DzColor &color, std::string &name) {
  return DzDisplay::parsecolor(text, color, &name);
}

// ---- Reading ----------------------------------------------------------------

namespace {

// The accessors of the rows below (DzGlobalRow): the property node p gives
// the code (p.which), the position for errors and the key.

// Plain properties kept in one global each.
template <bool *store> bool getbool(DzProperty &, DzValueHolder &ep) {
  // The global is a template argument, so a row of the table needs no pointer to its storage: the
  // function it names already reads the right variable.
  setboolean(ep, *store);
  return true;
}
template <uint16_t *store> bool getshort(DzProperty &, DzValueHolder &ep) {
  ep.setinteger(*store);
  return true;
}
template <std::string *store> bool getstring(DzProperty &, DzValueHolder &ep) {
  settext(ep, *store);
  return true;
}
template <DzNamedColor *store> bool getcolor(DzProperty &, DzValueHolder &ep) {
  // A null name tells the conversion that no colour name was kept with the value, so the colour
  // itself is all it has to work from.
  util_color_to_text(ep, store->name.empty() ? nullptr : store->name.c_str(),
                     store->color);
  return true;
}

// Properties that always read the same.
bool getfalse(DzProperty &, DzValueHolder &ep) {
  setcstring(ep, "false");
  return true;
}
bool gettrue(DzProperty &, DzValueHolder &ep) {
  setcstring(ep, "true");
  return true;
}
bool getempty(DzProperty &, DzValueHolder &ep) {
  ep.setempty();
  return true;
}

// The running handler's own properties: they live in its holder.
bool getcasesensitive(DzProperty &, DzValueHolder &ep) {
  setboolean(ep, ep.casesensitive);
  return true;
}
bool getcenturycutoff(DzProperty &, DzValueHolder &ep) {
  ep.setnumber(ep.centurycutoff);
  return true;
}
bool getconvertoctals(DzProperty &, DzValueHolder &ep) {
  setboolean(ep, ep.convertoctals);
  return true;
}
bool getitemdelimiter(DzProperty &, DzValueHolder &ep) {
  // A single character has no terminating zero, so its length is passed along with it.
  char c = ep.itemdelimiter;
  ep.copystring(&c, 1);
  return true;
}
bool getcolumndelimiter(DzProperty &, DzValueHolder &ep) {
  char c = ep.columndelimiter;
  ep.copystring(&c, 1);
  return true;
}
bool getlinedelimiter(DzProperty &, DzValueHolder &ep) {
  char c = ep.linedelimiter;
  ep.copystring(&c, 1);
  return true;
}
bool getnumberformat(DzProperty &, DzValueHolder &ep) {
  util_numberformat_to_text(ep, ep.nfwidth, ep.nfmaxdecimals, ep.nfmindecimals);
  return true;
}
bool getwholematches(DzProperty &, DzValueHolder &ep) {
  setboolean(ep, ep.wholematches);
  return true;
}
bool getusesystemdate(DzProperty &, DzValueHolder &ep) {
  setboolean(ep, ep.usesystemdate);
  return true;
}
bool getuseunicode(DzProperty &, DzValueHolder &ep) {
  setboolean(ep, ep.useunicode);
  return true;
}

// Stacks, menus and libraries.
bool getdefaultstack(DzProperty &p, DzValueHolder &ep) {
  objectname(stackobject(Dzdefaultstack), P_NAME, ep, p.effective);
  return true;
}
bool geteditbackground(DzProperty &, DzValueHolder &ep) {
  // The setting belongs to the default stack. Without one it reads false; otherwise both the value
  // and a failure come from the stack's own property.
  if (Dzdefaultstack == nullptr) {
    setboolean(ep, false);
    return true;
  }
  return Dzdefaultstack->getprop(0, P_EDITBACKGROUND, ep, DzSlice(), false) ==
         ES_NORMAL;
}
bool getdefaultmenubar(DzProperty &p, DzValueHolder &ep) {
  // The form is added to the code of the name: with the numbers given at objectname, 166 plus 3
  // makes 169, the long name.
  objectname(Dzdefaultmenubar, P_NAME + P_LONG, ep, p.effective);
  return true;
}
bool getmenubar(DzProperty &p, DzValueHolder &ep) {
  objectname(Dzmenubar, P_NAME + P_LONG, ep, p.effective);
  return true;
}
bool getstacksinuse(DzProperty &p, DzValueHolder &ep) {
  ep.setempty();
  bool first = true;
  // Lists the vector from its last entry to its first. The test comes before the decrement, so an
  // empty vector skips the loop and the unsigned index is never used after wrapping.
  for (size_t i = Dzstacksinuse.size(); i-- > 0;) {
    DzValueHolder child;
    child.copycontext(ep);
    objectname(stackobject(Dzstacksinuse[i]), P_NAME + P_SHORT, child,
               p.effective);
    valuetext(child);
    ep.append(child.text, SEP_LINE, first);
    first = false;
  }
  return true;
}
bool getrecentcards(DzProperty &p, DzValueHolder &ep) {
  ep.setempty();
  stack_recentcards((uint16_t)p.which, ep);
  return true;
}

// Locks and timing.
bool getlockscreen(DzProperty &, DzValueHolder &ep) {
  // The lock is a count, not a flag: setlockscreen raises and lowers it by one, and a depth above
  // zero reads as true.
  setboolean(ep, Dzlockscreen > 0);
  return true;
}
bool getcursor(DzProperty &, DzValueHolder &ep) {
  // A separate flag is needed because 0 is itself a valid cursor number and could not also mean
  // that none is set.
  if (Dzcursorset)
    ep.setinteger((int32_t)Dzcursorid);
  else
    ep.setempty();
  return true;
}
bool getdefaultcursor(DzProperty &, DzValueHolder &ep) {
  if (Dzdefaultcursorset)
    ep.setinteger((int32_t)Dzdefaultcursorid);
  else
    ep.setempty();
  return true;
}
bool getidlerate(DzProperty &, DzValueHolder &ep) {
  ep.setinteger((int32_t)Dzidlerate);
  return true;
}
bool getidleticks(DzProperty &, DzValueHolder &ep) {
  // Milliseconds become sixtieths of a second, cut to a whole number: a rate of 200 gives 12000 /
  // 1000 = 12, and a rate below 17 gives 0.
  ep.setinteger((int32_t)(Dzidlerate * 60 / 1000));
  return true;
}
bool getrecursionlimit(DzProperty &, DzValueHolder &ep) {
  ep.setunsigned(Dzrecursionlimit);
  return true;
}
bool getacceptdrop(DzProperty &, DzValueHolder &ep) {
  setboolean(ep, Dzscreen->dropaccepted != 0);
  return true;
}
bool getrandomseed(DzProperty &, DzValueHolder &ep) {
  ep.setnumber(Dzrandomseed);
  return true;
}

// Sound and recording.
bool getbeep(DzProperty &p, DzValueHolder &ep) {
  ep.setempty();
  Dzscreen->getbeep((uint16_t)p.which, ep);
  return true;
}
// playLoudness and playDestination are the template audio clip's.
bool getsoundsetting(DzProperty &p, DzValueHolder &ep) {
  // Without a template object of this kind the setting reads empty here, and setsoundsetting
  // accepts a value without keeping it.
  DzObject *clip = controlkinds_template_bycap(KC_SOUND_SETTINGS);
  if (clip == nullptr) {
    ep.setempty();
    return true;
  }
  return clip->getprop(0, (uint16_t)p.which, ep, DzSlice(), false) == ES_NORMAL;
}
bool setsoundsetting(DzProperty &p, DzValueHolder &ep) {
  DzObject *clip = controlkinds_template_bycap(KC_SOUND_SETTINGS);
  return clip == nullptr || clip->setprop(0, (uint16_t)p.which, ep, DzSlice(),
                                          DzSlice(), false) == ES_NORMAL;
}
bool getrecording(DzProperty &, DzValueHolder &ep) {
  setboolean(ep, Dzrecording);
  return true;
}
bool getrecordrate(DzProperty &, DzValueHolder &ep) {
  ep.setnumber(Dzrecordrate);
  return true;
}
bool getrecordchannels(DzProperty &, DzValueHolder &ep) {
  ep.setnumber(Dzrecordchannels);
  return true;
}
bool getrecordsamplesize(DzProperty &, DzValueHolder &ep) {
  ep.setnumber(Dzrecordsamplesize);
  return true;
}
bool getrecordcompression(DzProperty &, DzValueHolder &ep) {
  // The length is fixed because setrecordcode stores exactly four characters and adds no
  // terminating zero.
  ep.copystring(Dzrecordcompression, 4);
  return true;
}
bool getrecordformat(DzProperty &, DzValueHolder &ep) {
  // Whatever is not 13, 14 or 15 reads as "movie", which includes the 16 that setrecordformat
  // stores for a word it does not know.
  setcstring(ep, Dzrecordformat == 13   ? "aiff"
                 : Dzrecordformat == 14 ? "wave"
                 : Dzrecordformat == 15 ? "ulaw"
                                        : "movie");
  return true;
}
bool getrecordinput(DzProperty &, DzValueHolder &ep) {
  ep.copystring(Dzrecordinput, 4);
  return true;
}

// Files, processes and network.
bool getdefaultfolder(DzProperty &, DzValueHolder &ep) {
  settext(ep, sys_getcurdir());
  return true;
}
bool getumask(DzProperty &, DzValueHolder &ep) {
  ep.setinteger(sys_getumask());
  return true;
}
bool getfiletype(DzProperty &, DzValueHolder &ep) {
  setcstring(ep, Dzfiletype);
  return true;
}
bool getstackfileversion(DzProperty &, DzValueHolder &ep) {
  char buf[64];
  uint32_t v = Dzstackfileversion;
  // The version is one number with a hundred for the second part and ten for the third: 2450 gives
  // 2 and 4, and its remaining 50 adds ".5" for "2.4.5". For 2700 nothing remains, so the text
  // stays "2.7".
  int n = snprintf(buf, sizeof buf, "%u.%u", v / 1000, (v % 1000) / 100);
  if (v % 100 != 0)
    snprintf(buf + n, sizeof buf - n, ".%u", (v % 100) / 10);
  setcstring(ep, buf);
  return true;
}
bool getsecuremode(DzProperty &, DzValueHolder &ep) {
  setboolean(ep, Dzsecuremode);
  return true;
}
bool getproxy(DzProperty &p, DzValueHolder &ep) {
  const std::string &host = p.which == P_FTPPROXY ? Dzftpproxy : Dzhttpproxy;
  uint16_t port = p.which == P_FTPPROXY ? Dzftpproxyport : Dzhttpproxyport;
  // An empty host means no proxy. Otherwise the port is written even if the script never gave one,
  // so a proxy set as "host" reads back as "host:80".
  if (host.empty())
    ep.setempty();
  else
    settext(ep, host + ":" + std::to_string(port));
  return true;
}
bool getsockettimeoutinterval(DzProperty &, DzValueHolder &ep) {
  // The global holds a thousandth of the number scripts see: the smallest value the setter stores,
  // 0.001, reads as 1.
  ep.setnumber(Dzsockettimeout * 1000.0);
  return true;
}
bool getaddress(DzProperty &, DzValueHolder &ep) {
  setcstring(ep, sys_getaddress());
  return true;
}

// Display and appearance.
bool getcolormap(DzProperty &, DzValueHolder &ep) {
  Dzscreen->getcolormap(ep);
  return true;
}
bool getlookandfeel(DzProperty &, DzValueHolder &ep) {
  // Codes 4 and 5 have names of their own; other codes, including the 2 that setlookandfeel falls
  // back to, read as entry 109.
  setcstring(ep, Dznametable[Dzlookandfeel == 4   ? 108
                             : Dzlookandfeel == 5 ? 110
                                                  : 109]);
  return true;
}
bool getscreenmouseloc(DzProperty &, DzValueHolder &ep) {
  int16_t x = 0, y = 0;
  Dzscreen->querymouse(x, y);
  char buf[64];
  snprintf(buf, sizeof buf, "%d,%d", x, y);
  setcstring(ep, buf);
  return true;
}
bool getscreengamma(DzProperty &, DzValueHolder &ep) {
  ep.setnumber(Dzscreengamma);
  return true;
}
bool getbuffermode(DzProperty &, DzValueHolder &ep) {
  uint16_t depth = Dzscreen->getdepth();
  // The numeric names count colours, two to the power of the depth: 4 bits give 16 and 8 bits give
  // 256. A depth outside the list reads as "millions".
  setcstring(ep, depth == 1    ? "bw"
                 : depth == 2  ? "4"
                 : depth == 4  ? "16"
                 : depth == 8  ? "256"
                 : depth == 16 ? "thousands"
                               : "millions");
  return true;
}
bool getbackdrop(DzProperty &, DzValueHolder &ep) {
  if (Dzbackdrop.empty())
    setcstring(ep, "none");
  else
    settext(ep, Dzbackdrop);
  return true;
}
bool getcolorworld(DzProperty &, DzValueHolder &ep) {
  setboolean(ep, Dzscreen->getdepth() >= 2);
  return true;
}
bool getwindowboundingrect(DzProperty &, DzValueHolder &ep) {
  const DzRect &r = Dzwindowboundingrect;
  char buf[64];
  // The global keeps a width and a height, while the text gives the right and bottom edges: x 10
  // with width 100 is written as 110.
  snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.x, r.y, r.x + r.width,
           r.y + r.height);
  setcstring(ep, buf);
  return true;
}
bool getscripttextsize(DzProperty &, DzValueHolder &ep) {
  // Zero stands for no size set and reads empty, so setting the property to 0 clears it.
  if (Dzscripttextsize == 0)
    ep.setempty();
  else
    ep.setnumber(Dzscripttextsize);
  return true;
}

// Editing and selection.
bool gettool(DzProperty &, DzValueHolder &ep) {
  // A tool number beyond the last tool name is replaced by 0 before the lookup, so the table is
  // not read past its tool names.
  settext(ep,
          std::string(nt_tool(Dztool <= NT_TOOL_LAST ? Dztool : 0)) + " tool");
  return true;
}
bool getselectionmode(DzProperty &, DzValueHolder &ep) {
  setcstring(ep, Dznametable[Dzselectionmode ? 124 : 125]);
  return true;
}

// Paint tools.
bool getlinesize(DzProperty &, DzValueHolder &ep) {
  ep.setinteger(Dzlinesize == 0 ? 1 : Dzlinesize);
  return true;
}
bool getpenpattern(DzProperty &, DzValueHolder &ep) {
  ep.setinteger((int32_t)patternnumber(Dzpenpatternid));
  return true;
}
bool getbrushpattern(DzProperty &, DzValueHolder &ep) {
  ep.setinteger((int32_t)patternnumber(Dzbrushpatternid));
  return true;
}
bool getbrush(DzProperty &, DzValueHolder &ep) {
  ep.setinteger((int32_t)shapenumber(Dzbrush));
  return true;
}
bool geteraser(DzProperty &, DzValueHolder &ep) {
  ep.setinteger((int32_t)shapenumber(Dzeraser));
  return true;
}
bool getspray(DzProperty &, DzValueHolder &ep) {
  ep.setinteger((int32_t)shapenumber(Dzspray));
  return true;
}
bool getpolysides(DzProperty &, DzValueHolder &ep) {
  ep.setinteger(Dzpolysides);
  return true;
}
bool getslices(DzProperty &, DzValueHolder &ep) {
  ep.setinteger(Dzslices);
  return true;
}
bool getstartangle(DzProperty &, DzValueHolder &ep) {
  ep.setinteger(Dzstartangle);
  return true;
}
bool getarcangle(DzProperty &, DzValueHolder &ep) {
  ep.setinteger(Dzarcangle);
  return true;
}
bool getdashes(DzProperty &, DzValueHolder &ep) {
  ep.setempty();
  for (size_t i = 0; i < Dzdashes.size(); i++)
    ep.appendinteger(Dzdashes[i], SEP_COMMA, i == 0);
  return true;
}
bool getjpegquality(DzProperty &, DzValueHolder &ep) {
  ep.setinteger(Dzjpegquality);
  return true;
}
bool getpaintcompression(DzProperty &, DzValueHolder &ep) {
  setcstring(ep, Dzpaintcompression == 4   ? "gif"
                 : Dzpaintcompression == 5 ? "jpeg"
                 : Dzpaintcompression == 7 ? "png"
                                           : "rle");
  return true;
}

// Debugger.
bool gettracestack(DzProperty &p, DzValueHolder &ep) {
  objectname(stackobject(Dztracestack), P_NAME, ep, p.effective);
  return true;
}
bool getbreakpoints(DzProperty &, DzValueHolder &ep) {
  ep.setempty();
  bool first = true;
  for (uint16_t i = 0; i < Dznbreakpoints; i++) {
    // Entries without an object are skipped, so the first line written need not be entry 0; the
    // flag, not the index, decides where a separator is needed.
    if (Dzbreakpoints[i].object == nullptr)
      continue;
    DzValueHolder child;
    child.copycontext(ep);
    longid(Dzbreakpoints[i].object, child);
    ep.append(child.text, SEP_LINE, first);
    char buf[16];
    snprintf(buf, sizeof buf, "%u", (unsigned)Dzbreakpoints[i].line);
    ep.append(DzSlice::fromcstr(buf), SEP_COMMA);
    first = false;
  }
  return true;
}
bool getdebugcontext(DzProperty &, DzValueHolder &ep) {
  ep.setempty();
  // The index can be -1 for no choice, and the list of points may have become shorter since it was
  // set, so both ends are checked before it is used.
  if (Dzdebugcontext >= 0 && Dzdebugcontext < (int16_t)Dznexeccontexts)
    contextline(ep, Dzexeccontexts[Dzdebugcontext], true);
  return true;
}
bool getexecutioncontexts(DzProperty &p, DzValueHolder &ep) {
  // The holder's line is moved to the property's own line for the listing, so that the point
  // pushed for ep shows where the script is now. It is put back once the lines are built.
  uint16_t saved = ep.line;
  ep.line = p.line;
  bool pushed = dbg_pushcontext(ep);
  // The lines are built in a separate holder: ep is one of the points.
  DzValueHolder out;
  out.copycontext(ep);
  out.setempty();
  for (uint16_t i = 0; i < Dznexeccontexts; i++)
    contextline(out, Dzexeccontexts[i], i == 0);
  // Popping without a successful push would remove a point that belongs to someone else.
  if (pushed)
    dbg_popcontext();
  ep.line = saved;
  // ep receives the text last, after the point that refers to it has been removed and its line
  // restored.
  ep.copystring(out.text.ptr, out.text.len);
  return true;
}
bool getwatchedvariables(DzProperty &, DzValueHolder &ep) {
  ep.setempty();
  bool first = true;
  for (const DzWatchedVar &w : Dzwatchedvars) {
    DzValueHolder child;
    child.copycontext(ep);
    longid(w.object, child);
    ep.append(child.text, SEP_LINE, first);
    ep.append(DzSlice(w.handlername.data(), (uint32_t)w.handlername.size()),
              SEP_COMMA);
    ep.append(DzSlice(w.varname.data(), (uint32_t)w.varname.size()), SEP_COMMA);
    // The condition is an optional fourth part of the line, written when there is one.
    if (!w.condition.empty())
      ep.append(DzSlice(w.condition.data(), (uint32_t)w.condition.size()),
                SEP_COMMA);
    first = false;
  }
  return true;
}

// Data exchange.
bool getdialogdata(DzProperty &, DzValueHolder &ep) {
  // Without a dialog data variable the property reads empty, and setdialogdata ignores what it is
  // given.
  if (Dzdialogdatavar == nullptr) {
    ep.setempty();
    return true;
  }
  Dzdialogdatavar->fetch(ep, false);
  return true;
}
// dragData and clipboardData with their optional [type].
bool getdata(DzProperty &p, DzValueHolder &ep) {
  std::string type;
  if (p.key != nullptr) {
    // The key can be evaluated in ep because a getter has no value to keep there. Its text is
    // copied into type before ep is emptied for the result.
    if (!p.key->eval(ep)) {
      Dzexecerrors.addexecerror(EE_PROPERTY_KEY, p.line, p.column);
      return false;
    }
    type = valuestring(ep);
  }
  ep.setempty();
  return Dzclipboardservice->dataget(
      (uint16_t)p.which, DzSlice(type.data(), (uint32_t)type.size()), ep);
}

// The printer's properties.
bool getprinter(DzProperty &p, DzValueHolder &ep) {
  ep.setempty();
  return Dzprinterservice->printerget((uint16_t)p.which, ep);
}

}  // namespace

// ---- The adjective function forms ------------------------------------------

DzService<DzScreenService> Dzscreenservice;

// Without a printer: no print job can start.
DzService<DzPrinterService> Dzprinterservice;
DzService<DzRecordingService> Dzrecordingservice;
// The refusal goes into the result variable and the return value; no execution error is recorded
// here.
bool DzPrinterService::open() {
  Dzresultvar->setstring(DzSlice::fromcstr("can't create printer session"));
  return false;
}

// Without a screen service: the display's screens.
void DzScreenService::screenrects(DzValueHolder &ep, bool working, bool all) {
  sys_getscreenrects(ep, working, all);
}

bool DzProperty::evalfunction(DzValueHolder &ep) {
  switch (function) {
  case F_MILLISECONDS:
  case F_SECONDS:
  case F_TICKS: {
    // The clock counts seconds, and the scale turns them into the unit asked for. At 12.75 seconds
    // this gives 12750 milliseconds, 765 ticks or, with the fraction cut, 12 seconds; the long
    // form keeps the fraction.
    double scale = function == F_MILLISECONDS ? 1000.0
                   : function == F_TICKS      ? 60.0
                                              : 1.0;
    double t = sys_time() * scale;
    ep.setnumber(which == P_LONG ? t : floor(t));
    return true;
  }
  case F_FILES:
  case F_DIRECTORIES:
    // In secure mode the listing is refused with an error before the folder is read.
    if (Dzsecuremode) {
      Dzexecerrors.addexecerror(EE_GPROP_LISTING_SECURE, line, column);
      return false;
    }
    settext(ep, sys_getentries(function == F_FILES, which == P_LONG));
    return true;
  case F_SCREENRECT: {
    ep.setempty();
    // The code carries two choices in one number: above 999 asks for the working area, and the
    // rest after taking off the thousands says whether all screens are wanted. 1000 + P_LONG
    // therefore asks for both.
    bool working = which > 999;
    bool all = which % 1000 == P_LONG;
    Dzscreenservice->screenrects(ep, working, all);
    return true;
  }
  case F_DATE:
  case F_DATEFORMAT:
  case F_TIME:
  case F_MONTHNAMES:
  case F_WEEKDAYNAMES:
    ep.setempty();
    return Dzdateservice->dateform(function, which, ep);
  default:
    // Reached by a function code without a case above; the message goes to stderr and the caller
    // sees false without a recorded execution error.
    fputs("DzProperty: ERROR bad function in eval\n", stderr);
    return false;
  }
}

// ---- Setting ----------------------------------------------------------------

namespace {

// Makes a cursor current for cursor (19) or defaultCursor (20).
bool setcursorprop(DzProperty &p, DzValueHolder &ep) {
  uint32_t n;
  if (!ep.getunsigned(n, p.line, p.column, EE_GPROP_CURSOR))
    return false;
  DzCursor c = nullptr;
  if (n <= 28) {
    // Cursor 6 moves on by one frame each time it is set, through the eight images 16 to 23: with
    // Dzbusyframe at 7 it shows 23 and the frame goes back to 0. The number kept is the frame's,
    // so the property then reads 23, not 6. As a default cursor, 6 is an ordinary entry of the
    // table.
    if (p.which == P_CURSOR && n == 6) {
      n = 16 + Dzbusyframe;
      Dzbusyframe = (uint16_t)((Dzbusyframe + 1) % 8);
    }
    c = Dzcursors[n];
  } else if (n == 29) {
    // No image of that id to use: the arrow.
    c = Dzcursors[1];
  } else {
    // The cursor of the image of that id.
    c = Dzimagecursorservice->cursorof(n);
    // Nothing has been stored yet at this point, so a number without an image leaves the current
    // cursor as it was.
    if (c == nullptr) {
      errorwithvalue(EE_GPROP_CURSOR_IMAGE, ep, p.line, p.column);
      return false;
    }
  }
  if (p.which == P_CURSOR) {
    Dzcursor = c;
    Dzcursorid = n;
    Dzcursorset = true;
  } else {
    // The old default cursor is freed only if it is marked as owned. The new one may be an entry
    // of the shared Dzcursors table, so the mark is cleared; otherwise the next change would free
    // a cursor that others still use.
    if (Dzdefaultcursorowned)
      Dzscreen->freecursor(Dzdefaultcursor);
    Dzdefaultcursorowned = false;
    Dzdefaultcursor = c;
    Dzdefaultcursorid = n;
    Dzdefaultcursorset = true;
  }
  util_reset_cursor(nullptr);
  return true;
}

// Sets a colour property: 415 carrying the value when it is no colour.
bool setcolorprop(DzNamedColor &nc, DzProperty &p, DzValueHolder &ep) {
  DzColor c;
  std::string name;
  // The text is parsed into locals, so a refused value leaves the old colour and its name in
  // place. The old colour is given back to the screen only after the new one has been understood.
  if (!globalprops_parse_color(valuetext(ep), c, name)) {
    errorwithvalue(EE_GPROP_COLOR, ep, p.line, p.column);
    return false;
  }
  Dzscreen->freecolor(nc.color);
  Dzscreen->alloccolor(c, false);
  nc.color = c;
  // Replaced together with the colour, since getcolor prefers a kept name over the channels; a
  // name left from the old colour would be read back for the new one.
  nc.name = name;
  return true;
}

// A proxy "host[:port]" (port 80 when missing); empty: none.
void setproxy(std::string &host, uint16_t &port, std::string text) {
  if (text.empty()) {
    host.clear();
    port = 0;
    return;
  }
  // The first colon separates host and port: "host:8080" gives 8080. When no digits follow the
  // colon, strtol returns 0 and the port is 0.
  size_t colon = text.find(':');
  if (colon == std::string::npos) {
    host = text;
    port = 80;
  } else {
    host = text.substr(0, colon);
    port = (uint16_t)strtol(text.c_str() + colon + 1, nullptr, 10);
  }
}

// "a.b[.c]" with 2400 <= 1000a + 100b + 10c <= 2700.
bool setstackfileversion(DzProperty &p, DzValueHolder &ep) {
  std::string s = valuestring(ep);
  int a = 0, b = 0, c = 0;
  int n = sscanf(s.c_str(), "%d.%d.%d", &a, &b, &c);
  // "2.4.5" gives 2000 + 400 + 50 = 2450. A missing third part leaves c at 0, so "2.7" gives 2700,
  // the highest value accepted; a lone "2" fails because two numbers are needed.
  long v = 1000L * a + 100L * b + 10L * c;
  if (n < 2 || v < 2400 || v > 2700) {
    errorwithvalue(EE_GPROP_STACKFILEVERSION, ep, p.line, p.column);
    return false;
  }
  Dzstackfileversion = (uint32_t)v;
  return true;
}

// The lookAndFeel by name; no native theme exists on this platform, so
// "Appearance Manager" keeps what was there.
void setlookandfeel(DzValueHolder &ep) {
  DzSlice s = valuetext(ep);
  // Entry 110 selects 5 and entry 108 selects 4. Entry 107 matches the last test and changes
  // nothing, and a text that is none of the three selects 2 without an error.
  if (equalsnocase(s, Dznametable[110]))
    Dzlookandfeel = 5;
  else if (equalsnocase(s, Dznametable[108]))
    Dzlookandfeel = 4;
  else if (!equalsnocase(s, Dznametable[107]))
    Dzlookandfeel = 2;
}

void setbackdrop(DzValueHolder &ep) {
  std::string s = valuestring(ep);
  // Setting the same backdrop again, whatever its case, leaves the screen alone.
  if (strcasecmp(s.c_str(), Dzbackdrop.c_str()) == 0)
    return;
  if (strcasecmp(s.c_str(), "none") == 0 || s == "0") {
    Dzscreen->destroybackdrop();
    Dzbackdrop.clear();
    return;
  }
  Dzbackdrop = s;
  DzColor color;
  std::string name;
  bool iscolor = globalprops_parse_color(DzSlice(s.data(), (uint32_t)s.size()),
                                         color, name);
  uint32_t n;
  // A nonzero number without a comma is also taken as a pattern: 5 becomes 141, while 400 stays
  // 400. The comma test keeps a colour written as channels, such as "255,0,0", from being tried as
  // a pattern number.
  if (s.find(',') == std::string::npos &&
      util_text_to_uint32(DzSlice(s.data(), (uint32_t)s.size()), n) && n != 0)
    Dzbackdroppatternid = n <= 299 ? n + 136 : n;
  // The backdrop gets a colour only if the text parsed as one; otherwise null is passed.
  Dzscreen->createbackdrop(iscolor ? &color : nullptr, nullptr);
}

// Dashes: comma-separated 16-bit numbers (empty items skipped), kept as
// their low 8 bits.
bool setdashes(DzProperty &p, DzValueHolder &ep) {
  std::string s = valuestring(ep);
  // The items are collected here and swapped in at the end, so a bad item in the middle of the
  // list leaves the old dashes untouched.
  std::vector<uint8_t> dashes;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string::npos)
      end = s.size();
    if (end > start) {
      int16_t v;
      if (!util_text_to_int16(
              DzSlice(s.data() + start, (uint32_t)(end - start)), v)) {
        errorwithvalue(EE_GPROP_DASHES, ep, p.line, p.column);
        return false;
      }
      // Only the low byte is kept: 300 is stored as 44 and -1 as 255.
      dashes.push_back((uint8_t)v);
    }
    start = end + 1;
  }
  Dzdashes.swap(dashes);
  return true;
}

// The tool by name: the first tool name whose first three characters
// match; "newTool" goes to the holder's object when it changed.
bool settool(DzProperty &p, DzValueHolder &ep) {
  std::string s = valuestring(ep);
  // globalprops_findtool compares three characters, so a shorter text is refused before the
  // search.
  if (s.size() <= 2) {
    errorwithvalue(EE_GPROP_TOOL, ep, p.line, p.column);
    return false;
  }
  size_t found = globalprops_findtool(s);
  // NT_MESSAGE_FIRST is the search's answer for no match, not a tool.
  if (found == NT_MESSAGE_FIRST) {
    errorwithvalue(EE_GPROP_TOOL, ep, p.line, p.column);
    return false;
  }
  // The text is passed on as the script wrote it, so the "newTool" message carries that wording
  // and not the name from the table.
  globalprops_settool(found, s, ep.object);
  return true;
}

// Breakpoints: "long id,line" per line, at most the table's size.
void setbreakpoints(DzValueHolder &ep) {
  // The whole text is copied before anything else, because objectnamed overwrites ep for each
  // line. The count then restarts at 0, so the new list replaces the old one and an empty text
  // removes all breakpoints.
  std::vector<std::string> lines = splitlines(valuestring(ep));
  Dznbreakpoints = 0;
  for (const std::string &l : lines) {
    if (Dznbreakpoints >= DBG_MAX_BREAKPOINTS)
      break;
    // The last comma is the one before the line number; a comma inside the object's id stays with
    // the id.
    size_t comma = l.rfind(',');
    if (comma == std::string::npos)
      continue;
    long n = strtol(l.c_str() + comma + 1, nullptr, 10);
    DzObject *obj = objectnamed(ep, l.substr(0, comma));
    // A line whose object is not found, or whose number is 0 or not a number, is passed over
    // without an error and takes no place in the table.
    if (obj != nullptr && n != 0) {
      Dzbreakpoints[Dznbreakpoints].object = obj;
      Dzbreakpoints[Dznbreakpoints].line = (uint32_t)n;
      Dznbreakpoints++;
    }
  }
}

void setdebugcontext(DzValueHolder &ep) {
  std::string s = valuestring(ep);
  size_t comma = s.rfind(',');
  // A text without a comma, the empty text included, means no chosen point.
  if (comma == std::string::npos) {
    Dzdebugcontext = -1;
    return;
  }
  long n = strtol(s.c_str() + comma + 1, nullptr, 10);
  DzObject *obj = objectnamed(ep, s.substr(0, comma));
  // Both the object and the line must match, and the first such point is taken. If none matches,
  // the earlier choice stays in force and no error is recorded.
  for (uint16_t i = 0; i < Dznexeccontexts; i++)
    if (Dzexeccontexts[i]->object == obj && Dzexeccontexts[i]->line == n) {
      Dzdebugcontext = (int16_t)i;
      return;
    }
}

void setwatchedvariables(DzValueHolder &ep) {
  std::vector<std::string> lines = splitlines(valuestring(ep));
  Dzwatchedvars.clear();
  for (const std::string &l : lines) {
    // At most 100 variables are kept; the lines after that are ignored.
    if (Dzwatchedvars.size() >= 100)
      break;
    // The line is split from its right end: the last three commas set off the handler, the
    // variable and the condition, and whatever is left of them names the object. A line with fewer
    // commas is skipped, so an empty condition still needs its comma.
    size_t c3 = l.rfind(',');
    // A comma at position 0 ends the search, since c3 - 1 would wrap to the largest index and
    // rfind would search the whole line again.
    size_t c2 = c3 == std::string::npos || c3 == 0 ? std::string::npos
                                                   : l.rfind(',', c3 - 1);
    size_t c1 = c2 == std::string::npos || c2 == 0 ? std::string::npos
                                                   : l.rfind(',', c2 - 1);
    if (c1 == std::string::npos)
      continue;
    DzWatchedVar w;
    w.handlername = l.substr(c1 + 1, c2 - c1 - 1);
    w.varname = l.substr(c2 + 1, c3 - c2 - 1);
    w.condition = l.substr(c3 + 1);
    w.object = objectnamed(ep, l.substr(0, c1));
    if (w.object != nullptr)
      Dzwatchedvars.push_back(w);
  }
  // The flag follows the list and has to be updated whenever the list changes.
  Dzwatching = !Dzwatchedvars.empty();
}

// The setters of the rows below.

// Plain properties kept in one global each.
template <bool *store> bool setbool(DzProperty &p, DzValueHolder &ep) {
  // The value is converted into a local first, so a text that is no boolean leaves the global as
  // it was.
  bool b;
  if (!ep.getboolean(b, p.line, p.column, EE_GPROP_BOOLEAN))
    return false;
  *store = b;
  return true;
}
// A 16-bit number with its error; atleastone stores 0 as 1.
template <uint16_t *store, uint16_t error, bool atleastone>
bool setshort(DzProperty &p, DzValueHolder &ep) {
  uint16_t v;
  if (!ep.getuint16(v, p.line, p.column, error))
    return false;
  // Applied after the conversion, so 0 is accepted and silently stored as 1; a blinkRate of 0 then
  // reads back as 1.
  if (atleastone && v == 0)
    v = 1;
  *store = v;
  return true;
}
template <std::string *store> bool setstring(DzProperty &, DzValueHolder &ep) {
  *store = valuestring(ep);
  return true;
}
template <DzNamedColor *store> bool setcolor(DzProperty &p, DzValueHolder &ep) {
  return setcolorprop(*store, p, ep);
}

// Locks whose change the engine acts on at once.
bool setlockerrordialogs(DzProperty &p, DzValueHolder &ep) {
  // The running object becomes the target before the value is checked, whichever way the lock is
  // set.
  Dzerrordialogtarget = ep.object;
  return setbool<&Dzlockerrordialogs>(p, ep);
}
// Only a screen with a palette takes a colour map.
bool setcolormap(DzProperty &p, DzValueHolder &ep) {
  DzSlice text = valuetext(ep);
  if (!Dzscreen->setcolormap(text)) {
    errorwithvalue(EE_GPROP_COLORMAP, ep, p.line, p.column);
    return false;
  }
  return true;
}
bool setlockcolormap(DzProperty &p, DzValueHolder &ep) {
  if (!setbool<&Dzlockcolormap>(p, ep))
    return false;
  // The lock is stored first, so the screen acts on the new setting; a refused value never gets
  // here.
  Dzscreen->applycolormaplock();
  return true;
}
bool setlockcursor(DzProperty &p, DzValueHolder &ep) {
  if (!setbool<&Dzlockcursor>(p, ep))
    return false;
  // Turning the lock off refreshes the cursor at once, for the stack of the running object if
  // there is one. Turning it on leaves the cursor alone.
  if (!Dzlockcursor)
    util_reset_cursor(ep.object != nullptr ? ep.object->getstack() : nullptr);
  return true;
}
bool setlockmenus(DzProperty &p, DzValueHolder &ep) {
  if (!setbool<&Dzlockmenus>(p, ep))
    return false;
  Dzscreen->updatemenubar(true);
  return true;
}
// userModify takes a boolean but always reads true.
bool setusermodify(DzProperty &p, DzValueHolder &ep) {
  return setbool<&Dzusermodify>(p, ep);
}

// The running handler's own properties: they live in its holder.
bool sethandlerflag(DzProperty &p, DzValueHolder &ep) {
  bool b;
  if (!ep.getboolean(b, p.line, p.column, EE_GPROP_BOOLEAN))
    return false;
  switch (p.which) {
  case P_CASESENSITIVE:
    ep.casesensitive = b;
    break;
  case P_CONVERTOCTALS:
    ep.convertoctals = b;
    break;
  case P_WHOLEMATCHES:
    ep.wholematches = b;
    break;
  case P_USEUNICODE:
    ep.useunicode = b;
    break;
  // The one remaining code whose row uses this setter is P_USESYSTEMDATE. A new row that uses it
  // needs a case of its own, or it would change usesystemdate.
  default:
    ep.usesystemdate = b;
    break;
  }
  return true;
}
bool setcenturycutoff(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_CENTURYCUTOFF))
    return false;
  ep.centurycutoff = (int16_t)u16;
  return true;
}
bool setitemdelimiter(DzProperty &p, DzValueHolder &ep) {
  return ep.setitemdelimiter(p.line, p.column);
}
bool setcolumndelimiter(DzProperty &p, DzValueHolder &ep) {
  return ep.setcolumndelimiter(p.line, p.column);
}
bool setlinedelimiter(DzProperty &p, DzValueHolder &ep) {
  return ep.setlinedelimiter(p.line, p.column);
}
bool setnumberformat(DzProperty &, DzValueHolder &ep) {
  // The result is not used: the call is there to turn a value held as a number into text before
  // the holder reads its format.
  valuetext(ep);
  ep.setnumberformat();
  return true;
}

// Stacks and menus.
bool setdefaultstack(DzProperty &p, DzValueHolder &ep) {
  DzStack *s = findstack(valuetext(ep));
  if (s == nullptr) {
    errorwithvalue(EE_GPROP_DEFAULTSTACK, ep, p.line, p.column);
    return false;
  }
  // The default stack and the top stack are moved together, and only once the name has been found.
  Dzdefaultstack = s;
  Dztopstack = s;
  return true;
}
bool seteditbackground(DzProperty &, DzValueHolder &ep) {
  // Without a default stack there is nothing to switch; the value is accepted, and the property
  // goes on reading false.
  if (Dzdefaultstack == nullptr)
    return true;
  return Dzdefaultstack->setprop(0, P_EDITBACKGROUND, ep, DzSlice(), DzSlice(),
                                 false) == ES_NORMAL;
}
bool setdefaultmenubar(DzProperty &p, DzValueHolder &ep) {
  // Groups are looked up by name in the default stack once the stack
  // offers that lookup; until then no group can be named.
  errorwithvalue(EE_GPROP_DEFAULTMENUBAR, ep, p.line, p.column);
  return false;
}

// Locks.
bool setlockscreen(DzProperty &p, DzValueHolder &ep) {
  bool b;
  if (!ep.getboolean(b, p.line, p.column, EE_GPROP_BOOLEAN))
    return false;
  // Locks nest: after two true settings, the first false lowers the count from 2 to 1, and the
  // second reaches 0 and shows the screen. A false without a lock stops at the first test, so the
  // count does not go below zero.
  if (b)
    Dzlockscreen++;
  else if (Dzlockscreen > 0 && --Dzlockscreen == 0)
    fx_showscreen(false);
  return true;
}

// Cursor, input and timing.
bool setidlerate(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_IDLERATE))
    return false;
  // Zero would be no interval at all and is stored as 1. The idle timing is then restarted to take
  // up the new rate.
  Dzidlerate = u16 == 0 ? 1 : u16;
  if (Dzstacks != nullptr)
    Dzstacks->restartidle();
  return true;
}
bool setidleticks(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_IDLERATE))
    return false;
  // Sixtieths become milliseconds: 12 ticks give 12000 / 60 = 200, and 1 tick is cut to 16. A
  // setting of 0 ends up as 1 by the test below.
  Dzidlerate = (uint32_t)u16 * 1000 / 60;
  if (Dzidlerate == 0)
    Dzidlerate = 1;
  if (Dzstacks != nullptr)
    Dzstacks->restartidle();
  return true;
}
bool setrecursionlimit(DzProperty &p, DzValueHolder &ep) {
  uint32_t u32;
  if (!ep.getunsigned(u32, p.line, p.column, EE_GPROP_NUMBER))
    return false;
  // The address of this local marks how deep the machine stack is now; its distance below
  // Dzstackbase is what is already in use.
  char here;
  uintptr_t base = (uintptr_t)Dzstackbase;
  uintptr_t now = (uintptr_t)&here;
  uint64_t used = base > now ? (uint64_t)(base - now) : 0;
  // The limit is never set below three times the stack in use, so a small value cannot stop the
  // script that sets it: with 100000 bytes in use, a request for 50000 becomes 300000. The product
  // is worked out in 64 bits and held to the largest 32-bit value.
  if ((uint64_t)u32 < used * 3)
    u32 = used * 3 > UINT32_MAX ? UINT32_MAX : (uint32_t)(used * 3);
  Dzrecursionlimit = u32;
  return true;
}
bool setacceptdrop(DzProperty &p, DzValueHolder &ep) {
  bool b;
  if (!ep.getboolean(b, p.line, p.column, EE_GPROP_BOOLEAN))
    return false;
  Dzscreen->dropaccepted = b;
  return true;
}
bool setrandomseed(DzProperty &p, DzValueHolder &ep) {
  int32_t i32;
  if (!ep.getinteger(i32, p.line, p.column, EE_GPROP_RANDOMSEED))
    return false;
  Dzrandomseed = i32;
  // The generator is seeded at once, so the new seed already applies to the next random number.
  util_seed_random();
  return true;
}

// Sound and recording.
// A number beyond a signed 32-bit integer is refused with the property's
// error, as integer properties of objects refuse theirs, not clamped.
bool setbeep(DzProperty &p, DzValueHolder &ep) {
  double d;
  if (!ep.getreal(d, p.line, p.column, EE_GPROP_BEEP))
    return false;
  double r = d < 0.0 ? d - 0.5 : d + 0.5;  // halves away from zero
  // The cast below cuts toward zero, so the test runs on the value with its half already added:
  // -2147483648.5 still becomes the lowest 32-bit integer, while 2147483648.0 is too large.
  // Writing the test as a negation also refuses NaN, for which both comparisons are false.
  if (!(r > -2147483649.0 && r < 2147483648.0)) {
    if (ep.state == VS_NUMBER)
      ep.numbertostring();
    Dzexecerrors.add(EE_GPROP_BEEP, p.line, p.column, ep.text);
    return false;
  }
  Dzscreen->setbeep((uint16_t)p.which, (int32_t)r);
  return true;
}
// False stops the recording in progress (and writes its file).
bool setrecording(DzProperty &p, DzValueHolder &ep) {
  bool b;
  if (!ep.getboolean(b, p.line, p.column, EE_GPROP_BOOLEAN))
    return false;
  if (!b)
    Dzrecordingservice->recordstop();
  return true;
}
bool setrecordrate(DzProperty &p, DzValueHolder &ep) {
  double d;
  if (!ep.getreal(d, p.line, p.column, EE_GPROP_NUMBER))
    return false;
  Dzrecordrate = snaprate(d);
  return true;
}
bool setrecordchannels(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_NUMBER))
    return false;
  // Two channel counts exist: 0 and 1 give 1, and larger numbers give 2. The sample size below
  // follows the same pattern with 8 and 16.
  Dzrecordchannels = u16 > 1 ? 2 : 1;
  return true;
}
bool setrecordsamplesize(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_NUMBER))
    return false;
  Dzrecordsamplesize = u16 > 8 ? 16 : 8;
  return true;
}
// recordCompression and recordInput: four characters.
bool setrecordcode(DzProperty &p, DzValueHolder &ep) {
  bool input = p.which == P_RECORDINPUT;
  DzSlice s = valuetext(ep);
  // The length must be exactly four, because memcpy below reads four characters and the getters
  // read four back.
  if (s.len != 4) {
    errorwithvalue(input ? EE_GPROP_RECORDINPUT : EE_GPROP_RECORDCOMPRESSION,
                   ep, p.line, p.column);
    return false;
  }
  memcpy(input ? Dzrecordinput : Dzrecordcompression, s.ptr, 4);
  return true;
}
bool setrecordformat(DzProperty &, DzValueHolder &ep) {
  DzSlice s = valuetext(ep);
  Dzrecordformat = equalsnocase(s, "aiff")   ? 13
                   : equalsnocase(s, "wave") ? 14
                   : equalsnocase(s, "ulaw") ? 15
                                             : 16;
  return true;
}

// Files, processes and network.
bool setdefaultfolder(DzProperty &, DzValueHolder &ep) {
  // A folder that cannot be opened is no script error: the reason goes into the result and the
  // script runs on. After a success the result is left as it was.
  if (!sys_setcurdir(valuestring(ep).c_str()) && Dzresultvar != nullptr)
    Dzresultvar->setstring(DzSlice::fromcstr("can't open directory"));
  return true;
}
bool setumask(DzProperty &p, DzValueHolder &ep) {
  uint32_t u32;
  if (!ep.getunsigned(u32, p.line, p.column, EE_GPROP_UMASK))
    return false;
  sys_umask((uint16_t)(u32 & 0xffff));
  return true;
}
bool setfiletype(DzProperty &, DzValueHolder &ep) {
  // Type and creator: eight characters at most.
  std::string s = valuestring(ep);
  // One place is kept for the terminating zero; a longer text is cut without an error.
  size_t n = s.size() < sizeof Dzfiletype - 1 ? s.size()
                                              : sizeof Dzfiletype - 1;
  memcpy(Dzfiletype, s.data(), n);
  Dzfiletype[n] = '\0';
  return true;
}
bool setsecuremode(DzProperty &, DzValueHolder &) {
  // The value is not looked at: setting the property to anything, even false, turns secure mode
  // on, and this setter offers no way back.
  Dzsecuremode = true;
  return true;
}
bool setftpproxy(DzProperty &, DzValueHolder &ep) {
  setproxy(Dzftpproxy, Dzftpproxyport, valuestring(ep));
  return true;
}
bool sethttpproxy(DzProperty &, DzValueHolder &ep) {
  std::string s = valuestring(ep);
  if (s.compare(0, 7, "http://") == 0)
    s.erase(0, 7);
  setproxy(Dzhttpproxy, Dzhttpproxyport, s);
  return true;
}
bool setsockettimeoutinterval(DzProperty &p, DzValueHolder &ep) {
  double d;
  if (!ep.getreal(d, p.line, p.column, EE_GPROP_SOCKETTIMEOUT))
    return false;
  // Values below 1, zero and negative ones included, are raised to 1 thousandth, so the stored
  // timeout is never zero.
  Dzsockettimeout = d < 1.0 ? 0.001 : d / 1000.0;
  return true;
}

// Display and appearance.
bool setlookandfeelprop(DzProperty &, DzValueHolder &ep) {
  uint16_t old = Dzlookandfeel;
  setlookandfeel(ep);
  // Everything is drawn again only if the setting really changed; setting the same look costs
  // nothing.
  if (Dzlookandfeel != old && Dzstacks != nullptr)
    Dzstacks->dirtyall();
  return true;
}
// The thumbs of every scrollbar change with it; the stacks are drawn
// again even after a bad value.
bool setproportionalthumbs(DzProperty &p, DzValueHolder &ep) {
  bool ok = setbool<&Dzproportionalthumbs>(p, ep);
  if (Dzstacks != nullptr)
    Dzstacks->dirtyall();
  return ok;
}
bool setscreenmouseloc(DzProperty &p, DzValueHolder &ep) {
  int16_t x, y;
  if (!util_text_to_point(valuetext(ep), x, y)) {
    errorwithvalue(EE_GPROP_SCREENMOUSELOC, ep, p.line, p.column);
    return false;
  }
  Dzscreen->setmouse(x, y);
  return true;
}
bool setscreengamma(DzProperty &p, DzValueHolder &ep) {
  double d;
  if (!ep.getreal(d, p.line, p.column, EE_GPROP_NUMBER))
    return false;
  Dzscreengamma = d;
  return true;
}
bool setbackdropprop(DzProperty &, DzValueHolder &ep) {
  setbackdrop(ep);
  return true;
}
bool setwindowboundingrect(DzProperty &p, DzValueHolder &ep) {
  int16_t l, t, r, bo;
  if (!util_text_to_rect(valuetext(ep), l, t, r, bo)) {
    errorwithvalue(EE_GPROP_WINDOWRECT, ep, p.line, p.column);
    return false;
  }
  Dzwindowboundingrect.x = l;
  Dzwindowboundingrect.y = t;
  // The edges become a size of at least 1: "10,10,5,50" has its right edge left of its left edge
  // and gives width 1 and height 40.
  Dzwindowboundingrect.width = r - l < 1 ? 1 : (uint16_t)(r - l);
  Dzwindowboundingrect.height = bo - t < 1 ? 1 : (uint16_t)(bo - t);
  return true;
}
bool setscripttextsize(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_NUMBER))
    return false;
  Dzscripttextsize = u16;
  return true;
}

// Editing and selection.
bool setselectionmode(DzProperty &, DzValueHolder &ep) {
  // A text other than entry 124 selects the other mode; no value is refused.
  Dzselectionmode = equalsnocase(valuetext(ep), Dznametable[124]);
  return true;
}

// Paint tools.
bool setlinesize(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_LINESIZE))
    return false;
  // A size of 1 is stored as 0, and getlinesize turns 0 back into 1. A script that sets 0
  // therefore also reads 1.
  Dzlinesize = u16 == 1 ? 0 : u16;
  return true;
}
// penPattern and brushPattern: the id of the image that is the pattern
// (0 or 136: none); an id no image has is refused.
bool setpattern(DzProperty &p, DzValueHolder &ep) {
  bool pen = p.which == P_PENPATTERN;
  uint32_t u32;
  if (!ep.getunsigned(u32, p.line, p.column,
                      pen ? EE_GPROP_PENPATTERN : EE_GPROP_BRUSHPATTERN))
    return false;
  // Numbers up to 299 count patterns and are shifted to image ids: 5 becomes 141 and 140 becomes
  // 276. Zero becomes 136, which is accepted below without an image because it means no pattern.
  // Larger numbers are image ids already.
  if (u32 <= 299)
    u32 += 136;
  if (u32 != 136 && !Dzimageservice->hasimage(u32)) {
    errorwithvalue(pen ? EE_GPROP_PENPATTERN_IMAGE
                       : EE_GPROP_BRUSHPATTERN_IMAGE,
                   ep, p.line, p.column);
    return false;
  }
  (pen ? Dzpenpatternid : Dzbrushpatternid) = u32;
  return true;
}
// brush, eraser and spray: the shape is made from the image of that id
// (numbers up to 35 name ids from 101); an id no image has is refused.
bool setshape(DzProperty &p, DzValueHolder &ep) {
  uint32_t u32;
  if (!ep.getunsigned(u32, p.line, p.column, EE_GPROP_BRUSH))
    return false;
  // 3 becomes 103, which shapenumber turns back into 3 when read. Unlike a pattern, a shape has no
  // number for none: 0 becomes 100 and needs an image like the others.
  if (u32 <= 35)
    u32 += 100;
  if (!Dzimageservice->hasimage(u32)) {
    errorwithvalue(EE_GPROP_BRUSH_IMAGE, ep, p.line, p.column);
    return false;
  }
  (p.which == P_BRUSH    ? Dzbrush
   : p.which == P_ERASER ? Dzeraser
                         : Dzspray) = u32;
  // The tool's cursor takes the new shape.
  util_reset_cursor(ep.object != nullptr ? ep.object->getstack() : nullptr);
  return true;
}
bool setpolysides(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_POLYSIDES))
    return false;
  // A limit of 0 means the screen names none. The upper bound is applied before the lower one, so
  // the result has at least 3 sides even if the screen's limit were smaller.
  if (Dzscreen->getmaxpoints() != 0 && u16 > Dzscreen->getmaxpoints())
    u16 = Dzscreen->getmaxpoints();
  Dzpolysides = u16 < 3 ? 3 : u16;
  return true;
}
bool setslices(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_SLICES))
    return false;
  // Fewer than 2 slices are raised to 2 without an error.
  Dzslices = u16 < 2 ? 2 : u16;
  return true;
}
bool setstartangle(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_STARTANGLE))
    return false;
  // Whole turns are dropped: 360 gives 0 and 370 gives 10.
  Dzstartangle = u16 % 360;
  return true;
}
bool setarcangle(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_ARCANGLE))
    return false;
  // Divided by 361, not 360, so that a full circle of 360 is kept while 361 wraps to 0.
  Dzarcangle = u16 % 361;
  return true;
}
bool setjpegquality(DzProperty &p, DzValueHolder &ep) {
  uint16_t u16;
  if (!ep.getuint16(u16, p.line, p.column, EE_GPROP_NUMBER))
    return false;
  Dzjpegquality = u16 > 100 ? 100 : u16;
  return true;
}
bool setpaintcompression(DzProperty &, DzValueHolder &ep) {
  DzSlice s = valuetext(ep);
  // "rle" is not compared by name: like other unknown words it ends up as 6, which
  // getpaintcompression reads as "rle".
  Dzpaintcompression = equalsnocase(s, "png")    ? 7
                       : equalsnocase(s, "jpeg") ? 5
                       : equalsnocase(s, "gif")  ? 4
                                                 : 6;
  return true;
}

// Debugger.
bool settracestack(DzProperty &p, DzValueHolder &ep) {
  DzSlice s = valuetext(ep);
  // An empty text clears the trace stack, so it is handled before the lookup, where it would count
  // as a name that is not found.
  if (s.len == 0) {
    Dztracestack = nullptr;
    return true;
  }
  DzStack *st = findstack(s);
  if (st == nullptr) {
    errorwithvalue(EE_GPROP_TRACESTACK, ep, p.line, p.column);
    return false;
  }
  Dztracestack = st;
  return true;
}
bool setbreakpointsprop(DzProperty &, DzValueHolder &ep) {
  setbreakpoints(ep);
  return true;
}
bool setdebugcontextprop(DzProperty &, DzValueHolder &ep) {
  setdebugcontext(ep);
  return true;
}
bool setwatchedvariablesprop(DzProperty &, DzValueHolder &ep) {
  setwatchedvariables(ep);
  return true;
}

// Data exchange.
bool setdialogdata(DzProperty &, DzValueHolder &ep) {
  if (Dzdialogdatavar != nullptr)
    Dzdialogdatavar->set(ep, DzSlice(), false, false, false);
  return true;
}
// dragData and clipboardData with their optional [type].
bool setdata(DzProperty &p, DzValueHolder &ep) {
  std::string type;
  if (p.key != nullptr) {
    // The key is evaluated in a holder of its own, because ep carries the value to be stored;
    // evaluating the key there, as getdata does, would overwrite it.
    DzValueHolder k;
    k.copycontext(ep);
    if (!p.key->eval(k)) {
      Dzexecerrors.addexecerror(EE_PROPERTY_KEY, p.line, p.column);
      return false;
    }
    type = valuestring(k);
  }
  return Dzclipboardservice->dataset(
      (uint16_t)p.which, DzSlice(type.data(), (uint32_t)type.size()), ep);
}

// The printer's properties.
bool setprinter(DzProperty &p, DzValueHolder &ep) {
  // The service is handed the value as text, so a number is formatted first.
  valuetext(ep);
  return Dzprinterservice->printerset((uint16_t)p.which, ep);
}

}  // namespace

// ---- Dispatch ---------------------------------------------------------------

namespace {

using DzGlobalRow = DzPropRow<DzProperty>;

// Rows of properties kept in one global each.
#define DZ_BOOL(code, g)                                                       \
  { code, getbool<&g>, setbool<&g>, 0 }
// The error is the one recorded for a value that cannot be read as a 16-bit number; one is
// setshort's atleastone.
#define DZ_SHORT(code, g, error, one)                                          \
  { code, getshort<&g>, setshort<&g, error, one>, 0 }
#define DZ_STRING(code, g)                                                     \
  { code, getstring<&g>, setstring<&g>, 0 }
#define DZ_COLOR(code, g)                                                      \
  { code, getcolor<&g>, setcolor<&g>, 0 }

// Every engine-wide property. A property without a getter reads empty; one
// without a setter accepts any value without effect.
const DzGlobalRow globalrows[] = {
    // Booleans.
    {P_LOCKCOLORMAP, getbool<&Dzlockcolormap>, setlockcolormap, 0},
    {P_LOCKCURSOR, getbool<&Dzlockcursor>, setlockcursor, 0},
    {P_LOCKERRORDIALOGS, getbool<&Dzlockerrordialogs>, setlockerrordialogs, 0},
    {P_LOCKMENUS, getbool<&Dzlockmenus>, setlockmenus, 0},
    DZ_BOOL(P_LOCKMESSAGES, Dzlockmessages),
    DZ_BOOL(P_LOCKMOVES, Dzlockmoves),
    DZ_BOOL(P_LOCKRECENT, Dzlockrecent),
    DZ_BOOL(P_TWELVEHOURTIME, Dztwelvehourtime),
    DZ_BOOL(P_BLINDTYPING, Dzblindtyping),
    DZ_BOOL(P_POWERKEYS, Dzpowerkeys),
    DZ_BOOL(P_NAVIGATIONARROWS, Dznavigationarrows),
    DZ_BOOL(P_TEXTARROWS, Dztextarrows),
    DZ_BOOL(P_EMACSKEYBINDINGS, Dzemacskeybindings),
    DZ_BOOL(P_ALLOWINTERRUPTS, Dzallowinterrupts),
    DZ_BOOL(P_EXPLICITVARIABLES, Dzexplicitvariables),
    DZ_BOOL(P_PRESERVEVARIABLES, Dzpreservevariables),
    DZ_BOOL(P_ALLOWINLINEINPUT, Dzallowinlineinput),
    DZ_BOOL(P_HIDECONSOLEWINDOWS, Dzhideconsolewindows),
    DZ_BOOL(P_PRIVATECOLORS, Dzprivatecolors),
    DZ_BOOL(P_SCREENNOPIXMAPS, Dznopixmaps),
    DZ_BOOL(P_POINTERFOCUS, Dzpointerfocus),
    DZ_BOOL(P_LOWRESOLUTIONTIMERS, Dzlowresolutiontimers),
    DZ_BOOL(P_RAISEMENUS, Dzraisemenus),
    DZ_BOOL(P_ACTIVATEPALETTES, Dzactivatepalettes),
    DZ_BOOL(P_HIDEPALETTES, Dzhidepalettes),
    DZ_BOOL(P_RAISEPALETTES, Dzraisepalettes),
    {P_PROPORTIONALTHUMBS, getbool<&Dzproportionalthumbs>,
     setproportionalthumbs, 0},
    DZ_BOOL(P_SCREENSHAREDMEMORY, Dzscreensharedmemory),
    DZ_BOOL(P_SCREENVCSHAREDMEMORY, Dzscreenvcsharedmemory),
    DZ_BOOL(P_LONGWINDOWTITLES, Dzlongwindowtitles),
    DZ_BOOL(P_DONTUSENS, Dzdontusens),
    DZ_BOOL(P_DONTUSEQT, Dzdontuseqt),
    DZ_BOOL(P_DONTUSEQTEFFECTS, Dzdontuseqteffects),
    DZ_BOOL(P_BUFFERHIDDENIMAGES, Dzbufferhiddenimages),
    DZ_BOOL(P_SYSTEMFILESELECTOR, Dzsystemfileselector),
    DZ_BOOL(P_SYSTEMCOLORSELECTOR, Dzsystemcolorselector),
    DZ_BOOL(P_SHOWINVISIBLES, Dzshowinvisibles),
    DZ_BOOL(P_UNDERLINELINKS, Dzunderlinelinks),
    DZ_BOOL(P_RELAYERGROUPEDCONTROLS, Dzrelayergroupedcontrols),
    DZ_BOOL(P_SELECTGROUPEDCONTROLS, Dzselectgroupedcontrols),
    DZ_BOOL(P_CENTERED, Dzcentered),
    DZ_BOOL(P_FILLED, Dzfilled),
    DZ_BOOL(P_GRID, Dzgrid),
    DZ_BOOL(P_MULTIPLE, Dzmultiple),
    DZ_BOOL(P_ROUNDENDS, Dzroundends),
    DZ_BOOL(P_TRACEABORT, Dztraceabort),
    DZ_BOOL(P_TRACERETURN, Dztracereturn),
    DZ_BOOL(P_MESSAGEMESSAGES, Dzmessagemessages),

    // 16-bit numbers with their errors; true stores 0 as 1.
    DZ_SHORT(P_DRAGSPEED, Dzdragspeed, EE_GPROP_DRAGSPEED, false),
    DZ_SHORT(P_MOVESPEED, Dzmovespeed, EE_GPROP_MOVESPEED, false),
    DZ_SHORT(P_BLINKRATE, Dzblinkrate, EE_GPROP_BLINKRATE, true),
    DZ_SHORT(P_REPEATRATE, Dzrepeatrate, EE_GPROP_REPEATRATE, true),
    DZ_SHORT(P_REPEATDELAY, Dzrepeatdelay, EE_GPROP_REPEATDELAY, false),
    DZ_SHORT(P_TYPINGRATE, Dztypingrate, EE_GPROP_TYPINGRATE, false),
    DZ_SHORT(P_SYNCRATE, Dzsyncrate, EE_GPROP_SYNCRATE, true),
    DZ_SHORT(P_EFFECTRATE, Dzeffectrate, EE_GPROP_EFFECTRATE, false),
    DZ_SHORT(P_DOUBLECLICKINTERVAL, Dzdoubleclickinterval,
             EE_GPROP_DOUBLECLICKINTERVAL, false),
    DZ_SHORT(P_DOUBLECLICKDELTA, Dzdoubleclickdelta, EE_GPROP_DOUBLECLICKDELTA,
             false),
    DZ_SHORT(P_TOOLTIPDELAY, Dztooltipdelay, EE_GPROP_TOOLTIPDELAY, false),
    DZ_SHORT(P_EXTENDKEY, Dzextendkey, EE_GPROP_EXTENDKEY, false),
    DZ_SHORT(P_SOUNDCHANNEL, Dzsoundchannel, EE_GPROP_NUMBER, false),
    DZ_SHORT(P_USERLEVEL, Dzuserlevel, EE_GPROP_USERLEVEL, false),
    DZ_SHORT(P_GRIDSIZE, Dzgridsize, EE_GPROP_GRIDSIZE, false),
    DZ_SHORT(P_MULTISPACE, Dzmultispace, EE_GPROP_MULTISPACE, false),
    DZ_SHORT(P_ROUNDRADIUS, Dzroundradius, EE_GPROP_ROUNDRADIUS, false),
    DZ_SHORT(P_TRACEDELAY, Dztracedelay, EE_GPROP_TRACEDELAY, false),

    // Texts.
    DZ_STRING(P_STACKFILETYPE, Dzstackfiletype),
    DZ_STRING(P_SERIALCONTROLSTRING, Dzserialcontrolstring),
    DZ_STRING(P_SHELLCOMMAND, Dzshellcommand),
    DZ_STRING(P_SSLCERTIFICATES, Dzsslcertificates),
    DZ_STRING(P_VIDEOCLIPPLAYER, Dzvcplayer),
    DZ_STRING(P_HCIMPORTSTAT, Dzhcimportstat),
    DZ_STRING(P_SCRIPTTEXTFONT, Dzscripttextfont),
    DZ_STRING(P_HTTPHEADERS, Dzhttpheaders),

    // Colours.
    DZ_COLOR(P_ACCENTCOLOR, Dzaccentcolor),
    DZ_COLOR(P_HILITECOLOR, Dzhilitecolor),
    DZ_COLOR(P_LINKCOLOR, Dzlinkcolor),
    DZ_COLOR(P_LINKHILITECOLOR, Dzlinkhilitecolor),
    DZ_COLOR(P_LINKVISITEDCOLOR, Dzlinkvisitedcolor),
    DZ_COLOR(P_SELECTIONHANDLECOLOR, Dzselectionhandlecolor),
    DZ_COLOR(P_PENCOLOR, Dzpencolor),
    DZ_COLOR(P_BRUSHCOLOR, Dzbrushcolor),

    // Always the same, settings accepted without effect.
    {P_MULTIEFFECT, getfalse, nullptr, 0},
    {P_EDITSCRIPTS, gettrue, nullptr, 0},
    {P_ALLOWKEYINFIELD, gettrue, nullptr, 0},
    {P_REMAPCOLOR, gettrue, nullptr, 0},
    {P_ALLOWFIELDREDRAW, getfalse, nullptr, 0},
    {P_STACKFILES, getempty, nullptr, 0},
    {P_EDITMENUS, gettrue, nullptr, 0},
    {P_FILLBACK, getempty, nullptr, 0},
    {P_PENBACK, getempty, nullptr, 0},
    {P_TEXTALIGN, getempty, nullptr, 0},
    {P_TEXTFONT, getempty, nullptr, 0},
    {P_TEXTHEIGHT, getempty, nullptr, 0},
    {P_TEXTSIZE, getempty, nullptr, 0},
    {P_TEXTSTYLE, getempty, nullptr, 0},
    {P_USERMODIFY, gettrue, setusermodify, 0},

    // The running handler's own properties.
    {P_CASESENSITIVE, getcasesensitive, sethandlerflag, 0},
    {P_CENTURYCUTOFF, getcenturycutoff, setcenturycutoff, 0},
    {P_CONVERTOCTALS, getconvertoctals, sethandlerflag, 0},
    {P_ITEMDELIMITER, getitemdelimiter, setitemdelimiter, 0},
    {P_COLUMNDELIMITER, getcolumndelimiter, setcolumndelimiter, 0},
    {P_LINEDELIMITER, getlinedelimiter, setlinedelimiter, 0},
    {P_NUMBERFORMAT, getnumberformat, setnumberformat, 0},
    {P_WHOLEMATCHES, getwholematches, sethandlerflag, 0},
    {P_USESYSTEMDATE, getusesystemdate, sethandlerflag, 0},
    {P_USEUNICODE, getuseunicode, sethandlerflag, 0},

    // Stacks, menus and libraries.
    {P_DEFAULTSTACK, getdefaultstack, setdefaultstack, 0},
    {P_EDITBACKGROUND, geteditbackground, seteditbackground, 0},
    {P_DEFAULTMENUBAR, getdefaultmenubar, setdefaultmenubar, 0},
    {P_MENUBAR, getmenubar, nullptr, 0},
    {P_STACKSINUSE, getstacksinuse, nullptr, PF_READONLY},
    {P_RECENTCARDS, getrecentcards, nullptr, PF_READONLY},
    {P_RECENTNAMES, getrecentcards, nullptr, PF_READONLY},

    // Locks, cursors and timing.
    {P_LOCKSCREEN, getlockscreen, setlockscreen, 0},
    {P_CURSOR, getcursor, setcursorprop, 0},
    {P_DEFAULTCURSOR, getdefaultcursor, setcursorprop, 0},
    {P_IDLERATE, getidlerate, setidlerate, 0},
    {P_IDLETICKS, getidleticks, setidleticks, 0},
    {P_RECURSIONLIMIT, getrecursionlimit, setrecursionlimit, 0},
    {P_ACCEPTDROP, getacceptdrop, setacceptdrop, 0},
    {P_RANDOMSEED, getrandomseed, setrandomseed, 0},

    // Sound and recording (play settings go to the template audio clip
    // once audio clips exist).
    {P_BEEPLOUDNESS, getbeep, setbeep, 0},
    {P_BEEPPITCH, getbeep, setbeep, 0},
    {P_BEEPDURATION, getbeep, setbeep, 0},
    {P_PLAYLOUDNESS, getsoundsetting, setsoundsetting, 0},
    {P_PLAYDESTINATION, getsoundsetting, setsoundsetting, 0},
    {P_RECORDING, getrecording, setrecording, 0},
    {P_RECORDRATE, getrecordrate, setrecordrate, 0},
    {P_RECORDCHANNELS, getrecordchannels, setrecordchannels, 0},
    {P_RECORDSAMPLESIZE, getrecordsamplesize, setrecordsamplesize, 0},
    {P_RECORDCOMPRESSION, getrecordcompression, setrecordcode, 0},
    {P_RECORDFORMAT, getrecordformat, setrecordformat, 0},
    {P_RECORDINPUT, getrecordinput, setrecordcode, 0},

    // Files, processes and network.
    {P_DEFAULTFOLDER, getdefaultfolder, setdefaultfolder, 0},
    {P_UMASK, getumask, setumask, 0},
    {P_FILETYPE, getfiletype, setfiletype, 0},
    {P_STACKFILEVERSION, getstackfileversion, setstackfileversion, 0},
    {P_SECUREMODE, getsecuremode, setsecuremode, 0},
    {P_FTPPROXY, getproxy, setftpproxy, 0},
    {P_HTTPPROXY, getproxy, sethttpproxy, 0},
    {P_SOCKETTIMEOUTINTERVAL, getsockettimeoutinterval,
     setsockettimeoutinterval, 0},
    {P_ADDRESS, getaddress, nullptr, PF_READONLY},

    // Display and appearance (the display keeps no palette of its own to
    // change, and takes no buffer mode).
    {P_COLORMAP, getcolormap, setcolormap, 0},
    {P_LOOKANDFEEL, getlookandfeel, setlookandfeelprop, 0},
    {P_SCREENMOUSELOC, getscreenmouseloc, setscreenmouseloc, 0},
    {P_SCREENGAMMA, getscreengamma, setscreengamma, 0},
    {P_BUFFERMODE, getbuffermode, nullptr, 0},
    {P_BACKDROP, getbackdrop, setbackdropprop, 0},
    {P_COLORWORLD, getcolorworld, nullptr, 0},
    {P_WINDOWBOUNDINGRECT, getwindowboundingrect, setwindowboundingrect, 0},
    {P_SCRIPTTEXTSIZE, getscripttextsize, setscripttextsize, 0},

    // Editing and selection.
    {P_TOOL, gettool, settool, 0},
    {P_SELECTIONMODE, getselectionmode, setselectionmode, 0},

    // Paint tools.
    {P_PENWIDTH, getlinesize, setlinesize, 0},
    {P_PENHEIGHT, getlinesize, setlinesize, 0},
    {P_LINESIZE, getlinesize, setlinesize, 0},
    {P_PENPATTERN, getpenpattern, setpattern, 0},
    {P_BRUSHPATTERN, getbrushpattern, setpattern, 0},
    {P_BRUSH, getbrush, setshape, 0},
    {P_ERASER, geteraser, setshape, 0},
    {P_SPRAY, getspray, setshape, 0},
    {P_POLYSIDES, getpolysides, setpolysides, 0},
    {P_SLICES, getslices, setslices, 0},
    {P_STARTANGLE, getstartangle, setstartangle, 0},
    {P_ARCANGLE, getarcangle, setarcangle, 0},
    {P_DASHES, getdashes, setdashes, 0},
    {P_JPEGQUALITY, getjpegquality, setjpegquality, 0},
    {P_PAINTCOMPRESSION, getpaintcompression, setpaintcompression, 0},

    // Debugger.
    {P_TRACESTACK, gettracestack, settracestack, 0},
    {P_BREAKPOINTS, getbreakpoints, setbreakpointsprop, 0},
    {P_DEBUGCONTEXT, getdebugcontext, setdebugcontextprop, 0},
    {P_EXECUTIONCONTEXTS, getexecutioncontexts, nullptr, PF_READONLY},
    {P_WATCHEDVARIABLES, getwatchedvariables, setwatchedvariablesprop, 0},

    // Data exchange.
    {P_DIALOGDATA, getdialogdata, setdialogdata, 0},
    {P_DRAGDATA, getdata, setdata, 0},
    {P_CLIPBOARDDATA, getdata, setdata, 0},

    // The printer.
    {P_PRINTCARDBORDERS, getprinter, setprinter, 0},
    {P_PRINTCOLORS, getprinter, setprinter, 0},
    {P_PRINTCOMMAND, getprinter, setprinter, 0},
    {P_PRINTFONTTABLE, getprinter, setprinter, 0},
    {P_PRINTGUTTERS, getprinter, setprinter, 0},
    {P_PRINTMARGINS, getprinter, setprinter, 0},
    {P_PRINTPAPERSIZE, getprinter, setprinter, 0},
    {P_PRINTROTATED, getprinter, setprinter, 0},
    {P_PRINTROWSFIRST, getprinter, setprinter, 0},
    {P_PRINTSCALE, getprinter, setprinter, 0},
    {P_PRINTTEXTALIGN, getprinter, setprinter, 0},
    {P_PRINTTEXTFONT, getprinter, setprinter, 0},
    {P_PRINTTEXTHEIGHT, getprinter, setprinter, 0},
    {P_PRINTTEXTSIZE, getprinter, setprinter, 0},
    {P_PRINTTEXTSTYLE, getprinter, setprinter, 0},
};

#undef DZ_BOOL
#undef DZ_SHORT
#undef DZ_STRING
#undef DZ_COLOR

// The index of the rows, built on first use.
const DzPropTable<DzProperty> &globaltable() {
  // Being local to the function, the table is built at the first lookup, so code that runs during
  // start-up cannot meet it before it exists. Later calls share the same table.
  static const DzPropTable<DzProperty> table(globalrows);
  return table;
}

}  // namespace

const DzPropRow<DzProperty> *globalprops_row(int32_t code) {
  // Gives null for a code without a row, so the caller has to test the result.
  return globaltable().find(code);
}

bool DzProperty::evalglobal(DzValueHolder &ep) {
  const DzGlobalRow *row = globaltable().find(which);
  // A code without a row reads as empty and counts as a success, so no error is recorded for it.
  if (row == nullptr || row->get == nullptr) {
    ep.setempty();
    return true;
  }
  return row->get(*this, ep);
}

bool DzProperty::setglobal(DzValueHolder &ep) {
  const DzGlobalRow *row = globaltable().find(which);
  if (row == nullptr)
    return true;
  // This test has to come before the one for a missing setter: the read-only rows have no setter
  // either, and would otherwise accept a value silently instead of refusing it.
  if (row->flags & PF_READONLY)
    return prop_refuse_set(ep, line, column);
  return row->set == nullptr || row->set(*this, ep);
}

size_t globalprops_findtool(const std::string &name) {
  // The search is case-sensitive and returns the first name that fits, so the order of the table
  // decides between names that begin with the same three characters.
  for (size_t t = NT_TOOL_FIRST; t <= NT_TOOL_LAST; t++)
    if (strncmp(nt_tool(t), name.c_str(), 3) == 0)
      return t;
  return NT_MESSAGE_FIRST;
}

void globalprops_settool(size_t tool, const std::string &name,
                         DzObject *object) {
  // Choosing the current tool again does nothing: no message is sent, and Dzoldtool goes on naming
  // the tool used before this one.
  if (tool == Dztool)
    return;
  Dzoldtool = Dztool;
  Dztool = (uint16_t)tool;
  util_reset_cursor(object != nullptr ? object->getstack() : nullptr);
  // The message goes out after the switch, so a handler that asks for the tool already sees the
  // new one. Without an object the tool still changes, but no message is sent.
  if (object != nullptr)
    object->messagewithstring("newTool",
                              DzSlice(name.data(), (uint32_t)name.size()));
}
