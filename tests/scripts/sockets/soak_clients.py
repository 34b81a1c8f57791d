# Drives an echo server with many clients at once, each sending its lines
# in pieces while it reads the echoes, and with rude clients meanwhile
# (garbage, a half-close, a reset mid-line, one that goes quiet mid-line).
# Prints what a run must show; "stop" ends the server at the end.
#   python3 soak_clients.py PORT CLIENTS LINES
import asyncio, socket, struct, sys, time

port, clients, lines = (int(a) for a in sys.argv[1:4])

async def connect():
    for _ in range(200):
        try:
            return await asyncio.open_connection("127.0.0.1", port)
        except OSError:
            await asyncio.sleep(0.05)
    raise SystemExit("no server")

async def echo(n):
    r, w = await connect()
    payload = [b"client %d line %d %s\n" % (n, i, b"x" * (i % 23)) for i in range(lines)]
    async def send():
        for i in range(0, lines, 37):
            w.write(b"".join(payload[i:i + 37]))
            await w.drain()
    sender = asyncio.create_task(send())
    lost = 0
    for i in range(lines):
        if await r.readline() != payload[i]:
            lost = lines - i
            break
    await sender
    w.close()
    return lost

async def rude(kind):
    r, w = await connect()
    if kind == "garbage":
        w.write(bytes(range(256)) * 64)
        await w.drain()
        w.close()
    elif kind == "half-close":
        w.write(b"half a li")
        await w.drain()
        w.write_eof()
        await r.read()
        w.close()
    elif kind == "reset":
        w.write(b"cut mid-")
        await w.drain()
        s = w.get_extra_info("socket")
        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        w.transport.abort()
    elif kind == "quiet":
        w.write(b"never ends")
        await w.drain()
        return w  # left open until the end

async def main():
    start = time.time()
    tasks = []
    for n in range(clients):
        tasks.append(asyncio.create_task(echo(n)))
        if n % 50 == 49:
            await asyncio.sleep(0.05)  # connections come in waves
    quiet = await rude("quiet")
    for kind in ("garbage", "half-close", "reset"):
        await rude(kind)
    lost = await asyncio.gather(*tasks)
    took = time.time() - start
    print("clients:", clients, "lines each:", lines, "lost:", sum(lost))
    print("after the rude ones:", await echo(clients) == 0)
    quiet.close()
    r, w = await connect()
    w.write(b"stop\n")
    await w.drain()
    await r.read()
    w.close()
    print("%.0f lines/s" % (clients * lines / took), file=sys.stderr)

asyncio.run(main())
