import sys


def main(n):
    t = ""
    x = 1
    for i in range(1, n + 1):
        x = x * 48271 % 2147483647
        t += "w%d" % (x % 5000)
        t += "\n" if i % 10 == 0 else " "
    freq = {}
    for w in t.split():
        freq[w] = freq.get(w, 0) + 1
    print(len(freq), freq["w3271"], len(t))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 800000)
