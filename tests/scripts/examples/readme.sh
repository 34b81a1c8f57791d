# The README's examples run as it says: each block marked "dz example" is
# a script whose output is the "text output" block after it. A first line
# "-- run as: dz <options> <name>" names the file and the options; a block
# marked "dz file <name>" is a file that the examples after it read (an
# object's script). The scripts run in a folder of their own, which holds
# the repository's HyperCard stack at the path the README names.
cd "$DZ_TEST_WORK" || exit 2
readme="$OLDPWD/../../../README.md"
mkdir -p tests/data/hypercard
cp "$OLDPWD/../../data/hypercard/StyleDecoder.stak" tests/data/hypercard/
python3 - "$readme" <<'PY'
import re, subprocess, sys
text = open(sys.argv[1], encoding="utf-8").read()
blocks = re.findall(r"^```([^\n]*)\n(.*?)^```$", text, re.S | re.M)
count = 0
for i, (info, body) in enumerate(blocks):
    file = re.match(r"dz file (\S+)$", info.strip())
    if file:
        open(file.group(1), "w", encoding="utf-8").write(body)
        continue
    if info.strip() != "dz example":
        continue
    count += 1
    following = blocks[i + 1] if i + 1 < len(blocks) else ("", "")
    if following[0].strip() != "text output":
        print(f"example {count}: no text output block after it")
        continue
    first = body.split("\n", 1)[0]
    m = re.match(r"--\s*run as:\s*dz\s+(.*?)\s*(\S+\.dz)\s*$", first)
    options, name = (m.group(1).split(), m.group(2)) if m else ([], "example.dz")
    open(name, "w", encoding="utf-8").write(body)
    run = subprocess.run(["dz", *options, name], capture_output=True,
                         timeout=60)
    out = run.stdout.decode("utf-8", "replace")
    if out != following[1] or run.returncode != 0:
        print(f"example {count} ({first.strip()}): status {run.returncode}")
        print("expected:\n" + following[1] + "printed:\n" + out +
              run.stderr.decode("utf-8", "replace"))
print(count, "examples run")
PY
