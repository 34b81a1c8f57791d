# The twin of bench/memory_cards.dz: n cards as dictionaries, each with an
# id, a name and its controls: a field (a dictionary too) with its id,
# name, rectangle and text as a list of lines.
import sys


def main(n):
    cards = []
    for i in range(1, n + 1):
        field = {"id": 1003 + 2 * i, "name": "f", "rect": (0, 0, 100, 100),
                 "text": ["words on card %d of the stack" % i]}
        cards.append({"id": 1002 + 2 * i, "name": "", "controls": [field]})
    print("cards %d %s" % (len(cards), cards[-1]["controls"][0]["text"][0]))
    return cards


kept = main(int(sys.argv[1]) if len(sys.argv) > 1 else 10000)
