import sys

total = 0


def bump(a, b):
    global total
    total += a + b


def main(n):
    global total
    total = 0
    for i in range(1, n + 1):
        bump(i, 1)
    print(total)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
