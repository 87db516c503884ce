#!/usr/bin/env python3
"""Finds includes that run against the library layers.

Every library names the libraries it stands on in its CMakeLists
(zv_add_library ... DEPS, target_link_libraries). A file of a target (library,
test program, benchmark, tool) may include the headers of its own target and
of the libraries that target links, directly or through them; a header of any
other library is an arrow the build does not know of, such as the model
reaching up into the engine it is read by.

The targets, their files and their links are read from the CMakeLists and
the .cmake files: zv_add_library and zv_add_gtest own a folder (with
RECURSIVE its subfolders too), add_library, add_executable, zv_add_bench and
target_sources own the files they list (file(GLOB) lists and foreach loops
are expanded), a FILE_SET owns its FILES (the entry-point headers of the
run-time loaded libraries are targets of their own that way). A header
belongs to the library that lists it or the .cpp of its name, else to the
one that owns its folder; a loose header in a folder of several targets'
files, and headers that only programs own, are helpers free to share.
Quoted includes are found beside the including file first, then under the
include roots (src/, tests/ and the folders targets add). Conditions are not
evaluated: every target counts.

Prints each stray include and exits 1 when there is one (2 when it finds no
library header included at all: the CMakeLists were not understood).
"""
import glob
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
FOLDERS = ["src", "engine", "app", "tests", "bench", "fuzz"]
HEADER_EXT = (".h", ".hpp")
SOURCE_EXT = (".cpp", ".cc", ".c", ".cxx")
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "MODULE", "OBJECT", "CONFIGURE_DEPENDS",
            "EXCLUDE_FROM_ALL", "RECURSIVE", "SYSTEM", "BEFORE", "AFTER"}


class Target:
    def __init__(self, name, library):
        self.name = name
        self.library = library
        self.files = set()  # sources and headers listed or globbed
        self.folders = []  # (folder, recursive) owned whole
        self.deps = set()


def commands(text):
    """The commands with foreach loops unrolled (nested command matches skipped)."""
    out, stack = [], []
    consumed_to = 0
    text_nc = re.sub(r"#[^\n]*", "", text)
    for m in re.finditer(r"\b(\w+)\s*\(", text_nc):
        if m.start() < consumed_to:
            continue
        depth, i = 1, m.end()
        while i < len(text_nc) and depth:
            depth += {"(": 1, ")": -1}.get(text_nc[i], 0)
            i += 1
        consumed_to = i
        args = [a.strip('"') for a in re.findall(r'"[^"]*"|[^\s()"]+', text_nc[m.end():i - 1])]
        name = m.group(1)
        if name == "foreach":
            stack.append((args, []))
        elif name == "endforeach" and stack:
            (loop, body) = stack.pop()
            var, values = loop[0], loop[1:]
            if values[:1] == ["IN"]:
                values = values[2:]
            expanded = []
            for v in values:
                for cname, cargs in body:
                    expanded.append((cname, [a.replace("${" + var + "}", v) for a in cargs]))
            (stack[-1][1] if stack else out).extend(expanded)
        else:
            (stack[-1][1] if stack else out).append((name, args))
    return out


def expand(arg, here, variables):
    def sub(m):
        key = m.group(1)
        if key in ("CMAKE_CURRENT_SOURCE_DIR", "CMAKE_CURRENT_LIST_DIR"):
            return here
        if key in ("PROJECT_SOURCE_DIR", "CMAKE_SOURCE_DIR"):
            return ROOT
        return " ".join(variables.get(key, []))
    return re.sub(r"\$\{(\w+)\}", sub, arg).split()


def path_of(arg, here):
    return os.path.normpath(arg if os.path.isabs(arg) else os.path.join(here, arg))


def read_targets():
    targets, include_roots = {}, [os.path.join(ROOT, "src"), os.path.join(ROOT, "tests")]
    files = []
    for top in FOLDERS:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            files += [os.path.join(folder, n) for n in names if n == "CMakeLists.txt" or n.endswith(".cmake")]
    for cmake in sorted(files):
        here = os.path.dirname(cmake)
        variables = {}
        for name, raw in commands(open(cmake, encoding="utf-8").read()):
            args = [x for a in raw for x in expand(a, here, variables)]
            if not args:
                continue
            if name == "set":
                variables[args[0]] = args[1:]
            elif name == "file" and args[0] in ("GLOB", "GLOB_RECURSE"):
                found = []
                for pattern in args[2:]:
                    if pattern in KEYWORDS:
                        continue
                    found += glob.glob(path_of(pattern, here), recursive=args[0] == "GLOB_RECURSE")
                variables[args[1]] = sorted(found)
            elif name in ("zv_add_library", "zv_add_gtest"):
                t = targets.setdefault(args[0], Target(args[0], name == "zv_add_library"))
                t.folders.append((path_of(args[1], here), "RECURSIVE" in args[2:]))
                section = None
                for a in args[2:]:
                    if a in ("DEPS", "MAIN", "PCH"):
                        section = a
                    elif section in ("DEPS", "MAIN") and a not in KEYWORDS:
                        t.deps.add(a)
            elif name in ("add_library", "add_executable", "zv_add_bench"):
                t = targets.setdefault(args[0], Target(args[0], name == "add_library"))
                section = None
                for a in args[1:]:
                    if a == "DEPS":
                        section = a
                    elif a in KEYWORDS:
                        continue
                    elif section == "DEPS":
                        t.deps.add(a)
                    elif a.endswith(SOURCE_EXT + HEADER_EXT):
                        t.files.add(path_of(a, here))
            elif name == "target_sources" and args[0] in targets:
                t = targets[args[0]]
                for a in args[1:]:
                    if a.endswith(SOURCE_EXT + HEADER_EXT):
                        t.files.add(path_of(a, here))
                if "BASE_DIRS" in args:
                    i = args.index("BASE_DIRS") + 1
                    while i < len(args) and args[i] not in ("FILES", "FILE_SET", "TYPE"):
                        include_roots.append(path_of(args[i], here))
                        i += 1
            elif name == "target_link_libraries":
                t = targets.setdefault(args[0], Target(args[0], False))
                t.deps.update(a for a in args[1:] if a not in KEYWORDS)
            elif name == "target_include_directories":
                include_roots += [path_of(a, here) for a in args[1:] if a not in KEYWORDS and not a.startswith("$<")]
    # Only targets the tree defines count as links (not Qt6::Core, GTest::gtest ...).
    for t in targets.values():
        t.deps &= targets.keys()
    seen, roots = set(), []
    for r in include_roots:
        if r not in seen and os.path.isdir(r):
            seen.add(r)
            roots.append(r)
    return targets, roots


def reach(targets):
    closure = {}

    def walk(name):
        if name not in closure:
            closure[name] = {name}
            for d in targets[name].deps:
                closure[name] |= walk(d)
        return closure[name]

    for name in targets:
        walk(name)
    return closure


def owners(targets):
    """The files of each target, and the libraries each header belongs to."""
    files_of, header_libs = {}, {}
    folder_owner = {}  # folder -> [(target, recursive)]
    for t in targets.values():
        own = set(t.files)
        for folder, recursive in t.folders:
            folder_owner.setdefault(folder, []).append((t.name, recursive, True))
        for f in t.files:
            folder_owner.setdefault(os.path.dirname(f), []).append((t.name, False, False))
        files_of[t.name] = own

    # A folder a target takes whole is its; a folder of listed files is the
    # one target's that lists them (shared by several, its loose headers are
    # nobody's).
    def by_folder(path):
        folder = os.path.dirname(path)
        direct = True
        while folder.startswith(ROOT) and len(folder) > len(ROOT):
            entries = folder_owner.get(folder, [])
            whole = {name for name, recursive, w in entries if w and (direct or recursive)}
            if whole:
                return sorted(whole)
            listing = {name for name, _, w in entries if not w}
            if direct and len(listing) == 1:
                return sorted(listing)
            folder, direct = os.path.dirname(folder), False
        return []

    for top in FOLDERS:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for n in names:
                path = os.path.join(folder, n)
                if not n.endswith(SOURCE_EXT + HEADER_EXT):
                    continue
                stem = os.path.splitext(path)[0]
                listed = [t.name for t in targets.values()
                          if path in t.files or any(stem + e in t.files for e in SOURCE_EXT)]
                who = listed or by_folder(path)
                for name in who:
                    files_of[name].add(path)
                if n.endswith(HEADER_EXT):
                    header_libs[path] = {name for name in who if targets[name].library}
    return files_of, header_libs


def resolve(include, including, roots):
    for base in [os.path.dirname(including)] + roots:
        path = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(path):
            return path
    return None


def main():
    targets, roots = read_targets()
    closure = reach(targets)
    files_of, header_libs = owners(targets)
    included = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
    where = {}
    for name, files in files_of.items():
        for f in files:
            where.setdefault(f, set()).add(name)
    stray, checked = [], 0
    for f, mine in sorted(where.items()):
        if not os.path.isfile(f):  # made by the build
            continue
        with open(f, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = included.match(line)
                if not m:
                    continue
                header = resolve(m.group(1), f, roots)
                libs = header_libs.get(header) if header else None
                if not libs:
                    continue
                checked += 1
                if any(libs & closure[t] for t in mine):
                    continue
                rel = os.path.relpath(f, ROOT)
                stray.append(f"{rel}:{number}: includes {m.group(1)} of {', '.join(sorted(libs))}, "
                             f"which {', '.join(sorted(mine))} does not link")
    if not checked:
        print("no include of a library header found: are the CMakeLists read right?")
        return 2
    for s in stray:
        print(s)
    if stray:
        print(f"{len(stray)} includes of libraries the including target does not link: move the code to the layer "
              f"that may use it, or name the link in the CMakeLists")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
