// The vocabulary of the script language: sorted keyword tables that the
// scanner searches, the codes their rows carry, and the built-in constants.
// The fixed words are constant data; the control kinds add theirs at
// start-up.
#ifndef DZ_INTERPRETER_KEYWORDS_H
#define DZ_INTERPRETER_KEYWORDS_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/globaltable.h"

// Role of a keyword.
enum DzTokenType : int32_t {
  TT_WORD = 0,     // a word of a command's own sub-table (code only)
  TT_HANDLER = 3,  // handler header: "on", "function", "getprop", "setprop"
  TT_COMMAND = 4,  // command; the code is a DzCommandCode
  TT_CASE = 5,
  TT_CATCH = 6,
  TT_DEFAULT = 7,
  TT_THEN = 8,
  TT_ELSE = 9,
  TT_END = 10,
  TT_THE = 12,
  TT_CHUNK = 13,  // chunk, ordinal or object word (DzChunkType); option words
  TT_FINALLY = 14,
  TT_FUNCTION = 15,  // function; the code is a DzFunctionCode
  TT_TOOL = 16,
  TT_UNOP = 17,  // "not", "no", "bitnot", "there"
  TT_BINOP = 18,
  TT_MINUS = 19,  // "+" or "-": binary or a sign
  TT_LPAREN = 20,
  TT_RPAREN = 21,
  TT_PROPERTY = 22,  // property; the code is a DzPropertyCode
  TT_PREP = 23,      // preposition
  TT_OF = 24,        // "of", "on"
  TT_IN = 25,        // "in"
  TT_TO = 26,        // "to", "rel", "relative"
  TT_FROM = 27,      // "from"
  TT_CLASS = 28,     // plural object or chunk word (DzChunkType)
  TT_VARIABLE =
      29,  // declaration: "constant", "global", "local", "var", "variable"
  TT_VISUAL = 30,  // visual-effect word
};

// Sub-tables, by number. Each is sorted in strcmp (unsigned byte) order.
enum DzKeywordTable : int32_t {
  ST_SOCKET = 0,   // accept, open socket
  ST_AE = 1,       // request appleevent
  ST_ASK = 2,      // dialog kinds of ask and answer
  ST_COMMAND = 3,  // commands and control-structure words
  ST_CONVERT = 4,  // date and time formats
  ST_ENCRYPT = 5,  // ciphers and RSA
  ST_EXIT = 6,     // targets of exit and next
  ST_EXPORT = 7,   // formats of export and import
  ST_FACTOR = 8,   // main table: everything in an expression
  ST_FIND = 9,     // find forms
  ST_FLIP = 10,    // flip directions
  ST_GO = 11,      // go destinations
  ST_SCRIPT = 12,  // handler headers and declarations
  ST_INSERT = 13,  // insert and remove script
  ST_LOCK = 14,    // lock and unlock
  ST_MARK = 15,    // remove and mark
  ST_MODE = 16,    // open file modes
  ST_MOVE = 17,    // wait, move, message sending
  ST_OPEN = 18,    // what open, close, read, write ... act on
  ST_PLAY = 19,    // play: the media commands add its words
  ST_RECORD = 20,  // record sound
  ST_REPEAT = 21,  // repeat forms and "with"
  ST_RESET = 22,
  ST_SHOW = 23,        // targets of show, hide, print, put ...
  ST_SORT = 24,        // sort and select
  ST_SSL = 25,         // secure sockets
  ST_START = 26,       // start and stop
  ST_SUGAR = 27,       // optional words of several commands
  ST_THERE = 28,       // kinds for there is, create, delete ...
  ST_TOOL = 29,        // tool names
  ST_UNIT = 30,        // units of read, write, repeat for each
  ST_VALIDATION = 31,  // type words after "is a" and "there is"
  ST_VISUAL = 32,      // visual-effect words
  ST_LAST = 33,        // number of sub-tables
};

// One row of a sub-table.
struct DzKeywordEntry {
  const char *token;  // lower-case word, or an operator as written
  int32_t type;       // a DzTokenType
  uint16_t code;      // meaning within its type and sub-table
};

// The words the control kinds bring (objects/controlkinds.h): for each
// sub-table that has any, its fixed rows and the added ones in one sorted
// copy, and the added words' text.
struct DzAddedKeywords {
  std::vector<DzKeywordEntry> rows[ST_LAST];
  std::deque<std::string> tokens;
};

// The sub-tables and their entry counts, indexed by DzKeywordTable: the
// fixed rows, or their copy with the kinds' words once a kind adds some.
// Set up at start-up and kept by resets.
#define DZ_KEYWORDS_GLOBALS(V, O, K)                                           \
  K(DzType<const DzKeywordEntry *[ST_LAST]>, Dzkeywordtables,                  \
    DZ_KEYWORD_TABLES_START)                                                   \
  K(DzType<uint16_t[ST_LAST]>, Dzkeywordcounts, DZ_KEYWORD_COUNTS_START)       \
  K(DzAddedKeywords, Dzaddedkeywords, DzAddedKeywords())
DZ_GLOBALS_DECLARE(keywords, DZ_KEYWORDS_GLOBALS)

// Binary search of one sub-table for a token (compared with strcmp, so the
// caller lower-cases identifiers first). Nullptr when absent or when the
// table number is out of range.
const DzKeywordEntry *scr_findkeyword(DzKeywordTable table, const char *token);

// Adds a word to a sub-table, lower-cased, at its sorted place (a kind's
// words, when the kind registers). A word the table has already keeps its
// row, and nothing is added; so does an empty or absent word. False then.
bool scr_addkeyword(DzKeywordTable table, const char *word, int32_t type,
                    uint16_t code);

// Operator codes: the operator factory makes one class per code.
enum DzOperatorCode : uint16_t {
  O_RPAREN = 0,  // ")"
  O_LPAREN = 1,  // "("
  O_NOT = 2,     // "not", "no"
  O_BITNOT = 3,
  O_POW = 4,  // "^"
  O_THERE = 5,
  O_TIMES = 6,  // "*"
  O_OVER = 7,   // "/"
  O_DIV = 8,
  O_MOD = 9,
  O_PLUS = 10,
  O_MINUS = 11,
  O_CONCAT = 12,        // "&"
  O_CONCAT_SPACE = 13,  // "&&"
  O_LT = 14,
  O_LE = 15,  // "<=" and the byte 0xB2
  O_GE = 16,  // ">=" and the byte 0xB3
  O_GT = 17,
  O_CONTAINS = 18,
  O_NE = 19,  // "<>" and the byte 0xAD
  O_EQ = 20,
  O_IS = 21,
  O_BITAND = 22,
  O_BITXOR = 23,
  O_BITOR = 24,
  O_AND = 25,
  O_OR = 26,
};

// Codes of the prepositions (types 23 to 27, and "without" of ST_SUGAR).
enum DzPrepositionCode : uint16_t {
  PR_UNDEFINED = 0,
  PR_AFTER = 1,
  PR_AS = 2,
  PR_AT = 3,
  PR_BEFORE = 4,
  PR_FROM = 5,
  PR_IN = 6,
  PR_INTO = 7,  // also "onto"
  PR_OF = 8,
  PR_ON = 9,
  PR_RELATIVE = 10,  // also "rel"
  PR_TO = 11,
  PR_WITHOUT = 12,
  PR_BY = 13,
  PR_ALIGNED = 14,
};

// Handler kinds (codes of the TT_HANDLER words).
enum DzHandlerType : uint16_t {
  HT_UNDEFINED = 0,
  HT_MESSAGE = 1,  // "on"
  HT_FUNCTION = 2,
  HT_GETPROP = 3,
  HT_SETPROP = 4,
};

// Chunk, ordinal and object types. The object numbers are also the type
// codes of the object model.
enum DzChunkType : int32_t {
  CT_UNDEFINED = 0,
  CT_RECENT = 8,
  CT_THIS = 9,  // also "current"
  CT_FIRST = 10,
  CT_SECOND = 11,
  CT_THIRD = 12,
  CT_FOURTH = 13,
  CT_FIFTH = 14,
  CT_SIXTH = 15,
  CT_SEVENTH = 16,
  CT_EIGHTH = 17,
  CT_NINTH = 18,
  CT_TENTH = 19,
  CT_LAST = 20,
  CT_NEXT = 21,
  CT_PREV = 22,
  CT_MIDDLE = 23,
  CT_ANY = 24,
  CT_ID = 26,          // chunk part selected by id
  CT_EXPRESSION = 27,  // chunk part selected by number or name
  CT_RANGE = 28,       // chunk part selected by a range
  CT_URL = 29,
  CT_URL_HEADER = 30,
  CT_ALIAS = 31,
  CT_STACK = 39,  // also "window", "project"
  CT_AUDIO_CLIP = 40,
  CT_VIDEO_CLIP = 41,
  CT_BACKGROUND = 42,
  CT_CARD = 43,
  CT_MARKED = 44,
  CT_GROUP = 45,
  CT_LAYER = 46,  // any control: "control", "part", "layers"
  CT_BUTTON = 47,
  CT_MENU = 48,
  CT_SCROLLBAR = 49,
  CT_PLAYER = 50,
  CT_IMAGE = 51,
  CT_GRAPHIC = 52,
  CT_EPS = 53,
  CT_MAGNIFY = 54,
  CT_COLOR_PALETTE = 55,
  CT_FIELD = 56,
  CT_LINE = 57,  // also "menuitem"
  CT_ITEM = 58,
  CT_WORD = 59,
  CT_TOKEN = 60,
  CT_CHARACTER = 61,
};

// Command codes: the statement factory makes one class per code.
enum DzCommandCode : uint16_t {
  C_UNDEFINED = 0,
  C_ACCEPT = 1,
  C_ADD = 2,
  C_ANSWER = 3,
  C_ASK = 4,
  C_BEEP = 5,
  C_BREAK = 6,
  C_BREAKPOINT = 7,
  C_CALL = 8,
  C_CANCEL = 9,
  C_CHOOSE = 10,
  C_CLICK = 11,
  C_CLONE = 12,
  C_CLOSE = 13,
  C_COMBINE = 14,
  C_COMPACT = 15,
  C_CONSTANT = 16,
  C_CONVERT = 17,
  C_COPY = 18,
  C_CREATE = 19,  // also "new"
  C_CROP = 20,
  C_CUT = 21,
  C_DEBUGDO = 22,
  C_DECRYPT = 23,
  C_DEFINE = 24,
  C_DELETE = 25,  // also "clear"
  C_DISABLE = 26,
  C_DIVIDE = 27,
  C_DO = 28,
  C_DOMENU = 29,
  C_DRAG = 30,
  C_DRAWER = 31,
  C_EDIT = 32,
  C_ENABLE = 33,
  C_ENCRYPT = 34,
  C_EXIT = 35,
  C_EXPORT = 36,
  C_FILTER = 37,
  C_FIND = 38,
  C_FLIP = 39,
  C_FOCUS = 40,
  C_GET = 41,
  C_GLOBAL = 42,
  C_GO = 43,
  C_GRAB = 44,
  C_GROUP = 45,
  C_HIDE = 46,
  C_HILITE = 47,
  C_IF = 48,
  C_IMPORT = 49,
  C_INSERT = 50,
  C_INTERSECT = 51,
  C_KILL = 52,
  C_LAUNCH = 53,
  C_LIBRARY = 54,
  C_LOCAL = 55,
  C_LOAD = 56,
  C_LOCK = 57,
  C_MARK = 58,
  C_MODAL = 59,
  C_MODELESS = 60,
  C_MOVE = 61,
  C_MULTIPLY = 62,
  C_NEXT = 63,
  C_OPEN = 64,
  C_OPTION = 65,
  C_PALETTE = 66,
  C_PASS = 67,
  C_PASTE = 68,
  C_PLACE = 69,
  C_PLAY = 70,
  C_POP = 71,
  C_POPUP = 72,
  C_POST = 73,
  C_PREPARE = 74,
  C_PRINT = 75,
  C_PULLDOWN = 76,
  C_PUSH = 77,
  C_PUT = 78,
  C_QUIT = 79,
  C_READ = 80,
  C_RECORD = 81,
  C_REDO = 82,
  C_REMOVE = 84,
  C_RENAME = 85,
  C_REPEAT = 86,
  C_REPLACE = 87,
  C_REPLY = 88,
  C_REQUEST = 89,
  C_RESET = 90,
  C_RETURN = 91,
  C_REVERT = 92,
  C_ROTATE = 93,
  C_RSADECRYPT = 94,
  C_RSAENCRYPT = 95,
  C_RSASIGN = 96,
  C_RSAVERIFY = 97,
  C_SAVE = 98,
  C_HANDLER = 99,  // also "function", "getprop", "on", "setprop"
  C_SEEK = 100,
  C_SELECT = 101,
  C_SEND = 102,
  C_SET = 103,
  C_SHEET = 104,
  C_SHOW = 105,
  C_SORT = 106,
  C_SPLIT = 107,
  C_START = 108,
  C_STOP = 109,  // also "release"
  C_SUBTRACT = 110,
  C_SWITCH = 111,
  C_THROW = 112,
  C_TOPLEVEL = 113,
  C_TRY = 115,
  C_TYPE = 116,
  C_UNDEFINE = 117,
  C_UNDO = 118,
  C_UNGROUP = 119,
  C_UNHILITE = 120,  // also "dehilite"
  C_UNION = 121,
  C_UNLOAD = 122,
  C_UNLOCK = 123,
  C_UNMARK = 124,
  C_VISUAL = 125,
  C_WAIT = 126,
  C_WRITE = 127,
};

// Function codes: the function factory makes one class per code.
enum DzFunctionCode : uint16_t {
  F_UNDEFINED = 0,
  F_ABS = 1,
  F_ACOS = 2,
  F_ALIASREFERENCE = 3,
  F_ALTERNATELANGUAGES = 4,
  F_ANNUITY = 5,
  F_ASIN = 6,
  F_ATAN = 7,
  F_ATAN2 = 8,
  F_AVERAGE = 9,  // also "avg"
  F_BACKSCRIPTS = 10,
  F_BASECONVERT = 11,
  F_BASE64DECODE = 12,
  F_BASE64ENCODE = 13,
  F_BINARYDECODE = 14,
  F_BINARYENCODE = 15,
  F_BUILDNUMBER = 16,
  F_CACHEDURLS = 17,  // also "cachedurl"
  F_CAPSLOCKKEY = 18,
  F_CHARTONUM = 19,
  F_CIPHERNAMES = 20,
  F_CLICKCHAR = 21,
  F_CLICKCHARCHUNK = 22,
  F_CLICKCHUNK = 23,
  F_CLICKFIELD = 24,
  F_CLICKH = 25,
  F_CLICKLINE = 26,
  F_CLICKLOC = 27,
  F_CLICKSTACK = 28,
  F_CLICKTEXT = 29,
  F_CLICKV = 30,
  F_CLIPBOARD = 31,
  F_COLORNAMES = 32,
  F_COMMANDKEY = 33,  // also "cmdkey", "ctrlkey"
  F_COMMANDNAMES = 34,
  F_COMPOUND = 35,
  F_COMPRESS = 36,
  F_CONSTANTNAMES = 37,
  F_CONTROLKEY = 38,
  F_COPYRESOURCE = 39,
  F_COS = 40,
  F_DATE = 41,
  F_DATEFORMAT = 42,
  F_DECOMPRESS = 43,
  F_DELETERESOURCE = 44,
  F_DIRECTORIES = 45,  // also "folders"
  F_DISKSPACE = 46,
  F_DNSSERVERS = 47,
  F_DRAGDESTINATION = 48,
  F_DRAGSOURCE = 49,
  F_DRIVERNAMES = 50,
  F_DRIVES = 51,  // also "volumes"
  F_DROPCHUNK = 52,
  F_DZENCRYPT = 53,
  F_ENVIRONMENT = 54,
  F_EXISTS = 55,  // also "existence"
  F_EXP = 56,
  F_EXP1 = 57,
  F_EXP10 = 58,
  F_EXP2 = 59,
  F_EXTENTS = 60,
  F_FILES = 61,
  F_FLUSHEVENTS = 62,
  F_FOCUSEDOBJECT = 63,
  F_FONTLANGUAGE = 64,
  F_FONTNAMES = 65,
  F_FONTSIZES = 66,
  F_FONTSTYLES = 67,
  F_FORMAT = 68,
  F_FOUNDCHUNK = 69,
  F_FOUNDFIELD = 70,
  F_FOUNDLINE = 71,
  F_FOUNDLOC = 72,
  F_FOUNDTEXT = 73,
  F_FRONTSCRIPTS = 74,
  F_FUNCTIONNAMES = 75,
  F_GETRESOURCE = 76,
  F_GETRESOURCES = 77,
  F_GLOBALLOC = 78,
  F_GLOBALNAMES = 79,  // also "globals"
  F_HASMEMORY = 80,
  F_HEAPSPACE = 81,
  F_HOSTADDRESS = 82,
  F_HOSTADDRESSTONAME = 83,
  F_HOSTNAME = 84,
  F_HOSTNAMETOADDRESS = 85,
  F_INTERRUPT = 86,
  F_INTERSECT = 87,
  F_ISNUMBER = 88,
  F_ISOTOMAC = 89,
  F_ITEMOFFSET = 90,
  F_KEYS = 91,
  F_KEYSDOWN = 92,
  F_LENGTH = 93,  // also "len"
  F_LINEOFFSET = 96,
  F_LN = 97,
  F_LN1 = 98,
  F_LOCALLOC = 99,
  F_LOCALNAMES = 100,
  F_LOG10 = 101,
  F_LOG2 = 102,
  F_LONGFILEPATH = 103,
  F_MACTOISO = 104,
  F_MACHINE = 105,
  F_MAINSTACKS = 106,
  F_MATCHCHUNK = 107,
  F_MATCHTEXT = 108,
  F_MATRIXMULTIPLY = 109,
  F_MAX = 110,
  F_MCISENDSTRING = 111,
  F_MD5DIGEST = 112,
  F_ME = 113,
  F_MEDIAN = 114,
  F_MENUOBJECT = 115,  // also "menubutton"
  F_MENUS = 116,
  F_MERGE = 117,
  F_MILLISECONDS = 118,  // also "millisec", "millisecond", "millisecs"
  F_MIN = 119,
  F_MONTHNAMES = 120,
  F_MOUSE = 121,
  F_MOUSECHAR = 122,
  F_MOUSECHARCHUNK = 123,
  F_MOUSECHUNK = 124,
  F_MOUSECLICK = 125,
  F_MOUSECOLOR = 126,
  F_MOUSECONTROL = 127,
  F_MOUSEH = 128,
  F_MOUSELINE = 129,
  F_MOUSELOC = 130,
  F_MOUSESTACK = 131,
  F_MOUSETEXT = 132,
  F_MOUSEV = 133,
  F_MOVIE = 134,  // also "movies"
  F_MOVINGCONTROLS = 135,
  F_NUMTOCHAR = 136,
  F_OFFSET = 137,
  F_OPENFILES = 138,
  F_OPENPROCESSES = 139,
  F_OPENPROCESSIDS = 140,
  F_OPENSOCKETS = 141,
  F_OPENSTACKS = 142,  // also "windows"
  F_OPTIONKEY = 143,   // also "altkey"
  F_PEERADDRESS = 144,
  F_PARAM = 145,
  F_PARAMS = 146,
  F_PARAMCOUNT = 147,
  F_PENDINGMESSAGES = 148,
  F_PLATFORM = 149,
  F_PROCESSID = 150,
  F_PROCESSOR = 151,
  F_PROPERTYNAMES = 152,
  F_QTEFFECTS = 153,
  F_QTVERSION = 154,
  F_QUERYREGISTRY = 155,
  F_RANDOM = 156,
  F_RECORDCOMPRESSIONTYPES = 157,
  F_RECORDLOUDNESS = 158,
  F_REPLACETEXT = 159,
  F_RESULT = 160,
  F_ROUND = 161,
  F_SCREENCOLORS = 162,
  F_SCREENDEPTH = 163,
  F_SCREENLOC = 164,
  F_SCREENNAME = 165,
  F_SCREENRECT = 166,
  F_SCREENRECTS = 167,
  F_SCREENTYPE = 168,
  F_SCREENVENDOR = 169,
  F_SECONDS = 171,  // also "sec", "secs"
  F_SELECTEDBUTTON = 172,
  F_SELECTEDCHUNK = 173,
  F_SELECTEDFIELD = 174,
  F_SELECTEDIMAGE = 175,
  F_SELECTEDLINE = 176,  // also "selectedlines"
  F_SELECTEDLOC = 177,
  F_SELECTEDTEXT = 178,  // also "hilitedtext", "selection"
  F_SELECTEDOBJECT =
      179,  // also "selectedgraphic", "selectedobjects", "selobj", "selobjs"
  F_SETREGISTRY = 180,
  F_SETRESOURCE = 181,
  F_SHELL = 182,
  F_SHIFTKEY = 183,
  F_SHORTFILEPATH = 184,
  F_SIN = 185,
  F_SOUND = 186,
  F_SPECIALFOLDERPATH = 187,
  F_SQRT = 188,
  F_STACKS = 189,
  F_STACKSPACE = 190,
  F_STANDARDDEVIATION = 191,  // also "stddev"
  F_STATROUND = 192,
  F_SUM = 193,
  F_SYSERROR = 194,
  F_SYSTEMVERSION = 195,
  F_TAN = 196,
  F_TARGET = 197,
  F_TEMPNAME = 198,
  F_TEMPLATEBUTTON = 199,
  F_TEMPLATECARD = 200,
  F_TEMPLATEFIELD = 201,
  F_TEMPLATEGROUP = 202,
  F_TEMPLATEIMAGE = 203,
  F_TEMPLATEGRAPHIC = 204,
  F_TEMPLATEEPS = 205,
  F_TEMPLATESCROLLBAR = 206,
  F_TEMPLATEAUDIOCLIP = 207,
  F_TEMPLATEVIDEOCLIP = 208,
  F_TEMPLATEPLAYER = 209,
  F_TEMPLATESTACK = 210,
  F_TEXTHEIGHTSUM = 211,
  F_TICKS = 212,  // also "tick"
  F_TIME = 213,
  F_TOLOWER = 214,   // also "lower"
  F_TOUPPER = 215,   // also "upper"
  F_TOPSTACK = 216,  // also "currentwindow", "topwindow"
  F_TRANSPOSE = 217,
  F_TRUNC = 218,
  F_UNIDECODE = 219,
  F_UNIENCODE = 220,
  F_URLDECODE = 221,
  F_URLENCODE = 222,
  F_URLSTATUS = 223,
  F_VALUE = 224,
  F_VARIABLENAMES = 225,
  F_VERSION = 226,
  F_WAITDEPTH = 227,
  F_WEEKDAYNAMES = 228,
  F_WITHIN = 230,
  F_WORDOFFSET = 231,
  F_DELETEREGISTRY = 232,
};

// Property codes; synonyms share a code.
enum DzPropertyCode : uint16_t {
  P_UNDEFINED = 0,
  P_SHORT = 1,
  P_ABBREVIATED = 2,  // also "abbr", "abbrev"
  P_LONG = 3,         // also "detailed"
  P_INTERNET = 4,
  P_EFFECTIVE = 5,
  P_ENGLISH = 6,
  P_SYSTEM = 7,
  P_WORKING = 8,
  P_CASESENSITIVE = 9,
  P_CENTURYCUTOFF = 10,
  P_CONVERTOCTALS = 11,
  P_ITEMDELIMITER = 12,    // also "itemdel"
  P_COLUMNDELIMITER = 13,  // also "columndel"
  P_LINEDELIMITER = 14,    // also "linedel"
  P_NUMBERFORMAT = 15,
  P_WHOLEMATCHES = 16,
  P_USESYSTEMDATE = 17,
  P_USEUNICODE = 18,
  P_CURSOR = 19,
  P_DEFAULTCURSOR = 20,
  P_DRAGSPEED = 21,
  P_MOVESPEED = 22,
  P_EDITBACKGROUND = 23,  // also "editbg", "editbkgnd"
  P_DEFAULTSTACK = 24,
  P_STACKFILES = 25,
  P_LOCKCOLORMAP = 26,
  P_LOCKCURSOR = 27,
  P_LOCKERRORDIALOGS = 28,
  P_LOCKMENUS = 29,
  P_LOCKMESSAGES = 30,
  P_LOCKMOVES = 31,
  P_LOCKRECENT = 32,
  P_LOCKSCREEN = 33,
  P_BEEPLOUDNESS = 34,
  P_BEEPPITCH = 35,
  P_BEEPDURATION = 36,
  P_PLAYLOUDNESS = 37,
  P_PLAYDESTINATION = 38,
  P_DEFAULTFOLDER = 39,  // also "directory", "folder"
  P_TWELVEHOURTIME = 40,
  P_PRIVATECOLORS = 41,
  P_IDLERATE = 42,
  P_IDLETICKS = 43,
  P_BLINKRATE = 44,
  P_RECURSIONLIMIT = 45,
  P_REPEATRATE = 46,
  P_REPEATDELAY = 47,
  P_TYPINGRATE = 48,
  P_SYNCRATE = 49,
  P_EFFECTRATE = 50,
  P_DONTUSENS = 51,
  P_DONTUSEQT = 52,
  P_DONTUSEQTEFFECTS = 53,
  P_DOUBLECLICKINTERVAL = 54,
  P_DOUBLECLICKDELTA = 55,
  P_LONGWINDOWTITLES = 56,
  P_BLINDTYPING = 57,
  P_POWERKEYS = 58,
  P_NAVIGATIONARROWS = 59,
  P_TEXTARROWS = 60,
  P_EXTENDKEY = 61,
  P_COLORMAP = 62,
  P_SCREENNOPIXMAPS = 63,
  P_POINTERFOCUS = 64,
  P_LOWRESOLUTIONTIMERS = 65,
  P_RAISEMENUS = 66,
  P_ACTIVATEPALETTES = 67,
  P_HIDEPALETTES = 68,
  P_RAISEPALETTES = 69,
  P_PROPORTIONALTHUMBS = 70,
  P_SCREENSHAREDMEMORY = 71,
  P_SCREENVCSHAREDMEMORY = 72,
  P_VIDEOCLIPPLAYER = 73,  // also "vcplayer"
  P_TRACEABORT = 74,
  P_TRACEDELAY = 75,
  P_TRACERETURN = 76,
  P_TRACESTACK = 77,
  P_SHELLCOMMAND = 78,
  P_PRINTCARDBORDERS = 79,
  P_PRINTCOLORS = 80,
  P_PRINTCOMMAND = 81,
  P_PRINTFONTTABLE = 82,
  P_PRINTGUTTERS = 83,
  P_PRINTMARGINS = 84,
  P_PRINTPAPERSIZE = 85,
  P_PRINTROTATED = 86,
  P_PRINTROWSFIRST = 87,
  P_PRINTSCALE = 88,
  P_PRINTTEXTALIGN = 89,
  P_PRINTTEXTFONT = 90,
  P_PRINTTEXTHEIGHT = 91,
  P_PRINTTEXTSIZE = 92,
  P_PRINTTEXTSTYLE = 93,
  P_DIALOGDATA = 94,
  P_DRAGDATA = 95,
  P_CLIPBOARDDATA = 96,
  P_HCIMPORTSTAT = 97,
  P_SCRIPTTEXTFONT = 98,
  P_SCRIPTTEXTSIZE = 99,
  P_LOOKANDFEEL = 100,
  P_SCREENMOUSELOC = 101,
  P_SCREENGAMMA = 102,
  P_UMASK = 103,
  P_BUFFERMODE = 104,
  P_BUFFERHIDDENIMAGES = 105,
  P_BACKDROP = 106,
  P_MULTIEFFECT = 107,
  P_ALLOWINTERRUPTS = 108,
  P_EXPLICITVARIABLES = 109,  // also "explicitvars"
  P_PRESERVEVARIABLES = 110,  // also "preservevars"
  P_SYSTEMFILESELECTOR = 111,
  P_SYSTEMCOLORSELECTOR = 112,
  P_FILETYPE = 113,
  P_STACKFILETYPE = 114,
  P_STACKFILEVERSION = 115,
  P_SECUREMODE = 116,
  P_SERIALCONTROLSTRING = 117,
  P_TOOL = 118,
  P_EDITMENUS = 119,
  P_EDITSCRIPTS = 120,
  P_COLORWORLD = 121,
  P_PENWIDTH = 122,
  P_PENHEIGHT = 123,
  P_ALLOWKEYINFIELD = 124,
  P_REMAPCOLOR = 125,
  P_HIDECONSOLEWINDOWS = 126,
  P_FTPPROXY = 127,
  P_HTTPHEADERS = 128,
  P_HTTPPROXY = 129,
  P_SHOWINVISIBLES = 130,
  P_SOCKETTIMEOUTINTERVAL = 131,
  P_RANDOMSEED = 132,
  P_DEFAULTMENUBAR = 133,
  P_ACCENTCOLOR = 134,
  P_JPEGQUALITY = 135,
  P_PAINTCOMPRESSION = 137,
  P_EMACSKEYBINDINGS = 138,
  P_SOUNDCHANNEL = 139,
  P_RELAYERGROUPEDCONTROLS = 140,
  P_SELECTGROUPEDCONTROLS = 141,
  P_SELECTIONHANDLECOLOR = 142,
  P_SELECTIONMODE = 143,
  P_WINDOWBOUNDINGRECT = 144,
  P_LINKCOLOR = 145,
  P_LINKHILITECOLOR = 146,
  P_LINKVISITEDCOLOR = 147,
  P_UNDERLINELINKS = 148,  // also "showgroups"
  P_RECORDING = 149,
  P_RECORDRATE = 150,
  P_RECORDCHANNELS = 151,
  P_RECORDSAMPLESIZE = 152,
  P_RECORDCOMPRESSION = 153,
  P_RECORDFORMAT = 154,
  P_RECORDINPUT = 155,
  P_BREAKPOINTS = 156,
  P_DEBUGCONTEXT = 157,
  P_EXECUTIONCONTEXTS = 158,
  P_MESSAGEMESSAGES = 159,
  P_WATCHEDVARIABLES = 160,
  P_ALLOWINLINEINPUT = 161,
  P_ACCEPTDROP = 162,
  P_SSLCERTIFICATES = 163,
  P_ADDRESS = 164,
  P_STACKSINUSE = 165,  // also "libraries"
  P_NAME = 166,
  P_SHORTNAME = 167,   // the name forms 167-169 and 171-173 have no word:
  P_ABBREVNAME = 168,  // the adjectives short, abbreviated and long
  P_LONGNAME = 169,    // select them from name and id
  P_ID = 170,
  P_SHORTID = 171,
  P_ABBREVID = 172,
  P_LONGID = 173,
  P_ALTID = 174,
  P_NUMBER = 175,      // also "num"
  P_SHOWBORDER = 176,  // also "showpen"
  P_BOTTOM = 177,
  P_BOTTOMLEFT = 178,   // also "botleft"
  P_BOTTOMRIGHT = 179,  // also "botright"
  P_FOREPIXEL = 180,    // also "firstpixel", "foregroundpixel"
  P_BACKPIXEL = 181,    // also "backgroundpixel", "secondpixel"
  P_HILITEPIXEL = 182,  // also "thirdpixel"
  P_FOURTHPIXEL = 183,
  P_TOPPIXEL = 184,     // also "fifthpixel"
  P_BOTTOMPIXEL = 185,  // also "sixthpixel"
  P_SHADOWPIXEL = 186,  // also "seventhpixel"
  P_FOCUSPIXEL = 187,   // also "eighthpixel"
  P_FORECOLOR =
      188,  // also "firstcolor", "foregroundcolor", "textcolor", "thumbcolor"
  P_BACKCOLOR = 189,    // also "backgroundcolor", "secondcolor"
  P_HILITECOLOR = 190,  // also "markercolor", "thirdcolor"
  P_BORDERCOLOR = 191,  // also "fourthcolor", "markerfillcolor"
  P_TOPCOLOR = 192,     // also "fifthcolor"
  P_BOTTOMCOLOR = 193,  // also "sixthcolor"
  P_SHADOWCOLOR = 194,  // also "seventhcolor"
  P_FOCUSCOLOR = 195,   // also "eighthcolor"
  P_COLORS = 196,
  P_FOREPATTERN =
      197,  // also "foregroundpattern", "textpattern", "thumbpattern"
  P_BACKPATTERN = 198,    // also "backgroundpattern"
  P_HILITEPATTERN = 199,  // also "markerpattern"
  P_BORDERPATTERN = 200,
  P_TOPPATTERN = 201,
  P_BOTTOMPATTERN = 202,
  P_SHADOWPATTERN = 203,
  P_FOCUSPATTERN = 204,
  P_PATTERNS = 205,
  P_HEIGHT = 206,
  P_LEFT = 207,
  P_LOCATION = 208,  // also "loc"
  P_LOCKLOC = 209,   // also "locked", "locklocation"
  P_DISABLED = 210,
  P_ENABLED = 211,
  P_OPAQUE = 212,
  P_RECTANGLE = 213,  // also "rect"
  P_RIGHT = 214,
  P_SHADOW = 215,
  P_SHADOWOFFSET = 216,
  P_THREED = 217,
  P_TOP = 218,
  P_TOPLEFT = 219,
  P_TOPRIGHT = 220,
  P_INVISIBLE = 221,  // also "inv"
  P_VISIBLE = 222,    // also "vis"
  P_WIDTH = 223,
  P_BORDERWIDTH = 224,
  P_SELECTED = 225,
  P_BRUSH = 226,
  P_BRUSHCOLOR = 227,    // also "fillfore"
  P_BRUSHPATTERN = 228,  // also "fillpat", "pattern"
  P_FILLBACK = 229,
  P_CENTERED = 230,
  P_ERASER = 231,
  P_FILLED = 232,  // also "showfill"
  P_GRID = 233,
  P_GRIDSIZE = 234,
  P_LINESIZE = 235,
  P_MULTIPLE = 236,
  P_MULTISPACE = 237,
  P_PENCOLOR = 238,    // also "penfore"
  P_PENPATTERN = 239,  // also "penpat"
  P_PENBACK = 240,
  P_INK = 241,
  P_POLYSIDES = 242,
  P_SLICES = 243,
  P_SPRAY = 244,
  P_ROUNDENDS = 245,
  P_TEXTALIGN = 246,
  P_TEXTFONT = 247,
  P_TEXTHEIGHT = 248,
  P_TEXTSIZE = 249,
  P_TEXTSTYLE = 250,
  P_TEXTSHIFT = 251,
  P_FILENAME = 252,
  P_SAVECOMPRESSED = 253,
  P_USERLEVEL = 254,
  P_CANTABORT = 255,
  P_CANTDELETE = 257,
  P_CANTSELECT = 258,
  P_CANTMODIFY = 259,
  P_USERMODIFY = 260,
  P_SCRIPT = 261,
  P_CLOSEBOX = 262,
  P_DRAGGABLE = 263,
  P_RESIZABLE = 264,
  P_ZOOMBOX = 265,
  P_MINWIDTH = 266,
  P_MINHEIGHT = 267,
  P_MAXWIDTH = 268,
  P_MAXHEIGHT = 269,
  P_ICONIC = 270,
  P_STARTUPICONIC = 271,
  P_RECENTCARDS = 272,
  P_RECENTNAMES = 273,  // also "backlist"
  P_MAINSTACK = 274,
  P_SUBSTACKS = 275,
  P_BACKGROUNDIDS = 276,
  P_BACKGROUNDNAMES = 277,
  P_CARDIDS = 278,
  P_CARDNAMES = 279,
  P_EXTERNALS = 280,
  P_EXTERNALPACKAGES = 281,
  P_EXTERNALCOMMANDS = 282,
  P_EXTERNALFUNCTIONS = 283,
  P_DESTROYSTACK = 284,
  P_DESTROYWINDOW = 285,
  P_ALWAYSBUFFER = 286,
  P_PASSWORD = 287,
  P_PASSKEY = 288,
  P_MODE = 289,
  P_WINDOWMANAGERPLACE = 290,  // also "wmplace"
  P_PIXMAPID = 291,
  P_WINDOWID = 292,
  P_HCADDRESSING = 293,
  P_HCSTACK = 294,
  P_DYNAMICPATHS = 295,
  P_DECORATIONS = 296,
  P_SIZE = 297,
  P_FREESIZE = 298,
  P_OWNER = 299,
  P_CUSTOMKEYS = 305,  // also "userproperties"
  P_CUSTOMPROPERTIES = 306,
  P_CUSTOMPROPERTYSET = 307,
  P_CUSTOMPROPERTYSETS = 308,
  P_PROPERTIES = 309,
  P_TOOLTIP = 310,
  P_TOOLTIPDELAY = 311,
  P_MENUBAR = 312,
  P_CHARSET = 313,
  P_FORMATFORPRINTING = 314,
  P_WINDOWSHAPE = 315,
  P_METAL = 316,
  P_SYSTEMWINDOW = 317,
  P_LIVERESIZING = 318,
  P_MINIMIZEBOX = 319,
  P_MAXIMIZEBOX = 320,
  P_COLLAPSEBOX = 321,
  P_SCREEN = 322,
  P_TABGROUPBEHAVIOR = 323,
  P_RADIOBEHAVIOR = 324,
  P_HILITEDBUTTON = 325,
  P_HILITEDBUTTONID = 326,
  P_HILITEDBUTTONNAME = 327,
  P_SHOWPICT = 328,
  P_BACKSIZE = 329,
  P_BACKGROUNDBEHAVIOR = 330,  // also "bgbehavior"
  P_BOUNDINGRECT = 331,        // also "boundingbox"
  P_MARK = 332,
  P_DEFAULTBUTTON = 333,
  P_GROUPIDS = 334,
  P_GROUPNAMES = 335,
  P_DONTREFRESH = 336,
  P_FRAMERATE = 337,
  P_CALLBACKS = 338,
  P_CURRENTTIME = 339,
  P_DURATION = 340,
  P_LOOPING = 341,
  P_PLAYRATE = 342,
  P_SHOWBADGE = 343,
  P_SHOWCONTROLLER = 344,
  P_STARTFRAME = 345,
  P_ENDFRAME = 346,
  P_STARTTIME = 347,
  P_ENDTIME = 348,
  P_TIMESCALE = 349,
  P_PLAYSELECTION = 350,
  P_SHOWSELECTION = 351,
  P_PAUSED = 352,
  P_MOVIECONTROLLERID = 353,
  P_TRACKCOUNT = 354,
  P_TRACKS = 355,
  P_ENABLEDTRACKS = 356,
  P_MEDIATYPES = 357,
  P_CURRENTNODE = 358,
  P_NODES = 359,
  P_ZOOM = 360,
  P_TILT = 361,
  P_PAN = 362,
  P_CONSTRAINTS = 363,
  P_HOTSPOTS = 364,
  P_POSTSCRIPT = 365,
  P_ANGLE = 366,
  P_PROLOG = 367,
  P_RETAINIMAGE = 368,
  P_RETAINPOSTSCRIPT = 369,
  P_SCALE = 370,
  P_SCALEINDEPENDENTLY = 371,
  P_XSCALE = 372,
  P_YSCALE = 373,
  P_XOFFSET = 374,
  P_YOFFSET = 375,
  P_XEXTENT = 376,
  P_YEXTENT = 377,
  P_CURRENTPAGE = 378,
  P_PAGECOUNT = 379,
  P_LAYER = 380,  // also "partnumber"
  P_STYLE = 381,
  P_TRAVERSALON = 382,
  P_SHOWFOCUSBORDER = 383,
  P_AUTOARM = 384,
  P_AUTOHILITE = 385,  // also "autohilight"
  P_ARMBORDER = 386,
  P_ARMFILL = 387,
  P_HILITEBORDER = 388,
  P_HILITEFILL = 389,
  P_ARMED = 390,  // also "arm"
  P_HILITE =
      391,  // also "highlight", "highlighted", "highlite", "highlited", "hilight", "hilighted", "hilited"
  P_ARMEDICON = 392,
  P_DISABLEDICON = 393,
  P_HILITEICON = 394,  // also "hilitedicon"
  P_ICON = 395,
  P_VISITEDICON = 396,
  P_SHAREDHILITE = 397,
  P_SHOWHILITE = 398,
  P_SHOWICON = 399,
  P_SHOWNAME = 400,
  P_MENUMOUSEBUTTON = 401,
  P_MENUHISTORY = 402,
  P_MENULINES = 403,
  P_MENUMODE = 404,
  P_MENUNAME = 405,
  P_ACCELERATORTEXT = 406,       // also "acceltext"
  P_ACCELERATORKEY = 407,        // also "accelkey"
  P_ACCELERATORMODIFIERS = 408,  // also "accelmods"
  P_MNEMONIC = 409,
  P_MARGINS = 410,
  P_LEFTMARGIN = 411,
  P_RIGHTMARGIN = 412,
  P_TOPMARGIN = 413,
  P_BOTTOMMARGIN = 414,
  P_DEFAULT = 415,
  P_LABEL = 416,       // also "title"
  P_LABELWIDTH = 417,  // also "titlewidth"
  P_FAMILY = 418,
  P_VISITED = 419,
  P_CHECKMARK = 420,
  P_COMMANDCHAR = 421,
  P_MARKCHAR = 422,
  P_MENUMESSAGE = 423,
  P_MAGNIFY = 424,
  P_HOTSPOT = 425,
  P_XHOT = 426,
  P_YHOT = 427,
  P_IMAGEPIXMAPID = 428,
  P_MASKPIXMAPID = 429,
  P_ALPHADATA = 430,
  P_IMAGEDATA = 431,
  P_MASKDATA = 432,
  P_DONTDITHER = 433,
  P_CURRENTFRAME = 434,
  P_FRAMECOUNT = 435,
  P_REPEATCOUNT = 436,
  P_PALINDROMEFRAMES = 437,
  P_CONSTANTMASK = 438,
  P_BLENDLEVEL = 439,
  P_RESIZEQUALITY = 440,
  P_DONTRESIZE = 441,
  P_POINTS = 442,
  P_RELATIVEPOINTS = 443,
  P_STARTANGLE = 444,
  P_ARCANGLE = 445,
  P_ROUNDRADIUS = 446,  // also "roundheight", "roundwidth"
  P_ARROWSIZE = 447,
  P_MARKERDRAWN = 448,
  P_MARKERFILLED = 449,
  P_MARKERLINESIZE = 450,
  P_MARKERPOINTS = 451,
  P_DASHES = 452,
  P_STARTARROW = 453,
  P_ENDARROW = 454,
  P_ANTIALIASED = 455,
  P_THUMBSIZE = 456,
  P_THUMBPOSITION = 457,  // also "thumbpos"
  P_LINEINCREMENT = 458,  // also "lineinc"
  P_PAGEINCREMENT = 459,  // also "pageinc"
  P_ORIENTATION = 460,
  P_STARTVALUE = 461,
  P_ENDVALUE = 462,
  P_SHOWVALUE = 463,
  P_AUTOTAB = 464,
  P_DONTSEARCH = 465,
  P_DONTWRAP = 466,
  P_FIXEDLINEHEIGHT = 467,
  P_WIDEMARGINS = 468,
  P_FIRSTINDENT = 469,
  P_LOCKTEXT = 470,
  P_SHAREDTEXT = 471,
  P_SHOWLINES = 472,
  P_FORMATTEDLEFT = 473,
  P_FORMATTEDTOP = 474,
  P_FORMATTEDWIDTH = 475,
  P_FORMATTEDHEIGHT = 476,
  P_FORMATTEDRECT = 477,
  P_HSCROLL = 478,
  P_VSCROLL = 479,  // also "scroll"
  P_HSCROLLBAR = 480,
  P_VSCROLLBAR = 481,
  P_SCROLLBARWIDTH = 482,
  P_LISTBEHAVIOR = 483,  // also "autoselect"
  P_TEXT = 484,          // also "textdata"
  P_HTMLTEXT = 485,
  P_RTFTEXT = 486,
  P_UNICODETEXT = 487,
  P_FORMATTEDTEXT = 488,
  P_MULTIPLELINES = 489,  // also "multiplehilites"
  P_NONCONTIGUOUSHILITES = 490,
  P_HILITEDLINES = 491,  // also "hilitedline"
  P_TABSTOPS = 492,
  P_TOGGLEHILITES = 493,
  P_THREEDHILITE = 494,
  P_ALLOWFIELDREDRAW = 495,
  P_HGRID = 496,
  P_VGRID = 497,
  P_PAGEHEIGHTS = 498,
  P_LINKTEXT = 499,
  P_IMAGESOURCE = 500,
  P_SELECTEDCOLOR = 501,
};

// One built-in constant. The text may hold a NUL byte ("null"), so its
// length is kept beside it.
struct DzConstantEntry {
  const char *name;  // lower-case
  const char *text;
  uint32_t len;   // bytes of text
  double number;  // DBL_MAX when the constant has no number
};

// The built-in constants, sorted by name in strcmp order.
extern const DzConstantEntry Dzconstanttable[];
extern const uint16_t Dzconstantcount;

// Binary search of the built-in constants by lower-case name; nullptr when
// absent.
const DzConstantEntry *scr_findconstant(const char *name);

// The list texts behind "commandnames", "functionnames"/"propertynames" and
// "constantnames": one token per line in table order, LF between lines and
// none at the end. scr_keywordlist takes the entries of ST_FACTOR of one
// type (TT_FUNCTION or TT_PROPERTY).
std::string scr_commandlist();
std::string scr_keywordlist(DzTokenType type);
std::string scr_constantlist();

class DzValueHolder;

// The same lists put into a holder (its previous value is replaced); they
// always succeed.
void scr_listcommands(DzValueHolder &ep);
void scr_listkeywords(DzValueHolder &ep, DzTokenType type);
void scr_listconstants(DzValueHolder &ep);

#endif
