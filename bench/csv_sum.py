import sys


def fmt(x):
    return str(int(x)) if x == int(x) else repr(x)


def main(n):
    parts = []
    for i in range(1, n + 1):
        parts.append("%d,item%d,%d,%s\n" % (i, i, i % 17, fmt((i % 100) / 4)))
    t = "".join(parts)
    total = 0.0
    sevens = 0
    for r in t.splitlines():
        f = r.split(",")
        total += float(f[2]) * float(f[3])
        if "7" in f[1]:
            sevens += 1
    print(fmt(total), sevens)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 300000)
