import sys


def main(n):
    a = {}
    x = 1
    for _ in range(n):
        x = x * 48271 % 2147483647
        k = "id%d" % (x % (n // 2))
        a[k] = a.get(k, 0) + 1
    k = "\n".join(a.keys())
    lines = sorted(k.split("\n"))
    s = 0
    for l in lines:
        s += a[l]
    print(len(lines), lines[0], lines[-1], s)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 300000)
