import sys


def main(n):
    t = ('Alpha 123 "a quoted, string" x9 + 45.6; end\n') * (n // 50)
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_"
    digits = "0123456789"
    punct = "+-*/;,."
    words = numbers = strings = npunct = 0
    state = "space"
    for c in t:
        if state == "string":
            if c == '"':
                state = "space"
        elif state == "word":
            if c in letters or c in digits:
                continue
            state = "space"
            if c in punct:
                npunct += 1
        elif state == "number":
            if c in digits or c == ".":
                continue
            state = "space"
            if c in punct:
                npunct += 1
        else:
            if c == '"':
                state = "string"
                strings += 1
            elif c in digits:
                state = "number"
                numbers += 1
            elif c in letters:
                state = "word"
                words += 1
            elif c in punct:
                npunct += 1
    print(words, numbers, strings, npunct)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 2000000)
