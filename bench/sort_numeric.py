import sys


def num(x):
    return ("%.6f" % x).rstrip("0").rstrip(".")


def main(n):
    t = ""
    u = ""
    x = 1
    for _ in range(n):
        x = x * 48271 % 2147483647
        t += "%d," % (x % 1000000)
        u += num((x % 100000) / 100) + "\n"
    items = sorted(t[:-1].split(","), key=float)
    lines = sorted(u[:-1].split("\n"), key=float, reverse=True)
    t = ",".join(items)
    u = "\n".join(lines)
    print(items[0], items[n - 1], items[n // 2 - 1], lines[0], lines[n - 1])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 200000)
