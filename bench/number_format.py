import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        x = i / 8
        t += "%.2f\t" % x
        t += "%.2f\n" % (x * 3)
    u = ""
    for i in range(1, n + 1):
        u += "%05d," % (i * 2)
    print(len(t), t.split("\n")[n - 1], len(u), u.split(",")[6])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 200000)
