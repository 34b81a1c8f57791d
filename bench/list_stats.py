import sys


def main(n):
    t = ""
    x = 1
    for _ in range(n):
        x = x * 48271 % 2147483647
        t += "%d," % (x % 10000)
    t = t[:-1]
    total = 0
    for _ in range(10):
        v = [float(s) for s in t.split(",")]
        avg = sum(v) / len(v)
        total += max(v) - min(v) + sum(v) + int(avg + 0.5)
    u = t.replace(",", "\n")
    big = 0
    for l in u.split("\n"):
        if float(l) > 5000:
            big += 1
    print("%d %d" % (total, big))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
