import sys


def main(n):
    t = ('word 123 "a quoted, string" x9 + 45.6;\n') * (n // 40)
    words = numbers = strings = 0
    state = "space"
    for c in t:
        if state == "string":
            if c == '"':
                state = "space"
        elif state == "word":
            k = ord(c)
            if not ((97 <= k <= 122) or (48 <= k <= 57)):
                state = "space"
        elif state == "number":
            if "0123456789.".find(c) < 0:
                state = "space"
        elif c == '"':
            state = "string"
            strings += 1
        elif "0" <= c <= "9":
            state = "number"
            numbers += 1
        elif "a" <= c <= "z":
            state = "word"
            words += 1
    print(words, numbers, strings)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 2000000)
