// One parsed handler of a script: "on", "function", "getprop" or
// "setprop". It parses its header and statements, binds the actual
// parameters of a call to fresh variables, runs its statements and resolves
// the variable and constant names of every node parsed inside it.
#ifndef DZ_INTERPRETER_HANDLER_H
#define DZ_INTERPRETER_HANDLER_H

#include <cstdint>
#include <vector>

#include "interpreter/keywords.h"
#include "interpreter/types.h"
#include "platform/globaltable.h"

class DzExpression;
class DzHandlerList;
class DzParameter;
class DzScanner;
class DzStatement;
class DzValueHolder;
class DzVariable;
class DzVariableRef;

// Errors raised by handlers at run time.
enum : uint16_t {
  EE_RECURSION = 2,         // machine stack deeper than recursionLimit
  EE_OBJECT_LONG_ID = 353,  // token: long id of the object whose handler failed
};

// A constant declared in a handler or at script level; both slices borrow
// the script text (or text the declaring scanner owns).
struct DzConstantDecl {
  DzSlice name;
  DzSlice value;
};

class DzHandler {
public:
  // An empty handler of the given kind (HT_MESSAGE ... HT_SETPROP).
  explicit DzHandler(uint8_t kind);
  // Deletes the statements and the owned names made while running.
  ~DzHandler();
  DzHandler(const DzHandler &) = delete;
  DzHandler &operator=(const DzHandler &) = delete;

  // Parses the header (the scanner stands just after the header keyword)
  // and the statements up to "end" and the name. Property form: a "[key]"
  // may follow the name. PS_NORMAL, or PS_ERROR after recording parse
  // errors in Dzparseerrors. The name and parameter slices borrow the text.
  DzParseStatus parse(DzScanner &sp, bool isprop);

  // Runs the handler with the caller's holder and the actual parameters.
  // Returns the status that ended the run (see DzExecStatus); status
  // ES_PASS also sets Dzmessagepassed.
  DzExecStatus exec(DzValueHolder &vh, DzParameter *params);

  // "paramcount": the actual count of the running call.
  DzExecStatus getnparams(uint16_t &count) const;
  // "param": 0 gives the handler's name, beyond the count empty, else the
  // value of parameter variable n. ES_ERROR (error 242) when that fails.
  DzExecStatus getparam(uint32_t n, DzValueHolder &vh);

  // Name resolution inside the handler (case-insensitive). PS_NORMAL with
  // a new DzVariableRef owned by the caller, or PS_NO_MATCH.
  DzParseStatus findvar(DzSlice name, DzVariableRef **dptr);
  // Creates a local (or a "$" global) for a name nothing resolves;
  // PS_NORMAL and a new DzVariableRef owned by the caller.
  DzParseStatus newvar(DzSlice name, DzSlice init, DzVariableRef **dptr);
  // PS_NORMAL with a new literal node of the constant's value, or the
  // script's answer.
  DzParseStatus findconstant(DzSlice name, DzExpression **dptr);
  void newconstant(DzSlice name, DzSlice value);
  void newglobal(DzSlice name);

  // Parameter names, LF, local names, LF, script locals; with globals also
  // LF and the handler's and script's globals. Commas between names.
  void getvarnames(DzValueHolder &vh, bool all);

  // Evaluates the holder's text as one expression in this handler and
  // leaves the value in the holder. ES_NORMAL, or ES_ERROR with no error
  // of its own.
  DzExecStatus eval(DzValueHolder &vh);
  // "do": compiles the holder's text as statements and runs them; errors
  // are recorded at line, pos. ES_NORMAL or ES_ERROR.
  DzExecStatus doscript(DzValueHolder &vh, uint16_t line, uint16_t pos);
  // Puts the value of the variable the holder names into the holder.
  DzExecStatus fetchvar(DzValueHolder &vh);
  // Stores the holder's value into the variable named.
  DzExecStatus storevar(DzSlice name, DzValueHolder &vh);
  // Deletes every statement of a chain.
  static void deletestatements(DzStatement *statements);

  // The live variable of a parameter or local slot of the running call;
  // none when the slot does not exist (not running, or beyond the frame).
  // Inline: every read of a parameter or local comes here.
  // The running call's slots are at hand in the handler itself, so that
  // a read goes handler -> slots -> variable.
  DzVariable *getvar(uint16_t slot, bool isparam) const {
    if (isparam)
      return slot < ncurparams ? curparams[slot] : nullptr;
    return slot < ncurvars ? curvars[slot] : nullptr;
  }

  DzSlice getname() const { return name; }
  uint8_t getkind() const { return kind; }
  bool isrunning() const { return current != nullptr; }
  uint16_t getfirstline() const { return firstline; }
  uint16_t getendline() const { return endline; }
  DzHandlerList *gethandlerlist() const { return hlist; }
  void sethandlerlist(DzHandlerList *list) { hlist = list; }
  DzStatement *getstatements() const { return statements; }

  DzHandler *next = nullptr;  // next handler of the same kind in the script

private:
  // The pieces of parse: the header's name and parameters, the
  // parameters' flags, the statements and the "end" line.
  DzParseStatus parsename(DzScanner &sp);
  DzParseStatus parseparams(DzScanner &sp);
  void setparamflags();
  DzParseStatus parsebody(DzScanner &sp);
  DzParseStatus parseend(DzScanner &sp);

  // The variables of one running call. A handler keeps a frame for each
  // depth of recursion it reached (up to FRAMES_KEPT deep), with the
  // variables in it emptied, so that a call allocates nothing once its
  // depth has been reached before.
  struct DzCallFrame {
    DzCallFrame() = default;
    DzCallFrame(const DzCallFrame &) = delete;
    DzCallFrame &operator=(const DzCallFrame &) = delete;
    ~DzCallFrame();
    // The parameter variables of the call: the frame's own, or for a
    // by-reference parameter the caller's variable.
    std::vector<DzVariable *> params;
    // The frame's own parameter variables; each keeps the name of its
    // position. None until first used.
    std::vector<DzVariable *> own;
    std::vector<DzVariable *> vars;  // locals, none until first used
    size_t nparams = 0;              // live entries of params
    size_t nvars = 0;                // live entries of vars
    // The first readyvars entries of vars exist, empty between calls,
    // named as varnames was at generation readygen: a call starting at
    // that generation takes them as they are.
    size_t readyvars = 0;
    uint64_t readygen = 0;
    uint16_t nactual = 0;  // actual parameters of the call
    // Names or constants were compiled while the call ran; the counts
    // of each before the first of them (see notecompiled).
    bool compiled = false;
    size_t keptvars = 0;
    size_t keptconstants = 0;
    size_t keptowned = 0;
  };

  // Binds the actual parameters into the frame; false after emptying
  // what was bound.
  bool bindparams(DzCallFrame &f, DzValueHolder &vh, DzParameter *params);
  bool bindbyposition(DzCallFrame &f, DzValueHolder &vh, DzParameter *params);
  bool bindextra(DzCallFrame &f, DzValueHolder &vh, DzParameter *actual);
  void bindmissing(DzCallFrame &f, size_t i);
  // Readies the frame's locals, initial values set.
  void startvars(DzCallFrame &f);
  [[gnu::noinline]] void namevars(DzCallFrame &f);
  void nameslots(DzCallFrame &f, size_t from, size_t end);
  // Empties the frame's own variables after its call; a local that
  // nothing wrote since bound (the last stamp given when the call began)
  // is empty still, unless locals start with values.
  static void endparams(DzCallFrame &f);
  inline void endvars(DzCallFrame &f, uint64_t bound);
  void notecompiled();
  // Makes f (none: no call) the running call whose slots getvar reads.
  void setcurrent(DzCallFrame *f) {
    current = f;
    curparams = f != nullptr ? f->params.data() : nullptr;
    ncurparams = f != nullptr ? f->nparams : 0;
    curvars = f != nullptr ? f->vars.data() : nullptr;
    ncurvars = f != nullptr ? f->nvars : 0;
  }
  void forgetcompiled(DzCallFrame &f);
  // exec's body for a handler of many statements or of few (see
  // manystatements): one piece of code made twice, each with its own
  // statement loop.
  template <bool Many>
  DzExecStatus runcall(DzValueHolder &vh, DzParameter *actual);
  template <bool Many> DzExecStatus runstatements(DzValueHolder &vh);
  DzExecStatus runattending(DzValueHolder &vh, DzStatement *s, DzExecStatus st,
                            bool ran);

  DzHandlerList *hlist = nullptr;
  DzStatement *statements = nullptr;
  // Where a run without the debugger starts: past the declarations the
  // statements open with (see runstatements).
  DzStatement *firstrun = nullptr;
  // Frames by depth; the first nframes belong to running calls (or to a
  // call binding its parameters). current: the innermost running call's,
  // whose variables the handler's nodes read; none while no call runs.
  std::vector<DzCallFrame *> frames;
  size_t nframes = 0;
  size_t nframesmade = 0;  // frames.size(), one load where the call asks
  DzCallFrame *current = nullptr;
  // current's live parameter and local slots (none while no call runs),
  // kept by setcurrent whenever current or its slots change
  DzVariable **curparams = nullptr;
  DzVariable **curvars = nullptr;
  size_t ncurparams = 0;
  size_t ncurvars = 0;
  std::vector<DzVariable *> globals;  // belong to Dzglobals
  std::vector<DzSlice> varnames;
  std::vector<DzSlice> varinits;
  // Changes whenever varnames does (see DzCallFrame::readygen).
  uint64_t varnamesgen = 1;
  bool hasinits = false;            // some local starts with a value
  std::vector<DzSlice> paramnames;  // may begin with "@" (by reference)
  size_t nparamnames = 0;           // paramnames.size(), for the same
  // Per parameter name: PARAM_BY_REFERENCE, PARAM_SPECIAL_NAME.
  std::vector<uint8_t> paramflags;
  std::vector<DzConstantDecl> constants;
  std::vector<char *> ownednames;  // names copied while running
  uint16_t firstline = 0;
  uint16_t endline = 0;
  DzSlice name;
  bool isprop = false;
  bool haskey = false;
  // Every parameter is a plain name bound by value (see bindbyposition).
  bool byposition = false;
  // The statements run are three or more: the commands' loop runs them
  // (see runstatements).
  bool manystatements = false;
  uint8_t kind;
};

// Engine state of handler runs (Dzexitall and Dzlockerrordialogs live
// with the lock settings in util.h).
#define DZ_HANDLER_GLOBALS(V, O, K)                                            \
  V(bool, Dzmessagepassed, false) /* the last run ended with pass */           \
  V(uint16_t, Dztrydepth, 0)      /* a try is running */                       \
  /* names the variables the running calls have: a stamp of its own      \
     (from Dzvariablestamps, never given twice) whenever a call starts or  \
     a running call gains a variable, the caller's value again when a     \
     call ends (the calls in between left the caller's frames as they     \
     were), outside every call a value no stamp reaches; a reference's    \
     variable found under one value stays it (kept by resets) */     \
  K(uint64_t, Dzframeepoch, UINT64_MAX)
DZ_GLOBALS_DECLARE(handler, DZ_HANDLER_GLOBALS)

// A reset installs the handler's service for the expression parser
// (Dzhandlerservice).

// Script names compare case-insensitively byte by byte (C-locale tolower).
bool handler_names_equal(DzSlice a, DzSlice b);

// A new literal of the value of the constant called name among constants
// (names compared as handler names) in *dptr and PS_NORMAL; PS_NO_MATCH
// when none is.
DzParseStatus
handler_find_constant(const std::vector<DzConstantDecl> &constants,
                      DzSlice name, DzExpression **dptr);
// The engine-wide variable of that name in Dzglobals; with create, a new
// one (own copy of the name, empty) at the head of the list when absent.
DzVariable *handler_find_global(DzSlice name, bool create);

#endif
