# The twin of bench/field_chunks.dz: the words and then the items of a
# long text kept in lists, each read and then each replaced in place.
import sys


def main(n):
    t = "".join("w%d%s" % (i, "\n" if i % 2000 == 0 else " ")
                for i in range(1, n + 1))
    words = t.split()
    total = 0
    for i in range(n):
        total += len(words[i])
    for i in range(n):
        words[i] = "v%d" % (i + 1)
    r = "words %d %s %s" % (total, words[0], words[n - 1])
    items = t.replace(" ", ",").split(",")
    m = len(items)
    total = 0
    for i in range(m):
        total += len(items[i])
    for i in range(m):
        w = items[i]
        items[i] = "v" + w[1:]
    text = ",".join(items)
    print(r, "items", m, total, items[0], text.count("\n") + (not text.endswith("\n")), len(text))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 50000)
