import sys


def fibo(k):
    if k < 2:
        return k
    a = fibo(k - 1)
    b = fibo(k - 2)
    return a + b


print(fibo(int(sys.argv[1]) if len(sys.argv) > 1 else 27))
