import sys


# A str cannot grow at its front without a copy of the whole: the pieces
# are gathered and joined in reverse, as a Python programmer would.
def main(n):
    t = "abcdefghij" * (n // 10)
    r = []
    for i in range(n):
        r.append(t[i])
    r = "".join(reversed(r))
    print(len(r), r[:12])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000000)
