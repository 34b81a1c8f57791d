import sys
from urllib.parse import quote_plus, unquote_plus


def main(n):
    c = 0
    same = 0
    e = ""
    for i in range(1, n + 1):
        s = "name=Jo Smith %d&path=/home/jo/a b.txt&q=50%% off!" % i
        e = quote_plus(s, safe="*")
        c += len(e)
        if unquote_plus(e) == s:
            same += 1
    print(c, same, e)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
