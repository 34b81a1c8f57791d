import sys


def main(n):
    c = 0
    for i in range(1, n + 1):
        c += len("%8.3f|%5d|%s" % (i / 7, i, "ab"))
    print(c)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 300000)
