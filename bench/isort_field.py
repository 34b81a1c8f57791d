import sys


def main(n):
    seed = 12345
    v = ""
    for i in range(n):
        seed = (seed * 16807) % 2147483647
        v += "k%d " % (seed % 100000)
    # the text is split once and joined at the end: words edited in place
    a = v.split()
    for i in range(1, n):
        w = a[i]
        j = i - 1
        while j >= 0 and a[j] > w:
            a[j + 1] = a[j]
            j -= 1
        a[j + 1] = w
    v = " ".join(a)
    a = v.split()
    print(a[0], a[n // 2 - 1], a[n - 1])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 4000)
