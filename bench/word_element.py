import sys


def main(n):
    seed = 12345
    words, items = "", ""
    for i in range(n):
        seed = (seed * 16807) % 2147483647
        words += "w%d " % (seed % 100000)
        items += "%d," % (seed % 1000)
    a = {"words": words, "items": items}
    # each text is split once: the words and items read from the lists
    words = a["words"].split()
    items = a["items"].split(",")
    c = 0
    for i in range(n):
        c += len(words[i])
    for i in range(n - 1, -1, -1):
        c += len(words[i])
    for i in range(n):
        c += int(items[i])
    print(c, words[0])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 40000)
