#!/usr/bin/env python3
"""Lists every place outside a control kind's own folder that names one of
the kind's words, and fails when there is one.

A kind's words are those of its registry row (objects/controlkinds.h): its
type word and plural, their short forms, its template word and its "new"
and "delete" messages. The row itself is found where a folder registers
the kind (`row.word = "..."`, or a table row of kinds that begins
`{CT_..., "word", "plural", ...`), and that folder is the kind's own: its
files may name the words freely. Everywhere else (the core, the commands,
the functions, the other kinds) a kind is reached through its row, so a
quoted word of a kind there means a list that repeats the registry.

The core (interpreter/, objects/) also never tests whether an object is of
a kind registered by another folder: it asks the object (a virtual such as
textowner()) or the capabilities of its kind's row (controlkinds_can). So
a comparison with such a kind's type code (CT_BUTTON ...), a case label of
one, its template asked for by type code, a gettype(), a kind or a type
compared with its number, or a gettype() compared with a constant of
capitals other than the core's own kinds fails the check too.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
FOLDERS = ["platform", "interpreter", "objects", "commands", "functions",
           "text", "controls", "images", "graphics", "import", "x11",
           "engine"]
# The same letters in another sense, by file and word: not a kind's word.
OTHER_SENSES = {
    ("interpreter/keywordtables.cpp", "group"): "the group command",
    ("interpreter/keywordtables.cpp", "groups"): "show groups: the outlines",
    ("objects/clipboard.cpp", "image"): "a clipboard format",
    ("commands/input.cpp", "button"): "the mouse button of click and drag",
    ("functions/sysqueries.cpp", "player"): "the environment's name",
    ("text/htmltext.cpp", "group"): "an HTML tag",
    ("text/htmltext.cpp", "img"): "an HTML tag",
}
CORE = ("interpreter", "objects")
# The core's own kinds, which it may test by type code.
CORE_TYPES = {"CT_STACK", "CT_CARD", "CT_BACKGROUND", "CT_GROUP", "CT_LAYER"}
FIELDS = ("word", "plural", "shortword", "shortplural", "newmessage",
          "deletemessage")
# A table row of kinds: its type code, word, plural and short forms.
TABLE_ROW = re.compile(r'\{\s*(CT_\w+),\s*"([^"]+)",\s*"([^"]+)",\s*'
                       r'(?:"([^"]+)"|nullptr),\s*(?:"([^"]+)"|nullptr)')


def sources():
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h", ".c")):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT)
    if os.path.exists(os.path.join(ROOT, "main.cpp")):
        yield "main.cpp"


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8",
              errors="replace") as f:
        return f.read()


def kinds(files):
    """(folder, {word: field}) for every registered kind."""
    found = []
    for path in files:
        text = read(path)
        for m in re.finditer(r'\brow\.word\s*=\s*"([^"]+)"', text):
            block = text[m.start():text.find("controlkinds_register", m.end())]
            words = {}
            for field in FIELDS:
                w = re.search(r'\brow\.%s\s*=\s*"([^"]+)"' % field, block)
                if w:
                    words[w.group(1).lower()] = field
            words["template" + m.group(1).lower()] = "template word"
            found.append((path.split("/")[0], m.group(1), words))
        for m in TABLE_ROW.finditer(text):
            words = {w.lower(): field for w, field in
                     zip(m.groups()[1:], FIELDS) if w}
            words["template" + m.group(2).lower()] = "template word"
            found.append((path.split("/")[0], m.group(2), words))
    return found


def code(line):
    """The line without its // comment."""
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i):
            return line[:i]
        i += 1
    return line


def kindtypes(files):
    """{type code name: number} of the kinds registered outside the core."""
    names = set()
    for path in files:
        if path.split("/")[0] in CORE:
            continue
        text = read(path)
        names.update(re.findall(r"\brow\.type\s*=\s*(CT_\w+)", text))
        names.update(m.group(1) for m in TABLE_ROW.finditer(text))
    numbers = dict(re.findall(r"\b(CT_\w+)\s*=\s*(\d+)",
                              read("interpreter/keywords.h")))
    return {name: int(numbers[name]) for name in names if name in numbers}


def kindtests(files):
    """The places in the core that test an object's kind by its type code."""
    types = kindtypes(files)
    if not types:
        return ["check-kind-words: no kind type codes found"]
    name = "|".join(sorted(types))
    number = "|".join(str(n) for n in sorted(set(types.values())))
    tests = [
        re.compile(r"[!=]=\s*(%s)\b" % name),
        re.compile(r"\b(%s)\s*[!=]=" % name),
        re.compile(r"\bcase\s+(%s)\b" % name),
        re.compile(r"gettype\(\)\s*[!=]=\s*(%s)\b" % number),
        re.compile(r"\b(%s)\s*[!=]=\s*\w+(->|\.)gettype\(\)" % number),
        re.compile(r"\b(?:kind|type)\s*[!=]=\s*(%s)\b" % number),
        re.compile(r"\bcontrolkinds_template\((%s)\)" % name),
        re.compile(r"gettype\(\)\s*[!=]=\s*([A-Z][A-Z0-9_]*)\b"),
        re.compile(r"\b([A-Z][A-Z0-9_]*)\s*[!=]=\s*(\w+(->|\.))?gettype\(\)"),
    ]
    hits = []
    for path in files:
        if path.split("/")[0] not in CORE:
            continue
        for number_, line in enumerate(read(path).split("\n"), 1):
            text = code(line)
            for test in tests:
                m = test.search(text)
                if m and m.group(1) not in CORE_TYPES:
                    hits.append("%s:%d: tests a kind by its type code (%s): "
                                "ask the object or its kind's capabilities" %
                                (path, number_, m.group(1)))
                    break
    return hits


def main():
    files = list(sources())
    rows = kinds(files)
    if not rows:
        print("check-kind-words: no kind rows found", file=sys.stderr)
        return 1
    literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    hits = []
    for path in files:
        folder = path.split("/")[0]
        lines = read(path).split("\n")
        for number, line in enumerate(lines, 1):
            if line.lstrip().startswith("#include"):
                continue
            for m in literal.finditer(code(line)):
                text = m.group(1).lower()
                for home, name, words in rows:
                    if (home != folder and text in words and
                            (path, text) not in OTHER_SENSES):
                        hits.append("%s:%d: names the %s kind's %s \"%s\"" %
                                    (path, number, name, words[text],
                                     m.group(1)))
    for hit in hits:
        print(hit)
    files_named = len({h.split(":")[0] for h in hits})
    print("check-kind-words: %d kinds, %d files outside a kind's folder name "
          "its words (%d places)" % (len(rows), files_named, len(hits)))
    tests = kindtests(files)
    for hit in tests:
        print(hit)
    print("check-kind-words: %d places in the core test a kind by its type "
          "code" % len(tests))
    return 1 if hits or tests else 0


if __name__ == "__main__":
    sys.exit(main())
