#!/usr/bin/env python3
"""Fails when folders include each other's headers in a circle.

A room is a folder with an include/ folder of its own (app/convert,
app/convert/ui, components/tags, ...); each file belongs to the deepest room
above it. A file's project includes ("sonvale/convert/Job.h", "brelkit/...")
are looked up among the rooms' include folders, which gives an edge from its
room to the header's. Tests, fuzzers, benchmarks and programs (a file with
main()) include what they use and are not rooms' code.
Usage: check-cycles.py [source root]
"""
import os
import re
import sys

SKIP_DIRS = {"build", "tests", "fuzz", "bench", ".git"}
PROGRAM = re.compile(r"^\s*int\s+main\s*\(", re.M)
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)


def rooms_of(root):
    rooms = []
    for path, dirs, _ in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        if "include" in dirs and path != root:
            rooms.append(os.path.relpath(path, root))
    return rooms


def header_owners(root, rooms):
    owners = {}
    for room in rooms:
        base = os.path.join(root, room, "include")
        for path, _, files in os.walk(base):
            for f in files:
                rel = os.path.relpath(os.path.join(path, f), base)
                owners.setdefault(rel, room)
    return owners


def room_of(rel, rooms):
    best = None
    for room in rooms:
        if rel == room or rel.startswith(room + os.sep):
            if best is None or len(room) > len(best):
                best = room
    return best


def edges_of(root, rooms, owners):
    edges = {}
    for path, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
        for f in files:
            if not f.endswith(SOURCE_EXT):
                continue
            full = os.path.join(path, f)
            rel = os.path.relpath(full, root)
            room = room_of(rel, rooms)
            if room is None:
                continue
            with open(full, encoding="utf-8", errors="replace") as src:
                text = src.read()
            if PROGRAM.search(text):
                continue
            for header in INCLUDE.findall(text):
                other = owners.get(header)
                if other and other != room:
                    edges.setdefault(room, {}).setdefault(other, (rel, header))
    return edges


def cycles_of(rooms, edges):
    """Strongly connected components with more than one room (Tarjan)."""
    index, low, on_stack, stack, out = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                out.append(sorted(component))

    for v in sorted(rooms):
        if v not in index:
            visit(v)
    return out


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    rooms = rooms_of(root)
    edges = edges_of(root, rooms, header_owners(root, rooms))
    cycles = cycles_of(rooms, edges)
    for component in cycles:
        print("include cycle among: " + ", ".join(component))
        for a in component:
            for b, (file, header) in sorted(edges.get(a, {}).items()):
                if b in component:
                    print(f"  {a} -> {b}: {file} includes \"{header}\"")
    if cycles:
        return 1
    print(f"{len(rooms)} folders, no include cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
