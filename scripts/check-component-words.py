#!/usr/bin/env python3
"""Fails when a component's code holds words for the user.

Components say what happened as message codes (sonvale/interfaces/Message.h)
and the front ends word them (app/text). A Chinese string literal in a
component's sources, outside tests and fuzzers, is a text that no
translation will reach. Usage: check-component-words.py [ROOT]
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
literal = re.compile(r'"(?:[^"\\\n]|\\.)*[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef](?:[^"\\\n]|\\.)*"')


def code_of(line):
    """The line without its // comment (which may quote a text)."""
    quoted = False
    i = 0
    while i < len(line):
        c = line[i]
        if quoted and c == "\\":
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        elif not quoted and line.startswith("//", i):
            return line[:i]
        i += 1
    return line


found = []
for path in sorted((root / "components").rglob("*")):
    if path.suffix not in {".cpp", ".h", ".cc", ".hpp"}:
        continue
    parts = set(path.relative_to(root).parts)
    if parts & {"tests", "fuzz"}:
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        if literal.search(code_of(line)):
            found.append(f"{path.relative_to(root)}:{number}: {line.strip()}")
if found:
    print("words for the user in a component (give them a message code):")
    print("\n".join(found))
    sys.exit(1)
print("no component holds words for the user")
