#!/usr/bin/env python3
"""Times workloads of cards and controls against their Tk twins.

Each bench/NAME.dz given has a twin bench/NAME_tk.tcl run by wish on a
private Xvfb display (the engine runs its script without a window, as a
script run does). Both run at a tenth of the script's default size and at
that size, engine and twin in turn; times are CPU time (user and system) of
the whole process. Each line: the medians at both sizes, the median of the
pairs' ratios at the full size (below 1 means the engine is faster) and the
growth of each from a tenth to the full size (10 means linear).

  tkpairs.py [--reps N] NAME ...
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run  # noqa: E402  (the timing helpers of bench/run.py)

BENCH = os.path.dirname(os.path.abspath(__file__))


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0",
                             "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    return proc, ":" + number.decode().strip()


def main(argv):
    reps = int(os.environ.get("DZ_BENCH_REPS", "5"))
    names = []
    i = 0
    while i < len(argv):
        if argv[i] == "--reps":
            i += 1
            reps = int(argv[i])
        else:
            names.append(argv[i])
        i += 1
    dz = os.environ.get("DZ") or os.path.join(BENCH, "..", "build", "release", "dz")
    run.CPU_TIME = True
    xvfb, display = start_xvfb()
    tkenv = dict(run.PEER_ENV, DISPLAY=display)
    dzenv = dict(os.environ)
    dzenv.pop("DISPLAY", None)
    try:
        print("%-16s %8s %8s %8s %8s %6s %7s %7s" %
              ("workload", "dz 1/10", "dz", "tk 1/10", "tk", "ratio",
               "dz grow", "tk grow"))
        for name in names:
            n, _ = run.default_size(name)
            script = os.path.join(BENCH, name + ".dz")
            twin = os.path.join(BENCH, name + "_tk.tcl")
            times = {}
            ratios = []
            for size in (n // 10, n):
                d, t = [], []
                for _ in range(reps):
                    td, _, outd, okd = run.measure([dz, script, str(size)], dzenv)
                    tt, _, outt, okt = run.measure(["wish", twin, str(size)], tkenv)
                    if not okd or not okt:
                        print("%s: failed at %d" % (name, size))
                    d.append(td)
                    t.append(tt)
                    if size == n:
                        ratios.append((td + 0.001) / (tt + 0.001))
                times[size] = (run.median(d), run.median(t))
            small, large = times[n // 10], times[n]
            print("%-16s %7.3fs %7.3fs %7.3fs %7.3fs %6.2f %6.1fx %6.1fx" %
                  (name, small[0], large[0], small[1], large[1],
                   run.median(ratios), large[0] / (small[0] + 0.001),
                   large[1] / (small[1] + 0.001)), flush=True)
    finally:
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    main(sys.argv[1:])
