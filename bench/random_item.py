import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "item%d," % i
    items = t.split(",")
    x = 1
    c = 0
    for k in range(n):
        x = x * 48271 % 2147483647
        c += len(items[x % n])
    print(c)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
