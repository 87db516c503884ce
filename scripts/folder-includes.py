#!/usr/bin/env python3
"""Prints the include graph of the source folders and finds its cycles.

It fails too on a quoted include of src/, app/ or engine/ that climbs out of
its folder ("../model/crystal.h"): the compiler finds such a path beside the
including file, past the include roots that keep the layers apart (each
target sees only the headers of the targets it links).

An arrow a -> b says that a file in folder a includes a header of folder b
(folders named from src/). Only project includes ("...") are read, resolved
from the including file's folder, from src/ or from the checkout's top.

  folder-includes.py [--top DIR] [--allow FOLDER]... [PREFIX]...

prints the arrows whose ends both lie under one of the prefixes (all of src/
when none is given), then each cycle among them, and exits 1 when there is a
cycle. A folder given with --allow is one library whose subfolders are
topics of it and may include each other: a cycle lying wholly inside it is
printed but not counted.
"""
import argparse
import os
import re
import sys

import checklib

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE = (".h", ".hpp", ".cpp", ".cc")


def folder_graph(top, where=None):
    """The arrows; where, when given, gets one include line of each arrow
    as (file, line number, header)."""
    src = os.path.join(top, "src")
    edges = {}
    for _, path in checklib.sources(top, ["src"], SOURCE):
        folder = os.path.dirname(path)
        here = os.path.relpath(folder, src)
        for number, line in enumerate(checklib.read(path).split("\n"), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            for base in (folder, src, top):
                target = os.path.normpath(os.path.join(base, m.group(1)))
                if os.path.isfile(target):
                    break
            else:
                continue
            if not target.startswith(src + os.sep):
                continue
            there = os.path.relpath(os.path.dirname(target), src)
            if there != here:
                edges.setdefault(here, set()).add(there)
                if where is not None:
                    where.setdefault((here, there), (os.path.relpath(path, top), number, m.group(1)))
    return edges


def climbing(top):
    """The quoted includes of src/, app/ and engine/ with a parent folder in their path."""
    found = []
    for rel, path in checklib.sources(top, ["src", "app", "engine"], SOURCE):
        for number, line in enumerate(checklib.read(path).split("\n"), 1):
            m = INCLUDE.match(line)
            if m and ".." in m.group(1).replace("\\", "/").split("/"):
                found.append(f'{rel}:{number}: includes "{m.group(1)}" through a parent folder, past the include '
                             "roots that keep the layers: name the header by its path below the roots "
                             '("model/crystal.h") and link its library')
    return found


def cycles(edges):
    """The strongly connected components of more than one folder."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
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
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(set(edges) | {w for ws in edges.values() for w in ws}):
        if v not in index:
            visit(v)
    return found


def under(folder, prefixes):
    return any(folder == p or folder.startswith(p + "/") for p in prefixes)


def self_test():
    # (what, file, text, findings)
    cases = [
        ("a parent folder", "src/model/a.cpp", '#include "../refinement/refine.h"\n', 1),
        ("two, in the engine", "engine/zudezez/core/a.cpp", '#include "../../include/zudezez_api.h"\n', 1),
        ("the program's main block", "app/a.cpp", '  #  include "../src/app/main/mainwindow.h"\n', 1),
        ("by the roots", "src/model/a.cpp", '#include "refinement/refine.h"\n#include "b.h"\n', 0),
        ("a system header", "src/model/a.cpp", "#include <../x.h>\n", 0),
        ("a name with dots", "src/model/a.cpp", '#include "a..b.h"\n', 0),
        ("the mutation drivers share a folder", "fuzz/model/a.cpp", '#include "../platform/fuzzdriver.h"\n', 0),
    ]
    failed = []
    for what, rel, text, want in cases:
        with checklib.planted({rel: text}) as top:
            got = len(climbing(top))
        if got != want:
            failed.append(f"{what}: {got} findings, want {want}")
    return checklib.self_test_result(failed)


def main():
    if "--self-test" in sys.argv[1:]:
        return checklib.kept_self_test(self_test)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", default=checklib.CHECKOUT)
    parser.add_argument("--allow", action="append", default=[])
    parser.add_argument("prefixes", nargs="*")
    args = parser.parse_args()
    strip = lambda p: os.path.normpath(p[4:] if p.startswith("src/") else p)
    prefixes = [strip(p) for p in args.prefixes] or [""]
    allowed = [strip(p) for p in args.allow]

    where = {}
    edges = folder_graph(os.path.abspath(args.top), where)
    if prefixes != [""]:
        edges = {a: {b for b in bs if under(b, prefixes)} for a, bs in edges.items() if under(a, prefixes)}
    for a in sorted(edges):
        for b in sorted(edges[a]):
            print(f"{a} -> {b}")
    bad = 0
    for component in cycles(edges):
        inside = any(all(under(f, [p]) for f in component) for p in allowed)
        print(("cycle (one library): " if inside else "cycle: ") + ", ".join(component))
        bad += not inside
        if not inside:
            for a in component:
                for b in sorted(edges.get(a, ())):
                    if b in component:
                        path, number, header = where[(a, b)]
                        print(f'{path}:{number}: src/{a} includes "{header}" of src/{b}, which reaches src/{a} back: '
                              "move what both need into one of them or a folder below both, or include across "
                              "one way only")
    for finding in climbing(os.path.abspath(args.top)):
        print(finding)
        bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
