# The command of fib_result.dz returns through the result; a function
# returning its value is the same work here.
import sys


def fibo(k):
    if k < 2:
        return k
    a = fibo(k - 1)
    b = fibo(k - 2)
    return a + b


print(fibo(int(sys.argv[1]) if len(sys.argv) > 1 else 27))
