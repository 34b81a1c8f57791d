#!/usr/bin/env python3
"""Lists the engine's functions longer than a limit (100 lines unless one is
given), longest first: lines from the signature to the closing brace, as
file:line, length and name, then the count and the longest.

    python3 tools/long-functions.py [limit] [file or folder...]

Without paths it reads every .cpp and .h of the engine (tests/, bench/,
examples/ and tools/ aside). It reads braces, not C++: comments, strings and
character literals are blanked first, then a brace at namespace or class level
whose head holds a parameter list opens a function; lambdas and local classes
count with the function around them.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
SKIP = {"tests", "bench", "examples", "tools", "build", ".git", ".ci"}


def blank(text):
    """Comments, strings and character literals as spaces; newlines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and not (i and (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2 : j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


CONTAINER = re.compile(r"^(template\s*<.*>\s*)?(namespace|class|struct|union)\b[^()]*$|^extern\s*\"\"$", re.S)


def functions(path):
    """Yields (first line, length, name) of each function defined in path."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank(f.read())
    # drop preprocessor lines (and their continuations)
    text = re.sub(r"(?m)^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    stack = []  # kind of each open brace: "scope", "fn" (with start, name) or "block"
    head_start = 0
    for i, c in enumerate(text):
        if c == "{":
            inside = stack and stack[-1][0] != "scope"
            head = text[head_start:i].strip()
            if inside:
                stack.append(("block",))
            elif CONTAINER.match(head):
                stack.append(("scope",))
            elif "(" in head and not re.search(r"=\s*$", head):
                start = head_start + (len(text[head_start:i]) - len(text[head_start:i].lstrip()))
                m = re.search(r"([~\w:]+(?:operator\s*\S+?)?)\s*\(", head)
                stack.append(("fn", start, m.group(1) if m else "?"))
            else:
                stack.append(("block",))
            head_start = i + 1
        elif c == "}":
            if stack:
                top = stack.pop()
                if top[0] == "fn":
                    first = text.count("\n", 0, top[1]) + 1
                    last = text.count("\n", 0, i) + 1
                    yield first, last - first + 1, top[2]
            head_start = i + 1
        elif c == ";" and (not stack or stack[-1][0] == "scope"):
            head_start = i + 1
        elif c == ")" and (not stack or stack[-1][0] == "scope"):
            # a macro called at namespace level (no semicolon after it)
            # ends a head
            head = text[head_start : i + 1]
            if re.match(r"\s*[A-Z_][A-Z0-9_]*\s*\(", head) and head.count("(") == head.count(")"):
                head_start = i + 1
        elif c == ":" and (not stack or stack[-1][0] == "scope"):
            # access labels (public:) end a head; a scope's "::" and a
            # constructor's initialiser list do not
            if re.search(r"\b(public|private|protected)\s*$", text[head_start:i]):
                head_start = i + 1


def sources(paths):
    for p in paths:
        if os.path.isfile(p):
            yield p
            continue
        for dirpath, dirs, files in os.walk(p):
            rel = os.path.relpath(dirpath, ROOT)
            dirs[:] = sorted(d for d in dirs if not (rel == "." and d in SKIP))
            for name in sorted(files):
                if name.endswith((".cpp", ".h", ".c")):
                    yield os.path.join(dirpath, name)


def main(argv):
    limit = 100
    if argv and argv[0].isdigit():
        limit = int(argv.pop(0))
    paths = argv or [ROOT]
    found = []
    for path in sources(paths):
        for line, length, name in functions(path):
            if length > limit:
                found.append((length, os.path.relpath(path, ROOT), line, name))
    found.sort(key=lambda f: (-f[0], f[1], f[2]))
    for length, path, line, name in found:
        print(f"{path}:{line}: {length} {name}")
    longest = found[0][0] if found else 0
    print(f"{len(found)} function(s) over {limit} lines; the longest {longest}")


if __name__ == "__main__":
    main(sys.argv[1:])
