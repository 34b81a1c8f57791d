# Delayed messages: n timer callbacks spread over 100 milliseconds, all delivered.
import asyncio
import sys


def main(n):
    loop = asyncio.new_event_loop()
    count = 0
    done = loop.create_future()

    def tick():
        nonlocal count
        count += 1
        if count == n:
            done.set_result(None)

    for i in range(1, n + 1):
        loop.call_later((i % 100) / 1000, tick)
    loop.run_until_complete(done)
    print(count)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 10000)
