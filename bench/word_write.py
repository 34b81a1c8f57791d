import sys


def main(n):
    v = "w " * n
    # the text is split once: words replaced by index in the list, and
    # joined once at the end
    words = v.split()
    for i in range(n):
        words[i] = str((i + 1) * 7)
    for i in range(n):
        words[i] += "-x"
    v = " ".join(words) + " "
    print(len(words), words[n - 1], len(v))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 40000)
