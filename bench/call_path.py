# The function lives in a module of its own (the stack's script, or a
# library stack's for bench/call_library.dz), called from a method of the
# caller's class (the button's script).
import sys
import types

library = types.ModuleType("library")
exec("def addtwo(a, b):\n    return a + b\n", library.__dict__)


class Caller:
    def run(self, n):
        s = 0
        for i in range(1, n + 1):
            s = library.addtwo(s, 1)
        print(s)


Caller().run(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
