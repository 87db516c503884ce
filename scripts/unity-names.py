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

Reads, with the parser, the names a unit gives internal linkage at namespace
scope (checklib.file_locals_of): those an unnamed namespace holds, nested
ones too, and those declared static (functions, variables, types, aliases).
Prints each clash and exits 1 when there is one.

  unity-names.py [TOP]      checks the tree at TOP (the checkout by default)
  unity-names.py --self-test
"""
import os
import re

import checklib

# The benchmark and fuzzing programs are one unit each.
FOLDERS = ["src", "tests", "engine", "app"]


def solo_units(top):
    solo, folders = set(), set()
    path = os.path.join(top, "cmake", "unity-solo.txt")
    if os.path.exists(path):
        for line in open(path):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            (folders if line.endswith("/") else solo).add(os.path.normpath(line))
    return solo, folders


def whole_trees(top):
    trees = set()
    for first in FOLDERS:
        for folder, _, files in os.walk(os.path.join(top, first)):
            if "CMakeLists.txt" in files:
                text = open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
                if re.search(r"zv_add_library\([^)]*\bRECURSIVE\b", text):
                    trees.add(os.path.relpath(folder, top))
    return trees


def batches(top):
    """[(folder, [unit])]: the units each batch may hold together, from the checkout."""
    solo, solo_folders = solo_units(top)
    trees = whole_trees(top)
    found = []
    for first in FOLDERS:
        for folder, _, files in os.walk(os.path.join(top, first)):
            rel_folder = os.path.relpath(folder, top)
            if rel_folder in solo_folders:
                continue
            if any(rel_folder.startswith(t + os.sep) for t in trees):
                continue
            if rel_folder in trees:
                files = [os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs]
            units = [os.path.join(rel_folder, name) for name in sorted(files) if name.endswith(".cpp")]
            found.append((rel_folder, [u for u in units if u not in solo]))
    return found


def check(top):
    groups = batches(top)
    texts = {rel: checklib.read(os.path.join(top, rel)) for _, units in groups for rel in units}
    names = checklib.file_locals_of(texts)
    clashes = 0
    for _, units in groups:
        where = {}
        for rel in units:
            for n in names[rel]:
                where.setdefault(n.name, []).append(f"{rel}:{n.line}")
        for n, places in sorted(where.items()):
            if len(places) > 1:
                clashes += 1
                print(f"{places[0]}: the file-local {n} is defined in {' and '.join(places[1:])} too, which a "
                      "batch compiles with it: rename one")
    if clashes:
        print(f"{clashes} file-local names defined in more than one unit of a folder: rename them, or list the "
              "unit in cmake/unity-solo.txt")
        return 1
    return 0


def self_test():
    first = """static int gCount = 0;
namespace {
struct TRow { int x; };
double Round(double v) { return v; }
namespace {
  constexpr int kLimit = 1, kStep = 2;
}
}
namespace zv {
static const std::map<int, std::string>
    kNames = {};
void Shared();
}
"""
    cases = [
        # (what, the second unit, where it sits, clashing names)
        ("no name in common", "namespace {\nint Other;\n}\n", "src/a/b.cpp", set()),
        ("a helper's overload", "namespace {\nlong double Round(long double v) { return v; }\n}\n", "src/a/b.cpp",
         {"Round"}),
        ("a static and a type", "static bool gCount;\nnamespace {\nusing TRow = int;\n}\n", "src/a/b.cpp",
         {"gCount", "TRow"}),
        ("a nested unnamed namespace, the second declarator", "namespace {\nconst int kStep = 3;\n}\n",
         "src/a/b.cpp", {"kStep"}),
        ("a declaration over two lines, indented", "namespace zv {\n  namespace {\n    const char*\n"
         "      kNames[] = {\"a\"};\n  }\n}\n", "src/a/b.cpp", {"kNames"}),
        ("a name of the library's, not file-local", "namespace zv {\nvoid Shared() {}\n}\n", "src/a/b.cpp", set()),
        ("in a comment or a string", "// static int gCount;\nconst char* s = \"namespace { int TRow; }\";\n",
         "src/a/b.cpp", set()),
        ("a header's type before two names", "namespace {\nconstexpr size_t kSize = 8, kStep = 2;\n}\n",
         "src/a/b.cpp", {"kStep"}),
        ("after an unnamed namespace closed without a comment", "namespace {\nint gOther;\n}\n"
         "double Round(double v) { return v; }\n", "src/a/b.cpp", set()),
        ("a test macro's call", "namespace {\nTEST(Rows, Round) { EXPECT_EQ(1, 1); }\n}\n"
         "template <class T> TRow(T) -> TRow<T>;\n", "src/a/b.cpp", set()),
        ("a unit of a subfolder its library takes", "namespace {\nstruct TRow {};\n}\n", "src/a/deep/b.cpp",
         {"TRow"}),
        ("in another folder", "namespace {\ndouble Round(double v) { return v; }\n}\n", "src/c/b.cpp", set()),
    ]
    failed = 0
    for what, second, where, want in cases:
        with checklib.planted({"src/a/a.cpp": first, where: second,
                               "src/a/CMakeLists.txt": "zv_add_library(a RECURSIVE)\n"}) as top:
            code, said = checklib.quietly(check, top)
        got = set(re.findall(r"the file-local (\S+) is defined", said))
        if got != want or code != (1 if want else 0):
            print(f"unity-names self test, {what}: exit {code}, clashes {sorted(got)}, want {sorted(want)}\n{said}")
            failed = 1
    print("self-test passed" if not failed else "self-test FAILED")
    return failed


if __name__ == "__main__":
    checklib.main(check, self_test)
