import sys


def main(n):
    b = "abcdefghi " * 10000
    t = ""
    for k in range(n // 10000):
        t += b
    for k in range(n % 10000):
        t += "abcdefghi "
    t += "needle"
    c = 0
    for k in range(20):
        c += t.find("needle") + 1
    t = t.replace("def", "XYZW")
    print(c, len(t))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 5000000)
