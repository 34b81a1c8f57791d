#include "objects/group.h"

#include "objects/nametable.h"
#include "objects/stack.h"

DZ_GLOBALS_DEFINE(group, DZ_GROUP_GLOBALS, nullptr)

DzGroup::DzGroup() { flags |= F_GROUP_NOT_BACKGROUND | F_TRAVERSAL_ON; }

DzGroup::DzGroup(const DzGroup &src) : DzObject(src) {}

DzGroup::~DzGroup() {
  while (opened != 0)
    close();
}

uint16_t DzGroup::gettype() const { return 45; }

const char *DzGroup::gettypestring() const { return "group"; }

DzStack *DzGroup::getstack() {
  return parent != nullptr ? parent->getstack() : Dzdefaultstack;
}

void DzGroup::newmessage() {
  message("newGroup");
  message(nt_message(MN_NEW_BACKGROUND));
}
