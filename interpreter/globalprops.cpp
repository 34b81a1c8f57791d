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
#include "interpreter/services.h"
#include "interpreter/streamio.h"
#include "interpreter/util.h"
#include "interpreter/util_geometry.h"
#include "interpreter/valueholder.h"
#include "interpreter/variable.h"
#include "objects/app.h"
#include "objects/dispatch.h"
#include "objects/nametable.h"
#include "objects/object.h"
#include "objects/pending.h"
#include "objects/services.h"
#include "objects/stack.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/sysservices.h"

// ---- Globals ------------------------------------------------------------------

bool Dzlockcolormap;
DzCursor Dzcursor;
uint32_t Dzcursorid;
bool Dzcursorset;
DzCursor Dzdefaultcursor;
uint32_t Dzdefaultcursorid;
bool Dzdefaultcursorset;
bool Dzdefaultcursorowned;
uint16_t Dzbusyframe;
bool Dztwelvehourtime;
uint16_t Dzblinkrate;
uint16_t Dzrepeatrate;
uint16_t Dzrepeatdelay;
uint16_t Dztypingrate;
uint16_t Dzeffectrate;
uint16_t Dzdoubleclickinterval;
uint16_t Dzdoubleclickdelta;
uint16_t Dztooltipdelay;
uint16_t Dzextendkey;
bool Dzblindtyping;
bool Dzpowerkeys;
bool Dznavigationarrows;
bool Dztextarrows;
bool Dzallowinterrupts;
bool Dzallowinlineinput;
uint16_t Dzsoundchannel;
bool Dzrecording;
double Dzrecordrate;
uint16_t Dzrecordchannels;
uint16_t Dzrecordsamplesize;
char Dzrecordcompression[5];
uint16_t Dzrecordformat;
char Dzrecordinput[5];
uint32_t Dzstackfileversion;
bool Dzhideconsolewindows;
std::string Dzftpproxy;
uint16_t Dzftpproxyport;
std::string Dzhttpheaders;
std::string Dzsslcertificates;
std::string Dzvcplayer;
std::string Dzhcimportstat;
bool Dzprivatecolors;
bool Dzlowresolutiontimers;
bool Dzraisemenus;
bool Dzactivatepalettes;
bool Dzhidepalettes;
bool Dzraisepalettes;
bool Dzproportionalthumbs;
bool Dzscreensharedmemory;
bool Dzscreenvcsharedmemory;
bool Dzlongwindowtitles;
bool Dzdontusens;
bool Dzdontuseqt;
bool Dzdontuseqteffects;
int16_t Dzlookandfeel;
double Dzscreengamma;
bool Dzbufferhiddenimages;
std::string Dzbackdrop;
uint32_t Dzbackdroppatternid;
bool Dzsystemfileselector;
bool Dzsystemcolorselector;
DzNamedColor Dzaccentcolor;
DzNamedColor Dzhilitecolor;
DzNamedColor Dzlinkcolor;
DzNamedColor Dzlinkhilitecolor;
DzNamedColor Dzlinkvisitedcolor;
bool Dzunderlinelinks;
DzRect Dzwindowboundingrect;
std::string Dzscripttextfont;
uint16_t Dzscripttextsize;
bool Dzrelayergroupedcontrols;
bool Dzselectgroupedcontrols;
DzNamedColor Dzselectionhandlecolor;
bool Dzselectionmode;
uint16_t Dzuserlevel;
bool Dzusermodify;
uint16_t Dzlinesize;
DzNamedColor Dzpencolor;
DzNamedColor Dzbrushcolor;
uint32_t Dzpenpatternid;
uint32_t Dzbrushpatternid;
uint32_t Dzbrush;
uint32_t Dzeraser;
uint32_t Dzspray;
bool Dzcentered;
bool Dzfilled;
bool Dzgrid;
uint16_t Dzgridsize;
bool Dzmultiple;
uint16_t Dzmultispace;
uint16_t Dzpolysides;
bool Dzroundends;
uint16_t Dzslices;
uint16_t Dzstartangle;
uint16_t Dzarcangle;
uint16_t Dzroundradius;
std::vector<uint8_t> Dzdashes;
uint16_t Dzjpegquality;
uint16_t Dzpaintcompression;
uint16_t Dztracedelay;
std::vector<DzWatchedVar> Dzwatchedvars;
DzObject *Dzdefaultmenubar;
DzObject *Dzmenubar;
std::vector<DzStack *> Dzstacksinuse;

namespace {

DzColor rgb(uint8_t r, uint8_t g, uint8_t b) {
  DzColor c;
  c.red = (uint16_t)(r * 257);
  c.green = (uint16_t)(g * 257);
  c.blue = (uint16_t)(b * 257);
  c.flags = DZ_COLOR_RGB;
  return c;
}

void setcolor(DzNamedColor &nc, DzColor c) {
  nc.color = c;
  nc.name.clear();
}

}  // namespace

void globalprops_reset_globals() {
  Dzlockcolormap = false;
  Dzcursor = nullptr;
  Dzcursorid = 0;
  Dzcursorset = false;
  Dzdefaultcursor = nullptr;
  Dzdefaultcursorid = 0;
  Dzdefaultcursorset = false;
  Dzdefaultcursorowned = false;
  Dzbusyframe = 0;
  Dztwelvehourtime = true;
  Dzblinkrate = 600;
  Dzrepeatrate = 50;
  Dzrepeatdelay = 250;
  Dztypingrate = 100;
  Dzeffectrate = 2000;
  Dzdoubleclickinterval = 250;
  Dzdoubleclickdelta = 4;
  Dztooltipdelay = 500;
  Dzextendkey = 5;
  Dzblindtyping = true;
  Dzpowerkeys = true;
  Dznavigationarrows = true;
  Dztextarrows = true;
  Dzallowinterrupts = true;
  Dzallowinlineinput = true;
  Dzsoundchannel = 0;
  Dzrecording = false;
  Dzrecordrate = 22.05;
  Dzrecordchannels = 1;
  Dzrecordsamplesize = 8;
  memcpy(Dzrecordcompression, "raw ", 5);
  Dzrecordformat = 13;
  memcpy(Dzrecordinput, "dflt", 5);
  Dzstackfileversion = 2700;
  Dzhideconsolewindows = false;
  Dzftpproxy.clear();
  Dzftpproxyport = 0;
  Dzhttpheaders.clear();
  Dzsslcertificates.clear();
  Dzvcplayer.clear();
  Dzhcimportstat.clear();
  Dzprivatecolors = false;
  Dzlowresolutiontimers = false;
  Dzraisemenus = false;
  Dzactivatepalettes = true;
  Dzhidepalettes = true;
  Dzraisepalettes = false;
  Dzproportionalthumbs = true;
  Dzscreensharedmemory = false;
  Dzscreenvcsharedmemory = false;
  Dzlongwindowtitles = false;
  Dzdontusens = false;
  Dzdontuseqt = false;
  Dzdontuseqteffects = false;
  Dzlookandfeel = 4;
  Dzscreengamma = 1.7;
  Dzbufferhiddenimages = false;
  Dzbackdrop.clear();
  Dzbackdroppatternid = 0;
  Dzsystemfileselector = true;
  Dzsystemcolorselector = true;
  setcolor(Dzaccentcolor, rgb(0, 0, 128));
  setcolor(Dzhilitecolor, rgb(0, 0, 0));
  setcolor(Dzlinkcolor, rgb(0, 0, 239));
  setcolor(Dzlinkhilitecolor, rgb(255, 0, 0));
  setcolor(Dzlinkvisitedcolor, rgb(81, 24, 128));
  Dzunderlinelinks = true;
  Dzwindowboundingrect = DzRect();
  Dzscripttextfont.clear();
  Dzscripttextsize = 0;
  Dzrelayergroupedcontrols = false;
  Dzselectgroupedcontrols = false;
  setcolor(Dzselectionhandlecolor, rgb(0, 0, 0));
  Dzselectionmode = true;
  Dzuserlevel = 8;
  Dzusermodify = false;
  Dzlinesize = 0;
  setcolor(Dzpencolor, rgb(0, 0, 0));
  setcolor(Dzbrushcolor, rgb(255, 255, 255));
  Dzpenpatternid = 136;
  Dzbrushpatternid = 136;
  Dzbrush = 108;
  Dzeraser = 102;
  Dzspray = 134;
  Dzcentered = false;
  Dzfilled = false;
  Dzgrid = true;
  Dzgridsize = 4;
  Dzmultiple = false;
  Dzmultispace = 1;
  Dzpolysides = 4;
  Dzroundends = false;
  Dzslices = 16;
  Dzstartangle = 0;
  Dzarcangle = 360;
  Dzroundradius = 15;
  Dzdashes.clear();
  Dzjpegquality = 100;
  Dzpaintcompression = 6;
  Dztracedelay = 500;
  Dzwatchedvars.clear();
  Dzdefaultmenubar = nullptr;
  Dzmenubar = nullptr;
  Dzstacksinuse.clear();
}

// Start-up values before any reset is called.
static const bool initialised = (globalprops_reset_globals(), true);

// ---- Tables of the plain properties ----------------------------------------

namespace {

// A boolean property: its global and, for the handler-local ones, none.
struct DzBoolRow {
  int16_t code;
  bool *store;
};

const DzBoolRow boolrows[] = {
    {P_LOCKCOLORMAP, &Dzlockcolormap},
    {P_LOCKCURSOR, &Dzlockcursor},
    {P_LOCKERRORDIALOGS, &Dzlockerrordialogs},
    {P_LOCKMENUS, &Dzlockmenus},
    {P_LOCKMESSAGES, &Dzlockmessages},
    {P_LOCKMOVES, &Dzlockmoves},
    {P_LOCKRECENT, &Dzlockrecent},
    {P_TWELVEHOURTIME, &Dztwelvehourtime},
    {P_BLINDTYPING, &Dzblindtyping},
    {P_POWERKEYS, &Dzpowerkeys},
    {P_NAVIGATIONARROWS, &Dznavigationarrows},
    {P_TEXTARROWS, &Dztextarrows},
    {P_EMACSKEYBINDINGS, &Dzemacskeybindings},
    {P_ALLOWINTERRUPTS, &Dzallowinterrupts},
    {P_EXPLICITVARIABLES, &Dzexplicitvariables},
    {P_PRESERVEVARIABLES, &Dzpreservevariables},
    {P_ALLOWINLINEINPUT, &Dzallowinlineinput},
    {P_HIDECONSOLEWINDOWS, &Dzhideconsolewindows},
    {P_PRIVATECOLORS, &Dzprivatecolors},
    {P_SCREENNOPIXMAPS, &Dznopixmaps},
    {P_POINTERFOCUS, &Dzpointerfocus},
    {P_LOWRESOLUTIONTIMERS, &Dzlowresolutiontimers},
    {P_RAISEMENUS, &Dzraisemenus},
    {P_ACTIVATEPALETTES, &Dzactivatepalettes},
    {P_HIDEPALETTES, &Dzhidepalettes},
    {P_RAISEPALETTES, &Dzraisepalettes},
    {P_PROPORTIONALTHUMBS, &Dzproportionalthumbs},
    {P_SCREENSHAREDMEMORY, &Dzscreensharedmemory},
    {P_SCREENVCSHAREDMEMORY, &Dzscreenvcsharedmemory},
    {P_LONGWINDOWTITLES, &Dzlongwindowtitles},
    {P_DONTUSENS, &Dzdontusens},
    {P_DONTUSEQT, &Dzdontuseqt},
    {P_DONTUSEQTEFFECTS, &Dzdontuseqteffects},
    {P_BUFFERHIDDENIMAGES, &Dzbufferhiddenimages},
    {P_SYSTEMFILESELECTOR, &Dzsystemfileselector},
    {P_SYSTEMCOLORSELECTOR, &Dzsystemcolorselector},
    {P_SHOWINVISIBLES, &Dzshowinvisibles},
    {P_UNDERLINELINKS, &Dzunderlinelinks},
    {P_RELAYERGROUPEDCONTROLS, &Dzrelayergroupedcontrols},
    {P_SELECTGROUPEDCONTROLS, &Dzselectgroupedcontrols},
    {P_CENTERED, &Dzcentered},
    {P_FILLED, &Dzfilled},
    {P_GRID, &Dzgrid},
    {P_MULTIPLE, &Dzmultiple},
    {P_ROUNDENDS, &Dzroundends},
    {P_TRACEABORT, &Dztraceabort},
    {P_TRACERETURN, &Dztracereturn},
    {P_MESSAGEMESSAGES, &Dzmessagemessages},
};

// A 16-bit number property: its global, its error, and whether 0 is
// stored as 1.
struct DzShortRow {
  int16_t code;
  uint16_t *store;
  uint16_t error;
  bool atleastone;
};

const DzShortRow shortrows[] = {
    {P_DRAGSPEED, &Dzdragspeed, EE_GPROP_DRAGSPEED, false},
    {P_MOVESPEED, &Dzmovespeed, EE_GPROP_MOVESPEED, false},
    {P_BLINKRATE, &Dzblinkrate, EE_GPROP_BLINKRATE, true},
    {P_REPEATRATE, &Dzrepeatrate, EE_GPROP_REPEATRATE, true},
    {P_REPEATDELAY, &Dzrepeatdelay, EE_GPROP_REPEATDELAY, false},
    {P_TYPINGRATE, &Dztypingrate, EE_GPROP_TYPINGRATE, false},
    {P_SYNCRATE, &Dzsyncrate, EE_GPROP_SYNCRATE, true},
    {P_EFFECTRATE, &Dzeffectrate, EE_GPROP_EFFECTRATE, false},
    {P_DOUBLECLICKINTERVAL, &Dzdoubleclickinterval,
     EE_GPROP_DOUBLECLICKINTERVAL, false},
    {P_DOUBLECLICKDELTA, &Dzdoubleclickdelta, EE_GPROP_DOUBLECLICKDELTA,
     false},
    {P_TOOLTIPDELAY, &Dztooltipdelay, EE_GPROP_TOOLTIPDELAY, false},
    {P_EXTENDKEY, &Dzextendkey, EE_GPROP_EXTENDKEY, false},
    {P_SOUNDCHANNEL, &Dzsoundchannel, EE_GPROP_NUMBER, false},
    {P_USERLEVEL, &Dzuserlevel, EE_GPROP_USERLEVEL, false},
    {P_GRIDSIZE, &Dzgridsize, EE_GPROP_GRIDSIZE, false},
    {P_MULTISPACE, &Dzmultispace, EE_GPROP_MULTISPACE, false},
    {P_ROUNDRADIUS, &Dzroundradius, EE_GPROP_ROUNDRADIUS, false},
    {P_TRACEDELAY, &Dztracedelay, EE_GPROP_TRACEDELAY, false},
};

// A text property kept in a string.
struct DzTextRow {
  int16_t code;
  std::string *store;
};

const DzTextRow textrows[] = {
    {P_STACKFILETYPE, &Dzstackfiletype},
    {P_SERIALCONTROLSTRING, &Dzserialcontrolstring},
    {P_SHELLCOMMAND, &Dzshellcommand},
    {P_SSLCERTIFICATES, &Dzsslcertificates},
    {P_VIDEOCLIPPLAYER, &Dzvcplayer},
    {P_HCIMPORTSTAT, &Dzhcimportstat},
    {P_SCRIPTTEXTFONT, &Dzscripttextfont},
    {P_HTTPHEADERS, &Dzhttpheaders},
};

// A colour property.
struct DzColorRow {
  int16_t code;
  DzNamedColor *store;
};

const DzColorRow colorrows[] = {
    {P_ACCENTCOLOR, &Dzaccentcolor},
    {P_HILITECOLOR, &Dzhilitecolor},
    {P_LINKCOLOR, &Dzlinkcolor},
    {P_LINKHILITECOLOR, &Dzlinkhilitecolor},
    {P_LINKVISITEDCOLOR, &Dzlinkvisitedcolor},
    {P_SELECTIONHANDLECOLOR, &Dzselectionhandlecolor},
    {P_PENCOLOR, &Dzpencolor},
    {P_BRUSHCOLOR, &Dzbrushcolor},
};

// A property that always reads the same and ignores settings; "cantset"
// rows refuse settings with error 448 instead.
struct DzFixedRow {
  int16_t code;
  const char *text;
  bool cantset;
};

const DzFixedRow fixedrows[] = {
    {P_MULTIEFFECT, "false", false},
    {P_EDITSCRIPTS, "true", false},
    {P_ALLOWKEYINFIELD, "true", false},
    {P_REMAPCOLOR, "true", false},
    {P_ALLOWFIELDREDRAW, "false", false},
    {P_STACKFILES, "", false},
    {P_EDITMENUS, "true", false},
    {P_FILLBACK, "", false},
    {P_PENBACK, "", false},
    {P_TEXTALIGN, "", false},
    {P_TEXTFONT, "", false},
    {P_TEXTHEIGHT, "", false},
    {P_TEXTSIZE, "", false},
    {P_TEXTSTYLE, "", false},
    {P_USERMODIFY, "true", false},
};

template <typename Row>
const Row *findrow(const Row *rows, size_t n, int32_t code) {
  for (size_t i = 0; i < n; i++)
    if (rows[i].code == code)
      return &rows[i];
  return nullptr;
}
#define FINDROW(rows, code) findrow(rows, sizeof rows / sizeof rows[0], code)

// The holder's value as text (a number formatted first).
DzSlice valuetext(DzValueHolder &ep) {
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
  else if (ep.state == VS_NONE || ep.state == VS_ARRAY)
    ep.setempty();
  return ep.text;
}

std::string valuestring(DzValueHolder &ep) {
  DzSlice s = valuetext(ep);
  return std::string(s.ptr ? s.ptr : "", s.len);
}

void errorwithvalue(uint16_t code, DzValueHolder &ep, uint16_t line,
                    uint16_t column) {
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
  size_t n = strlen(word);
  return s.len == n && strncasecmp(s.ptr, word, n) == 0;
}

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
  if (ep.state == VS_NUMBER)
    ep.numbertostring();
}

// The stack a name finds.
DzStack *findstack(DzSlice name) { return Dzstackservice->findstack(name); }

// Standard recording rates and the bounds halfway between them.
struct DzRateRow {
  double bound;
  double rate;
};
const DzRateRow raterows[] = {
    {9.5125, 8.0},   {11.076, 11.025}, {16.5885, 11.127}, {22.1525, 22.05},
    {27.1275, 22.255}, {38.05, 32.0},  {46.05, 44.1},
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
  return id >= 137 && id <= 299 ? id - 136 : id;
}
uint32_t shapenumber(uint32_t id) { return id > 135 ? id : id - 100; }

// Splits the text into lines at line feeds, skipping empty ones.
std::vector<std::string> splitlines(const std::string &s) {
  std::vector<std::string> lines;
  size_t start = 0;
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
  ep.copystring(text.data(), (uint32_t)text.size());
  return DzProperty::objectfromtext(ep);
}

// One line of an execution point: long id, handler name, line.
void contextline(DzValueHolder &ep, DzValueHolder *ctx, bool first) {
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
  std::string s(text.ptr ? text.ptr : "", text.len);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.pop_back();
  size_t lead = s.find_first_not_of(" \t");
  s.erase(0, lead == std::string::npos ? s.size() : lead);
  if (!s.empty() && s[0] == '#') {
    size_t n = s.size() - 1;
    if ((n != 3 && n != 6) ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      return false;
    unsigned long v = strtoul(s.c_str() + 1, nullptr, 16);
    unsigned r, g, b;
    if (n == 3) {
      r = ((v >> 8) & 0xf) * 17;
      g = ((v >> 4) & 0xf) * 17;
      b = (v & 0xf) * 17;
    } else {
      r = (v >> 16) & 0xff;
      g = (v >> 8) & 0xff;
      b = v & 0xff;
    }
    color = rgb((uint8_t)r, (uint8_t)g, (uint8_t)b);
    name.clear();
    return true;
  }
  if (s.find(',') != std::string::npos) {
    int16_t v[3];
    size_t start = 0;
    for (int i = 0; i < 3; i++) {
      size_t end = s.find(',', start);
      if ((i < 2) != (end != std::string::npos))
        return false;
      if (end == std::string::npos)
        end = s.size();
      std::string item = s.substr(start, end - start);
      if (!util_text_to_int16(DzSlice(item.data(), (uint32_t)item.size()),
                              v[i]))
        return false;
      start = end + 1;
    }
    color = rgb((uint8_t)v[0], (uint8_t)v[1], (uint8_t)v[2]);
    name.clear();
    return true;
  }
  return Dzcolorservice->parsecolor(text, color, name);
}

// ---- Reading ------------------------------------------------------------------

bool DzProperty::evalglobal(DzValueHolder &ep) {
  if (const DzBoolRow *r = FINDROW(boolrows, which)) {
    setboolean(ep, *r->store);
    return true;
  }
  if (const DzShortRow *r = FINDROW(shortrows, which)) {
    ep.setinteger(*r->store);
    return true;
  }
  if (const DzTextRow *r = FINDROW(textrows, which)) {
    settext(ep, *r->store);
    return true;
  }
  if (const DzColorRow *r = FINDROW(colorrows, which)) {
    util_color_to_text(ep, r->store->name.empty() ? nullptr
                                                  : r->store->name.c_str(),
                       r->store->color);
    return true;
  }
  if (const DzFixedRow *r = FINDROW(fixedrows, which)) {
    setcstring(ep, r->text);
    return true;
  }
  char buf[64];
  switch (which) {
  // The running handler's own properties.
  case P_CASESENSITIVE:
    setboolean(ep, ep.casesensitive);
    return true;
  case P_CENTURYCUTOFF:
    ep.setnumber(ep.centurycutoff);
    return true;
  case P_CONVERTOCTALS:
    setboolean(ep, ep.convertoctals);
    return true;
  case P_ITEMDELIMITER: {
    char c = ep.itemdelimiter;
    ep.copystring(&c, 1);
    return true;
  }
  case P_COLUMNDELIMITER: {
    char c = ep.columndelimiter;
    ep.copystring(&c, 1);
    return true;
  }
  case P_LINEDELIMITER: {
    char c = ep.linedelimiter;
    ep.copystring(&c, 1);
    return true;
  }
  case P_NUMBERFORMAT:
    util_numberformat_to_text(ep, ep.nfwidth, ep.nfmaxdecimals,
                              ep.nfmindecimals);
    return true;
  case P_WHOLEMATCHES:
    setboolean(ep, ep.wholematches);
    return true;
  case P_USESYSTEMDATE:
    setboolean(ep, ep.usesystemdate);
    return true;
  case P_USEUNICODE:
    setboolean(ep, ep.useunicode);
    return true;

  // Stacks, menus and libraries.
  case P_DEFAULTSTACK:
    objectname(stackobject(Dzdefaultstack), P_NAME, ep, effective);
    return true;
  case P_EDITBACKGROUND:
    if (Dzdefaultstack == nullptr) {
      setboolean(ep, false);
      return true;
    }
    return Dzdefaultstack->getprop(0, P_EDITBACKGROUND, ep, DzSlice(),
                                   false) == ES_NORMAL;
  case P_DEFAULTMENUBAR:
    objectname(Dzdefaultmenubar, P_NAME + P_LONG, ep, effective);
    return true;
  case P_MENUBAR:
    objectname(Dzmenubar, P_NAME + P_LONG, ep, effective);
    return true;
  case P_STACKSINUSE: {
    ep.setempty();
    bool first = true;
    for (size_t i = Dzstacksinuse.size(); i-- > 0;) {
      DzValueHolder child;
      child.copycontext(ep);
      objectname(stackobject(Dzstacksinuse[i]), P_NAME + P_SHORT, child,
                 effective);
      valuetext(child);
      ep.append(child.text, SEP_LINE, first);
      first = false;
    }
    return true;
  }
  case P_RECENTCARDS:
  case P_RECENTNAMES:
    ep.setempty();
    Dzstackservice->recentcards((uint16_t)which, ep);
    return true;

  // Locks and timing.
  case P_LOCKSCREEN:
    setboolean(ep, Dzlockscreen > 0);
    return true;
  case P_CURSOR:
    if (Dzcursorset)
      ep.setinteger((int32_t)Dzcursorid);
    else
      ep.setempty();
    return true;
  case P_DEFAULTCURSOR:
    if (Dzdefaultcursorset)
      ep.setinteger((int32_t)Dzdefaultcursorid);
    else
      ep.setempty();
    return true;
  case P_IDLERATE:
    ep.setinteger((int32_t)Dzidlerate);
    return true;
  case P_IDLETICKS:
    ep.setinteger((int32_t)(Dzidlerate * 60 / 1000));
    return true;
  case P_RECURSIONLIMIT:
    ep.setunsigned(Dzrecursionlimit);
    return true;
  case P_ACCEPTDROP:
    setboolean(ep, Dzscreen != nullptr && Dzscreen->dropaccepted != 0);
    return true;
  case P_RANDOMSEED:
    ep.setnumber(Dzrandomseed);
    return true;

  // Sound and recording.
  case P_BEEPLOUDNESS:
  case P_BEEPPITCH:
  case P_BEEPDURATION:
    ep.setempty();
    if (Dzscreen != nullptr)
      Dzscreen->getbeep((uint16_t)which, ep);
    return true;
  case P_PLAYLOUDNESS:
  case P_PLAYDESTINATION:
    // The template audio clip answers once audio clips exist.
    ep.setempty();
    return true;
  case P_RECORDING:
    setboolean(ep, Dzrecording);
    return true;
  case P_RECORDRATE:
    ep.setnumber(Dzrecordrate);
    return true;
  case P_RECORDCHANNELS:
    ep.setnumber(Dzrecordchannels);
    return true;
  case P_RECORDSAMPLESIZE:
    ep.setnumber(Dzrecordsamplesize);
    return true;
  case P_RECORDCOMPRESSION:
    ep.copystring(Dzrecordcompression, 4);
    return true;
  case P_RECORDFORMAT:
    setcstring(ep, Dzrecordformat == 13   ? "aiff"
                   : Dzrecordformat == 14 ? "wave"
                   : Dzrecordformat == 15 ? "ulaw"
                                          : "movie");
    return true;
  case P_RECORDINPUT:
    ep.copystring(Dzrecordinput, 4);
    return true;

  // Files, processes and network.
  case P_DEFAULTFOLDER:
    settext(ep, sys_getcurdir());
    return true;
  case P_UMASK:
    ep.setinteger(sys_getumask());
    return true;
  case P_FILETYPE:
    setcstring(ep, Dzfiletype);
    return true;
  case P_STACKFILEVERSION: {
    uint32_t v = Dzstackfileversion;
    int n = snprintf(buf, sizeof buf, "%u.%u", v / 1000, (v % 1000) / 100);
    if (v % 100 != 0)
      snprintf(buf + n, sizeof buf - n, ".%u", (v % 100) / 10);
    setcstring(ep, buf);
    return true;
  }
  case P_SECUREMODE:
    setboolean(ep, Dzsecuremode);
    return true;
  case P_FTPPROXY:
  case P_HTTPPROXY: {
    const std::string &host = which == P_FTPPROXY ? Dzftpproxy : Dzhttpproxy;
    uint16_t port = which == P_FTPPROXY ? Dzftpproxyport : Dzhttpproxyport;
    if (host.empty())
      ep.setempty();
    else
      settext(ep, host + ":" + std::to_string(port));
    return true;
  }
  case P_SOCKETTIMEOUTINTERVAL:
    ep.setnumber(Dzsockettimeout * 1000.0);
    return true;
  case P_ADDRESS:
    setcstring(ep, sys_getaddress());
    return true;

  // Display and appearance.
  case P_COLORMAP:
    setcstring(ep, "fixed");
    return true;
  case P_LOOKANDFEEL:
    setcstring(ep, Dznametable[Dzlookandfeel == 4   ? 108
                               : Dzlookandfeel == 5 ? 110
                                                    : 109]);
    return true;
  case P_SCREENMOUSELOC: {
    int16_t x = 0, y = 0;
    if (Dzscreen != nullptr)
      Dzscreen->querymouse(x, y);
    snprintf(buf, sizeof buf, "%d,%d", x, y);
    setcstring(ep, buf);
    return true;
  }
  case P_SCREENGAMMA:
    ep.setnumber(Dzscreengamma);
    return true;
  case P_BUFFERMODE: {
    uint16_t depth = Dzscreen != nullptr ? Dzscreen->getdepth() : 0;
    setcstring(ep, depth == 1    ? "bw"
                   : depth == 2  ? "4"
                   : depth == 4  ? "16"
                   : depth == 8  ? "256"
                   : depth == 16 ? "thousands"
                                 : "millions");
    return true;
  }
  case P_BACKDROP:
    if (Dzbackdrop.empty())
      setcstring(ep, "none");
    else
      settext(ep, Dzbackdrop);
    return true;
  case P_COLORWORLD:
    setboolean(ep, Dzscreen != nullptr && Dzscreen->getdepth() >= 2);
    return true;
  case P_WINDOWBOUNDINGRECT: {
    const DzRect &r = Dzwindowboundingrect;
    snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.x, r.y, r.x + r.width,
             r.y + r.height);
    setcstring(ep, buf);
    return true;
  }
  case P_SCRIPTTEXTSIZE:
    if (Dzscripttextsize == 0)
      ep.setempty();
    else
      ep.setnumber(Dzscripttextsize);
    return true;

  // Editing and selection.
  case P_TOOL: {
    size_t t = Dztool < NT_MESSAGE_FIRST ? Dztool : 0;
    settext(ep, std::string(Dznametable[t]) + " tool");
    return true;
  }
  case P_SELECTIONMODE:
    setcstring(ep, Dznametable[Dzselectionmode ? 124 : 125]);
    return true;

  // Paint tools.
  case P_PENWIDTH:
  case P_PENHEIGHT:
  case P_LINESIZE:
    ep.setinteger(Dzlinesize == 0 ? 1 : Dzlinesize);
    return true;
  case P_PENPATTERN:
    ep.setinteger((int32_t)patternnumber(Dzpenpatternid));
    return true;
  case P_BRUSHPATTERN:
    ep.setinteger((int32_t)patternnumber(Dzbrushpatternid));
    return true;
  case P_BRUSH:
    ep.setinteger((int32_t)shapenumber(Dzbrush));
    return true;
  case P_ERASER:
    ep.setinteger((int32_t)shapenumber(Dzeraser));
    return true;
  case P_SPRAY:
    ep.setinteger((int32_t)shapenumber(Dzspray));
    return true;
  case P_POLYSIDES:
    ep.setinteger(Dzpolysides);
    return true;
  case P_SLICES:
    ep.setinteger(Dzslices);
    return true;
  case P_STARTANGLE:
    ep.setinteger(Dzstartangle);
    return true;
  case P_ARCANGLE:
    ep.setinteger(Dzarcangle);
    return true;
  case P_DASHES: {
    ep.setempty();
    for (size_t i = 0; i < Dzdashes.size(); i++)
      ep.appendinteger(Dzdashes[i], SEP_COMMA, i == 0);
    return true;
  }
  case P_JPEGQUALITY:
    ep.setinteger(Dzjpegquality);
    return true;
  case P_PAINTCOMPRESSION:
    setcstring(ep, Dzpaintcompression == 4   ? "gif"
                   : Dzpaintcompression == 5 ? "jpeg"
                   : Dzpaintcompression == 7 ? "png"
                                             : "rle");
    return true;

  // Debugger.
  case P_TRACESTACK:
    objectname(stackobject(Dztracestack), P_NAME, ep, effective);
    return true;
  case P_BREAKPOINTS: {
    ep.setempty();
    bool first = true;
    for (uint16_t i = 0; i < Dznbreakpoints; i++) {
      if (Dzbreakpoints[i].object == nullptr)
        continue;
      DzValueHolder child;
      child.copycontext(ep);
      longid(Dzbreakpoints[i].object, child);
      ep.append(child.text, SEP_LINE, first);
      snprintf(buf, sizeof buf, "%u", (unsigned)Dzbreakpoints[i].line);
      ep.append(DzSlice::fromcstr(buf), SEP_COMMA);
      first = false;
    }
    return true;
  }
  case P_DEBUGCONTEXT:
    ep.setempty();
    if (Dzdebugcontext >= 0 && Dzdebugcontext < (int16_t)Dznexeccontexts)
      contextline(ep, Dzexeccontexts[Dzdebugcontext], true);
    return true;
  case P_EXECUTIONCONTEXTS: {
    uint16_t saved = ep.line;
    ep.line = line;
    bool pushed = dbg_pushcontext(ep);
    // The lines are built in a separate holder: ep is one of the points.
    DzValueHolder out;
    out.copycontext(ep);
    out.setempty();
    for (uint16_t i = 0; i < Dznexeccontexts; i++)
      contextline(out, Dzexeccontexts[i], i == 0);
    if (pushed)
      dbg_popcontext();
    ep.line = saved;
    ep.copystring(out.text.ptr, out.text.len);
    return true;
  }
  case P_WATCHEDVARIABLES: {
    ep.setempty();
    bool first = true;
    for (const DzWatchedVar &w : Dzwatchedvars) {
      DzValueHolder child;
      child.copycontext(ep);
      longid(w.object, child);
      ep.append(child.text, SEP_LINE, first);
      ep.append(DzSlice(w.handlername.data(), (uint32_t)w.handlername.size()),
                SEP_COMMA);
      ep.append(DzSlice(w.varname.data(), (uint32_t)w.varname.size()),
                SEP_COMMA);
      if (!w.condition.empty())
        ep.append(DzSlice(w.condition.data(), (uint32_t)w.condition.size()),
                  SEP_COMMA);
      first = false;
    }
    return true;
  }

  // Data exchange.
  case P_DIALOGDATA:
    if (Dzdialogdatavar == nullptr) {
      ep.setempty();
      return true;
    }
    Dzdialogdatavar->fetch(ep, false);
    return true;
  case P_DRAGDATA:
  case P_CLIPBOARDDATA: {
    std::string type;
    if (key != nullptr) {
      if (!key->eval(ep)) {
        Dzexecerrors.addexecerror(EE_PROPERTY_KEY, line, column);
        return false;
      }
      type = valuestring(ep);
    }
    ep.setempty();
    return Dzclipboardservice->dataget(
        (uint16_t)which, DzSlice(type.data(), (uint32_t)type.size()), ep);
  }
  default:
    break;
  }
  if (which >= P_PRINTCARDBORDERS && which <= P_PRINTTEXTSTYLE) {
    ep.setempty();
    return Dzprinterservice->printerget((uint16_t)which, ep);
  }
  ep.setempty();
  return true;
}

// ---- The adjective function forms ------------------------------------------

DzService<DzScreenService> Dzscreenservice;

// Without a screen service: the display's size at 0,0 for every form.
void DzScreenService::screenrects(DzValueHolder &ep, bool working, bool all) {
  char buf[48];
  snprintf(buf, sizeof buf, "0,0,%u,%u",
           Dzscreen != nullptr ? Dzscreen->getwidth() : 0u,
           Dzscreen != nullptr ? Dzscreen->getheight() : 0u);
  setcstring(ep, buf);
}

bool DzProperty::evalfunction(DzValueHolder &ep) {
  switch (function) {
  case F_MILLISECONDS:
  case F_SECONDS:
  case F_TICKS: {
    double scale = function == F_MILLISECONDS ? 1000.0
                   : function == F_TICKS      ? 60.0
                                              : 1.0;
    double t = sys_time() * scale;
    ep.setnumber(which == P_LONG ? t : floor(t));
    return true;
  }
  case F_FILES:
  case F_DIRECTORIES:
    if (Dzsecuremode) {
      Dzexecerrors.addexecerror(EE_GPROP_LISTING_SECURE, line, column);
      return false;
    }
    settext(ep, sys_getentries(function == F_FILES, which == P_LONG));
    return true;
  case F_SCREENRECT: {
    ep.setempty();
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
    fputs("DzProperty: ERROR bad function in eval\n", stderr);
    return false;
  }
}

// ---- Setting ------------------------------------------------------------------

namespace {

// Makes a cursor current for cursor (19) or defaultCursor (20).
bool setcursorprop(DzProperty &p, DzValueHolder &ep) {
  uint32_t n;
  if (!ep.getunsigned(n, p.line, p.column, EE_GPROP_CURSOR))
    return false;
  DzCursor c = nullptr;
  if (n <= 28) {
    if (p.which == P_CURSOR && n == 6) {
      n = 16 + Dzbusyframe;
      Dzbusyframe = (uint16_t)((Dzbusyframe + 1) % 8);
    }
    c = Dzcursors[n];
  } else if (n == 29) {
    // No image of that id to use: the arrow.
    c = Dzcursors[1];
  } else {
    errorwithvalue(EE_GPROP_CURSOR_IMAGE, ep, p.line, p.column);
    return false;
  }
  if (p.which == P_CURSOR) {
    Dzcursor = c;
    Dzcursorid = n;
    Dzcursorset = true;
  } else {
    if (Dzdefaultcursorowned && Dzscreen != nullptr)
      Dzscreen->freecursor(Dzdefaultcursor);
    Dzdefaultcursorowned = false;
    Dzdefaultcursor = c;
    Dzdefaultcursorid = n;
    Dzdefaultcursorset = true;
  }
  util_update_cursor(Dzdefaultstack, true);
  return true;
}

// Sets a colour property: 415 carrying the value when it is no colour.
bool setcolorprop(DzNamedColor &nc, DzProperty &p, DzValueHolder &ep) {
  DzColor c;
  std::string name;
  if (!globalprops_parse_color(valuetext(ep), c, name)) {
    errorwithvalue(EE_GPROP_COLOR, ep, p.line, p.column);
    return false;
  }
  if (Dzscreen != nullptr) {
    Dzscreen->freecolor(nc.color);
    Dzscreen->alloccolor(c, false);
  }
  nc.color = c;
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
  if (equalsnocase(s, Dznametable[110]))
    Dzlookandfeel = 5;
  else if (equalsnocase(s, Dznametable[108]))
    Dzlookandfeel = 4;
  else if (!equalsnocase(s, Dznametable[107]))
    Dzlookandfeel = 2;
}

void setbackdrop(DzValueHolder &ep) {
  std::string s = valuestring(ep);
  if (strcasecmp(s.c_str(), Dzbackdrop.c_str()) == 0)
    return;
  if (strcasecmp(s.c_str(), "none") == 0 || s == "0") {
    if (Dzscreen != nullptr)
      Dzscreen->destroybackdrop();
    Dzbackdrop.clear();
    return;
  }
  Dzbackdrop = s;
  DzColor color;
  std::string name;
  bool iscolor = globalprops_parse_color(
      DzSlice(s.data(), (uint32_t)s.size()), color, name);
  uint32_t n;
  if (s.find(',') == std::string::npos &&
      util_text_to_uint32(DzSlice(s.data(), (uint32_t)s.size()), n) &&
      n != 0)
    Dzbackdroppatternid = n <= 299 ? n + 136 : n;
  if (Dzscreen != nullptr)
    Dzscreen->createbackdrop(iscolor ? &color : nullptr, nullptr);
}

// Dashes: comma-separated 16-bit numbers (empty items skipped), kept as
// their low 8 bits.
bool setdashes(DzProperty &p, DzValueHolder &ep) {
  std::string s = valuestring(ep);
  std::vector<uint8_t> dashes;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string::npos)
      end = s.size();
    if (end > start) {
      int16_t v;
      if (!util_text_to_int16(DzSlice(s.data() + start, (uint32_t)(end - start)),
                              v)) {
        errorwithvalue(EE_GPROP_DASHES, ep, p.line, p.column);
        return false;
      }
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
  if (s.size() <= 2) {
    errorwithvalue(EE_GPROP_TOOL, ep, p.line, p.column);
    return false;
  }
  size_t found = NT_MESSAGE_FIRST;
  for (size_t t = 0; t <= 26; t++)
    if (strncmp(Dznametable[t], s.c_str(), 3) == 0) {
      found = t;
      break;
    }
  if (found == NT_MESSAGE_FIRST) {
    errorwithvalue(EE_GPROP_TOOL, ep, p.line, p.column);
    return false;
  }
  if (found == Dztool)
    return true;
  Dzoldtool = Dztool;
  Dztool = (uint16_t)found;
  util_update_cursor(Dzdefaultstack, true);
  if (ep.object != nullptr)
    ep.object->messagewithstring("newTool",
                                 DzSlice(s.data(), (uint32_t)s.size()));
  return true;
}

// Breakpoints: "long id,line" per line, at most the table's size.
void setbreakpoints(DzValueHolder &ep) {
  std::vector<std::string> lines = splitlines(valuestring(ep));
  Dznbreakpoints = 0;
  for (const std::string &l : lines) {
    if (Dznbreakpoints >= DBG_MAX_BREAKPOINTS)
      break;
    size_t comma = l.rfind(',');
    if (comma == std::string::npos)
      continue;
    long n = strtol(l.c_str() + comma + 1, nullptr, 10);
    DzObject *obj = objectnamed(ep, l.substr(0, comma));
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
  if (comma == std::string::npos) {
    Dzdebugcontext = -1;
    return;
  }
  long n = strtol(s.c_str() + comma + 1, nullptr, 10);
  DzObject *obj = objectnamed(ep, s.substr(0, comma));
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
    if (Dzwatchedvars.size() >= 100)
      break;
    size_t c3 = l.rfind(',');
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
}

}  // namespace

bool DzProperty::setglobal(DzValueHolder &ep) {
  if (const DzBoolRow *r = FINDROW(boolrows, which)) {
    if (which == P_LOCKERRORDIALOGS)
      Dzerrordialogtarget = ep.object;
    bool b;
    if (!ep.getboolean(b, line, column, EE_GPROP_BOOLEAN))
      return false;
    *r->store = b;
    if (which == P_LOCKCOLORMAP && Dzscreen != nullptr)
      Dzscreen->applycolormaplock();
    else if (which == P_LOCKCURSOR && !b)
      util_update_cursor(ep.object != nullptr ? ep.object->getstack()
                                              : Dzdefaultstack,
                         true);
    else if (which == P_LOCKMENUS && Dzscreen != nullptr)
      Dzscreen->updatemenubar(true);
    return true;
  }
  if (const DzShortRow *r = FINDROW(shortrows, which)) {
    uint16_t v;
    if (!ep.getuint16(v, line, column, r->error))
      return false;
    if (r->atleastone && v == 0)
      v = 1;
    *r->store = v;
    return true;
  }
  if (const DzTextRow *r = FINDROW(textrows, which)) {
    *r->store = valuestring(ep);
    return true;
  }
  if (const DzColorRow *r = FINDROW(colorrows, which))
    return setcolorprop(*r->store, *this, ep);
  if (const DzFixedRow *r = FINDROW(fixedrows, which)) {
    if (which == P_USERMODIFY) {
      bool b;
      if (!ep.getboolean(b, line, column, EE_GPROP_BOOLEAN))
        return false;
      Dzusermodify = b;
    }
    (void)r;
    return true;
  }
  bool b;
  uint16_t u16;
  uint32_t u32;
  int32_t i32;
  double d;
  switch (which) {
  // The running handler's own properties: they live in its holder.
  case P_CASESENSITIVE:
  case P_CONVERTOCTALS:
  case P_WHOLEMATCHES:
  case P_USEUNICODE:
  case P_USESYSTEMDATE:
    if (!ep.getboolean(b, line, column, EE_GPROP_BOOLEAN))
      return false;
    if (which == P_CASESENSITIVE)
      ep.casesensitive = b;
    else if (which == P_CONVERTOCTALS)
      ep.convertoctals = b;
    else if (which == P_WHOLEMATCHES)
      ep.wholematches = b;
    else if (which == P_USEUNICODE)
      ep.useunicode = b;
    else
      ep.usesystemdate = b;
    return true;
  case P_CENTURYCUTOFF:
    if (!ep.getuint16(u16, line, column, EE_GPROP_CENTURYCUTOFF))
      return false;
    ep.centurycutoff = (int16_t)u16;
    return true;
  case P_ITEMDELIMITER:
    return ep.setitemdelimiter(line, column);
  case P_COLUMNDELIMITER:
    return ep.setcolumndelimiter(line, column);
  case P_LINEDELIMITER:
    return ep.setlinedelimiter(line, column);
  case P_NUMBERFORMAT:
    valuetext(ep);
    ep.setnumberformat();
    return true;

  // Properties that cannot be set.
  case P_EXECUTIONCONTEXTS:
  case P_ADDRESS:
  case P_STACKSINUSE:
  case P_RECENTCARDS:
  case P_RECENTNAMES:
    errorwithvalue(EE_PROPERTY_CANT_SET, ep, line, column);
    return false;

  // Accepted and ignored.
  case P_BUFFERMODE:
  case P_COLORWORLD:
  case P_MENUBAR:
    return true;

  // Stacks and menus.
  case P_DEFAULTSTACK: {
    DzStack *s = findstack(valuetext(ep));
    if (s == nullptr) {
      errorwithvalue(EE_GPROP_DEFAULTSTACK, ep, line, column);
      return false;
    }
    Dzdefaultstack = s;
    Dztopstack = s;
    return true;
  }
  case P_EDITBACKGROUND:
    if (Dzdefaultstack == nullptr)
      return true;
    return Dzdefaultstack->setprop(0, P_EDITBACKGROUND, ep, DzSlice(),
                                   DzSlice(), false) == ES_NORMAL;
  case P_DEFAULTMENUBAR:
    // Groups are looked up by name in the default stack once the stack
    // offers that lookup; until then no group can be named.
    errorwithvalue(EE_GPROP_DEFAULTMENUBAR, ep, line, column);
    return false;

  // Locks.
  case P_LOCKSCREEN:
    if (!ep.getboolean(b, line, column, EE_GPROP_BOOLEAN))
      return false;
    if (b)
      Dzlockscreen++;
    else if (Dzlockscreen > 0)
      Dzlockscreen--;
    return true;

  // Cursor, input and timing.
  case P_CURSOR:
  case P_DEFAULTCURSOR:
    return setcursorprop(*this, ep);
  case P_IDLERATE:
    if (!ep.getuint16(u16, line, column, EE_GPROP_IDLERATE))
      return false;
    Dzidlerate = u16 == 0 ? 1 : u16;
    return true;
  case P_IDLETICKS:
    if (!ep.getuint16(u16, line, column, EE_GPROP_IDLERATE))
      return false;
    Dzidlerate = (uint32_t)u16 * 1000 / 60;
    if (Dzidlerate == 0)
      Dzidlerate = 1;
    return true;
  case P_RECURSIONLIMIT: {
    if (!ep.getunsigned(u32, line, column, EE_GPROP_NUMBER))
      return false;
    char here;
    uintptr_t base = (uintptr_t)Dzstackbase;
    uintptr_t now = (uintptr_t)&here;
    uint64_t used = base > now ? (uint64_t)(base - now) : 0;
    if ((uint64_t)u32 < used * 3)
      u32 = used * 3 > UINT32_MAX ? UINT32_MAX : (uint32_t)(used * 3);
    Dzrecursionlimit = u32;
    return true;
  }
  case P_ACCEPTDROP:
    if (!ep.getboolean(b, line, column, EE_GPROP_BOOLEAN))
      return false;
    if (Dzscreen != nullptr)
      Dzscreen->dropaccepted = b;
    return true;
  case P_RANDOMSEED:
    if (!ep.getinteger(i32, line, column, EE_GPROP_RANDOMSEED))
      return false;
    Dzrandomseed = i32;
    util_seed_random();
    return true;

  // Sound and recording.
  case P_BEEPLOUDNESS:
  case P_BEEPPITCH:
  case P_BEEPDURATION:
    if (!ep.getinteger(i32, line, column, EE_GPROP_BEEP))
      return false;
    if (Dzscreen != nullptr)
      Dzscreen->setbeep((uint16_t)which, i32);
    return true;
  case P_PLAYLOUDNESS:
  case P_PLAYDESTINATION:
    // Handed to the template audio clip once audio clips exist.
    return true;
  case P_RECORDING:
    // Kept nowhere: false stops a recording, and none can run here.
    return ep.getboolean(b, line, column, EE_GPROP_BOOLEAN);
  case P_RECORDRATE:
    if (!ep.getreal(d, line, column, EE_GPROP_NUMBER))
      return false;
    Dzrecordrate = snaprate(d);
    return true;
  case P_RECORDCHANNELS:
    if (!ep.getuint16(u16, line, column, EE_GPROP_NUMBER))
      return false;
    Dzrecordchannels = u16 > 1 ? 2 : 1;
    return true;
  case P_RECORDSAMPLESIZE:
    if (!ep.getuint16(u16, line, column, EE_GPROP_NUMBER))
      return false;
    Dzrecordsamplesize = u16 > 8 ? 16 : 8;
    return true;
  case P_RECORDCOMPRESSION:
  case P_RECORDINPUT: {
    DzSlice s = valuetext(ep);
    if (s.len != 4) {
      errorwithvalue(which == P_RECORDINPUT ? EE_GPROP_RECORDINPUT
                                            : EE_GPROP_RECORDCOMPRESSION,
                     ep, line, column);
      return false;
    }
    memcpy(which == P_RECORDINPUT ? Dzrecordinput : Dzrecordcompression, s.ptr,
           4);
    return true;
  }
  case P_RECORDFORMAT: {
    DzSlice s = valuetext(ep);
    Dzrecordformat = equalsnocase(s, "aiff")   ? 13
                     : equalsnocase(s, "wave") ? 14
                     : equalsnocase(s, "ulaw") ? 15
                                               : 16;
    return true;
  }

  // Files, processes and network.
  case P_DEFAULTFOLDER:
    if (!sys_setcurdir(valuestring(ep).c_str()) && Dzresultvar != nullptr)
      Dzresultvar->setstring(DzSlice::fromcstr("can't open directory"));
    return true;
  case P_UMASK:
    if (!ep.getunsigned(u32, line, column, EE_GPROP_UMASK))
      return false;
    sys_umask((uint16_t)(u32 & 0xffff));
    return true;
  case P_FILETYPE: {
    // Type and creator: eight characters at most.
    std::string s = valuestring(ep);
    size_t n = s.size() < sizeof Dzfiletype - 1 ? s.size()
                                                : sizeof Dzfiletype - 1;
    memcpy(Dzfiletype, s.data(), n);
    Dzfiletype[n] = '\0';
    return true;
  }
  case P_STACKFILEVERSION:
    return setstackfileversion(*this, ep);
  case P_SECUREMODE:
    Dzsecuremode = true;
    return true;
  case P_FTPPROXY:
    setproxy(Dzftpproxy, Dzftpproxyport, valuestring(ep));
    return true;
  case P_HTTPPROXY: {
    std::string s = valuestring(ep);
    if (s.compare(0, 7, "http://") == 0)
      s.erase(0, 7);
    setproxy(Dzhttpproxy, Dzhttpproxyport, s);
    return true;
  }
  case P_SOCKETTIMEOUTINTERVAL:
    if (!ep.getreal(d, line, column, EE_GPROP_SOCKETTIMEOUT))
      return false;
    Dzsockettimeout = d < 1.0 ? 0.001 : d / 1000.0;
    return true;

  // Display and appearance.
  case P_COLORMAP:
    // The display keeps no palette of its own to change.
    return true;
  case P_LOOKANDFEEL:
    setlookandfeel(ep);
    return true;
  case P_SCREENMOUSELOC: {
    int16_t x, y;
    if (!util_text_to_point(valuetext(ep), x, y)) {
      errorwithvalue(EE_GPROP_SCREENMOUSELOC, ep, line, column);
      return false;
    }
    if (Dzscreen != nullptr)
      Dzscreen->setmouse(x, y);
    return true;
  }
  case P_SCREENGAMMA:
    if (!ep.getreal(d, line, column, EE_GPROP_NUMBER))
      return false;
    Dzscreengamma = d;
    return true;
  case P_BACKDROP:
    setbackdrop(ep);
    return true;
  case P_WINDOWBOUNDINGRECT: {
    int16_t l, t, r, bo;
    if (!util_text_to_rect(valuetext(ep), l, t, r, bo)) {
      errorwithvalue(EE_GPROP_WINDOWRECT, ep, line, column);
      return false;
    }
    Dzwindowboundingrect.x = l;
    Dzwindowboundingrect.y = t;
    Dzwindowboundingrect.width = r - l < 1 ? 1 : (uint16_t)(r - l);
    Dzwindowboundingrect.height = bo - t < 1 ? 1 : (uint16_t)(bo - t);
    return true;
  }
  case P_SCRIPTTEXTSIZE:
    if (!ep.getuint16(u16, line, column, EE_GPROP_NUMBER))
      return false;
    Dzscripttextsize = u16;
    return true;

  // Editing and selection.
  case P_TOOL:
    return settool(*this, ep);
  case P_SELECTIONMODE:
    Dzselectionmode = equalsnocase(valuetext(ep), Dznametable[124]);
    return true;

  // Paint tools.
  case P_PENWIDTH:
  case P_PENHEIGHT:
  case P_LINESIZE:
    if (!ep.getuint16(u16, line, column, EE_GPROP_LINESIZE))
      return false;
    Dzlinesize = u16 == 1 ? 0 : u16;
    return true;
  case P_PENPATTERN:
  case P_BRUSHPATTERN: {
    bool pen = which == P_PENPATTERN;
    if (!ep.getunsigned(u32, line, column,
                        pen ? EE_GPROP_PENPATTERN : EE_GPROP_BRUSHPATTERN))
      return false;
    if (u32 <= 299)
      u32 += 136;
    (pen ? Dzpenpatternid : Dzbrushpatternid) = u32;
    // Patterns come from images, which this build cannot look up yet.
    errorwithvalue(pen ? EE_GPROP_PENPATTERN_IMAGE
                       : EE_GPROP_BRUSHPATTERN_IMAGE,
                   ep, line, column);
    return false;
  }
  case P_BRUSH:
  case P_ERASER:
  case P_SPRAY:
    if (!ep.getunsigned(u32, line, column, EE_GPROP_BRUSH))
      return false;
    // The shape is made from an image of that id: none can be found yet.
    errorwithvalue(EE_GPROP_BRUSH_IMAGE, ep, line, column);
    return false;
  case P_POLYSIDES:
    if (!ep.getuint16(u16, line, column, EE_GPROP_POLYSIDES))
      return false;
    if (Dzscreen != nullptr && Dzscreen->getmaxpoints() != 0 &&
        u16 > Dzscreen->getmaxpoints())
      u16 = Dzscreen->getmaxpoints();
    Dzpolysides = u16 < 3 ? 3 : u16;
    return true;
  case P_SLICES:
    if (!ep.getuint16(u16, line, column, EE_GPROP_SLICES))
      return false;
    Dzslices = u16 < 2 ? 2 : u16;
    return true;
  case P_STARTANGLE:
    if (!ep.getuint16(u16, line, column, EE_GPROP_STARTANGLE))
      return false;
    Dzstartangle = u16 % 360;
    return true;
  case P_ARCANGLE:
    if (!ep.getuint16(u16, line, column, EE_GPROP_ARCANGLE))
      return false;
    Dzarcangle = u16 % 361;
    return true;
  case P_DASHES:
    return setdashes(*this, ep);
  case P_JPEGQUALITY:
    if (!ep.getuint16(u16, line, column, EE_GPROP_NUMBER))
      return false;
    Dzjpegquality = u16 > 100 ? 100 : u16;
    return true;
  case P_PAINTCOMPRESSION: {
    DzSlice s = valuetext(ep);
    Dzpaintcompression = equalsnocase(s, "png")    ? 7
                         : equalsnocase(s, "jpeg") ? 5
                         : equalsnocase(s, "gif")  ? 4
                                                   : 6;
    return true;
  }

  // Debugger.
  case P_TRACESTACK: {
    DzSlice s = valuetext(ep);
    if (s.len == 0) {
      Dztracestack = nullptr;
      return true;
    }
    DzStack *st = findstack(s);
    if (st == nullptr) {
      errorwithvalue(EE_GPROP_TRACESTACK, ep, line, column);
      return false;
    }
    Dztracestack = st;
    return true;
  }
  case P_BREAKPOINTS:
    setbreakpoints(ep);
    return true;
  case P_DEBUGCONTEXT:
    setdebugcontext(ep);
    return true;
  case P_WATCHEDVARIABLES:
    setwatchedvariables(ep);
    return true;

  // Data exchange.
  case P_DIALOGDATA:
    if (Dzdialogdatavar != nullptr)
      Dzdialogdatavar->set(ep, DzSlice(), false, false, false);
    return true;
  case P_DRAGDATA:
  case P_CLIPBOARDDATA: {
    std::string type;
    if (key != nullptr) {
      DzValueHolder k;
      k.copycontext(ep);
      if (!key->eval(k)) {
        Dzexecerrors.addexecerror(EE_PROPERTY_KEY, line, column);
        return false;
      }
      type = valuestring(k);
    }
    return Dzclipboardservice->dataset(
        (uint16_t)which, DzSlice(type.data(), (uint32_t)type.size()), ep);
  }
  default:
    break;
  }
  if (which >= P_PRINTCARDBORDERS && which <= P_PRINTTEXTSTYLE) {
    valuetext(ep);
    return Dzprinterservice->printerset((uint16_t)which, ep);
  }
  return true;
}
