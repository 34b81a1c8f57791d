import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "line %d\n" % i
    lines = t.split("\n")
    x = 1
    c = 0
    for k in range(n):
        x = x * 48271 % 2147483647
        c += len(lines[x % n])
    print(c)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
