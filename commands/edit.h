// The editing commands: copy, cut and paste of objects through the
// clipboard (or copies straight into another stack, card or group),
// select, undo and redo.
#ifndef DZ_COMMANDS_EDIT_H
#define DZ_COMMANDS_EDIT_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzChunk;
class DzVariableRef;

// copy [chunk [and chunk ...]] [to destination]
class DzCopy : public DzStatement {
public:
  ~DzCopy() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExecStatus copyto(DzValueHolder &ep);

  DzChunk *targets = nullptr;
  DzChunk *destination = nullptr;
  DzVariableRef *it = nullptr;
};

// cut [chunk [and chunk ...]]
class DzCut : public DzStatement {
public:
  ~DzCut() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *targets = nullptr;
};

// paste
class DzPaste : public DzStatement {
public:
  ~DzPaste() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzVariableRef *it = nullptr;
};

// select [the] empty; select [the] [preposition] [text] [of] chunks
class DzSelect : public DzStatement {
public:
  ~DzSelect() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  uint16_t where = 3;  // preposition code; 3 (at): the chunk itself
  bool textonly = false;
  DzChunk *targets = nullptr;
};

// undo: every record of the undo list; redo: nothing.
class DzUndo : public DzStatement {
public:
  DzExecStatus exec(DzValueHolder &ep) override;
};
class DzRedo : public DzStatement {
public:
  DzExecStatus exec(DzValueHolder &ep) override;
};
// define and undefine: a word (not a keyword) of or on an object; they
// parse and do nothing.
class DzDefinition : public DzStatement {
public:
  ~DzDefinition() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override { return ES_NORMAL; }

private:
  DzChunk *target = nullptr;  // owned
};
class DzDefine : public DzDefinition {};
class DzUndefine : public DzDefinition {};

extern const DzStatementTable Dzeditstatements;

#endif
