import sys


def main(n):
    s = "the QUICK brown fox JUMPS over a lazy dog"
    t = ""
    for _ in range(n // 9):
        t += s + "\n"
    out = ""
    for w in t.split():
        out += w[0].upper() + w[1:].lower() + " "
    up = t.upper()
    low = t.lower()
    print(len(out), " ".join(out.split()[:4]), up[:9], low[:9])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 300000)
