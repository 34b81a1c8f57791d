import sys


def main(n):
    seed = 12345
    v = ""
    for i in range(n):
        seed = (seed * 16807) % 2147483647
        v += "w%d " % (seed % 100000)
    # the text is split once: words read by negative index from the list
    words = v.split()
    c = 0
    for i in range(-1, -n - 1, -1):
        c += len(words[i])
    print(c, words[0])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 40000)
