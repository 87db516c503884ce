#!/usr/bin/env python3
"""Lists functions of the program's own folders that nothing names.

A function declared or defined at namespace or class scope in the program's
own folders (PROGRAM below) is unused when its name appears nowhere in the
tree (src, app, engine, tests, fuzz, bench) except where a function of that
name is declared or defined. Names are matched as words, so a dead function
that shares its name with a live one is missed, never the other way round. A
name counts as used when it appears in code (comments do not count), as a
whole string literal (a handler found by its name), or as a name a macro
pastes together with ## (Set##Name).

Left out: constructors, destructors, operators, overrides and finals (called
through their base class) and the names of ALLOWED below.

--libraries lists the component libraries' functions too, and --tests-only
the functions that only the tests, the benchmarks and the fuzzers name; both
are lists to read, not failures.

The parser reads the declarations (checklib.declarations_of), the words
around them are read as text. Prints each unused function at the file and
line of each declaration and exits 1 when there is one; 2 when the scan
found no function at all (the reader broke). --self-test checks the reader.
"""
import os
import re
import sys

import checklib

PRODUCT = ["src", "app", "engine"]
# The program's own folders; the rest of src/ holds the component libraries,
# whose interface is public whether or not the program calls all of it (a
# scan cannot tell that from dead code: --libraries lists them too).
PROGRAM = ["src/app", "src/model", "src/refinement", "app", "engine"]
ELSEWHERE = ["tests", "fuzz", "bench"]
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inc")

# Functions nothing in the tree names, kept on purpose.
ALLOWED = {
    # Entry points the loader, the toolchain or the sanitizers find by symbol.
    "main",
    "LLVMFuzzerTestOneInput",
    "__lsan_default_suppressions",
    # The space-group library's entry, looked up as "_spacegp@16".
    "spacegp",
}

WORD = re.compile(r"[A-Za-z_]\w*")


def strip(text):
    """The code with comments blanked and string literals emptied (their
    texts returned, for the whole-literal match); offsets and newlines of
    the code are kept."""
    literals = []

    def take(literal):
        if literal.startswith('"'):
            literals.append(literal[1:-1] if len(literal) > 1 and literal.endswith('"') else literal[1:])
        return checklib.blank(literal)

    return checklib.code_of(text, take), literals


def blank_preprocessor(code):
    """Preprocessor lines (with their continuations) blanked; returns the
    code and the #define lines."""
    lines = code.split("\n")
    defines = []
    k = 0
    while k < len(lines):
        if lines[k].lstrip().startswith("#"):
            start = k
            while lines[k].endswith("\\") and k + 1 < len(lines):
                k += 1
            block = "\n".join(lines[start:k + 1])
            if block.lstrip().startswith("#define") or block.lstrip().startswith("# define"):
                defines.append(block)
            for m in range(start, k + 1):
                lines[m] = " " * len(lines[m])
        k += 1
    return "\n".join(lines), defines


def paste_rules(defines):
    """For each macro that pastes names with ##: its parameters and the
    pieces of each pasted name."""
    rules = {}
    for d in defines:
        m = re.match(r"\s*#\s*define\s+(\w+)\(([^)]*)\)(.*)", d, re.S)
        if not m or "##" not in m.group(3):
            continue
        params = [p.strip() for p in m.group(2).split(",")]
        for piece in re.finditer(r"\w+(?:\s*##\s*\w+)+", m.group(3)):
            parts = [p.strip() for p in piece.group(0).split("##")]
            rules.setdefault(m.group(1), []).append((params, parts))
    return rules


def pasted_names(rules, code):
    """The names the macros of rules paste where the code calls them."""
    names = []
    for macro, pastes in rules.items():
        if macro not in code:
            continue
        for call in re.finditer(r"\b%s\s*\(([^()]*)\)" % re.escape(macro), code):
            args = [a.strip() for a in call.group(1).split(",")]
            for params, parts in pastes:
                values = dict(zip(params, args))
                names.append("".join(values.get(p, p) for p in parts))
    return names


def scan(sources, libraries=True):
    """sources: (path, text, is_product). Returns {name: {(path, line)} of
    its declarations} unused, the same of those named only outside the
    product, and the number of functions read."""
    uses = {}
    product_uses = {}
    declared = {}
    skipped = set()
    all_defines = []
    codes = []
    for path, text, is_product in sources:
        code, literals = strip(text)
        code, defines = blank_preprocessor(code)
        all_defines += defines
        codes.append((path, code, literals, is_product, defines))
    rules = paste_rules(all_defines)
    read = checklib.declarations_of({path: text for path, text, _ in sources})
    for path, code, literals, is_product, defines in codes:
        # Constructors, destructors and operators are called by no name of their own.
        # (A deduction guide has no name.)
        sites = [d for d in read[path] if d.kind not in ("constructor", "destructor", "operator") and d.name]
        site_offsets = {d.offset for d in sites}
        for d in sites:
            if is_product and d.kind != "friend":
                declared.setdefault(d.name, set()).add((path, d.line))
                if d.overrides:
                    skipped.add(d.name)
        words = [m.group(0) for m in WORD.finditer(code) if m.start() not in site_offsets]
        words += [lit for lit in literals if WORD.fullmatch(lit)]
        for d in defines:
            words += WORD.findall(d)
        words += pasted_names(rules, code)
        for w in words:
            uses[w] = uses.get(w, 0) + 1
            if is_product:
                product_uses[w] = product_uses.get(w, 0) + 1
    unused = {}
    tests_only = {}
    for name, paths in declared.items():
        if name in skipped or name in ALLOWED:
            continue
        if not libraries and not any(p.replace(os.sep, "/").startswith(tuple(f + "/" for f in PROGRAM))
                                     for p, _ in paths):
            continue
        if not uses.get(name):
            unused[name] = paths
        elif not product_uses.get(name):
            tests_only[name] = paths
    return unused, tests_only, len(declared)


def self_test():
    sample = '''
#define ZV_BOOL(Name) c.Boolean(&T::Name, &T::Set##Name);
namespace zv {
class TThing : public TBase {
  ZV_CLASS(TThing)
public:
  TThing();
  ~TThing() override;
  int Used() const { return FValue; }
  int Dead(int a, int b) const;
  void Paint() override;
  bool Flag() const;
  void SetFlag(bool v);
  TThing& operator=(const TThing&) = delete;
private:
  int FValue{3};
  std::vector<int> FList = {1, 2};
};
const std::string& NameOnly(int k);  // "Dead" in a comment
void Handler();
static int Twice(int x) { return 2 * x; }

TThing::TThing() : TBase(nullptr), FValue{Twice(1)} {}
int TThing::Dead(int a, int b) const { return a + b; }
void TThing::Paint() { Used(); auto s = "Handler"; }
void Decl() { ZV_BOOL(Flag) }
extern "C" {
int zv_entry(int k);
}
}  // namespace zv
'''
    unused, _, count = scan([("thing.h", sample, True)])
    want = {"Dead", "NameOnly", "Decl", "zv_entry"}
    # A finding names each declaration's line, the definition's too.
    if set(unused) != want or count < 8 or unused["Dead"] != {("thing.h", 10), ("thing.h", 24)}:
        print("self-test: unused %s, want %s (%d functions read)" % (unused, sorted(want), count))
        return 1
    print("self-test passed")
    return 0


def main(argv):
    if "--self-test" in argv:
        return self_test()
    show_tests_only = "--tests-only" in argv
    libraries = "--libraries" in argv
    top = checklib.top_of(argv)
    sources = [(rel, checklib.read(path), rel.split("/")[0] in PRODUCT)
               for rel, path in checklib.sources(top, PRODUCT + ELSEWHERE, EXTENSIONS, skip_folders=(".", "build"))]
    unused, tests_only, count = scan(sources, libraries)
    if count == 0:
        print("no function found: the reader broke")
        return 2
    for name in sorted(unused):
        for path, line in sorted(unused[name]):
            print(checklib.finding(path, line, f"{name} is named nowhere else in the tree",
                                   "delete it, or add it to ALLOWED in scripts/unused-functions.py"))
    if show_tests_only:
        for name in sorted(tests_only):
            for path, line in sorted(tests_only[name]):
                print(f"{path}:{line}: only tests name {name}")
    print("%d functions read, %d unused%s" % (count, len(unused),
                                              ", %d named only by tests" % len(tests_only) if show_tests_only else ""))
    return 1 if unused else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
