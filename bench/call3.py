import sys


def addthree(a, b, c):
    return a + b + c


def main(n):
    s = 0
    for i in range(1, n + 1):
        s = addthree(s, 1, 2)
    print(s)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 3000000)
