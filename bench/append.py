import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "line %d of the appended text\n" % i
    print(len(t))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
