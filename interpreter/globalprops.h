// The engine-wide properties: the globals that hold them (named "Dz" and
// the property word in lower case), their start-up values, and what
// reading and setting them does. DzProperty (property.h) reads and sets
// them through evalglobal and setglobal, which dispatch through one table
// of rows (interpreter/proptable.h); subsystems that honour a setting
// read its global directly. Globals that another module already owns
// (the lock flags in util.h, idleRate in object.h, moveSpeed in pending.h,
// secureMode in platform/files.h ...) are used from there.
#ifndef DZ_INTERPRETER_GLOBALPROPS_H
#define DZ_INTERPRETER_GLOBALPROPS_H

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/proptable.h"
#include "interpreter/types.h"
#include "objects/display.h"
#include "platform/globaltable.h"

class DzObject;
class DzProperty;
class DzStack;
class DzValueHolder;

// Execution errors of setting engine-wide properties.
enum : uint16_t {
  EE_GPROP_LISTING_SECURE = 205,  // a file or folder listing in secure mode
  EE_GPROP_DASHES = 233,
  EE_GPROP_TOOL = 61,  // no tool of that name
  EE_GPROP_SCREENMOUSELOC = 350,
  EE_GPROP_WINDOWRECT = 356,
  EE_GPROP_ARCANGLE = 413,
  EE_GPROP_BLINKRATE = 414,
  EE_GPROP_COLOR = 415,
  EE_GPROP_COLORMAP = 416,
  EE_GPROP_DRAGSPEED = 419,
  EE_GPROP_EFFECTRATE = 420,
  EE_GPROP_EXTENDKEY = 421,
  EE_GPROP_GRIDSIZE = 423,
  EE_GPROP_IDLERATE = 424,
  EE_GPROP_LINESIZE = 425,
  EE_GPROP_MOVESPEED = 426,
  EE_GPROP_MULTISPACE = 427,
  EE_GPROP_POLYSIDES = 428,
  EE_GPROP_REPEATDELAY = 429,
  EE_GPROP_REPEATRATE = 430,
  EE_GPROP_DOUBLECLICKDELTA = 431,
  EE_GPROP_DOUBLECLICKINTERVAL = 432,
  EE_GPROP_ROUNDRADIUS = 433,
  EE_GPROP_SLICES = 434,
  EE_GPROP_STARTANGLE = 435,
  EE_GPROP_TRACEDELAY = 436,
  EE_GPROP_TRACESTACK = 437,
  EE_GPROP_SYNCRATE = 439,
  EE_GPROP_TOOLTIPDELAY = 440,
  EE_GPROP_TYPINGRATE = 441,
  EE_GPROP_USERLEVEL = 442,
  EE_GPROP_BEEP = 443,
  EE_GPROP_BRUSH = 444,
  EE_GPROP_BRUSH_IMAGE = 445,
  EE_GPROP_BRUSHPATTERN = 446,
  EE_GPROP_BRUSHPATTERN_IMAGE = 447,
  EE_GPROP_CURSOR = 450,
  EE_GPROP_CURSOR_IMAGE = 451,
  EE_GPROP_BOOLEAN = 452,
  EE_GPROP_NUMBER = 453,  // recursionLimit, recording numbers ...
  EE_GPROP_DEFAULTSTACK = 454,
  EE_GPROP_DEFAULTMENUBAR = 455,
  EE_GPROP_CENTURYCUTOFF = 457,
  EE_GPROP_PENPATTERN = 458,
  EE_GPROP_PENPATTERN_IMAGE = 459,
  EE_GPROP_RANDOMSEED = 460,
  EE_GPROP_SOCKETTIMEOUT = 461,
  EE_GPROP_UMASK = 462,
  EE_GPROP_RECORDCOMPRESSION = 481,
  EE_GPROP_RECORDINPUT = 482,
  EE_GPROP_STACKFILEVERSION = 632,
};

// A colour setting and the name the colour parser kept (empty: none).
struct DzNamedColor {
  DzColor color;
  std::string name;

  bool operator==(const DzNamedColor &o) const {
    return color.pixel == o.color.pixel && color.red == o.color.red &&
           color.green == o.color.green && color.blue == o.color.blue &&
           color.flags == o.color.flags && name == o.name;
  }
};

// A watched variable of the debugger.
struct DzWatchedVar {
  DzObject *object = nullptr;
  std::string handlername;
  std::string varname;
  std::string condition;  // empty: none

  bool operator==(const DzWatchedVar &o) const {
    return object == o.object && handlername == o.handlername &&
           varname == o.varname && condition == o.condition;
  }
};

// ---- The globals this module owns ------------------------------------------
// Colours start with no kept name (namedcolor). The hooks below are not
// reset.
#define DZ_GLOBALPROPS_GLOBALS(V, O, K)                                        \
  V(bool, Dzlockcolormap, false)                                               \
  V(DzCursor, Dzcursor, nullptr)                                               \
  V(uint32_t, Dzcursorid, 0)                                                   \
  V(bool, Dzcursorset, false) /* a cursor was set by a script */               \
  V(DzCursor, Dzdefaultcursor, nullptr)                                        \
  V(uint32_t, Dzdefaultcursorid, 0)                                            \
  V(bool, Dzdefaultcursorset, false)                                           \
  V(bool, Dzdefaultcursorowned, false) /* an image cursor to free */           \
  V(uint16_t, Dzbusyframe, 0)          /* 0-7, next busy frame */              \
  V(bool, Dztwelvehourtime, true)                                              \
  V(uint16_t, Dzblinkrate, 600)                                                \
  V(uint16_t, Dzrepeatrate, 50)                                                \
  V(uint16_t, Dzrepeatdelay, 250)                                              \
  V(uint16_t, Dztypingrate, 100)                                               \
  V(uint16_t, Dzeffectrate, 2000)                                              \
  V(uint16_t, Dzdoubleclickinterval, 250)                                      \
  V(uint16_t, Dzdoubleclickdelta, 4)                                           \
  V(uint16_t, Dztooltipdelay, 500)                                             \
  V(uint16_t, Dzextendkey, 5)                                                  \
  V(bool, Dzblindtyping, true)                                                 \
  V(bool, Dzpowerkeys, true)                                                   \
  V(bool, Dznavigationarrows, true)                                            \
  V(bool, Dztextarrows, true)                                                  \
  V(bool, Dzallowinterrupts, true)                                             \
  V(bool, Dzallowinlineinput, true)                                            \
  V(uint16_t, Dzsoundchannel, 0)                                               \
  V(bool, Dzrecording, false)                                                  \
  V(double, Dzrecordrate, 22.05)                                               \
  V(uint16_t, Dzrecordchannels, 1)                                             \
  V(uint16_t, Dzrecordsamplesize, 8)                                           \
  V(DzType<char[5]>, Dzrecordcompression, "raw ")                              \
  V(uint16_t, Dzrecordformat, 13) /* 13 aiff, 14 wave, 15 ulaw, 16 movie */    \
  V(DzType<char[5]>, Dzrecordinput, "dflt")                                    \
  V(uint32_t, Dzstackfileversion, 2700)                                        \
  V(bool, Dzhideconsolewindows, false)                                         \
  V(std::string, Dzftpproxy, {})                                               \
  V(uint16_t, Dzftpproxyport, 0)                                               \
  V(std::string, Dzhttpheaders, {})                                            \
  V(std::string, Dzsslcertificates, {})                                        \
  V(std::string, Dzvcplayer, {})                                               \
  V(std::string, Dzhcimportstat, {})                                           \
  V(bool, Dzprivatecolors, false)                                              \
  V(bool, Dzlowresolutiontimers, false)                                        \
  V(bool, Dzraisemenus, false)                                                 \
  V(bool, Dzactivatepalettes, true)                                            \
  V(bool, Dzhidepalettes, true)                                                \
  V(bool, Dzraisepalettes, false)                                              \
  V(bool, Dzproportionalthumbs, true)                                          \
  V(bool, Dzscreensharedmemory, false)                                         \
  V(bool, Dzscreenvcsharedmemory, false)                                       \
  V(bool, Dzlongwindowtitles, false)                                           \
  V(bool, Dzdontusens, false)                                                  \
  V(bool, Dzdontuseqt, false)                                                  \
  V(bool, Dzdontuseqteffects, false)                                           \
  V(int16_t, Dzlookandfeel, 4) /* 4 Macintosh (2 Motif, 5 Windows 95) */       \
  V(double, Dzscreengamma, 1.7)                                                \
  V(bool, Dzbufferhiddenimages, false)                                         \
  V(std::string, Dzbackdrop, {})                                               \
  V(uint32_t, Dzbackdroppatternid, 0)                                          \
  V(bool, Dzsystemfileselector, true)                                          \
  V(bool, Dzsystemcolorselector, true)                                         \
  V(DzNamedColor, Dzaccentcolor, namedcolor(0, 0, 128))                        \
  V(DzNamedColor, Dzhilitecolor, namedcolor(0, 0, 0)) /* the display's */      \
  V(DzNamedColor, Dzlinkcolor, namedcolor(0, 0, 239))                          \
  V(DzNamedColor, Dzlinkhilitecolor, namedcolor(255, 0, 0))                    \
  V(DzNamedColor, Dzlinkvisitedcolor, namedcolor(81, 24, 128))                 \
  V(bool, Dzunderlinelinks, true)                                              \
  V(DzRect, Dzwindowboundingrect, {}) /* the display's working area */         \
  V(std::string, Dzscripttextfont, {})                                         \
  V(uint16_t, Dzscripttextsize, 0)                                             \
  V(bool, Dzrelayergroupedcontrols, false)                                     \
  V(bool, Dzselectgroupedcontrols, false)                                      \
  V(DzNamedColor, Dzselectionhandlecolor, namedcolor(0, 0, 0))                 \
  V(bool, Dzselectionmode, true) /* true: intersect */                         \
  V(uint16_t, Dzuserlevel, 8)                                                  \
  V(bool, Dzusermodify, false) /* stored, never read */                        \
  V(uint16_t, Dzlinesize, 0)   /* reads 1 */                                   \
  V(DzNamedColor, Dzpencolor, namedcolor(0, 0, 0))                             \
  V(DzNamedColor, Dzbrushcolor, namedcolor(255, 255, 255))                     \
  V(uint32_t, Dzpenpatternid, 136)                                             \
  V(uint32_t, Dzbrushpatternid, 136)                                           \
  V(uint32_t, Dzbrush, 108)  /* reads 8 */                                     \
  V(uint32_t, Dzeraser, 102) /* reads 2 */                                     \
  V(uint32_t, Dzspray, 134)  /* reads 34 */                                    \
  V(bool, Dzcentered, false)                                                   \
  V(bool, Dzfilled, false)                                                     \
  V(bool, Dzgrid, true)                                                        \
  V(uint16_t, Dzgridsize, 4)                                                   \
  V(bool, Dzmultiple, false)                                                   \
  V(uint16_t, Dzmultispace, 1)                                                 \
  V(uint16_t, Dzpolysides, 4)                                                  \
  V(bool, Dzroundends, false)                                                  \
  V(uint16_t, Dzslices, 16)                                                    \
  V(uint16_t, Dzstartangle, 0)                                                 \
  V(uint16_t, Dzarcangle, 360)                                                 \
  V(uint16_t, Dzroundradius, 15)                                               \
  V(std::vector<uint8_t>, Dzdashes, {})                                        \
  V(uint16_t, Dzjpegquality, 100)                                              \
  V(uint16_t, Dzpaintcompression, 6) /* 6 rle, 4 gif, 5 jpeg, 7 png */         \
  V(uint16_t, Dztracedelay, 500)                                               \
  V(std::vector<DzWatchedVar>, Dzwatchedvars, {})                              \
  V(DzObject *, Dzdefaultmenubar, nullptr)                                     \
  V(DzObject *, Dzmenubar, nullptr)                                            \
  V(std::vector<DzStack *>, Dzstacksinuse, {}) /* in the order started */
DZ_GLOBALS_DECLARE(globalprops, DZ_GLOBALPROPS_GLOBALS)

// Reads a colour as the display does (DzDisplay::parsecolor): the name is
// kept for names and "#" colours, empty for numbers.
bool globalprops_parse_color(DzSlice text, DzColor &color, std::string &name);

// The row of an engine-wide property code, or none when no engine-wide
// property has that code (reading it then gives empty, setting it does
// nothing).
const DzPropRow<DzProperty> *globalprops_row(int32_t code);

// The first tool whose name's first three characters are those of name
// (which must have more than two), else NT_MESSAGE_FIRST.
size_t globalprops_findtool(const std::string &name);
// Makes the tool current. When it changes, the cursor is reset and
// "newTool" goes to object (when there is one) with name.
void globalprops_settool(size_t tool, const std::string &name,
                         DzObject *object);

#endif
