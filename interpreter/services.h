// The services the interpreter uses and later subsystems provide: the
// handler's names, the message path, the debugger, the message box, dates,
// colours, processes, sockets, screens, the printer and the clipboard.
// Each is an interface class whose base is inert (what it answers without
// the providing subsystem is said above each operation) and one slot that
// holds the installed instance (platform/service.h). A provider derives
// from the class and installs its instance from its reset function.
#ifndef DZ_INTERPRETER_SERVICES_H
#define DZ_INTERPRETER_SERVICES_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "interpreter/debugger.h"
#include "interpreter/streamio.h"
#include "interpreter/types.h"
#include "platform/attention.h"
#include "platform/service.h"
#include "platform/sysservices.h"

class DzHandler;
class DzExpression;
class DzObject;
class DzParameter;
class DzValueHolder;
class DzVariable;
class DzVariableRef;
struct DzColor;
class DzSocket;
struct DzSocketState;
class DzStatement;
struct DzRunStop;

// ---- The handler: names for the parser, variables of the running call -------
class DzHandlerService {
public:
  // Name resolution in a handler being parsed: PS_NORMAL and a new node
  // owned by the caller, or PS_NO_MATCH (the base finds nothing).
  virtual DzParseStatus findvar(DzHandler *h, DzSlice name,
                                DzVariableRef **out) {
    return PS_NO_MATCH;
  }
  virtual DzParseStatus newvar(DzHandler *h, DzSlice name, DzSlice init,
                               DzVariableRef **out) {
    return PS_NO_MATCH;
  }
  virtual DzParseStatus findconstant(DzHandler *h, DzSlice name,
                                     DzExpression **out) {
    return PS_NO_MATCH;
  }
  // The live variable of a parameter or local slot of the running call;
  // none in the base.
  virtual DzVariable *slotvar(DzHandler *h, uint16_t slot, bool isparam) {
    return nullptr;
  }
};
extern DzService<DzHandlerService> Dzhandlerservice;

// ---- Commands: the call of a user command handler -------------------------
class DzCommandCallService {
public:
  // A new, unparsed node (owned by the caller) that calls the user command
  // handler of that name; the name borrows the script text. None in the
  // base: such a line is then a plain statement whose exec fails.
  virtual DzStatement *makecall(DzSlice name) { return nullptr; }
  // Runs the statements from s on, each at its line in the holder, while
  // each ends normally and the attention word stays clear (a handler's
  // common run). The base runs none: no statement and ES_NOT_HANDLED, and
  // the handler runs them itself.
  virtual DzRunStop runstatements(DzStatement *s, DzValueHolder &vh);
};
extern DzService<DzCommandCallService> Dzcommandcallservice;

// ---- The message path: calls to handlers of objects -------------------------
class DzMessagePathService {
public:
  // Sends a function or message call (kind 2 or 1) to the front scripts
  // and the object as a user function call or command does (execution
  // points, dynamic path). The status of the call; the base handles
  // nothing (ES_NOT_HANDLED). cache: the call site's memory of the handler
  // in obj's own script, which is then found without a search.
  virtual DzExecStatus call(DzValueHolder &ep, DzObject *obj, uint8_t kind,
                            DzSlice name, DzParameter *params,
                            DzCallCache *cache = nullptr) {
    return ES_NOT_HANDLED;
  }
  // The user asked to interrupt (the display's abort test); never in the
  // base.
  virtual bool checkabort() { return false; }
  // Dzexecerrors was cleared: the object the errors came from is forgotten.
  virtual void execerrorscleared() {}
  // Queues the message with one parameter for the object (sockets report
  // through it); the base drops it.
  virtual void postmessage(DzObject *target, const char *message,
                           const char *parameter) {}
};
extern DzService<DzMessagePathService> Dzmessagepathservice;

// The abort test of running scripts, between statements, loop rounds and
// calls: the message path is asked only while it could find something (a
// signal, input a display wants looked at) and, while sockets are open, at
// every 16th test to serve them; so a loop's steady state pays a few
// loads, not two calls and a clock read. Each of those conditions raises
// the attention word: a caller that has not looked at the word yet may
// skip the test while it is clear.
inline bool msg_checkabort() {
  if (!Dzsignalinterrupt && !Dzpollwanted &&
      (Dzsocketcount == 0 || (++Dzsocketlooks & 15) != 0))
    return false;
  return Dzmessagepathservice->checkabort();
}

// ---- The debugger: errors while tracing, "msg" and watched variables --------
class DzDebuggerService {
public:
  // A statement or parameter failed with the code: true while tracing asks
  // to try again (never in the base).
  virtual bool debugerror(uint16_t code, uint16_t line, uint16_t column) {
    return false;
  }
  // Shows the holder's value as the message (set when "msg" changes).
  virtual void showmessage(DzValueHolder &holder) {}
  // True while at least one variable is watched (not virtual: every store
  // asks).
  bool watchactive() const { return dbg_watching(); }
  // Looks up the watched-variable entry for the variable and, when it
  // applies (and its condition holds), reports the change.
  virtual void watchreport(DzValueHolder &holder, DzVariable &var) {}
};
extern DzService<DzDebuggerService> Dzdebuggerservice;

// ---- The message box of a user interface ------------------------------------
class DzMessageBoxService {
public:
  // Shows the text in the message box: true when shown; false (the base)
  // lets the text go to standard output as without a user interface.
  virtual bool show(DzValueHolder &vh) { return false; }
};
extern DzService<DzMessageBoxService> Dzmessageboxservice;

// ---- Dates ------------------------------------------------------------------
class DzDateService {
public:
  // "is a date": whether the holder's text is one (never in the base).
  virtual bool isdate(DzValueHolder &ep) { return false; }
  // The adjective date forms: function code (date, dateFormat, time,
  // monthNames, weekdayNames) and form code into the holder, which the
  // caller emptied. False after an execution error; the base leaves the
  // holder empty.
  virtual bool dateform(int32_t function, int32_t which, DzValueHolder &ep) {
    return true;
  }
};
extern DzService<DzDateService> Dzdateservice;

// ---- Colour names -----------------------------------------------------------
class DzColorService {
public:
  // "is a color": whether the holder's text is one (never in the base).
  virtual bool iscolor(DzValueHolder &ep) { return false; }
  // A colour name, palette number or other form the built-in reader does
  // not know: true with the colour and the name to keep (never in the
  // base).
  virtual bool parsecolor(DzSlice text, DzColor &color, std::string &name) {
    return false;
  }
};
extern DzService<DzColorService> Dzcolorservice;

// ---- Processes --------------------------------------------------------------
class DzProcessService {
public:
  // "there is a process": whether a process of that name is open (never
  // in the base).
  virtual bool processopen(const char *name) { return false; }
};
extern DzService<DzProcessService> Dzprocessservice;

// ---- Sockets ----------------------------------------------------------------
// Without the sockets module no socket is ever opened, so the socket
// table stays empty and the base's answers are never reached for one.
class DzSocketService {
public:
  // What the socket housekeeping sees of one socket (the base leaves the
  // record as it is).
  virtual void state(DzSocket *socket, DzSocketState &state) {}
  // The socket leaves the table: it is closed and freed.
  virtual void deleted(DzSocket *socket) {}
  // Housekeeping after each delivery of pending messages (time-outs):
  // the time of the next socket deadline; the base has none (infinity).
  virtual double check(double now);
  // Opens the socket "host:port" and reports failures in the result;
  // false (the base) when there are no sockets at all.
  virtual bool open(const char *name, bool datagram, DzObject *object,
                    const char *message, bool secure, bool verify) {
    return false;
  }
  // Reads count units up to the sentinel (none for all there is) from the
  // socket of that table index into the holder; without a message the
  // value then goes to "it" by the caller (answers true when the holder
  // holds the value to store).
  virtual bool read(size_t index, DzValueHolder &ep, uint32_t count,
                    const char *sentinel, const char *message) {
    return false;
  }
  virtual void write(size_t index, DzValueHolder &ep, DzObject *object,
                     const char *message) {}
  virtual void close(size_t index) {}
  // The remote address of a socket: true with it.
  virtual bool peeraddress(DzSocket *socket, std::string &address) {
    return false;
  }
};
extern DzService<DzSocketService> Dzsocketservice;

// ---- Screens ----------------------------------------------------------------
class DzScreenService {
public:
  // The screen rectangles into the holder: the working area or the whole
  // screen, of the main screen or every screen (one per line). The base
  // asks the display for its screens (defined in globalprops.cpp).
  virtual void screenrects(DzValueHolder &ep, bool working, bool all);
};
extern DzService<DzScreenService> Dzscreenservice;

// ---- The printer ------------------------------------------------------------
class DzPrinterService {
public:
  // The printer's properties (codes 79-93) from and into the holder:
  // false after an execution error. The base reads them empty and accepts
  // settings without effect.
  virtual bool printerget(uint16_t which, DzValueHolder &ep) { return true; }
  virtual bool printerset(uint16_t which, DzValueHolder &ep) { return true; }
  // A print job. open opens one, or one level deeper in the open one;
  // close goes one level up and at the outermost (or forced) prints the
  // pages: false with the reason in the result. The base has no printer:
  // open fails with "can't create printer session" (defined in
  // globalprops.cpp) and nothing prints.
  virtual bool open();
  virtual bool close(bool force) { return false; }
  virtual void newpage() {}
  // Prints the card's rectangle (its corner the part's) on the pages.
  virtual bool printcard(DzObject *card, const DzRect &cardrect) {
    return false;
  }
  // The next card is scaled into the destination; reset brings back the
  // default settings after it.
  virtual void setfitrect(const DzRect &cardrect, const DzRect &dest) {}
  virtual void reset() {}
  virtual bool getcardborders() { return false; }
};
extern DzService<DzPrinterService> Dzprinterservice;

// ---- Sound recording ------------------------------------------------------
class DzRecordingService {
public:
  // Ends the recording in progress and writes its file (setting the
  // recording to false); the base has none to end.
  virtual void recordstop() {}
};
extern DzService<DzRecordingService> Dzrecordingservice;

// ---- The clipboard and drag data --------------------------------------------
class DzClipboardService {
public:
  // Drag data (95) and clipboard data (96) of a type name (empty: the
  // first entry's type; when setting, text), into a holder the caller
  // emptied or from the holder: false after an execution error. The base
  // has no data and accepts settings without effect.
  virtual bool dataget(uint16_t which, DzSlice type, DzValueHolder &ep) {
    return true;
  }
  virtual bool dataset(uint16_t which, DzSlice type, DzValueHolder &ep) {
    return true;
  }
  // The kind of data on the clipboard ("text", "image", ...), or none
  // when it is empty (the base).
  virtual const char *clipboardkind() { return nullptr; }
};
extern DzService<DzClipboardService> Dzclipboardservice;

#endif
