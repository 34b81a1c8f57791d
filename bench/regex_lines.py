import re
import sys


def main(n):
    t = ""
    x = 1
    for i in range(1, n + 1):
        x = x * 48271 % 2147483647
        t += "2024-%d-%d user%d GET /item/%d 200\n" % (x % 12 + 1, x % 28 + 1, x % 500, i)
    months = 0
    users = 0
    for l in t.split("\n"):
        m = re.search(r"^\d+-(\d+)-\d+ user(\d+)", l)
        if m:
            months += int(m.group(1))
            users += int(m.group(2))
    masked = re.sub(r"[0-9]+", "#", t)
    print(months, users, len(masked))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
