import sys


def main(n):
    x = 1
    lines = []
    for _ in range(n):
        x = x * 48271 % 2147483647
        lines.append("Key%d %d" % (x, x % 977))
    lines.sort(key=str.lower)
    print(lines[0], lines[n - 1])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
