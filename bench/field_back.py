# The twin of bench/field_back.dz: the words of a text kept in a list read
# and replaced by a number counted from the end, then the text's pieces
# between commas read by number.
import sys


def main(n):
    t = "".join("w%d%s" % (i, "\n" if i % 10 == 0 else " ")
                for i in range(1, n + 1))
    words = t.split()
    c = 0
    for i in range(1, n + 1):
        c += len(words[-i])
    for i in range(1, n + 1):
        words[-i] = "v%d" % i
    r = "%s %s" % (words[0], words[-1])
    # the pieces past the last read empty
    lines = t.replace(" ", ",").split(",")
    for i in range(n):
        c += len(lines[i]) if i < len(lines) else 0
    print(c, r, lines[n - 1] if n <= len(lines) else "")


main(int(sys.argv[1]) if len(sys.argv) > 1 else 20000)
