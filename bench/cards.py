import sys


def main(n):
    # a stack: cards in order, each a dict of custom properties; a new
    # card goes in after the current one and becomes current
    cards = [{}]
    current = 0
    for i in range(1, n + 1):
        cards.insert(current + 1, {})
        current += 1
        cards[current]["uNum"] = i
    s = 0
    for i in range(1, n + 1):
        current = i - 1
        s += cards[current].get("uNum", 0)
    print(len(cards), s, current + 1)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 20000)
