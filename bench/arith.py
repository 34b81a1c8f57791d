import sys


def main(n):
    s = 0
    for i in range(1, n + 1):
        s += i
        t = s * 2 / 3
    print(s)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
