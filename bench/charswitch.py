import sys


def main(n):
    t = ('word 123 "a quoted, string" x9 + 45.6;\n') * (n // 40)
    letters = "abcdefghijklmnopqrstuvwxyz"
    digits = "0123456789"
    words = numbers = other = 0
    state = "space"
    for c in t:
        if c in letters:
            if state != "word":
                words += 1
            state = "word"
        elif c in digits:
            if state == "space":
                numbers += 1
                state = "number"
        else:
            state = "space"
            other += 1
    print(words, numbers, other)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 2000000)
