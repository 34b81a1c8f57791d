import sys


def main(n):
    a = {}
    for i in range(1, n + 1):
        a["k%d" % (i * 2)] = i
    c = 0
    # the lines of the keys, case folded for the test that ignores case
    folded = {k.lower() for k in a}
    for i in range(1, n + 1):
        if ("k%d" % i) in a:
            c += 1
        if ("k%d" % i) not in a:
            c += 1
        if ("K%d" % i).lower() in folded:
            c += 1
    print(c)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 20000)
