import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "a,%d,c\n" % i
    lines = [s.split(",") for s in t.split("\n")[:-1]]
    for items in lines:
        items[1] = str(int(items[1]) * 2)
    for i in range(n, 0, -1):
        if i % 2 == 0:
            del lines[i - 1][0]
    t = "".join(",".join(items) + "\n" for items in lines)
    print(",".join(lines[n - 1]), ",".join(lines[n - 2]), len(t))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
