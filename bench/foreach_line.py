import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "line number %d\n" % i
    c = 0
    for l in t.splitlines():
        c += 1
    print(c)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
