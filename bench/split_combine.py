import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "key%d=%d\n" % (i, i * 7 % 1000)
    a = {}
    for line in t.split("\n"):
        if line:
            k, v = line.split("=", 1)
            a[k] = v
    s = 0
    for v in a.values():
        s += int(v)
    t = "\n".join(k + "=" + v for k, v in a.items())
    c = ""
    for i in range(1, n + 1):
        c += "%d," % (i % 97)
    parts = c.split(",")
    if parts and parts[-1] == "":
        parts.pop()
    b = {i + 1: p for i, p in enumerate(parts)}
    m = 0
    for i in range(1, n + 1):
        m += int(b[i])
    c = ",".join(b[i] for i in range(1, len(b) + 1))
    print(s, m, len(t), len(c))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 200000)
