import sys


def main(n):
    t = ""
    for i in range(n):
        t += "ab"
    kept = []
    for c in t:
        if c != "b":
            kept.append(c)
    t = "".join(kept)
    print(len(t), t[-1])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 200000)
