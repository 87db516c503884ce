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

Reads the sources as they are formatted (.clang-format): one declaration per
statement, preprocessor lines on their own. Prints each unused function at
the file and line of each declaration and exits 1 when there is one; 2 when the scan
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
}

KEYWORDS = {
    "return", "else", "new", "delete", "throw", "case", "goto", "do", "sizeof", "typeid", "co_return", "co_await",
    "co_yield", "not", "and", "or", "if", "while", "for", "switch", "catch", "decltype", "alignof", "noexcept",
    "static_assert", "void", "int", "bool", "char", "double", "float", "long", "short", "unsigned", "signed", "auto",
    "operator", "template", "typename", "using", "requires", "explicit", "alignas", "__attribute__", "defined",
}
# Literals are emptied before the heads are read: extern "C" reads extern " ".
SCOPE_HEAD = re.compile(r'^(?:template\s*<.*>\s*)?(?:class|struct|union|namespace|enum)\b|^extern\s*"\s*"\s*$')
NAME_BEFORE_PAREN = re.compile(r"(~?\b[A-Za-z_]\w*)\s*\($")
ACCESS = re.compile(r"^(?:public|private|protected|signals|slots)\s*:")
MACRO_CALL = re.compile(r"^[A-Z_][A-Z0-9_]*\s*(?:\(.*\))?$", re.S)
WORD = re.compile(r"[A-Za-z_]\w*")
BRACE = re.compile(r"[{}]")
STOP = re.compile(r"[;:{}\n]")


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


def head_name(head):
    """The declared function's name in a statement head at namespace or class
    scope, with whether it is left out (constructor, override...); None when
    the head declares no function."""
    flat = " ".join(head.split())
    if not flat or ACCESS.match(flat) or SCOPE_HEAD.match(flat):
        return None
    if flat.startswith(("using ", "typedef ", "friend class", "friend struct", "static_assert")):
        return None
    # The first parenthesis outside template arguments.
    depth = 0
    for k, c in enumerate(flat):
        if c == "<" and k > 0 and flat[k - 1] not in " <" and not flat.startswith("operator", max(0, k - 8)):
            depth += 1
        elif c == ">" and depth > 0 and not flat[k - 1] == "-":
            depth -= 1
        elif c == "=" and depth == 0:
            return None
        elif c == "(" and depth == 0:
            before = flat[:k]
            if re.search(r"\boperator\b", before):
                return None
            m = NAME_BEFORE_PAREN.search(before + "(")
            if not m:
                return None
            name = m.group(1)
            prefix = before[:m.start()]
            qual = re.search(r"((?:\w+\s*::\s*)*)$", prefix).group(1)
            prefix = prefix[:len(prefix) - len(qual)].strip()
            if name.startswith("~") or name in KEYWORDS or not prefix and not qual:
                return None
            # A constructor: the name is its class's (qualified or in class).
            if qual and qual.replace(" ", "").rstrip(":").split("::")[-1] == name:
                return None
            if not prefix:
                return None
            if prefix.split()[-1] in KEYWORDS - {"void", "int", "bool", "char", "double", "float", "long", "short",
                                                 "unsigned", "signed", "auto"}:
                return None
            tail = flat[k:]
            left_out = bool(re.search(r"\)\s*(?:const\s*)?(?:&&?\s*)?(?:noexcept(?:\([^)]*\))?\s*)?.*\b(?:override|final)\b",
                                      tail.split("{")[0]))
            return name, left_out
    return None


def read_declarations(code):
    """(name, offset, left_out, has_body) for every function declared or
    defined at namespace or class scope; the offsets of the name tokens."""
    found = []
    n = len(code)
    scopes = ["ns"]
    head_start = 0
    i = 0

    def skip_braces(k):
        depth = 0
        for m in BRACE.finditer(code, k):
            depth += 1 if m.group(0) == "{" else -1
            if depth == 0:
                return m.end()
        return n

    def record(head_end, body):
        head = code[head_start:head_end]
        got = head_name(head)
        if got:
            name, left_out = got
            # The offset of the name: its last occurrence before the first
            # parenthesis of the head.
            cut = head.find("(")
            while cut >= 0:
                pos = head.rfind(name, 0, cut + 1)
                if pos >= 0 and re.match(r"\s*\(", head[pos + len(name):]):
                    found.append((name, head_start + pos, left_out, body))
                    return
                cut = head.find("(", cut + 1)

    while i < n:
        m = STOP.search(code, i)
        if not m:
            break
        i = m.start()
        c = code[i]
        if c == ";":
            record(i, False)
            head_start = i + 1
        elif c == ":" and ACCESS.match(" ".join(code[head_start:i + 1].split())):
            head_start = i + 1
        elif c == "\n":
            # A macro called on a line of its own (ZV_CLASS(TForm)) ends its
            # statement without a semicolon.
            flat = code[head_start:i].strip()
            if flat and MACRO_CALL.match(flat) and flat.count("(") == flat.count(")"):
                head_start = i + 1
        elif c == "{":
            head = " ".join(code[head_start:i].split())
            if SCOPE_HEAD.match(head) and not re.search(r"=|\)\s*$", head) and not head.startswith("enum"):
                scopes.append("scope")
                head_start = i + 1
            elif head.startswith("enum") and "(" not in head:
                i = skip_braces(i)
                continue
            elif re.search(r"\)[^()]*:\s*\w", head) and re.search(r"[\w>]\s*$", head) and "(" in head and not \
                    re.search(r"\)\s*(?:const|noexcept|override|final|mutable|->.*)?\s*$", head):
                # A constructor's member initialiser in braces: part of the head.
                i = skip_braces(i)
                continue
            elif "(" in head and "=" not in head.split("(")[0]:
                record(i, True)
                i = skip_braces(i)
                head_start = i
                continue
            else:
                # An initialiser: part of the statement.
                i = skip_braces(i)
                continue
        elif c == "}":
            if len(scopes) > 1:
                scopes.pop()
            head_start = i + 1
        i += 1
    return found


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
    for path, code, literals, is_product, defines in codes:
        sites = read_declarations(code)
        site_offsets = {off for _, off, _, _ in sites}
        for name, off, left_out, body in sites:
            if is_product:
                declared.setdefault(name, set()).add((path, checklib.line_of(code, off)))
                if left_out:
                    skipped.add(name)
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
}  // namespace zv
TThing::TThing() : TBase(nullptr), FValue{Twice(1)} {}
int TThing::Dead(int a, int b) const { return a + b; }
void TThing::Paint() { Used(); auto s = "Handler"; }
void Decl() { ZV_BOOL(Flag) }
extern "C" {
int zv_entry(int k);
}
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
