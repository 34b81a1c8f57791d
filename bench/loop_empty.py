import sys


def main(n):
    i = 1
    while i <= n:
        i += 1
    print(i - 1)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 3000000)
