import os
import subprocess
import sys


def main(n):
    path = "/tmp/dz_readlines_%d.txt" % n
    if not os.path.exists(path):
        subprocess.run("seq -f 'line number %%.0f' 1 %d > %s" % (n, path), shell=True)
    c = 0
    with open(path) as f:
        for line in f:
            c += 1
    print(c)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 200000)
