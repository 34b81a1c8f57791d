import sys


def main(n):
    # the field's text as a list of lines, the last one empty as after the
    # final line break
    lines = []
    for i in range(1, n + 1):
        lines.append("row %d,%d" % (i, i * 2))
    lines.append("")
    c = 0
    for i in range(n):
        c += len(lines[i])
    for i in range(0, n, 10):
        lines[i] = "new %d,%d" % (i + 1, i + 1)
    for i in range(1, n // 4 + 1):
        # the last word: of the last line holding one
        k = len(lines) - 1
        while not lines[k].split():
            k -= 1
        words = lines[k].split(" ")
        c += len(words[-1])
        words[-1] = "end%d" % i
        lines[k] = " ".join(words)
    for i in range(n // 4):
        c += int(lines[i].split(",")[1])
    for i in range(n // 4):
        del lines[0]
        c += len(lines) - 1
    print(c, lines[0])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 40000)
