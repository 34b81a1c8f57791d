import sys


def main(n):
    seed = 12345
    v = ""
    for i in range(n):
        seed = (seed * 16807) % 2147483647
        v += "w%d " % (seed % 100000)
    # the text is split once: the count, the last word and a two-word
    # range read from the list on every turn
    words = v.split()
    c = 0
    i = 1
    while i <= len(words):
        c += len(" ".join(words[i - 1 : i + 1]))
        c += len(words[-1])
        i += 1
    print(c, words[0])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 40000)
