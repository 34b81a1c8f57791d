// The message commands: send and call (at once, after a delay, or to
// another program), cancel of a delayed message, insert and remove of
// front and back scripts (and remove of a background from a card), and
// start / stop with their using forms (library, release) that add stacks to
// or take them from the stacks in use.
#ifndef DZ_COMMANDS_MESSAGES_H
#define DZ_COMMANDS_MESSAGES_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;
class DzExpression;
class DzHandler;
class DzObject;
class DzStack;

// Errors of the message commands.
enum : uint16_t {
  PE_CANCEL_ID = 30,
  PE_INSERT_OBJECT = 198,
  PE_INSERT_INTO = 199,
  PE_INSERT_WHERE = 200,
  PE_INSERT_SCRIPT = 201,
  PE_REMOVE_OBJECT = 315,
  PE_REMOVE_FROM = 316,
  PE_REMOVE_WHERE = 317,
  PE_SEND_MESSAGE = 369,
  PE_SEND_EVENT_TYPE = 370,
  PE_SEND_TARGET = 371,
  PE_START_OBJECT = 388,  // also stop using
  PE_START_WORD = 389,
  PE_START_NO_WORD = 390,
  PE_STOP_OBJECT = 401,
  PE_STOP_WORD = 402,
  PE_STOP_NO_WORD = 403,
  EE_CANCEL_ID = 58,
  EE_INSERT_OBJECT = 265,
  EE_REMOVE_OBJECT = 483,
  EE_REMOVE_NOT_GROUP = 484,
  EE_REMOVE_NOT_CARD = 485,
  EE_SEND_MESSAGE = 529,  // token: the message name when it failed
  EE_SEND_DELAY = 530,
  EE_SEND_PROGRAM = 531,
  EE_SEND_TARGET = 532,
  EE_SEND_SECURE = 533,
  EE_START_OBJECT = 568,
  EE_START_CANT_MODIFY = 569,
  EE_START_WRONG_TYPE = 570,
  EE_STOP_OBJECT = 575,
  EE_STOP_NOT_GROUP = 576,
};

// Forms of start and stop (the start/stop word table).
enum DzStartForm : uint8_t {
  SF_UNDEFINED = 0,
  SF_DRAG = 1,
  SF_EDITING = 2,
  SF_MOVING = 3,
  SF_PLAYER = 4,
  SF_PLAYING = 5,
  SF_RECORDING = 6,
  SF_USING = 7,
};

// send and call: changedefault is the only difference between them.
class DzMessage : public DzStatement {
public:
  explicit DzMessage(bool send) : changedefault(send) {}
  ~DzMessage() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzHandler *handler = nullptr;       // parameters are evaluated in it
  DzExpression *message = nullptr;    // name and optional parameter text
  DzExpression *eventtype = nullptr;  // program form: class and id
  DzChunk *target = nullptr;          // none: the running object
  DzExpression *delay = nullptr;      // the delay, or the program's name
  DzDelayUnit units = DU_TICKS;
  bool toprogram = false;
  bool waitreply = true;
  bool changedefault;

private:
  DzExecStatus exectoprogram(DzValueHolder &ep);
};

class DzSend : public DzMessage {
public:
  DzSend() : DzMessage(true) {}
};

class DzCall : public DzMessage {
public:
  DzCall() : DzMessage(false) {}
};

class DzCancel : public DzStatement {
public:
  ~DzCancel() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzExpression *id = nullptr;
};

class DzInsert : public DzStatement {
public:
  ~DzInsert() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzChunk *target = nullptr;
  uint16_t where = 0;  // 0 back, 1 front
};

class DzRemove : public DzStatement {
public:
  ~DzRemove() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzChunk *target = nullptr;
  DzChunk *card = nullptr;
  bool scriptform = false;
  bool allform = false;
  uint16_t where = 0;  // 0 back, 1 front
};

class DzStart : public DzStatement {
public:
  ~DzStart() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzChunk *target = nullptr;
  DzExpression *stackname = nullptr;
  uint8_t form = SF_UNDEFINED;
};

// "library": start using, with the form preset.
class DzLibrary : public DzStart {
public:
  DzLibrary() { form = SF_USING; }
};

class DzStop : public DzStatement {
public:
  ~DzStop() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;
  DzChunk *target = nullptr;
  DzExpression *stackname = nullptr;
  uint8_t form = SF_UNDEFINED;
};

// Installs the result service through which platform and queue code sets
// the result (sys_setresult: a delayed send's id).
void messages_reset_globals();

// The node classes of the message commands, for the statement factory.
extern const DzStatementTable Dzmessagestatements;

#endif
