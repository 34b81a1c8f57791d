import gzip
import sys


def main(n):
    t = ""
    for i in range(1, n + 1):
        t += "line %d status ok size %d\n" % (i, i * 37 % 1000)
    z = gzip.compress(t.encode("latin-1"), compresslevel=6)
    back = gzip.decompress(z).decode("latin-1")
    c = 0
    piece = ""
    for l in t.split("\n")[:-1]:
        piece += l + "\n"
        if len(piece) > 3000:
            c += len(gzip.decompress(gzip.compress(piece.encode("latin-1"), compresslevel=6)))
            piece = ""
    c += len(gzip.decompress(gzip.compress(piece.encode("latin-1"), compresslevel=6)))
    print("true" if back == t else "false", c, len(t))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 200000)
