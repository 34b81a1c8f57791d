import sys


def main(n):
    props = {}
    for i in range(1, n + 1):
        props["k" + str(i)] = i
    s = 0
    for i in range(1, n + 1):
        s += props["k" + str(i)]
    for i in range(1, n + 1):
        props["k" + str(i)] = i * 2
    k = "\n".join(props)
    lines = k.split("\n")
    print(s, len(lines), lines[n - 1], props["k" + str(n)])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
