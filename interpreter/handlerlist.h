// The parsed script of one object: its handlers by kind, its script-local
// variables, the globals it declares at script level and its constants.
// Names and values are slices into the script text, which the object keeps
// for as long as the list exists.
#ifndef DZ_INTERPRETER_HANDLERLIST_H
#define DZ_INTERPRETER_HANDLERLIST_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "interpreter/handler.h"
#include "interpreter/types.h"

class DzExpression;
class DzObject;
class DzValueHolder;
class DzVariable;
class DzVariableRef;

// Errors of a script parse.
enum : uint16_t {
  PE_SCRIPT_OBJECT = 1,  // token: the long id of the object whose script failed
};

class DzHandlerList {
public:
  DzHandlerList();
  ~DzHandlerList();
  DzHandlerList(const DzHandlerList &) = delete;
  DzHandlerList &operator=(const DzHandlerList &) = delete;

  // Deletes the handlers, script locals, globals and constants.
  void clear();
  // Deletes every handler of a chain and empties it.
  static void deletehandlers(DzHandler **list);

  // Parses the whole script (NUL-terminated; it must outlive the list).
  // True, or false after recording parse errors in Dzparseerrors; on
  // failure the handlers parsed so far stay and the caller deletes the list.
  bool parsescript(DzObject *obj, const char *script);

  // ES_NORMAL and the first handler of that kind and name (case-
  // insensitive), or ES_NOT_FOUND.
  DzExecStatus findhandler(uint8_t kind, DzSlice name, DzHandler *&hptr);

  // Names at script level: script locals, script globals, "msg", "each",
  // then the debugger's chosen context. PS_NORMAL with a new node owned by
  // the caller, or PS_NO_MATCH.
  DzParseStatus findvar(DzSlice name, DzVariableRef **dptr);
  // Creates a script local (taking over a kept-aside variable of the same
  // name when not initialising). PS_NORMAL and a new node.
  DzParseStatus newvar(DzSlice name, DzSlice init, DzVariableRef **dptr,
                       bool initialise);
  DzParseStatus findconstant(DzSlice name, DzExpression **dptr);
  void newconstant(DzSlice name, DzSlice value);
  void newglobal(DzSlice name);

  // Appends the script locals' names, comma-separated.
  void getlocalnames(DzValueHolder &vh);
  // Appends the script globals' names; the first without separator only
  // when first is set.
  void getglobalnames(DzValueHolder &vh, bool first);

  DzObject *getobject() const { return object; }
  void setobject(DzObject *obj) { object = obj; }
  DzHandler *gethandlers(uint8_t kind) const;
  DzVariable *getlocals() const { return locals; }

private:
  // Names compared as handler names are: case-insensitively.
  struct NameHash {
    size_t operator()(DzSlice s) const;
  };
  struct NameEqual {
    bool operator()(DzSlice a, DzSlice b) const {
      return handler_names_equal(a, b);
    }
  };
  // Indexes the first handler of each name of the chains too long to walk
  // on every call; the keys borrow the handlers' names.
  void indexhandlers();
  // Adds (by 1) or takes away (by -1) this list's handlers in the count
  // of the names every handler list defines.
  void countnames(int by);

  DzHandler *handlers[4] = {nullptr, nullptr, nullptr, nullptr};
  // Per kind, empty while its chain is short.
  std::unordered_map<DzSlice, DzHandler *, NameHash, NameEqual> index[4];
  DzObject *object = nullptr;
  bool counted = false;  // its handlers are in the count of defined names
  DzVariable *locals = nullptr;       // owned, chained through next
  std::vector<DzVariable *> globals;  // belong to Dzglobals
  std::vector<DzConstantDecl> constants;
};

// Dzpreservevariables: preserveVariables, script locals keep their values
// across parses. Dzoldscriptlocals: the previous script locals, kept aside
// while a script is parsed again.
// Dzresultvar holds the result of the last handler ("the result").
// Dzurlresultvar, "Dzurlresult": the data of the last URL handled by the
// scripts; not in Dzglobals, but "global Dzurlresult" names it.
// Dzglobals: every global variable, newest first, starting as the
// message-box variable "msg" (Dzmessagevar) and the repeat variable "each"
// (Dzeachvar). A reset frees every global and makes these anew.
// Dzhandlerlistchanges grows whenever any handler list is emptied (a script
// parsed again, dropped or freed with its object), so that a call site may
// keep the handler it found while the count stays; kept by resets, so that
// a remembered count never matches again.
// Dzdefinedgrowth grows whenever handler names are counted in (see
// handlerlist_maydefine), so that a name found undefined may be
// remembered as such while it stays; kept by resets likewise.
#define DZ_HANDLERLIST_GLOBALS(V, O, K)                                        \
  V(bool, Dzpreservevariables, false)                                          \
  O(DzVariable *, Dzoldscriptlocals, nullptr, handlerlist_freevariables)       \
  O(DzVariable *, Dzresultvar, handlerlist_newvariable("Dzresult"), dz_delete) \
  O(DzVariable *, Dzurlresultvar, handlerlist_newvariable("Dzurlresult"),      \
    dz_delete)                                                                 \
  O(DzVariable *, Dzglobals, handlerlist_newglobals(),                         \
    handlerlist_freevariables)                                                 \
  V(DzVariable *, Dzmessagevar, Dzglobals)                                     \
  V(DzVariable *, Dzeachvar, Dzglobals->next)                                  \
  K(uint64_t, Dzhandlerlistchanges, 1)                                         \
  K(uint64_t, Dzdefinedgrowth, 1)
DZ_GLOBALS_DECLARE(handlerlist, DZ_HANDLERLIST_GLOBALS)

// A new engine variable of that name (an owned copy), empty.
DzVariable *handlerlist_newvariable(const char *name);
// The start of Dzglobals: "msg", then "each".
DzVariable *handlerlist_newglobals();
// Deletes every variable of a list chained through next.
void handlerlist_freevariables(DzVariable *&list);
// Whether some handler list, parsed now, defines a handler of that kind and
// name (case-insensitive). It may answer yes for a name none defines (two
// names may share a count), never no for one that some list defines.
bool handlerlist_maydefine(uint8_t kind, DzSlice name);
// Makes the text "the result"; an empty text (or none) empties it.
void handlerlist_setresult(DzSlice text);
inline void handlerlist_setresult(const char *text) {
  handlerlist_setresult(DzSlice::fromcstr(text));
}
inline void handlerlist_setresult(const std::string &text) {
  handlerlist_setresult(DzSlice(text.data(), (uint32_t)text.size()));
}

#endif
