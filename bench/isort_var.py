import sys


def main(n):
    seed = 12345
    a = []
    for i in range(n):
        seed = (seed * 16807) % 2147483647
        a.append(seed % 100000)
    # each item read into a variable, compared and written back one on
    for i in range(1, n):
        v = a[i]
        j = i - 1
        while j >= 0:
            w = a[j]
            if w <= v:
                break
            a[j + 1] = w
            j -= 1
        a[j + 1] = v
    print(a[0], a[n // 2 - 1], a[n - 1])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 3000)
