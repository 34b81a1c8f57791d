import sys


def main(n):
    c = 0
    for i in range(1, n + 1):
        x = "%.6f" % (i / 7)
        x = x.rstrip("0").rstrip(".")
        c += len(x)
    print(c)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 300000)
