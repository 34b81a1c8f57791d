/*
 * Registers the group control kind by handing the call to group_register.
 */
#include "objects/registration.h"

#include "objects/group.h"

void objects_register() { group_register(); }
