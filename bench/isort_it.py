import sys


def main(n):
    seed = 54321
    items = []
    for i in range(n):
        seed = (seed * 16807) % 2147483647
        items.append(str(seed % 1000000))
    # the text is split once: each item read into a variable, compared and
    # written back one on
    a = ",".join(items).split(",")
    for i in range(1, n):
        v = a[i]
        j = i - 1
        while j >= 0:
            w = a[j]
            if float(w) <= float(v):
                break
            a[j + 1] = w
            j -= 1
        a[j + 1] = v
    print(a[0], a[n // 2 - 1], a[n - 1])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 3000)
