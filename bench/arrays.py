import sys


def main(n):
    a = {}
    for i in range(1, n + 1):
        a["k" + str(i)] = i
    s = 0
    for i in range(1, n + 1):
        s += a["k" + str(i)]
    print(s)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
