// The names table: the engine's fixed strings indexed by number (tool
// names, window modes, styles, object type words, dialog stack names and
// the message names). Engine code names its own messages by these
// entries; a few receivers compare the name pointer with the entry itself
// ("idle" in timers, "mouseDown" on the message path), so pass the entry,
// not a copy of its text.
#ifndef DZ_OBJECTS_NAMETABLE_H
#define DZ_OBJECTS_NAMETABLE_H

#include <cstddef>

#include "platform/globaltable.h"

enum : size_t {
  NT_COUNT = 269,
  NT_TOOL_FIRST = 0,  // 0-26: tool names
  NT_TOOL_LAST = 26,
  NT_FILE_VERSION = 27,  // "2.7", the stack file format written
  NT_STANDALONE = 28,    // the standalone marker
  NT_COPY_OF = 29,       // "Copy of "
  NT_TRUE = 66,
  NT_FALSE = 67,
  NT_DOWN = 68,
  NT_UP = 69,
  NT_NOT_FOUND = 105,
  NT_UNTITLED = 111,
  NT_MESSAGE_BOX = 120,
  NT_DONE = 121,
  NT_EMPTY = 122,
  NT_IT = 123,
  NT_CANCEL = 128,
  NT_MESSAGE_FIRST = 129,  // 129-268: message names
};

// Indices of the message names.
enum DzMessageName : size_t {
  MN_APPLE_EVENT = 129,
  MN_ARROW_KEY = 130,
  MN_BACKSPACE_KEY = 131,
  MN_CLOSE_BACKGROUND = 132,
  MN_CLOSE_CARD = 133,
  MN_CLOSE_FIELD = 134,
  MN_CLOSE_STACK = 135,
  MN_CLOSE_STACK_REQUEST = 136,
  MN_COLOR_CHANGED = 137,
  MN_COMMAND_KEY_DOWN = 138,
  MN_CONTROL_KEY_DOWN = 139,
  MN_COPY_KEY = 140,
  MN_CURRENT_TIME_CHANGED = 141,
  MN_CUT_KEY = 142,
  MN_DEBUG_STR = 143,
  MN_DELETE_BACKGROUND = 144,
  MN_DELETE_CARD = 146,
  MN_DELETE_KEY = 152,
  MN_DELETE_STACK = 155,
  MN_DELETE_URL = 156,
  MN_DESKTOP_CHANGED = 157,
  MN_DRAG_DROP = 158,
  MN_DRAG_END = 159,
  MN_DRAG_ENTER = 160,
  MN_DRAG_LEAVE = 161,
  MN_DRAG_MOVE = 162,
  MN_DRAG_START = 163,
  MN_EDIT_SCRIPT = 164,
  MN_ENTER_IN_FIELD = 165,
  MN_ENTER_KEY = 166,
  MN_ERROR_DIALOG = 167,
  MN_ESCAPE_KEY = 168,
  MN_EXIT_FIELD = 169,
  MN_FOCUS_IN = 170,
  MN_FOCUS_OUT = 171,
  MN_FUNCTION_KEY = 172,
  MN_GET_CACHED_URLS = 173,
  MN_GET_URL = 174,
  MN_GET_URLSTATUS = 175,
  MN_HELP = 176,
  MN_HOT_SPOT_CLICKED = 177,
  MN_ICONIFY_STACK = 178,
  MN_ID_CHANGED = 179,
  MN_IDLE = 180,
  MN_INTERNAL = 181,
  MN_INTERNAL2 = 182,
  MN_KEY_DOWN = 183,
  MN_KEY_UP = 184,
  MN_LIBRARY_STACK = 185,
  MN_LINK_CLICKED = 186,
  MN_LOAD_URL = 187,
  MN_MAIN_STACK_CHANGED = 188,
  MN_MENU_PICK = 189,
  MN_MESSAGE_HANDLED = 190,
  MN_MESSAGE_NOT_HANDLED = 191,
  MN_MOUSE_DOUBLE_DOWN = 192,
  MN_MOUSE_DOUBLE_UP = 193,
  MN_MOUSE_DOWN = 194,
  MN_MOUSE_DOWN_IN_BACKDROP = 195,
  MN_MOUSE_DROP_PREVIEW = 196,
  MN_MOUSE_ENTER = 197,
  MN_MOUSE_LEAVE = 198,
  MN_MOUSE_MOVE = 199,
  MN_MOUSE_RELEASE = 200,
  MN_MOUSE_STILL_DOWN = 201,
  MN_MOUSE_UP = 202,
  MN_MOUSE_UP_IN_BACKDROP = 203,
  MN_MOUSE_WITHIN = 204,
  MN_MOVE_CONTROL = 205,
  MN_MOVE_STACK = 206,
  MN_MOVE_STOPPED = 207,
  MN_NAME_CHANGED = 208,
  MN_NEW_BACKGROUND = 209,
  MN_NEW_CARD = 210,
  MN_NEW_STACK = 211,
  MN_NEW_TOOL = 212,
  MN_NODE_CHANGED = 213,
  MN_OPEN_BACKGROUND = 214,
  MN_OPEN_CARD = 215,
  MN_OPEN_FIELD = 216,
  MN_OPEN_STACK = 217,
  MN_OPTION_KEY_DOWN = 218,
  MN_PASTE_KEY = 219,
  MN_PLAY_PAUSED = 220,
  MN_PLAY_STARTED = 221,
  MN_PLAY_STOPPED = 222,
  MN_POST_URL = 223,
  MN_PRE_OPEN_BACKGROUND = 224,
  MN_PRE_OPEN_CARD = 225,
  MN_PRE_OPEN_STACK = 226,
  MN_PUT_URL = 227,
  MN_QTDEBUG_STR = 228,
  MN_RAW_KEY_DOWN = 229,
  MN_RAW_KEY_UP = 230,
  MN_RELEASE_STACK = 231,
  MN_RELOAD_STACK = 232,
  MN_RESIZE_CONTROL = 233,
  MN_RESIZE_STACK = 234,
  MN_RESUME = 235,
  MN_RESUME_STACK = 236,
  MN_RETURN_IN_FIELD = 237,
  MN_RETURN_KEY = 238,
  MN_SAVE_STACK_REQUEST = 239,
  MN_SCRIPT_PARSING_ERROR = 240,
  MN_SCROLLBAR_BEGINNING = 241,
  MN_SCROLLBAR_DRAG = 242,
  MN_SCROLLBAR_END = 243,
  MN_SCROLLBAR_LINE_DEC = 244,
  MN_SCROLLBAR_LINE_INC = 245,
  MN_SCROLLBAR_PAGE_DEC = 246,
  MN_SCROLLBAR_PAGE_INC = 247,
  MN_SELECTED_OBJECT_CHANGED = 248,
  MN_SELECTION_CHANGED = 249,
  MN_SIGNAL = 250,
  MN_SHUT_DOWN = 251,
  MN_SHUT_DOWN_REQUEST = 252,
  MN_SOCKET_ERROR = 253,
  MN_SOCKET_CLOSED = 254,
  MN_SOCKET_TIMEOUT = 255,
  MN_START_UP = 256,
  MN_SUSPEND = 257,
  MN_SUSPEND_STACK = 258,
  MN_TAB_KEY = 259,
  MN_TRACE = 260,
  MN_TRACE_BREAK = 261,
  MN_TRACE_DONE = 262,
  MN_TRACE_ERROR = 263,
  MN_UNDO_CHANGED = 264,
  MN_UNDO_KEY = 265,
  MN_UNICONIFY_STACK = 266,
  MN_UNLOAD_URL = 267,
  MN_UPDATE_VARIABLE = 268,
};

extern const char *const Dznametable[NT_COUNT];

// The standalone marker (entry 28): a 20-byte field that begins with
// "ZYZYZYZY"; byte 8 is "X" until a tool patches in the decimal offset of
// an appended stack (in the program file, so a reset keeps it).
#define DZ_NAMETABLE_GLOBALS(V, O, K)                                          \
  K(DzType<char[20]>, Dzstandalonemarker, "ZYZYZYZYX")
DZ_GLOBALS_DECLARE(nametable, DZ_NAMETABLE_GLOBALS)

// The name of a tool by its number (0 "undefined" .. 26 "text"): the
// table's entry, or the word of the control kind the tool draws; "" for a
// number past the tools or a kind not registered.
const char *nt_tool(size_t tool);

// The message name of an index, e.g. nt_message(MN_IDLE); the pointer is
// the table entry itself.
inline const char *nt_message(DzMessageName n) { return Dznametable[n]; }

#endif
