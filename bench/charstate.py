import sys


def main(n):
    t = ('word 123 "a quoted, string" x9 + 45.6;\n') * (n // 40)
    words = numbers = strings = 0
    state = "space"
    for i in range(len(t)):
        c = t[i]
        if state == "string":
            if c == '"':
                state = "space"
        elif state == "word":
            if c not in "abcdefghijklmnopqrstuvwxyz0123456789":
                state = "space"
        elif state == "number":
            if c not in "0123456789.":
                state = "space"
        else:
            if c == '"':
                state = "string"
                strings += 1
            elif c in "0123456789":
                state = "number"
                numbers += 1
            elif c in "abcdefghijklmnopqrstuvwxyz":
                state = "word"
                words += 1
    print(words, numbers, strings)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 2000000)
