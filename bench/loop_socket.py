# An empty loop while a listening socket is open.
import socket
import sys


def main(n):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen()
    i = 1
    while i <= n:
        i += 1
    server.close()
    print(i - 1)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 3000000)
