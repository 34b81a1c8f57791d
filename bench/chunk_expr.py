import sys
import time

# Twin of chunk_expr.dz: the lines of a text read by 20,000 scattered
# numbers (the same MINSTD sequence), the index taken five ways as the
# script does: plain, a sum, a built-in function (abs), a built-in list
# function (max) and a call of a function of the script's own ("range",
# run only when named: three lines from there). Python
# holds the lines as a list (split once, before the clock starts for each
# way, as the script's text is there already). Prints the sum, after the milliseconds of each way when
# the third argument is "times"; the fourth: the ways to run.


def same(k):
    return k


def main(n, times, ways):
    t = "".join("line %d\n" % i for i in range(1, n + 1))
    lines = t.split("\n")
    c = 0
    report = ""
    for way in ways:
        x = 1
        started = time.process_time()
        for _ in range(20000):
            x = x * 48271 % 2147483647
            k = x % n + 1
            if way == "plain":
                c += len(lines[k - 1])
            elif way == "sum":
                c += len(lines[(k - 1 + 1) - 1])
            elif way == "function":
                c += len(lines[abs(k) - 1])
            elif way == "list":
                c += len(lines[max(k, 1) - 1])
            elif way == "range":
                c += len("\n".join(lines[same(k) - 1:same(k) + 2]))
            else:
                c += len(lines[same(k) - 1])
        ms = round((time.process_time() - started) * 1000)
        report += "%s: %d " % (way, ms)
    print(report + str(c) if times else c)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 100000,
     len(sys.argv) > 3 and sys.argv[3] == "times",
     sys.argv[4].split(",") if len(sys.argv) > 4 else
     ["plain", "sum", "function", "list", "handler"])
