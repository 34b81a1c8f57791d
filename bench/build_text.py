import sys


def main(n):
    t = ""
    for i in range(n):
        t += "abcdefghij"
    print(len(t))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
