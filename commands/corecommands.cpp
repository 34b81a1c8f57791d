/*
 * Binds the command codes of the core language to the classes that implement them. Each row pairs
 * a C_ code with an instance of factory_makestatement for one statement class, and the table at
 * the end hands the rows and their count to the statement factory.
 */
#include "commands/corecommands.h"

#include "commands/arithmetic.h"
#include "commands/control.h"
#include "commands/declarations.h"
#include "commands/repeat.h"
#include "commands/session.h"
#include "commands/valuestatements.h"
#include "interpreter/keywords.h"

// A new core command needs its row here and the header of its class above. The array is static, so
// other files reach it only through Dzcorecommands.
static const DzStatementRow corerows[] = {
    {C_ADD, factory_makestatement<DzAdd>},
    {C_BREAK, factory_makestatement<DzBreak>},
    {C_CHOOSE, factory_makestatement<DzChoose>},
    {C_COMBINE, factory_makestatement<DzCombine>},
    {C_CONSTANT, factory_makestatement<DzConstantStatement>},
    {C_DEBUGDO, factory_makestatement<DzDebugDo>},
    {C_DIVIDE, factory_makestatement<DzDivide>},
    {C_DO, factory_makestatement<DzDo>},
    {C_DOMENU, factory_makestatement<DzDoMenu>},
    {C_EDIT, factory_makestatement<DzEdit>},
    {C_EXIT, factory_makestatement<DzExit>},
    {C_GET, factory_makestatement<DzGet>},
    {C_GLOBAL, factory_makestatement<DzGlobal>},
    {C_IF, factory_makestatement<DzIf>},
    {C_INTERSECT, factory_makestatement<DzIntersect>},
    {C_LOCAL, factory_makestatement<DzLocal>},
    {C_MULTIPLY, factory_makestatement<DzMultiply>},
    {C_NEXT, factory_makestatement<DzNext>},
    {C_PASS, factory_makestatement<DzPass>},
    {C_PUT, factory_makestatement<DzPut>},
    {C_QUIT, factory_makestatement<DzQuit>},
    {C_REPEAT, factory_makestatement<DzRepeat>},
    {C_RESET, factory_makestatement<DzReset>},
    {C_RETURN, factory_makestatement<DzReturn>},
    {C_HANDLER, factory_makestatement<DzHandlerKeyword>},
    {C_SET, factory_makestatement<DzSet>},
    {C_SPLIT, factory_makestatement<DzSplit>},
    {C_SUBTRACT, factory_makestatement<DzSubtract>},
    {C_SWITCH, factory_makestatement<DzSwitch>},
    {C_THROW, factory_makestatement<DzThrow>},
    {C_TRY, factory_makestatement<DzTry>},
    {C_UNION, factory_makestatement<DzUnion>},
    {C_WAIT, factory_makestatement<DzWait>},
};

// The count follows from the array's size, so added rows are included by themselves. The extern
// declaration in the header gives this const object external linkage.
const DzStatementTable Dzcorecommands = {corerows, sizeof(corerows) /
                                                       sizeof(corerows[0])};
