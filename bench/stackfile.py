# Stack files: n card records (a tag, an id, a counted name, flags, a
# rectangle and two properties, as a stack file holds them) written to a
# file and read back.
import struct
import sys


def main(n):
    path = "/tmp/py_stackfile_%d.bin" % n
    with open(path, "wb") as f:
        for i in range(1, n + 1):
            name = ("card number %d" % i).encode()
            f.write(struct.pack(">BIH", 4, 1001 + i, len(name) + 1) + name +
                    b"\0" + struct.pack(">I4H", 0x940, 0, 0, 256, 256))
            rec = struct.pack(">I", 2)
            for key, value in ((b"cindex", b"%d" % i),
                               (b"clabel", b"label %d" % i)):
                rec += struct.pack(">B", len(key) + 1) + key + b"\0"
                rec += struct.pack(">H", len(value)) + value
            f.write(rec)
    with open(path, "rb") as f:
        data = f.read()
    at = 0
    count = 0
    while at < len(data):
        tag, ident, length = struct.unpack_from(">BIH", data, at)
        at += 7
        name = data[at:at + length - 1]
        at += length
        flags, x, y, w, h, nprops = struct.unpack_from(">I4HI", data, at)
        at += 16
        props = {}
        for _ in range(nprops):
            klen = data[at]
            key = data[at + 1:at + klen]
            at += klen + 1
            (vlen,) = struct.unpack_from(">H", data, at)
            props[key] = data[at + 2:at + 2 + vlen]
            at += 2 + vlen
        count += 1
    print(count)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 10000)
