import sys


def main(n):
    c = 0
    for i in range(1, n + 1):
        r = '"' + "name" + str(i) + '"' + "," + str(i * 2) + "," + "x" + str(i % 7) + "," + "end"
        c += len(r)
    t = ""
    for i in range(1, n + 1):
        # t = t + a + b copies t each time in Python: += is its idiom
        t += "piece" + str(i % 10) + " "
    print(c, len(t), t[-8:])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 200000)
