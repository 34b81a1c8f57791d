# Stack files: n card records (a tag, an id, a counted name, flags and a
# rectangle, as a stack file holds them) written to a file and read back.
import struct
import sys


def main(n):
    path = "/tmp/py_stackfile_%d.bin" % n
    with open(path, "wb") as f:
        for i in range(1, n + 1):
            name = ("card number %d" % i).encode()
            f.write(struct.pack(">BIH", 4, 1001 + i, len(name) + 1) + name +
                    b"\0" + struct.pack(">I4H", 0x940, 0, 0, 256, 256))
    with open(path, "rb") as f:
        data = f.read()
    at = 0
    count = 0
    while at < len(data):
        tag, ident, length = struct.unpack_from(">BIH", data, at)
        at += 7
        name = data[at:at + length - 1]
        at += length
        flags, x, y, w, h = struct.unpack_from(">I4H", data, at)
        at += 12
        count += 1
    print(count)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 10000)
