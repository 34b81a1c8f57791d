#!/usr/bin/env python3
"""Times each benchmark against its twins and prints the ratios.

Every bench/NAME.dz may have twins bench/NAME.tcl (run by tclsh) and
bench/NAME.py (run by Debian's /usr/bin/python3). Each round runs the engine and then each
twin, one after the other, so that a busy machine weighs on all of them
alike; a ratio is the median over the rounds of our time divided by the
twin's (below 1 means faster). Beside each time is the peak resident size
in megabytes. Scripts that a shell benchmark runs beside its own peer
(bench/run.sh runs those) are left out unless named. The geometric mean
of each column of ratios closes the table.
The peers run with the C library's heap settings the engine gives itself.

  run.py [--reps N] [--pin CPU] [NAME ...]
  run.py --scale [--reps N] [--pin CPU] [NAME ...]

--cpu times by processor time (user and system) rather than wall time: on
a machine busy with other work it varies less.
--scale runs the engine alone at a tenth, once and ten times each
benchmark's size (the "put N into n" default of its script; a script with a
"-- scale: down" line goes a hundredth, a tenth and once): the times should
grow tenfold per step ("-- scale: down quadratic": a hundredfold, as an
insertion sort's). --pin runs everything on one processor.
"""

import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
# Debian's interpreter, not whatever "python3" is first on PATH: a version
# manager's shim there adds a tenth of a second of start-up to every run.
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
PEERS = [("tclsh", ".tcl", ["tclsh"]), ("python3", ".py", [PYTHON])]

# The engine keeps 32 MB of free heap before giving memory back and maps
# no block under 32 MB on its own (main.cpp); the peers run with the same
# C library settings, or a loop of theirs may give back and fault in its
# pages again on every round.
PEER_ENV = dict(os.environ, GLIBC_TUNABLES="glibc.malloc.trim_threshold=33554432:"
                "glibc.malloc.mmap_threshold=33554432")


CPU_TIME = False  # --cpu: user + system time instead of wall time


# GNU time reports a child's peak resident size from a process of its own:
# a child of ours would count this interpreter's pages as its own peak.
GNU_TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def measure(argv, env=None):
    """Runs argv once: (seconds, peak resident MB, stdout, ok)."""
    report = None
    if GNU_TIME:
        fd, report = tempfile.mkstemp(prefix="dzbench")
        os.close(fd)
        argv = [GNU_TIME, "-q", "-f", "%M", "-o", report] + argv
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=env)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if CPU_TIME:
        wall = usage.ru_utime + usage.ru_stime
    peak = usage.ru_maxrss
    if report:
        with open(report) as f:
            text = f.read().split()
        os.unlink(report)
        peak = int(text[-1]) if text and text[-1].isdigit() else peak
    ok = os.waitstatus_to_exitcode(status) == 0
    return wall, peak / 1024.0, out.strip(), ok


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def default_size(name):
    with open(os.path.join(BENCH, name + ".dz")) as f:
        text = f.read()
    m = re.search(r"if n is empty then put (\d+) into n", text)
    down = re.search(r"^\s*-- scale: down", text, re.M) is not None
    return (int(m.group(1)) if m else None), down


def quadratic(name):
    """Whether the script's work grows with the square of its size (a
    "-- scale: quadratic" line): its times should grow a hundredfold."""
    with open(os.path.join(BENCH, name + ".dz")) as f:
        return re.search(r"^\s*-- scale: .*quadratic", f.read(), re.M) is not None


def shell_driven():
    """The scripts that a shell benchmark of this folder runs beside its
    peer (NAME.dz named in a NAME2.sh, or with a Tk twin NAME_tk.tcl): they
    take that script's arguments, and their ratios come from it (run.sh)."""
    names = set()
    for f in os.listdir(BENCH):
        if f.endswith(".sh"):
            with open(os.path.join(BENCH, f)) as sh:
                names.update(re.findall(r"bench/(\w+)\.dz\b", sh.read()))
        elif f.endswith("_tk.tcl"):
            names.add(f[:-len("_tk.tcl")])
    return names


def names_from(args):
    if args:
        return args
    skip = shell_driven() | {"empty"}
    return sorted(f[:-3] for f in os.listdir(BENCH)
                  if f.endswith(".dz") and f[:-3] not in skip)


def compare(dz, names, reps):
    peers = [(label, ext, argv) for label, ext, argv in PEERS
             if shutil.which(argv[0])]
    for label, _, _ in PEERS:
        if label not in [p[0] for p in peers]:
            print(f"({label} not found: no ratios against it)")
    def startup(argv, ext):
        env = PEER_ENV if ext != ".dz" else None
        return median([measure(argv + [os.path.join(BENCH, "empty" + ext)], env)[0]
                       for _ in range(reps)])
    print("start-up: dz %.3fs  " % startup([dz], ".dz") +
          "  ".join("%s %.3fs" % (label, startup(argv, ext))
                    for label, ext, argv in peers))
    print("peers: %s; %s" % (" ".join(argv[0] for _, _, argv in peers),
                             PEER_ENV["GLIBC_TUNABLES"]))
    head = "%-16s %8s %6s" % ("benchmark", "dz", "MB")
    for label, _, _ in peers:
        head += " %8s %6s %6s" % (label, "MB", "ratio")
    print(head)
    logs = {label: [] for label, _, _ in peers}
    for name in names:
        script = os.path.join(BENCH, name + ".dz")
        twins = [(label, argv + [os.path.join(BENCH, name + ext)])
                 for label, ext, argv in peers
                 if os.path.exists(os.path.join(BENCH, name + ext))]
        times = {"dz": [], **{label: [] for label, _ in twins}}
        mem = {k: 0.0 for k in times}
        ratios = {label: [] for label, _ in twins}
        outputs = {}
        failed = False
        for _ in range(reps):
            t, m, out, ok = measure([dz, script])
            failed |= not ok
            times["dz"].append(t)
            mem["dz"] = max(mem["dz"], m)
            outputs["dz"] = out
            for label, argv in twins:
                tp, mp, outp, okp = measure(argv, PEER_ENV)
                failed |= not okp
                times[label].append(tp)
                mem[label] = max(mem[label], mp)
                outputs[label] = outp
                ratios[label].append((t + 0.001) / (tp + 0.001))
        line = "%-16s %7.3fs %6.0f" % (name, median(times["dz"]), mem["dz"])
        for label, _, _ in peers:
            if label in ratios:
                r = median(ratios[label])
                logs[label].append(math.log(r))
                line += " %7.3fs %6.0f %6.2f" % (median(times[label]), mem[label], r)
            else:
                line += " %8s %6s %6s" % ("-", "-", "-")
        differ = [k for k in outputs if outputs[k] != outputs["dz"]]
        if failed:
            line += "  FAILED"
        elif differ:
            line += "  (output differs: %s)" % ", ".join(differ)
        print(line, flush=True)
    tail = "%-16s %8s %6s" % ("geometric mean", "", "")
    for label, _, _ in peers:
        l = logs[label]
        tail += " %8s %6s %6.2f" % ("", "", math.exp(sum(l) / len(l))) if l else \
            " %8s %6s %6s" % ("", "", "-")
    print(tail)


def scale(dz, names, reps):
    print("%-16s %9s %9s %9s %8s %7s" % ("benchmark", "small", "middle", "large",
                                          "growth", "MB"))
    for name in names:
        n, down = default_size(name)
        # fib's size is the depth of its recursion: its work grows exponentially
        if n is None or name == "fib" or name.startswith("fib_"):
            continue
        sizes = [n // 100, n // 10, n] if down else [n // 10, n, n * 10]
        script = os.path.join(BENCH, name + ".dz")
        runs = []
        for s in sizes:
            got = [measure([dz, script, str(s)]) for _ in range(reps)]
            runs.append((median([g[0] for g in got]), max(g[1] for g in got)))
        growth = runs[2][0] / (runs[1][0] + 0.001)
        print("%-16s %8.3fs %8.3fs %8.3fs %7.1fx %7.0f%s" %
              (name, runs[0][0], runs[1][0], runs[2][0], growth, runs[2][1],
               "  (quadratic: 100x)" if quadratic(name) else ""), flush=True)


def main(argv):
    global CPU_TIME
    dz = os.environ.get("DZ") or os.path.join(BENCH, "..", "build", "release", "dz")
    reps = int(os.environ.get("DZ_BENCH_REPS", "3"))
    mode_scale = False
    names = []
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--scale":
            mode_scale = True
        elif a == "--cpu":
            CPU_TIME = True
        elif a == "--reps":
            i += 1
            reps = int(argv[i])
        elif a == "--pin":
            i += 1
            os.sched_setaffinity(0, {int(argv[i])})
        else:
            names.append(a)
        i += 1
    names = names_from(names)
    if mode_scale:
        scale(dz, names, reps)
    else:
        compare(dz, names, reps)


if __name__ == "__main__":
    main(sys.argv[1:])
