import sys
import time


def main(n):
    total = 0
    for i in range(1, n + 1):
        s = int(time.mktime((1970, 1, i * 40, 12, 0, 0, 0, 0, -1)))
        total += s
        total += time.localtime(s).tm_mday
    print(total)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 20000)
