// Keyword sub-tables. Every table is sorted in strcmp order (unsigned
// bytes); the unit tests check the order and the counts.
#include "interpreter/keywordtables.h"

#include <cfloat>

// Holds the fixed words of the script language as constant arrays, one per sub-table, each row
// pairing a word with a type and a code. Two macros further down list the arrays and their row
// counts in DzKeywordTable order, and the globals definition uses them as start values, so a
// lookup goes from table number to row pointer and count, then by binary search to a row. That
// search depends on the strcmp order of the rows and on both lists staying in step. The built-in
// constants form a separate sorted table with its own count.
static const DzKeywordEntry socket_table[] = {
    {"connections", TT_WORD, 0}, {"datagram", TT_WORD, 1},
    {"datagrams", TT_WORD, 1},   {"on", TT_WORD, 0},
    {"port", TT_WORD, 0},        {"secure", TT_WORD, 2},
};

// The short and the long name of the event share code 1, so either spelling gives the same result.
// No row carries 5, so the codes are labels to compare with and not positions in the array.
static const DzKeywordEntry ae_table[] = {
    {"ae", TT_WORD, 1},     {"appleevent", TT_WORD, 1},
    {"class", TT_WORD, 2},  {"data", TT_WORD, 3},
    {"id", TT_WORD, 4},     {"returnid", TT_WORD, 6},
    {"sender", TT_WORD, 7},
};

// Synonyms share a code: "directory" and "folder" are 6, "info" and "information" 7, and
// "application", "process" and "program" 10. Singular and plural are not synonyms here, though:
// "file" is 5 and "files" is 16, so merging them would lose a distinction the codes make.
static const DzKeywordEntry ask_table[] = {
    {"application", TT_WORD, 10}, {"clear", TT_WORD, 1},
    {"color", TT_WORD, 2},        {"directory", TT_WORD, 6},
    {"effect", TT_WORD, 3},       {"error", TT_WORD, 4},
    {"file", TT_WORD, 5},         {"files", TT_WORD, 16},
    {"folder", TT_WORD, 6},       {"info", TT_WORD, 7},
    {"information", TT_WORD, 7},  {"password", TT_WORD, 8},
    {"plain", TT_WORD, 0},        {"printer", TT_WORD, 9},
    {"process", TT_WORD, 10},     {"program", TT_WORD, 10},
    {"question", TT_WORD, 11},    {"record", TT_WORD, 12},
    {"sheet", TT_WORD, 15},       {"titled", TT_WORD, 13},
    {"types", TT_WORD, 17},       {"warning", TT_WORD, 14},
};

// The rows of type TT_COMMAND carry DzCommandCode values as plain numbers, so renumbering that
// enum means changing them here too. The control words "case", "catch", "default", "else", "end",
// "finally" and "then" have types of their own and repeat the type as the code. Those numbers
// overlap with commands: "case" and "beep" both have code 5, so the type must be tested before the
// code. The words that open a handler, "function", "getprop", "on" and "setprop", all give 99,
// C_HANDLER; script_table is the one that tells them apart.
static const DzKeywordEntry command_table[] = {
    {"accept", TT_COMMAND, 1},
    {"add", TT_COMMAND, 2},
    {"answer", TT_COMMAND, 3},
    {"ask", TT_COMMAND, 4},
    {"beep", TT_COMMAND, 5},
    {"break", TT_COMMAND, 6},
    {"breakpoint", TT_COMMAND, 7},
    {"call", TT_COMMAND, 8},
    {"cancel", TT_COMMAND, 9},
    {"case", TT_CASE, 5},
    {"catch", TT_CATCH, 6},
    {"choose", TT_COMMAND, 10},
    {"clear", TT_COMMAND, 25},
    {"click", TT_COMMAND, 11},
    {"clone", TT_COMMAND, 12},
    {"close", TT_COMMAND, 13},
    {"combine", TT_COMMAND, 14},
    {"compact", TT_COMMAND, 15},
    {"constant", TT_COMMAND, 16},
    {"convert", TT_COMMAND, 17},
    {"copy", TT_COMMAND, 18},
    {"create", TT_COMMAND, 19},
    {"crop", TT_COMMAND, 20},
    {"cut", TT_COMMAND, 21},
    {"debugdo", TT_COMMAND, 22},
    {"decrypt", TT_COMMAND, 23},
    {"default", TT_DEFAULT, 7},
    {"define", TT_COMMAND, 24},
    {"dehilite", TT_COMMAND, 120},
    {"delete", TT_COMMAND, 25},
    {"disable", TT_COMMAND, 26},
    {"divide", TT_COMMAND, 27},
    {"do", TT_COMMAND, 28},
    {"domenu", TT_COMMAND, 29},
    {"drag", TT_COMMAND, 30},
    {"drawer", TT_COMMAND, 31},
    {"edit", TT_COMMAND, 32},
    {"else", TT_ELSE, 9},
    {"enable", TT_COMMAND, 33},
    {"encrypt", TT_COMMAND, 34},
    {"end", TT_END, 10},
    {"exit", TT_COMMAND, 35},
    {"export", TT_COMMAND, 36},
    {"filter", TT_COMMAND, 37},
    {"finally", TT_FINALLY, 14},
    {"find", TT_COMMAND, 38},
    {"flip", TT_COMMAND, 39},
    {"focus", TT_COMMAND, 40},
    {"function", TT_COMMAND, 99},
    {"get", TT_COMMAND, 41},
    {"getprop", TT_COMMAND, 99},
    {"global", TT_COMMAND, 42},
    {"go", TT_COMMAND, 43},
    {"grab", TT_COMMAND, 44},
    {"group", TT_COMMAND, 45},
    {"hide", TT_COMMAND, 46},
    {"hilite", TT_COMMAND, 47},
    {"if", TT_COMMAND, 48},
    {"import", TT_COMMAND, 49},
    {"insert", TT_COMMAND, 50},
    {"intersect", TT_COMMAND, 51},
    {"kill", TT_COMMAND, 52},
    {"launch", TT_COMMAND, 53},
    {"library", TT_COMMAND, 54},
    {"load", TT_COMMAND, 56},
    {"local", TT_COMMAND, 55},
    {"lock", TT_COMMAND, 57},
    {"mark", TT_COMMAND, 58},
    {"modal", TT_COMMAND, 59},
    {"modeless", TT_COMMAND, 60},
    {"move", TT_COMMAND, 61},
    {"multiply", TT_COMMAND, 62},
    {"new", TT_COMMAND, 19},
    {"next", TT_COMMAND, 63},
    {"on", TT_COMMAND, 99},
    {"open", TT_COMMAND, 64},
    {"option", TT_COMMAND, 65},
    {"palette", TT_COMMAND, 66},
    {"pass", TT_COMMAND, 67},
    {"paste", TT_COMMAND, 68},
    {"place", TT_COMMAND, 69},
    {"play", TT_COMMAND, 70},
    {"pop", TT_COMMAND, 71},
    {"popup", TT_COMMAND, 72},
    {"post", TT_COMMAND, 73},
    {"prepare", TT_COMMAND, 74},
    {"print", TT_COMMAND, 75},
    {"pulldown", TT_COMMAND, 76},
    {"push", TT_COMMAND, 77},
    {"put", TT_COMMAND, 78},
    {"quit", TT_COMMAND, 79},
    {"read", TT_COMMAND, 80},
    {"record", TT_COMMAND, 81},
    {"redo", TT_COMMAND, 82},
    {"release", TT_COMMAND, 109},
    {"remove", TT_COMMAND, 84},
    {"rename", TT_COMMAND, 85},
    {"repeat", TT_COMMAND, 86},
    {"replace", TT_COMMAND, 87},
    {"reply", TT_COMMAND, 88},
    {"request", TT_COMMAND, 89},
    {"reset", TT_COMMAND, 90},
    {"return", TT_COMMAND, 91},
    {"revert", TT_COMMAND, 92},
    {"rotate", TT_COMMAND, 93},
    {"rsadecrypt", TT_COMMAND, 94},
    {"rsaencrypt", TT_COMMAND, 95},
    {"rsasign", TT_COMMAND, 96},
    {"rsaverify", TT_COMMAND, 97},
    {"save", TT_COMMAND, 98},
    {"seek", TT_COMMAND, 100},
    {"select", TT_COMMAND, 101},
    {"send", TT_COMMAND, 102},
    {"set", TT_COMMAND, 103},
    {"setprop", TT_COMMAND, 99},
    {"sheet", TT_COMMAND, 104},
    {"show", TT_COMMAND, 105},
    {"sort", TT_COMMAND, 106},
    {"split", TT_COMMAND, 107},
    {"start", TT_COMMAND, 108},
    {"stop", TT_COMMAND, 109},
    {"subtract", TT_COMMAND, 110},
    {"switch", TT_COMMAND, 111},
    {"then", TT_THEN, 8},
    {"throw", TT_COMMAND, 112},
    {"toplevel", TT_COMMAND, 113},
    {"try", TT_COMMAND, 115},
    {"type", TT_COMMAND, 116},
    {"undefine", TT_COMMAND, 117},
    {"undo", TT_COMMAND, 118},
    {"ungroup", TT_COMMAND, 119},
    {"unhilite", TT_COMMAND, 120},
    {"union", TT_COMMAND, 121},
    {"unload", TT_COMMAND, 122},
    {"unlock", TT_COMMAND, 123},
    {"unmark", TT_COMMAND, 124},
    {"visual", TT_COMMAND, 125},
    {"wait", TT_COMMAND, 126},
    {"write", TT_COMMAND, 127},
};

// The codes 1 to 4 equal P_SHORT, P_ABBREVIATED, P_LONG and P_INTERNET, but the match ends there:
// 6 is "dateitems" in this table and P_ENGLISH among the properties, while "english" is 1000 here.
// A code from this table therefore can't be used as a DzPropertyCode in general.
static const DzKeywordEntry convert_table[] = {
    {"abbr", TT_CHUNK, 2},        {"abbrev", TT_CHUNK, 2},
    {"abbreviated", TT_CHUNK, 2}, {"date", TT_CHUNK, 11},
    {"dateitems", TT_CHUNK, 6},   {"detailed", TT_CHUNK, 3},
    {"english", TT_CHUNK, 1000},  {"internet", TT_CHUNK, 4},
    {"long", TT_CHUNK, 3},        {"seconds", TT_CHUNK, 5},
    {"secs", TT_CHUNK, 5},        {"short", TT_CHUNK, 1},
    {"system", TT_CHUNK, 2000},   {"time", TT_CHUNK, 7},
};

// "bit" has code 0, so a zero code is a real match. An unknown word shows as a null row from
// scr_findkeyword, not as a zero code.
static const DzKeywordEntry encrypt_table[] = {
    {"bit", TT_WORD, 0},       {"cert", TT_WORD, 6},
    {"iv", TT_WORD, 1},        {"key", TT_WORD, 2},
    {"password", TT_WORD, 3},  {"privatekey", TT_WORD, 7},
    {"publickey", TT_WORD, 8}, {"salt", TT_WORD, 4},
    {"using", TT_WORD, 5},
};

// Four words share code 1, "top" among them, so the code alone doesn't say which of them was
// written. "to" is a row of its own with code 4, and sorts before "top" because strcmp places a
// prefix ahead of the longer word.
static const DzKeywordEntry exit_table[] = {
    {"hypercard", TT_WORD, 1}, {"quillon", TT_WORD, 1}, {"repeat", TT_WORD, 2},
    {"supercard", TT_WORD, 1}, {"switch", TT_WORD, 3},  {"to", TT_WORD, 4},
    {"top", TT_WORD, 1},
};

// The kinds of clips and EPS objects add their words (the import and
// export commands' formats).
static const DzKeywordEntry export_table[] = {
    {"aiff", TT_WORD, 13}, {"display", TT_WORD, 2},  {"flc", TT_WORD, 10},
    {"fli", TT_WORD, 10},  {"gif", TT_WORD, 4},      {"jpeg", TT_WORD, 5},
    {"mask", TT_WORD, 6},  {"paint", TT_WORD, 6},    {"pbm", TT_WORD, 6},
    {"pgm", TT_WORD, 6},   {"png", TT_WORD, 7},      {"pnm", TT_WORD, 6},
    {"ppm", TT_WORD, 6},   {"snapshot", TT_WORD, 8}, {"stack", TT_WORD, 9},
    {"ulaw", TT_WORD, 15}, {"wave", TT_WORD, 14},    {"xbm", TT_WORD, 11},
    {"xwd", TT_WORD, 12},
};

// The rows have type TT_CHUNK, but their codes are private to this table and not DzChunkType
// values: "word" is 3 here, while CT_WORD is 59. Code that handles chunk words must know which
// sub-table a row came from.
static const DzKeywordEntry find_table[] = {
    {"characters", TT_CHUNK, 4}, {"chars", TT_CHUNK, 4},
    {"normal", TT_CHUNK, 1},     {"string", TT_CHUNK, 5},
    {"whole", TT_CHUNK, 2},      {"word", TT_CHUNK, 3},
    {"words", TT_CHUNK, 3},
};

// Six words reduce to two codes, one per axis: "horizontal", "left" and "right" give 1, and
// "down", "up" and "vertical" give 2. Flipping left or right is thus the same request.
static const DzKeywordEntry flip_table[] = {
    {"down", TT_WORD, 2},  {"horizontal", TT_WORD, 1}, {"left", TT_WORD, 1},
    {"right", TT_WORD, 1}, {"up", TT_WORD, 2},         {"vertical", TT_WORD, 2},
};

// The type is TT_CHUNK, yet the codes 1 to 6 have no counterpart in DzChunkType; only "recent",
// with 8, has the same number as its chunk code CT_RECENT. "back" and "backward" share 2, "forth"
// and "forward" share 3.
static const DzKeywordEntry go_table[] = {
    {"back", TT_CHUNK, 2},  {"backward", TT_CHUNK, 2}, {"finish", TT_CHUNK, 4},
    {"forth", TT_CHUNK, 3}, {"forward", TT_CHUNK, 3},  {"help", TT_CHUNK, 6},
    {"home", TT_CHUNK, 5},  {"recent", TT_CHUNK, 8},   {"start", TT_CHUNK, 1},
};

// The code follows the type. TT_HANDLER rows carry a DzHandlerType, so "on" gives 1, HT_MESSAGE.
// TT_VARIABLE rows carry the DzCommandCode of the matching declaration, so "global" gives 42,
// C_GLOBAL, and "local", "var" and "variable" all give 55, C_LOCAL. Several of these words are
// also in command_table with another type or code, so the table chosen for the search decides what
// the word means.
static const DzKeywordEntry script_table[] = {
    {"constant", TT_VARIABLE, 16}, {"function", TT_HANDLER, 2},
    {"getprop", TT_HANDLER, 3},    {"global", TT_VARIABLE, 42},
    {"local", TT_VARIABLE, 55},    {"on", TT_HANDLER, 1},
    {"setprop", TT_HANDLER, 4},    {"var", TT_VARIABLE, 55},
    {"variable", TT_VARIABLE, 55},
};

// "back" has code 0 here and code 2 in go_table. A code means something only together with the
// sub-table it was found in.
static const DzKeywordEntry insert_table[] = {
    {"back", TT_WORD, 0},
    {"front", TT_WORD, 1},
};

// "dialog", "dialogs" and "error" all give 3, so a phrase made of two of them, such as "error
// dialogs", yields the same code from either word.
static const DzKeywordEntry lock_table[] = {
    {"colormap", TT_WORD, 1}, {"cursor", TT_WORD, 2}, {"dialog", TT_WORD, 3},
    {"dialogs", TT_WORD, 3},  {"error", TT_WORD, 3},  {"menus", TT_WORD, 4},
    {"messages", TT_WORD, 5}, {"moves", TT_WORD, 6},  {"recent", TT_WORD, 7},
    {"screen", TT_WORD, 8},
};

// "cards" and "cds" give 3 here but 6 in sort_table, although "by" is 2 in both. Equal numbers
// across tables can't be relied on.
static const DzKeywordEntry mark_table[] = {
    {"all", TT_WORD, 1}, {"by", TT_WORD, 2},      {"cards", TT_WORD, 3},
    {"cds", TT_WORD, 3}, {"finding", TT_WORD, 4}, {"where", TT_WORD, 5},
};

// Each pair of verb forms shares a code, such as "read" and "reading" with 3. "append" is 0, so a
// caller that wants a marker for "no mode given" needs a value other than zero. "text" and
// "binary" are rows beside the access words, with codes 6 and 7.
static const DzKeywordEntry mode_table[] = {
    {"append", TT_WORD, 0},   {"appending", TT_WORD, 0},
    {"binary", TT_WORD, 7},   {"neither", TT_WORD, 1},
    {"read", TT_WORD, 3},     {"reading", TT_WORD, 3},
    {"text", TT_WORD, 6},     {"update", TT_WORD, 5},
    {"updating", TT_WORD, 5}, {"write", TT_WORD, 4},
    {"writing", TT_WORD, 4},
};

// The search matches whole words, so the singular "message" is not found among these rows; it has
// its own rows in show_table and sugar_table.
static const DzKeywordEntry move_table[] = {
    {"messages", TT_WORD, 1},
    {"waiting", TT_WORD, 2},
};

// The long and short stream names share codes: "standardinput" and "stdin" are both 9. The long
// names sort first, since "sta" comes before "std". No row has code 4.
static const DzKeywordEntry open_table[] = {
    {"directory", TT_WORD, 1},     {"driver", TT_WORD, 2},
    {"file", TT_WORD, 3},          {"folder", TT_WORD, 1},
    {"printing", TT_WORD, 5},      {"process", TT_WORD, 6},
    {"socket", TT_WORD, 7},        {"standarderror", TT_WORD, 8},
    {"standardinput", TT_WORD, 9}, {"standardoutput", TT_WORD, 10},
    {"stderr", TT_WORD, 8},        {"stdin", TT_WORD, 9},
    {"stdout", TT_WORD, 10},
};

// "best" precedes "better" because the fourth letter decides and 's' is below 't'. The three
// grades have codes 0 to 2, and "best" with 0 is a valid match. "quality" and "sound" share the
// number range with them, so a code must be checked before it is taken as a grade.
static const DzKeywordEntry record_table[] = {
    {"best", TT_WORD, 0},    {"better", TT_WORD, 1}, {"good", TT_WORD, 2},
    {"quality", TT_WORD, 3}, {"sound", TT_WORD, 4},
};

// "for" and "forever" are separate rows with codes 2 and 3. A token matches only in full, so
// "forever" is never taken for "for" followed by other text.
static const DzKeywordEntry repeat_table[] = {
    {"each", TT_WORD, 1}, {"for", TT_WORD, 2},   {"forever", TT_WORD, 3},
    {"step", TT_WORD, 4}, {"until", TT_WORD, 5}, {"while", TT_WORD, 6},
    {"with", TT_WORD, 7},
};

// The templates of the control kinds come from their rows
// (scr_addkeyword).
static const DzKeywordEntry reset_table[] = {
    {"cursors", TT_WORD, 1},        {"paint", TT_WORD, 2},
    {"printing", TT_WORD, 3},       {"templatecard", TT_WORD, 6},
    {"templatestack", TT_WORD, 14},
};

// Many spellings reduce to few targets: "card", "cards", "cd" and "cds" are 5, and "box",
// "message" and "msg" are 9. Some pairs are less obvious: "break" and "page" share 4, and
// "pattern" and "tool" share 10. A new synonym needs only a row with the existing code at its
// sorted place.
static const DzKeywordEntry show_table[] = {
    {"all", TT_WORD, 1},      {"background", TT_WORD, 3},
    {"bg", TT_WORD, 3},       {"bkgnd", TT_WORD, 3},
    {"box", TT_WORD, 9},      {"break", TT_WORD, 4},
    {"card", TT_WORD, 5},     {"cards", TT_WORD, 5},
    {"cd", TT_WORD, 5},       {"cds", TT_WORD, 5},
    {"groups", TT_WORD, 6},   {"marked", TT_WORD, 7},
    {"menubar", TT_WORD, 8},  {"message", TT_WORD, 9},
    {"msg", TT_WORD, 9},      {"page", TT_WORD, 4},
    {"pattern", TT_WORD, 10}, {"picture", TT_WORD, 11},
    {"taskbar", TT_WORD, 12}, {"titlebar", TT_WORD, 13},
    {"tool", TT_WORD, 10},    {"window", TT_WORD, 14},
};

// Small connecting words ("of" 1, "by" 2), the things sorted (3 to 6), the kinds of comparison (7
// to 10) and the directions (11 and 12) share one number range. The groups show in the codes and
// not in the row order, which must stay alphabetical for the search.
static const DzKeywordEntry sort_table[] = {
    {"ascending", TT_WORD, 11},    {"by", TT_WORD, 2},
    {"cards", TT_WORD, 6},         {"cds", TT_WORD, 6},
    {"datetime", TT_WORD, 10},     {"descending", TT_WORD, 12},
    {"international", TT_WORD, 9}, {"items", TT_WORD, 4},
    {"lines", TT_WORD, 3},         {"marked", TT_WORD, 5},
    {"numeric", TT_WORD, 8},       {"of", TT_WORD, 1},
    {"text", TT_WORD, 7},
};

// Order matters even with two rows: a word such as "cipher" would have to go between them, as "ce"
// sorts before "ci" and both sort before "v".
static const DzKeywordEntry ssl_table[] = {
    {"certificate", TT_WORD, 1},
    {"verification", TT_WORD, 2},
};

// "player" comes from the player kind.
static const DzKeywordEntry start_table[] = {
    {"drag", TT_WORD, 1},      {"editing", TT_WORD, 2}, {"library", TT_WORD, 7},
    {"me", TT_WORD, 4},        {"moving", TT_WORD, 3},  {"playing", TT_WORD, 5},
    {"recording", TT_WORD, 6}, {"using", TT_WORD, 7},
};

// The TT_CHUNK rows all have code 0, so a match says only that the word is one of them; telling
// them apart takes the token itself. "without" differs in type as well: it is a TT_PREP with code
// 12, PR_WITHOUT.
static const DzKeywordEntry sugar_table[] = {
    {"callback", TT_CHUNK, 0}, {"empty", TT_CHUNK, 0}, {"keyword", TT_CHUNK, 0},
    {"message", TT_CHUNK, 0},  {"new", TT_CHUNK, 0},   {"without", TT_PREP, 12},
};

// "file" is 2 here and 3 in open_table, and "process" is 3 here and 6 there. The two tables share
// words but their codes are not interchangeable.
static const DzKeywordEntry there_table[] = {
    {"directory", TT_WORD, 1}, {"file", TT_WORD, 2}, {"folder", TT_WORD, 1},
    {"process", TT_WORD, 3},   {"url", TT_WORD, 4},
};

// The tools that draw a control kind are named by the kind's row.
static const DzKeywordEntry tool_table[] = {
    {"browse", TT_TOOL, 1},  {"brush", TT_TOOL, 2},
    {"bucket", TT_TOOL, 3},  {"can", TT_TOOL, 0},
    {"curve", TT_TOOL, 5},   {"dropper", TT_TOOL, 6},
    {"eraser", TT_TOOL, 7},  {"eye", TT_TOOL, 6},
    {"help", TT_TOOL, 10},   {"lasso", TT_TOOL, 12},
    {"line", TT_TOOL, 13},   {"oval", TT_TOOL, 14},
    {"pencil", TT_TOOL, 15}, {"pointer", TT_TOOL, 16},
    {"poly", TT_TOOL, 17},   {"polygon", TT_TOOL, 17},
    {"rect", TT_TOOL, 18},   {"rectangle", TT_TOOL, 18},
    {"reg", TT_TOOL, 19},    {"regular", TT_TOOL, 19},
    {"round", TT_TOOL, 20},  {"rounded", TT_TOOL, 20},
    {"select", TT_TOOL, 24}, {"spray", TT_TOOL, 25},
    {"text", TT_TOOL, 26},   {"tool", TT_END, 0},
};

// Singular and plural share a code throughout, such as "int2" and "int2s" with 3, so a script may
// use either form. The plural follows its singular directly because the shorter word sorts first.
// "element", with 16, has no plural row.
static const DzKeywordEntry unit_table[] = {
    {"char", TT_WORD, 1},       {"character", TT_WORD, 1},
    {"characters", TT_WORD, 1}, {"chars", TT_WORD, 1},
    {"element", TT_WORD, 16},   {"int1", TT_WORD, 2},
    {"int1s", TT_WORD, 2},      {"int2", TT_WORD, 3},
    {"int2s", TT_WORD, 3},      {"int4", TT_WORD, 4},
    {"int4s", TT_WORD, 4},      {"int8", TT_WORD, 5},
    {"int8s", TT_WORD, 5},      {"item", TT_WORD, 6},
    {"items", TT_WORD, 6},      {"line", TT_WORD, 7},
    {"lines", TT_WORD, 7},      {"real4", TT_WORD, 8},
    {"real4s", TT_WORD, 8},     {"real8", TT_WORD, 9},
    {"real8s", TT_WORD, 9},     {"token", TT_WORD, 10},
    {"tokens", TT_WORD, 10},    {"uint1", TT_WORD, 12},
    {"uint1s", TT_WORD, 12},    {"uint2", TT_WORD, 13},
    {"uint2s", TT_WORD, 13},    {"uint4", TT_WORD, 14},
    {"uint4s", TT_WORD, 14},    {"uint8", TT_WORD, 15},
    {"uint8s", TT_WORD, 15},    {"word", TT_WORD, 11},
    {"words", TT_WORD, 11},
};

// The articles "a" and "an" give 0, so they are found as rows but name no type. "among" stands
// between them because 'm' sorts before 'n'. "boolean" and "logical" share 5, "rect" and
// "rectangle" share 8.
static const DzKeywordEntry validation_table[] = {
    {"a", TT_WORD, 0},       {"among", TT_WORD, 1},   {"an", TT_WORD, 0},
    {"boolean", TT_WORD, 5}, {"color", TT_WORD, 2},   {"date", TT_WORD, 3},
    {"integer", TT_WORD, 4}, {"logical", TT_WORD, 5}, {"number", TT_WORD, 6},
    {"point", TT_WORD, 7},   {"rect", TT_WORD, 8},    {"rectangle", TT_WORD, 8},
};

// Each word of a longer phrase is its own row: "venetian" is 25 and "blinds" 26, "barn" 14 and
// "door" 15, so a phrase takes one search per word. Speeds, directions and connecting words share
// the number range with the effects. "slow" and "slowly" are both 31, "gray" and "grey" both 39.
// The codes 2, 30, 34 and 44 are not used by these rows.
static const DzKeywordEntry visual_table[] = {
    {"barn", TT_VISUAL, 14},
    {"black", TT_VISUAL, 37},
    {"blinds", TT_VISUAL, 26},
    {"bottom", TT_VISUAL, 11},
    {"card", TT_VISUAL, 38},
    {"center", TT_VISUAL, 12},
    {"checkerboard", TT_VISUAL, 16},
    {"close", TT_VISUAL, 3},
    {"dissolve", TT_VISUAL, 17},
    {"door", TT_VISUAL, 15},
    {"down", TT_VISUAL, 7},
    {"effect", TT_VISUAL, 1},
    {"fast", TT_VISUAL, 33},
    {"from", TT_VISUAL, 36},
    {"gray", TT_VISUAL, 39},
    {"grey", TT_VISUAL, 39},
    {"in", TT_VISUAL, 5},
    {"inverse", TT_VISUAL, 40},
    {"iris", TT_VISUAL, 18},
    {"left", TT_VISUAL, 8},
    {"normal", TT_VISUAL, 32},
    {"open", TT_VISUAL, 4},
    {"option", TT_VISUAL, 45},
    {"out", TT_VISUAL, 6},
    {"plain", TT_VISUAL, 19},
    {"push", TT_VISUAL, 20},
    {"reveal", TT_VISUAL, 21},
    {"right", TT_VISUAL, 9},
    {"scroll", TT_VISUAL, 22},
    {"shrink", TT_VISUAL, 23},
    {"slow", TT_VISUAL, 31},
    {"slowly", TT_VISUAL, 31},
    {"sound", TT_VISUAL, 43},
    {"stretch", TT_VISUAL, 24},
    {"to", TT_VISUAL, 35},
    {"top", TT_VISUAL, 13},
    {"up", TT_VISUAL, 10},
    {"venetian", TT_VISUAL, 25},
    {"very", TT_VISUAL, 29},
    {"white", TT_VISUAL, 41},
    {"wipe", TT_VISUAL, 27},
    {"with", TT_VISUAL, 42},
    {"zoom", TT_VISUAL, 28},
};

// Gives the number of rows at compile time: for insert_table, the size of two rows divided by the
// size of one is 2. It works only on a real array whose size is known at that point. A pointer
// would compile and give a wrong number. The cast fits the uint16_t counters, which hold at most
// 65535.
#define DZ_COUNT(t) (uint16_t)(sizeof(t) / sizeof((t)[0]))

// The start values of the keywords table's rows: the fixed words.
#define DZ_KEYWORD_TABLES_START                                                \
  {                                                                            \
    socket_table, ae_table, ask_table, command_table, convert_table,           \
        encrypt_table, exit_table, export_table, Dzfactortable, find_table,    \
        flip_table, go_table, script_table, insert_table, lock_table,          \
        mark_table, mode_table, move_table, open_table, nullptr, record_table, \
        repeat_table, reset_table, show_table, sort_table, ssl_table,          \
        start_table, sugar_table, there_table, tool_table, unit_table,         \
        validation_table, visual_table,                                        \
  }
// Position here must equal position in the list of tables: insert_table is item 13 in both, which
// is ST_INSERT. A count that slips by one place would let the binary search read past a short
// table or miss the end of a long one, and nothing in the types would show it. Position 19,
// ST_PLAY, has a literal 0 because its row pointer starts as nullptr and there is no array to
// measure. The main table brings its own count, DZ_FACTOR_COUNT.
#define DZ_KEYWORD_COUNTS_START                                                \
  {                                                                            \
    DZ_COUNT(socket_table), DZ_COUNT(ae_table), DZ_COUNT(ask_table),           \
        DZ_COUNT(command_table), DZ_COUNT(convert_table),                      \
        DZ_COUNT(encrypt_table), DZ_COUNT(exit_table), DZ_COUNT(export_table), \
        DZ_FACTOR_COUNT, DZ_COUNT(find_table), DZ_COUNT(flip_table),           \
        DZ_COUNT(go_table), DZ_COUNT(script_table), DZ_COUNT(insert_table),    \
        DZ_COUNT(lock_table), DZ_COUNT(mark_table), DZ_COUNT(mode_table),      \
        DZ_COUNT(move_table), DZ_COUNT(open_table), 0, DZ_COUNT(record_table), \
        DZ_COUNT(repeat_table), DZ_COUNT(reset_table), DZ_COUNT(show_table),   \
        DZ_COUNT(sort_table), DZ_COUNT(ssl_table), DZ_COUNT(start_table),      \
        DZ_COUNT(sugar_table), DZ_COUNT(there_table), DZ_COUNT(tool_table),    \
        DZ_COUNT(unit_table), DZ_COUNT(validation_table),                      \
        DZ_COUNT(visual_table),                                                \
  }

// The list DZ_KEYWORDS_GLOBALS names the two start macros, which are expanded at this point, so
// they must be defined above this line. The arrays they refer to are static, which ties the
// definition to this source file. The store for added words starts empty, and until a kind adds a
// word the table pointers lead straight to the constant rows above.
DZ_GLOBALS_DEFINE(keywords, DZ_KEYWORDS_GLOBALS, nullptr)

// The built-in constants, sorted by name. "null" is one NUL byte.
const DzConstantEntry Dzconstanttable[] = {
    {"arrow", "29", sizeof("29") - 1, 29},
    {"backslash", "\\", sizeof("\\") - 1, DBL_MAX},
    {"busy", "6", sizeof("6") - 1, 6},
    {"clock", "14", sizeof("14") - 1, 14},
    {"colon", ":", sizeof(":") - 1, 58},
    {"comma", ",", sizeof(",") - 1, 44},
    {"cr", "\n", sizeof("\n") - 1, DBL_MAX},
    {"crlf", "\r\n", sizeof("\r\n") - 1, DBL_MAX},
    {"cross", "7", sizeof("7") - 1, 7},
    {"done", "done", sizeof("done") - 1, DBL_MAX},
    {"down", "down", sizeof("down") - 1, DBL_MAX},
    {"eight", "8", sizeof("8") - 1, 8},
    {"empty", "", sizeof("") - 1, DBL_MAX},
    {"end", "\x04", sizeof("\x04") - 1, DBL_MAX},
    {"endoffile", "\x04", sizeof("\x04") - 1, DBL_MAX},
    {"eof", "\x04", sizeof("\x04") - 1, DBL_MAX},
    {"false", "false", sizeof("false") - 1, DBL_MAX},
    {"five", "5", sizeof("5") - 1, 5},
    {"formfeed", "\f", sizeof("\f") - 1, DBL_MAX},
    {"four", "4", sizeof("4") - 1, 4},
    {"hand", "28", sizeof("28") - 1, 28},
    {"help", "15", sizeof("15") - 1, 15},
    {"ibeam", "9", sizeof("9") - 1, 9},
    {"left", "left", sizeof("left") - 1, DBL_MAX},
    {"lf", "\n", sizeof("\n") - 1, DBL_MAX},
    {"linefeed", "\n", sizeof("\n") - 1, DBL_MAX},
    {"nine", "9", sizeof("9") - 1, 9},
    {"none", "0", sizeof("0") - 1, 0},
    {"null", "\0", sizeof("\0") - 1, DBL_MAX},
    {"one", "1", sizeof("1") - 1, 1},
    {"pi", "3.14159265358979323846", sizeof("3.14159265358979323846") - 1,
     3.141592653589793},
    {"plus", "13", sizeof("13") - 1, 13},
    {"quote", "\"", sizeof("\"") - 1, DBL_MAX},
    {"return", "\n", sizeof("\n") - 1, DBL_MAX},
    {"right", "right", sizeof("right") - 1, DBL_MAX},
    {"scrollbarfactor", "65535", sizeof("65535") - 1, 65535},
    {"seven", "7", sizeof("7") - 1, 7},
    {"six", "6", sizeof("6") - 1, 6},
    {"slash", "/", sizeof("/") - 1, 47},
    {"space", " ", sizeof(" ") - 1, DBL_MAX},
    {"tab", "\t", sizeof("\t") - 1, DBL_MAX},
    {"ten", "10", sizeof("10") - 1, 10},
    {"three", "3", sizeof("3") - 1, 3},
    {"true", "true", sizeof("true") - 1, DBL_MAX},
    {"two", "2", sizeof("2") - 1, 2},
    {"up", "up", sizeof("up") - 1, DBL_MAX},
    {"watch", "14", sizeof("14") - 1, 14},
    {"zero", "0", sizeof("0") - 1, 0},
};

// Worked out beside the array because the header declares it without a bound, so sizeof can't be
// applied to it elsewhere. It follows added or removed rows by itself; with the 48 rows above it
// is 48. The extern declaration in the header is what makes this constant visible to other source
// files, as a const at this level would otherwise stay local.
const uint16_t Dzconstantcount = (uint16_t)(sizeof(Dzconstanttable) /
                                            sizeof(Dzconstanttable[0]));
