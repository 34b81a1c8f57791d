import re
import sys


def main(n):
    cards = ["words on card %d of the stack" % i for i in range(1, n + 1)]
    words = cards[-1].split(" ")
    words[1] = "needle"
    cards[-1] = " ".join(words)
    pattern = re.compile(r"(?<![\w])needle(?![\w])", re.I)
    for number, text in enumerate(cards, 1):
        m = pattern.search(text)
        if m:
            print("found %d %s char %d to %d of field 1"
                  % (number, m.group(0), m.start() + 1, m.end()))
            break


main(int(sys.argv[1]) if len(sys.argv) > 1 else 10000)
