import sys


def main(n):
    s = "attack at dawn by the north gate "
    t = s * (n // 33)
    total = 0
    out = []
    for c in t:
        k = ord(c)
        total += k
        if 97 <= k <= 122:
            out.append(chr((k - 84) % 26 + 97))
        else:
            out.append(c)
    out = "".join(out)
    print(total, len(out), out[:14])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
