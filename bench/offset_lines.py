import sys


def main(n):
    m = 5000
    t = "".join("w%d,x%d y\n" % (i, i) for i in range(1, m + 1))
    s = 0
    for i in range(1, n + 1):
        k = (i * 7919) % m + 1
        s += t.find("w%d," % k) + 1
    # the lines split once, each found by its index in the list
    lines = t.split("\n")
    for i in range(1, n + 1):
        k = (i * 7919) % m + 1
        s += lines.index("w%d,x%d y" % (k, k)) + 1
    print(s)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 20000)
