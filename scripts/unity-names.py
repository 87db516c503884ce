#!/usr/bin/env python3
"""Finds file-local names that two units of one folder both define.

A batched build compiles the units of a folder as one, so two
file-local helpers of the same name meet there: a clash of equal signatures
stops the build, but overloads (RoundInt(double) beside RoundInt(long double))
compile, and a call may then quietly reach the other unit's helper. Which
units share a batch changes as files come and go, so every folder is checked
whole. Units listed in cmake/unity-solo.txt compile alone and are left out.
A folder whose library takes its subfolders too (zv_add_library ...
RECURSIVE) is checked together with them.

Reads the top-level names inside unnamed namespaces and those declared static
at the top level (functions, variables, types, aliases), as the sources are
formatted: one declaration per line starting in the first column.
Prints each clash and exits 1 when there is one.
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
# The benchmark and fuzzing programs are one unit each.
FOLDERS = ["src", "tests", "engine", "app"]

TYPE = re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)")
ALIAS = re.compile(r"^using\s+(\w+)\s*=")
DECL = re.compile(r"^(?:(?:static|inline|constexpr|const|constinit|thread_local)\s+)*[\w:<>,\s*&\[\]]*?[\s*&>](\w+)\s*[(={;\[]")
MORE = re.compile(r",\s*(\w+)\s*=")  # further declarators: constexpr int A = 1, B = 2;
OPERATOR = re.compile(r"\boperator\s*([^\s(]+)\s*\(")


def local_names(path):
    """Each file-local name with the line that first defines it."""
    names = {}
    unnamed = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if re.match(r"^namespace\s*\{", line):
                unnamed = True
                continue
            if unnamed and re.match(r"^\}.*namespace", line):
                unnamed = False
                continue
            if not (unnamed or line.startswith("static ")):
                continue
            if not line or line[0] in " \t/#}":
                continue
            for pattern in (TYPE, ALIAS):
                m = pattern.match(line)
                if m:
                    names.setdefault(m.group(1), number)
                    break
            else:
                m = OPERATOR.search(line)
                if m:
                    names.setdefault("operator" + m.group(1), number)
                    continue
                m = DECL.match(line)
                if m:
                    names.setdefault(m.group(1), number)
                    if "(" not in line.split("=")[0]:
                        for more in MORE.findall(line):
                            names.setdefault(more, number)
    return names


def solo_units():
    solo, folders = set(), set()
    path = os.path.join(ROOT, "cmake", "unity-solo.txt")
    if os.path.exists(path):
        for line in open(path):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            (folders if line.endswith("/") else solo).add(os.path.normpath(line))
    return solo, folders


def whole_trees():
    trees = set()
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            if "CMakeLists.txt" in files:
                text = open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
                if re.search(r"zv_add_library\([^)]*\bRECURSIVE\b", text):
                    trees.add(os.path.relpath(folder, ROOT))
    return trees


def main():
    solo, solo_folders = solo_units()
    trees = whole_trees()
    clashes = 0
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            rel_folder = os.path.relpath(folder, ROOT)
            if rel_folder in solo_folders or rel_folder + "/" in {f + "/" for f in solo_folders}:
                continue
            if any(rel_folder.startswith(t + os.sep) for t in trees):
                continue
            if rel_folder in trees:
                files = [os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs]
            where = {}
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                rel = os.path.join(rel_folder, name)
                if rel in solo:
                    continue
                for n, line in local_names(os.path.join(folder, name)).items():
                    where.setdefault(n, []).append(f"{rel}:{line}")
            for n, units in sorted(where.items()):
                if len(units) > 1:
                    clashes += 1
                    print(f"{units[0]}: the file-local {n} is defined in {' and '.join(units[1:])} too, which a "
                          "batch compiles with it: rename one")
    if clashes:
        print(f"{clashes} file-local names defined in more than one unit of a folder: rename them, or list the unit in cmake/unity-solo.txt")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
