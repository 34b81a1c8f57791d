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

class DzObject;
class DzProperty;
class DzStack;
class DzValueHolder;

// Execution errors of setting engine-wide properties.
enum : uint16_t {
  EE_GPROP_LISTING_SECURE = 205,  // a file or folder listing in secure mode
  EE_GPROP_DASHES = 233,
  EE_GPROP_TOOL = 61,             // no tool of that name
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
  EE_GPROP_NUMBER = 453,          // recursionLimit, recording numbers ...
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
};

// A watched variable of the debugger.
struct DzWatchedVar {
  DzObject *object = nullptr;
  std::string handlername;
  std::string varname;
  std::string condition;  // empty: none
};

// ---- The globals this module owns (start-up values in the comments) ------
extern bool Dzlockcolormap;                 // false
extern DzCursor Dzcursor;                   // none
extern uint32_t Dzcursorid;
extern bool Dzcursorset;                    // a cursor was set by a script
extern DzCursor Dzdefaultcursor;            // none
extern uint32_t Dzdefaultcursorid;
extern bool Dzdefaultcursorset;
extern bool Dzdefaultcursorowned;           // an image cursor to free
extern uint16_t Dzbusyframe;                // 0-7, next busy frame
extern bool Dztwelvehourtime;               // true
extern uint16_t Dzblinkrate;                // 600 ms
extern uint16_t Dzrepeatrate;               // 50
extern uint16_t Dzrepeatdelay;              // 250
extern uint16_t Dztypingrate;               // 100
extern uint16_t Dzeffectrate;               // 2000
extern uint16_t Dzdoubleclickinterval;      // 250 ms
extern uint16_t Dzdoubleclickdelta;         // 4 pixels
extern uint16_t Dztooltipdelay;             // 500
extern uint16_t Dzextendkey;                // 5
extern bool Dzblindtyping;                  // true
extern bool Dzpowerkeys;                    // true
extern bool Dznavigationarrows;             // true
extern bool Dztextarrows;                   // true
extern bool Dzallowinterrupts;              // true
extern bool Dzallowinlineinput;             // true
extern uint16_t Dzsoundchannel;             // 0
extern bool Dzrecording;                    // false
extern double Dzrecordrate;                 // 22.05 kHz
extern uint16_t Dzrecordchannels;           // 1
extern uint16_t Dzrecordsamplesize;         // 8 bits
extern char Dzrecordcompression[5];         // "raw "
extern uint16_t Dzrecordformat;             // 13 aiff, 14 wave, 15 ulaw, 16 movie
extern char Dzrecordinput[5];               // "dflt"
extern uint32_t Dzstackfileversion;         // 2700
extern bool Dzhideconsolewindows;           // false
extern std::string Dzftpproxy;              // empty: none
extern uint16_t Dzftpproxyport;
extern std::string Dzhttpheaders;           // empty: none
extern std::string Dzsslcertificates;
extern std::string Dzvcplayer;
extern std::string Dzhcimportstat;
extern bool Dzprivatecolors;                // false
extern bool Dzlowresolutiontimers;          // false
extern bool Dzraisemenus;                   // false
extern bool Dzactivatepalettes;             // true
extern bool Dzhidepalettes;                 // true
extern bool Dzraisepalettes;                // false
extern bool Dzproportionalthumbs;           // true
extern bool Dzscreensharedmemory;           // false
extern bool Dzscreenvcsharedmemory;         // false
extern bool Dzlongwindowtitles;             // false
extern bool Dzdontusens;                    // false
extern bool Dzdontuseqt;                    // false
extern bool Dzdontuseqteffects;             // false
extern int16_t Dzlookandfeel;               // 4 Macintosh (2 Motif, 5 Windows 95)
extern double Dzscreengamma;                // 1.7
extern bool Dzbufferhiddenimages;           // false
extern std::string Dzbackdrop;              // empty: none
extern uint32_t Dzbackdroppatternid;
extern bool Dzsystemfileselector;           // true
extern bool Dzsystemcolorselector;          // true
extern DzNamedColor Dzaccentcolor;          // 0,0,128
extern DzNamedColor Dzhilitecolor;          // the display's; 0,0,0 without
extern DzNamedColor Dzlinkcolor;            // 0,0,239
extern DzNamedColor Dzlinkhilitecolor;      // 255,0,0
extern DzNamedColor Dzlinkvisitedcolor;     // 81,24,128
extern bool Dzunderlinelinks;               // true
extern DzRect Dzwindowboundingrect;         // the display's working area
extern std::string Dzscripttextfont;        // empty: none
extern uint16_t Dzscripttextsize;           // 0
extern bool Dzrelayergroupedcontrols;       // false
extern bool Dzselectgroupedcontrols;        // false
extern DzNamedColor Dzselectionhandlecolor; // black
extern bool Dzselectionmode;                // true: intersect
extern uint16_t Dzuserlevel;                // 8
extern bool Dzusermodify;                   // stored, never read
extern uint16_t Dzlinesize;                 // 0 (reads 1)
extern DzNamedColor Dzpencolor;             // black
extern DzNamedColor Dzbrushcolor;           // white
extern uint32_t Dzpenpatternid;             // 136
extern uint32_t Dzbrushpatternid;           // 136
extern uint32_t Dzbrush;                    // 108 (reads 8)
extern uint32_t Dzeraser;                   // 102 (reads 2)
extern uint32_t Dzspray;                    // 134 (reads 34)
extern bool Dzcentered;                     // false
extern bool Dzfilled;                       // false
extern bool Dzgrid;                         // true
extern uint16_t Dzgridsize;                 // 4
extern bool Dzmultiple;                     // false
extern uint16_t Dzmultispace;               // 1
extern uint16_t Dzpolysides;                // 4
extern bool Dzroundends;                    // false
extern uint16_t Dzslices;                   // 16
extern uint16_t Dzstartangle;               // 0
extern uint16_t Dzarcangle;                 // 360
extern uint16_t Dzroundradius;              // 15
extern std::vector<uint8_t> Dzdashes;       // none
extern uint16_t Dzjpegquality;              // 100
extern uint16_t Dzpaintcompression;         // 6 rle (4 gif, 5 jpeg, 7 png)
extern uint16_t Dztracedelay;               // 500 ms
extern std::vector<DzWatchedVar> Dzwatchedvars;
extern DzObject *Dzdefaultmenubar;          // none
extern DzObject *Dzmenubar;                 // none
extern std::vector<DzStack *> Dzstacksinuse;  // in the order started

// Reads a colour: "r,g,b" (0-255 each), "#rrggbb" or "#rgb"; otherwise the
// colour service (Dzcolorservice). The name is kept only for named colours.
bool globalprops_parse_color(DzSlice text, DzColor &color, std::string &name);

// The row of an engine-wide property code, or none when no engine-wide
// property has that code (reading it then gives empty, setting it does
// nothing).
const DzPropRow<DzProperty> *globalprops_row(int32_t code);

// Puts the globals above back to their start-up values (the services stay).
void globalprops_reset_globals();

#endif
