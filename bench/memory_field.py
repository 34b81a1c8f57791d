# The twin of bench/memory_field.dz: the same text built in a string, and
# its lines kept in a list (the field's counterpart).
import sys


def main(n):
    parts = []
    for i in range(1, n + 1):
        parts.append("line number %d of the text\n" % i)
    t = "".join(parts)[:-1]
    del parts
    lines = t.split("\n")
    print("field %d %d" % (n, len(lines)))
    return t, lines


kept = main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
