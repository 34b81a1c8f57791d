# Runs the examples of a Markdown document as it says they run, in the
# current folder, with the dz on PATH:
#   ```dz example        a whole script; a first line "-- run as: dz
#                        <options> <name>.dz" names its file and options
#   ```text output       what it prints on standard output (required, next)
#   ```text stderr       what it prints on standard error (may follow the
#                        output); a line "  ..." stands for any lines. With
#                        it the run may end with any status, else with 0
#   ```dz file <name>    a file that the examples after it read
# Prints each example that differs, then how many ran.
import re
import subprocess
import sys


def matches(expected, got):
    """Whether got is the expected text, a line "  ..." matching any lines."""
    pattern = ""
    for line in expected.splitlines(keepends=True):
        if line.strip() == "...":
            pattern += r"(?:.*\n)*?"
        else:
            pattern += re.escape(line)
    return re.fullmatch(pattern, got) is not None


def main(path):
    text = open(path, encoding="utf-8").read()
    blocks = re.findall(r"^```([^\n]*)\n(.*?)^```$", text, re.S | re.M)
    count = 0
    failed = 0
    for i, (info, body) in enumerate(blocks):
        info = info.strip()
        file = re.match(r"dz file (\S+)$", info)
        if file:
            open(file.group(1), "w", encoding="utf-8").write(body)
            continue
        if info != "dz example":
            continue
        count += 1
        first = body.split("\n", 1)[0]
        following = [b for b in blocks[i + 1:i + 3]]
        output = following[0][1] if following and following[0][0].strip() == "text output" else None
        stderr = None
        if len(following) > 1 and following[1][0].strip() == "text stderr":
            stderr = following[1][1]
        if output is None:
            print(f"example {count} ({first.strip()}): no text output block after it")
            failed += 1
            continue
        m = re.match(r"--\s*run as:\s*dz\s+(.*?)\s*(\S+\.dz)\s*$", first)
        options, name = (m.group(1).split(), m.group(2)) if m else ([], "example.dz")
        open(name, "w", encoding="utf-8").write(body)
        run = subprocess.run(["dz", *options, name], capture_output=True,
                             stdin=subprocess.DEVNULL, timeout=60)
        out = run.stdout.decode("utf-8", "replace")
        err = run.stderr.decode("utf-8", "replace")
        good = out == output
        if stderr is None:
            good = good and run.returncode == 0
        else:
            good = good and matches(stderr, err)
        if not good:
            failed += 1
            print(f"example {count} ({first.strip()}): status {run.returncode}")
            print("expected:\n" + output + (stderr or "") + "printed:\n" + out + err)
    print(count, "examples run")
    return 1 if failed else 0


sys.exit(main(sys.argv[1]))
