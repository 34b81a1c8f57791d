# Every error code the engine can report has its words: each execution
# error (EE_...) and parse error (PE_...) that a source names, and each
# literal code handed to the error lists, has its row in the tables of
# interpreter/errortexts.cpp, so a report never shows a bare number.
python3 - ../../.. <<'PY'
import pathlib, re, sys
root = pathlib.Path(sys.argv[1])
table = (root / "interpreter/errortexts.cpp").read_text()
cut = table.index("parsetexts[]")
have = {"EE": {int(c) for c in re.findall(r"\{(\d+),", table[:cut])},
        "PE": {int(c) for c in re.findall(r"\{(\d+),", table[cut:])}}
folders = ["interpreter", "objects", "commands", "functions", "text",
           "controls", "images", "graphics", "platform", "import", "x11",
           "engine"]
named = re.compile(r"\b(EE|PE)_[A-Z0-9_]+\s*=\s*(\d+)")
literal = re.compile(r"\b(?:addexecerror|objectprops_error|fn_execfail)\(\s*(?:\*this,\s*)?(\d+)")
missing, seen = [], 0
for folder in folders:
    for path in sorted((root / folder).rglob("*.[ch]*")):
        text = path.read_text(errors="replace")
        codes = [(m.group(1), int(m.group(2)), m) for m in named.finditer(text)]
        codes += [("EE", int(m.group(1)), m) for m in literal.finditer(text)]
        for kind, code, m in codes:
            seen += 1
            if code not in have[kind]:
                line = text.count("\n", 0, m.start()) + 1
                missing.append(f"{path.relative_to(root)}:{line}: {kind} {code}")
for m in missing:
    print("no words:", m)
print("codes checked:", "many" if seen > 400 else seen)
PY
