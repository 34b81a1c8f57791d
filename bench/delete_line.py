import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "line %d\n" % i
    lines = t.split("\n")[:-1]
    lines = [s for s in lines if int(s.split()[1]) % 3 != 0]
    lines = [s for s in lines if int(s.split()[1]) % 7 != 0]
    t = "\n".join(lines) + "\n"
    print(len(lines), lines[999])


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000)
