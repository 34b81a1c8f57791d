import sys


def main(n):
    parts = []
    for i in range(1, n + 1):
        parts.append("w%d,%d" % (i, i % 7))
        parts.append("\n" if i % 4 == 0 else " ")
    t = "".join(parts)
    # the text split once into its units, read by number from the lists
    words = t.split()
    items = t.split(",")
    lines = t.split("\n")
    c = 0
    for i in range(1, n + 1):
        c += len(words[i - 1]) if i <= len(words) else 0
        c += len(items[i - 1]) if i <= len(items) else 0
        if t[i - 1] == " ":
            c += 1
    for i in range(1, n // 4 + 1):
        c += len(lines[i - 1])
    for i in range(n // 10):
        c += len(words) + len(t)
    print(c, len(lines) - (1 if t.endswith("\n") else 0))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 20000)
