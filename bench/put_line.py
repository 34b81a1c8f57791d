import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "x\n"
    lines = t.split("\n")
    for i in range(1, n + 1):
        lines[i - 1] = "line %d" % i
    t = "\n".join(lines)
    print(t.split("\n")[n - 1])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 10000)
