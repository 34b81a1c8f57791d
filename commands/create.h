// The create command (also written new): a stack, a card, a background or
// a group from the template objects, a folder, or an alias; and clone,
// which copies an object in place. The new object's long id goes into
// "it". Other controls join as their classes exist.
#ifndef DZ_COMMANDS_CREATE_H
#define DZ_COMMANDS_CREATE_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzObject;
class DzStack;

class DzCreate : public DzStatement {
public:
  ~DzCreate() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzExecStatus createfile(DzValueHolder &ep);
  // The object of the in (or with) clause: a group, or for a stack a
  // stack; false when it is none of these or a group nested too deep.
  bool getcontainer(DzValueHolder &ep, DzObject *&resolved);
  // A main stack, a substack of the stack resolved, or a stack holding a
  // copy of the group resolved; opened, the default stack kept.
  DzExecStatus createstack(DzObject *resolved, DzObject *&made);
  // A card cloned from the template card (a blank one without it).
  DzExecStatus createcard(DzStack *stack, DzObject *&made);
  // A control (or a background) from its kind's template, in the group
  // resolved or on the current card.
  DzExecStatus createcontrol(DzStack *stack, DzObject *resolved,
                             DzObject *&made);
  // Names the object made and puts its long id into "it".
  DzExecStatus finish(DzValueHolder &ep, DzStack *stack, DzObject *made);

  int32_t objtype = 0;  // chunk type of the object made; 0: none
  DzExpression *name = nullptr;
  DzExpression *aliastarget = nullptr;
  DzChunk *container = nullptr;
  DzVariableRef *it = nullptr;
  bool directory = false;
  bool visible = true;
  bool alias = false;
};

// clone object [as name]: a copy beside the object; its long id goes
// into "it".
class DzClone : public DzStatement {
public:
  ~DzClone() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  DzChunk *target = nullptr;
  DzExpression *newname = nullptr;
  DzVariableRef *it = nullptr;
};

extern const DzStatementTable Dzcreatestatements;

#endif
