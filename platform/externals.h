// Externals: shared libraries that add commands and functions to the
// language. A stack names them in its externals property, one absolute
// path a line; the engine loads each, asks it for its table through the
// entry point "getXtable" and hands it the engine's table of callbacks.
// This file is both the engine's loader and the interface an external is
// built against (plain C types, pointer-sized words).
//
// Nothing loads in secure mode, and only from absolute paths (or "~"):
// never a name looked up in the working directory or the library path.
#ifndef DZ_PLATFORM_EXTERNALS_H
#define DZ_PLATFORM_EXTERNALS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A handler of an external: the arguments (NUL-terminated texts) and
// their count; it sets the result text (or none; the engine copies it and
// hands it to the external's release function), the pass flag and the
// error flag (non-zero: yes).
typedef void (*DzXHandler)(char **args, int nargs, char **result, int32_t *pass,
                           int32_t *error);

// One entry of an external's table: a name, the kind ("C" command, "F"
// function), the handler; the two other words are not used. The table
// ends with an entry whose name is the empty string.
typedef struct DzXEntry {
  const char *name;
  const char *kind;
  void *unused1;
  DzXHandler handler;
  void *unused2;
} DzXEntry;

typedef void (*DzXRelease)(void *block);

// Any callback of the table; each slot has its own type below.
typedef void (*DzXCallback)(void);

// The entry point "getXtable": the engine's callbacks (EXT_CALLBACKS
// slots), the engine's release function (frees the texts callbacks
// return), and where to store the package name, the entry table and the
// external's release function.
typedef void (*DzXGetTable)(const DzXCallback *callbacks,
                            DzXRelease enginerelease, const char **name,
                            DzXEntry **table, DzXRelease *release);

// A value and an array of values of the extended variable callbacks.
typedef struct DzXValue {
  const char *data;
  int32_t length;
} DzXValue;
typedef struct DzXArray {
  int32_t count;
  DzXValue *values;
  char **keys;
} DzXArray;

// The callback slots and their types. The last argument of every slot from
// 3 on receives 0 success, 1 failure (nothing found, no handler running,
// an error), 2 any other end of script code (exit, pass). Texts returned
// are new blocks for the engine's release function; none on failure.
enum {
  EXT_SETIDLEFUNC = 0,  // DzXSetIdleFunc
  EXT_SETIDLERATE = 2,  // DzXSetIdleRate
  EXT_SENDCARDMESSAGE = 3,
  EXT_SENDMESSAGE = 4,
  EXT_EVALEXPR = 5,
  EXT_GETGLOBAL = 6,
  EXT_SETGLOBAL = 7,
  EXT_GETFIELDBYNAME = 8,
  EXT_GETFIELDBYNUM = 9,
  EXT_GETFIELDBYID = 10,
  EXT_SETFIELDBYNAME = 11,
  EXT_SETFIELDBYNUM = 12,
  EXT_SETFIELDBYID = 13,
  EXT_SHOWIMAGEBYNAME = 14,
  EXT_SHOWIMAGEBYNUM = 15,
  EXT_SHOWIMAGEBYID = 16,
  EXT_GETVARIABLE = 17,
  EXT_SETVARIABLE = 18,
  EXT_GETVARIABLEEX = 19,  // DzXValueCallback
  EXT_SETVARIABLEEX = 20,  // DzXValueCallback
  EXT_GETARRAY = 21,       // DzXArrayCallback
  EXT_SETARRAY = 22,       // DzXArrayCallback
  EXT_CALLBACKS = 23,
};
typedef char *(*DzXSetIdleFunc)(void (*idle)(void));
typedef char *(*DzXSetIdleRate)(int32_t milliseconds);
// Slots 3 to 18: up to three texts (unused ones may be none).
typedef char *(*DzXTextCallback)(const char *a, const char *b, const char *c,
                                 int32_t *result);
typedef char *(*DzXValueCallback)(const char *name, const char *key,
                                  DzXValue *value, int32_t *result);
typedef char *(*DzXArrayCallback)(const char *name, const char *unused,
                                  DzXArray *array, int32_t *result);

#ifdef __cplusplus
}

#include <string>
#include <vector>

// A loaded package: the library, and what its entry point gave.
struct DzExternalPackage {
  std::string path;  // the library's resolved path (engine text)
  void *library = nullptr;
  const char *name = nullptr;  // the external's text
  DzXEntry *table = nullptr;
  DzXRelease release = nullptr;
};

// Loads the library at path (engine text) and calls its "getXtable" with
// the callbacks. False, with nothing kept, in secure mode, for a relative
// path, a library that does not load or one without the entry point or a
// table.
bool ext_open(const char *path, const DzXCallback *callbacks,
              DzExternalPackage &package);
// Unloads the library, unless its settings ask to stay loaded: the XML
// property list beside it, named as the library with ".crvinfo.plist"
// added, whose top-level dictionary has the key "crvdontunload". Either
// way the package is forgotten.
void ext_close(DzExternalPackage &package);
// Whether an XML property list's top-level dictionary has the key.
bool ext_plisthaskey(const std::string &xml, const char *key);
// Whether the function's code lies in the package's library.
bool ext_owns(const DzExternalPackage &package, void (*function)(void));
// The package's entry of that name (compared without regard to case) and
// exactly that kind ("C" or "F"); none when there is none.
const DzXEntry *ext_find(const DzExternalPackage &package, const char *name,
                         size_t length, const char *kind);
// The names of the entries of a kind, in table order.
void ext_names(const DzExternalPackage &package, const char *kind,
               std::vector<std::string> &out);
// Calls the entry's handler with the texts. hasresult tells whether it
// gave a result text (copied into result, then released by the package).
void ext_call(const DzExternalPackage &package, const DzXEntry *entry,
              std::vector<std::string> &args, bool &hasresult,
              std::string &result, bool &pass, bool &error);

#endif

#endif
