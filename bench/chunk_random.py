import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "a%d,b c d,%d e\n" % (i, i)
    c = 0
    lines = t.split("\n")
    for i in range(1, n + 1):
        line = lines[i - 1]
        c += len(line.split(",")[1])
        c += len(line.split()[2])
    print(c)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 10000)
