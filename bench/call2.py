import sys


def addtwo(a, b):
    return a + b


def main(n):
    s = 0
    for i in range(1, n + 1):
        s = addtwo(s, 1)
    print(s)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
