import base64
import os
import subprocess
import sys


def main(n):
    path = "/tmp/dz_base64_%d.bin" % n
    if not os.path.exists(path):
        subprocess.run("head -c %d /dev/urandom > %s" % (n, path), shell=True)
    with open(path, "rb") as f:
        d = f.read()
    flat = base64.b64encode(d)
    e = b"\n".join(flat[i:i + 72] for i in range(0, len(flat), 72))
    if len(flat) % 72 == 0:
        e += b"\n"
    d = base64.b64decode(e)
    print(len(e), len(d))


main(int(sys.argv[1]) if len(sys.argv) > 1 else 50000000)
