# Stack files: n card records (an id, a name, flags, a rectangle and two
# custom properties) made in memory, written to a file as a stack file
# holds them (a tag, the id, a counted name, flags, the rectangle, the
# properties) and read back into records kept in memory. The old records
# live until the new ones are made, as a stack deleted by a handler lives
# until the handler ends.
import struct
import sys


def makecards(n):
    return [(1001 + i, "card number %d" % i, 0x940, (0, 0, 256, 256),
             {"cindex": str(i), "clabel": "label %d" % i})
            for i in range(1, n + 1)]


def writecards(path, cards):
    with open(path, "wb") as f:
        for ident, name, flags, rect, props in cards:
            name = name.encode()
            rec = [struct.pack(">BIH", 4, ident, len(name) + 1), name,
                   b"\0", struct.pack(">I4HI", flags, *rect, len(props))]
            for key, value in props.items():
                key = key.encode()
                value = value.encode()
                rec.append(struct.pack(">B", len(key) + 1) + key + b"\0" +
                           struct.pack(">H", len(value)) + value)
            f.write(b"".join(rec))


def readcards(path):
    with open(path, "rb") as f:
        data = f.read()
    cards = []
    at = 0
    while at < len(data):
        tag, ident, length = struct.unpack_from(">BIH", data, at)
        at += 7
        name = data[at:at + length - 1].decode()
        at += length
        flags, x, y, w, h, nprops = struct.unpack_from(">I4HI", data, at)
        at += 16
        props = {}
        for _ in range(nprops):
            klen = data[at]
            key = data[at + 1:at + klen].decode()
            at += klen + 1
            (vlen,) = struct.unpack_from(">H", data, at)
            props[key] = data[at + 2:at + 2 + vlen].decode()
            at += 2 + vlen
        cards.append((ident, name, flags, (x, y, w, h), props))
    return cards


def main(n):
    path = "/tmp/py_stackfile_%d.bin" % n
    cards = makecards(n)
    writecards(path, cards)
    cards = readcards(path)
    print(len(cards))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 10000)
