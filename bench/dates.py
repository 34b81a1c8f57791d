import sys
import time


def main(n):
    total = 0
    for i in range(1, n + 1):
        s = i * 86399
        items = time.localtime(s)
        s = int(time.mktime(items))
        total += s
    print(total)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 50000)
