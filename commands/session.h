// Commands that act on the running script or the session: do and debugdo
// run text as statements, domenu runs the script of a classic menu item,
// quit ends the application, wait pauses while events go on, choose makes a
// tool current, edit asks for an object's script, reset puts groups of
// settings back to their defaults; and the statement made for a handler
// keyword met where a statement was expected.
#ifndef DZ_COMMANDS_SESSION_H
#define DZ_COMMANDS_SESSION_H

#include "interpreter/statement.h"

class DzHandler;

enum : uint16_t {
  // parse errors
  PE_DO_SCRIPT = 83,
  PE_DO_LANGUAGE = 84,
  PE_CHOOSE_EXPRESSION = 32,
  PE_CHOOSE_NOTHING = 33,  // also reset with nothing after it
  PE_DOMENU = 85,
  PE_EDIT_OF = 93,
  PE_EDIT_PROPERTY = 94,
  PE_EDIT_TARGET = 95,
  PE_WAIT_VALUE = 449,
  PE_RESET_WORD = 349,
  PE_WAIT_NOTHING = 450,
  // execution errors
  EE_CHOOSE_EXPRESSION = 60,
  EE_CHOOSE_TOOL = 61,
  EE_DO_SCRIPT = 163,
  EE_DO_LANGUAGE = 164,
  EE_DOMENU = 169,
  EE_EDIT_TARGET = 179,
  EE_WAIT_ABORT = 624,
  EE_WAIT_VALUE = 625,
  EE_WAIT_NUMBER = 626,
};

// do and debugdo; debug is set by the statement factory for debugdo.
class DzDoScript : public DzStatement {
public:
  ~DzDoScript() override;
  DzParseStatus parse(DzScanner &sp) override;
  // Compiles the text and runs it in the running handler (debugdo: in the
  // context the debugger chose); control statuses do not leave the text.
  DzExecStatus exec(DzValueHolder &ep) override;

  DzHandler *handler = nullptr;  // where the statement was parsed
  DzExpression *script = nullptr;
  DzExpression *language = nullptr;
  uint8_t debug = 0;
};

class DzDo : public DzDoScript {};

class DzDebugDo : public DzDoScript {
public:
  DzDebugDo() { debug = 1; }
};

class DzDoMenu : public DzStatement {
public:
  ~DzDoMenu() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  // The script of a menu item (compared without regard to case), searched
  // from the table's end; none when the item has no script.
  static const char *lookup(DzSlice item);

  DzExpression *item = nullptr;
};

class DzQuit : public DzStatement {
public:
  ~DzQuit() override;
  // The exit status is optional: a text that is no expression is left for
  // the next statement.
  DzParseStatus parse(DzScanner &sp) override;
  // "shutDownRequest" (a handler that does not pass refuses), "shutDown",
  // the exit status, then every handler and the run loop end.
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *status = nullptr;
};

class DzWait : public DzStatement {
public:
  ~DzWait() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  uint16_t form = 2;              // 2 for, 5 until, 6 while; others as read
  DzExpression *value = nullptr;  // none: wait with messages
  DzDelayUnit unit = DU_TICKS;
  uint8_t messages = 0;
};

class DzChoose : public DzStatement {
public:
  ~DzChoose() override;
  // A tool word ("browse", "spray can" ...) or a tool expression; an
  // optional "tool" may stand before the expression and after either.
  DzParseStatus parse(DzScanner &sp) override;
  // Makes the tool current: by number, or by the first three letters of
  // the expression's text (error 61 otherwise).
  DzExecStatus exec(DzValueHolder &ep) override;

  uint16_t tool = 0;                   // names-table index; 0 with tool
  DzExpression *expression = nullptr;  // none when a tool word was given
};

class DzReset : public DzStatement {
public:
  DzParseStatus parse(DzScanner &sp) override;
  // cursors, paint, printing or a template object back to its defaults.
  DzExecStatus exec(DzValueHolder &ep) override;

  uint16_t what = 0;  // the which of the reset word (1 cursors ... 15)
};

class DzEdit : public DzStatement {
public:
  ~DzEdit() override;
  DzParseStatus parse(DzScanner &sp) override;
  // Sends "editScript" to the target.
  DzExecStatus exec(DzValueHolder &ep) override;

  DzChunk *target = nullptr;
};

// "on", "function", "getprop" or "setprop" where a statement belongs:
// the parse always fails, so the enclosing list records its error.
class DzHandlerKeyword : public DzStatement {
public:
  DzParseStatus parse(DzScanner &sp) override;
};

#endif
