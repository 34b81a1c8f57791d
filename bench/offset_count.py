import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        if i % 3 == 0:
            t += "the fox ran past the den\n"
        else:
            t += "a dog sat by the door\n"
    c = 0
    p = 0
    last = 0
    while True:
        o = t.find("fox", p)
        if o < 0:
            break
        p = o + 1
        last = p
        c += 1
    lines = t.split("\n")
    d = 0
    q = 0
    for _ in range(2000):
        o = next((j for j in range(q, len(lines)) if "den" in lines[j]), None)
        if o is None:
            break
        q = o + 1
        d += 1
    print(c, last, d, q)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 200000)
