#!/usr/bin/env python3
"""What the house checks share.

Every check reads the tree the same way: the sources under some folders
(`sources`, `read`, `read_tree`, `file_lines`), their code without comments
and, unless the check needs them, without the contents of string and
character literals (`code_of`, `code_lines`, `numbered`, `closing`), the
functions as the code is formatted (`functions`), the arguments of a call
(`call_args`), the classes each class derives from first (`class_parents`,
`derives`, `derived_classes`) and the classes with all their bases and bodies
(`classes`, `derived`). A finding is
"file:line: message" (`line_of` finds the line of an offset). The self-tests
plant their cases in a small tree of their own (`planted`, `plant`) and run a
check on it without its printing (`quietly`); `main` starts a check or its
self-test.

  checklib.py --readers      lists the scripts beside it that read the tree a
                             way of their own; exits 1 when there is one
  checklib.py --self-test    checks the reader on a table of cases
"""
import contextlib
import io
import os
import re
import sys
import tempfile

# The checkout this script lies in: the tree a check reads when it is given none.
CHECKOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CPP = (".cpp", ".h")


def top_of(args, default=CHECKOUT):
    """The tree to check: the first argument that is no option, else the default."""
    args = [a for a in args if not a.startswith("--")]
    return os.path.abspath(args[0] if args else default)


def main(check, self_test, default=CHECKOUT):
    """A check's command: `--self-test` runs its self-test, else it checks the
    tree named (the default when none); exits with what they return."""
    args = sys.argv[1:]
    sys.exit(self_test() if "--self-test" in args else check(top_of(args, default)))


def sources(top, folders, extensions=CPP, skip_folders=()):
    """(path from top, with '/', and full path) of every file under the folders
    that ends in one of the extensions; each folder's files in name order.
    Subfolders whose names start with one of skip_folders are not entered."""
    for folder in folders:
        for here, subfolders, files in os.walk(os.path.join(top, folder)):
            if skip_folders:
                subfolders[:] = sorted(d for d in subfolders if not d.startswith(skip_folders))
            for name in sorted(files):
                if name.endswith(extensions):
                    path = os.path.join(here, name)
                    yield os.path.relpath(path, top).replace(os.sep, "/"), path


def read(path):
    # A stray byte that is not UTF-8 must not stop a check: it is read as a replacement character.
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def read_tree(top, folders, extensions=CPP):
    """{path from top: text} of the sources under the folders."""
    return {rel: read(path) for rel, path in sources(top, folders, extensions)}


def file_lines(top, folders, extensions=CPP):
    """(path from top, its lines) of the sources under the folders."""
    for rel, path in sources(top, folders, extensions):
        yield rel, read(path).split("\n")


# A comment, a raw string, a string or a character literal ('1'000' is a number).
LEXEME = re.compile(r'//[^\n]*|/\*.*?(?:\*/|\Z)|(?<![\w])(?:u8|[uUL])?R"([^()\\\s]{0,16})\(.*?(?:\)\1"|\Z)|'
                    r'"(?:\\.|[^"\\\n])*"?|(?<![\w])\'(?:\\.|[^\'\\\n])*\'?', re.S)


def blank(literal):
    """A literal with its contents blanked, its prefix, quotes and line breaks kept."""
    quoted = literal.lstrip("uUL8R")
    start = len(literal) - len(quoted) + 1
    end = len(literal) - 1 if len(literal) > start and literal[-1] == quoted[0] else len(literal)
    return literal[:start] + re.sub(r"[^\n]", " ", literal[start:end]) + literal[end:]


def keep(literal):
    return literal


def code_of(text, strings=blank):
    """The text with its comments blanked and each string or character literal
    replaced by strings(literal), a text as long (blank: its contents become
    spaces; keep: it stays): offsets and line numbers are the text's."""

    def one(m):
        lexeme = m.group(0)
        if lexeme.startswith("/"):
            return re.sub(r"[^\n]", " ", lexeme)
        return strings(lexeme)

    return LEXEME.sub(one, text)


def code_lines(text, strings=blank):
    """(line number, code of the line) of each line of the text."""
    return enumerate(code_of(text, strings).split("\n"), 1)


def numbered(lines, strings=blank):
    """(line number, code of the line, the line) of each of the lines."""
    return ((number, code, line) for (number, code), line in zip(code_lines("\n".join(lines), strings), lines))


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def closing(code, at):
    """The offset of the ')' that closes the '(' at `at` in code (literals
    blanked), or None when it is not closed."""
    depth = 0
    for i in range(at, len(code)):
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return None


def call_args(text, code, open_paren):
    """The top-level arguments (from text, with their literals) of the call
    whose '(' is at open_paren in code (the same text, literals blanked);
    None when unbalanced."""
    depth, args, start = 0, [], open_paren + 1
    for i in range(open_paren, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                last = text[start:i].strip()
                if last or args:
                    args.append(last)
                return args
        elif c == "," and depth == 1:
            args.append(text[start:i].strip())
            start = i + 1
    return None


# A function of formatted code starts at a line in the first column that opens a parameter list.
START = re.compile(r"^(?!namespace\b|struct\b|class\b|enum\b|union\b|template\b|using\b|typedef\b)[A-Za-z_\[].*\(")
NAME = re.compile(r"([A-Za-z_][\w:~]*)\s*\(")
# A macro on a line of its own (ZV_CLASS_IMPL(TForm, TBase)) ends without a semicolon but is no function.
MACRO = re.compile(r"^[A-Z][A-Z0-9_]*\(.*\)\s*$")


def functions(lines):
    """(name, first line, line count) of every function defined in the first
    column, as .clang-format lays the code out: the body opens at the first
    line from the start that ends with "{" and closes at the first line that
    is a lone "}"; a function written on its lines whole ends with "}"."""
    found, number = [], 0
    while number < len(lines):
        line = lines[number]
        if not START.match(line) or line.rstrip().endswith(";") or MACRO.match(line):
            number += 1
            continue
        body = number
        while body < len(lines) and not lines[body].rstrip().endswith(("{", "}", ";")):
            body += 1
        whole = body < len(lines) and lines[body].rstrip().endswith("}")
        if not whole and (body == len(lines) or not lines[body].rstrip().endswith("{")):
            number = body + 1
            continue
        end = body
        while not whole and end < len(lines) and lines[end].rstrip() != "}":
            end += 1
        # The name: the first word before a parameter list past the attributes.
        head = " ".join(lines[number:body + 1]).split("]]")[-1]
        match = NAME.search(head)
        found.append((match.group(1) if match else head.strip(), number + 1, end - number + 1))
        number = end + 1
    return found


# A class declared with its first base: class T final : public B (a namespace before B is dropped).
DERIVED = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*(?:virtual\s+)?(?:public|protected|private)\s+"
                     r"(?:virtual\s+)?(?:\w+::)*(\w+)")


def class_parents(texts):
    """{class: the class it derives from first} of the declarations in the
    texts (comments and literals not read); the first declaration of a name wins."""
    parents = {}
    for text in texts:
        # Most files declare no derived class: only those that seem to are read without comments and literals.
        if not DERIVED.search(text):
            continue
        for m in DERIVED.finditer(code_of(text)):
            parents.setdefault(m.group(1), m.group(2))
    return parents


def derives(parents, cls, bases):
    """Whether cls derives, at any depth, from one of the bases (a name or a set of names)."""
    bases = {bases} if isinstance(bases, str) else set(bases)
    seen = set()
    while cls in parents and cls not in seen:
        seen.add(cls)
        cls = parents[cls]
        if cls in bases:
            return True
    return False


def derived_classes(parents, bases):
    """Every class that derives, at any depth, from one of the bases."""
    return {c for c in parents if derives(parents, c, bases)}


# A class with bases: "class TName [final] : bases {" (a forward declaration has no bases).
CLASS = re.compile(r"\bclass\s+(T\w+)\s*(?:final\s*)?:\s*([^{;]*)\{")


def classes(top, folders, extensions=CPP):
    """{class: (its bases as written, its body, the file that declares it)} of
    every class with bases in the sources (comments and literals blanked); the
    first declaration of a name wins."""
    found = {}
    for rel, path in sources(top, folders, extensions):
        code = code_of(read(path))
        for m in CLASS.finditer(code):
            depth, i = 1, m.end()
            while i < len(code) and depth:
                depth += {"{": 1, "}": -1}.get(code[i], 0)
                i += 1
            found.setdefault(m.group(1), (m.group(2), code[m.end():i - 1], rel))
    return found


def derived(table, roots):
    """{class: the root or base it was reached from} of the roots and every
    class of the table derived from one of them (its bases name one, as a
    template argument too)."""
    found = {root: root for root in roots}
    grew = True
    while grew:
        grew = False
        for cls, (bases, _, _) in table.items():
            if cls in found:
                continue
            base = next((b for b in re.findall(r"\b(T\w+)\b", bases) if b in found), None)
            if base:
                found[cls] = base
                grew = True
    return found


@contextlib.contextmanager
def planted(files):
    """A tree of the given {path: text} in a temporary folder, removed after use."""
    with tempfile.TemporaryDirectory() as top:
        plant(top, files)
        yield top


def plant(top, files):
    for rel, text in files.items():
        path = os.path.join(top, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def quietly(check, *args):
    """check(*args) with what it prints held back: (its result, the text)."""
    with contextlib.redirect_stdout(io.StringIO()) as said:
        result = check(*args)
    return result, said.getvalue()


# The ways of reading that this module holds: a check that writes one again
# has a reader of its own, which drifts from the others' (what one check
# skips, another reads).
OWN_READERS = [
    (re.compile(r"\bos\.walk\("), "walks the tree itself: use sources, file_lines or read_tree"),
    (re.compile(r"""\.(?:split|startswith|find)\(\s*r?["'](?://|/\*)["',]|\br["'](?://[\[.]|/\\\*)"""),
     "strips comments itself: use code_of, code_lines or numbered"),
    (re.compile(r"\btempfile\.|\bsys\.stdout\s*=|\bredirect_stdout\("),
     "plants its test tree or holds its printing back itself: use planted and quietly"),
]
# Scripts that read the tree as something else than the sources under some
# folders: what each reads, for which it walks the tree itself.
OTHER_READERS = {
    "readme-paths.py": "every file git tracks, whatever its kind",
    "unity-names.py": "each folder's units as the build batches them, with the CMake files that join folders",
    "include-layers.py": "the CMake files, and each file as the target that owns it",
}


def readers(folder):
    """"script:line: what it does" for each own reader in the scripts of the folder."""
    found = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".py") or name == os.path.basename(__file__):
            continue
        for number, line in enumerate(read(os.path.join(folder, name)).split("\n"), 1):
            for pattern, what in OWN_READERS:
                if pattern.search(line) and not (name in OTHER_READERS and what.startswith("walks")):
                    found.append(f"{name}:{number}: {what}")
    return found


def check_readers(folder):
    found = readers(folder)
    for line in found:
        print(line)
    return 1 if found else 0


def self_test():
    # (what, text, code_of(text), code_of(text, keep) where it differs)
    cases = [
        ("a line comment", 'a; // b("x")\nc;', "a;" + " " * 10 + "\nc;", None),
        ("a block comment keeps its lines", "a /* b\n c */ d", "a     \n      d", None),
        ("an unclosed block comment", "a /* b\nc", "a     \n ", None),
        ("a string", 'f("g(x) // y");', 'f("' + " " * 9 + '");', 'f("g(x) // y");'),
        ("an escaped quote", r'f("a\"b", c);', 'f("    ", c);', r'f("a\"b", c);'),
        ("a string ends at its line", 'f("a\ng(x);', 'f(" \ng(x);', 'f("a\ng(x);'),
        ("a character", "c == '\"' || d == '/';", "c == ' ' || d == ' ';", "c == '\"' || d == '/';"),
        ("a digit separator", "int n = 1'000'000; f('x');", "int n = 1'000'000; f(' ');", "int n = 1'000'000; f('x');"),
        ("a raw string", 'u8R"x(a ")" // b)x"; g();', 'u8R"' + " " * 14 + '"; g();', 'u8R"x(a ")" // b)x"; g();'),
        ("a comment mark in a string", 'u = "http://x"; v = 1;', 'u = "' + " " * 8 + '"; v = 1;', 'u = "http://x"; v = 1;'),
    ]
    failed = []
    for what, text, blanked, kept in cases:
        got = (code_of(text), code_of(text, keep))
        want = (blanked, blanked if kept is None else kept)
        if got != want:
            failed.append(f"{what}: {got!r}, want {want!r}")
    lines = ["namespace {", "[[nodiscard]] int Twice(int v) { return 2 * v; }", "}  // namespace", "",
             "template <class T>", "void TGrid<T>::Fill(int a,", "                   int b) {", "  ++a;", "}",
             "int Declared(int k);", "ZV_CLASS_IMPL(TGrid, TBase)", "TGrid::TGrid(TComponent* AOwner)",
             "    : TBase(AOwner), FList{1, 2} {", "}"]
    call = 'f(a, g(b, c), "x, y", {1, 2}) + h(d'
    got_args = call_args(code_of(call, keep), code_of(call), call.index("("))
    if got_args != ["a", "g(b, c)", '"x, y"', "{1, 2}"]:
        failed.append(f"call_args: {got_args}")
    if call_args(call, code_of(call), call.rindex("(")) is not None:
        failed.append("call_args: an unclosed call has arguments")
    got = functions(lines)
    want = [("Twice", 2, 1), ("Fill", 6, 4), ("TGrid::TGrid", 12, 3)]
    if got != want:
        failed.append(f"functions: {got}, want {want}")
    parents = class_parents(["class TA : public TBase {};\nstruct TB final : public ns::TA {};\n"
                             "class TC : private virtual TB {}; // class TD : public TA\n",
                             'const char* s = "class TE : public TA";\nclass TA : public TOther {};'])
    if parents != {"TA": "TBase", "TB": "TA", "TC": "TB"}:
        failed.append(f"class_parents: {parents}")
    if derived_classes(parents, "TBase") != {"TA", "TB", "TC"} or derived_classes(parents, {"TB", "TX"}) != {"TC"}:
        failed.append(f"derived_classes: {derived_classes(parents, 'TBase')}")


    hierarchy = {"src/a/f.h": "class TA : public TRoot {\n  int Body();\n};\nclass TB;\n"
                               "class TC final : public TWrap<TA> { /* class TD : public TA {} */ };\n"
                               "class TE : public TOther {};\n"}
    with planted(hierarchy) as top:
        table = classes(top, ["src"])
    if sorted(table) != ["TA", "TC", "TE"] or table["TA"][1].strip() != "int Body();" or table["TA"][2] != "src/a/f.h":
        failed.append(f"classes: {table}")
    elif derived(table, ["TRoot"]) != {"TRoot": "TRoot", "TA": "TRoot", "TC": "TA"}:
        failed.append(f"derived: {derived(table, ['TRoot'])}")
    with planted({"src/a/b.cpp": "x", "src/a/c.h": "y", "src/a/d.txt": "z", "src/build/e.cpp": ""}) as top:
        walked = [rel for rel, _ in sources(top, ["src"], skip_folders=("build",))]
        tree = read_tree(top, ["src"], (".h",))
    if walked != ["src/a/b.cpp", "src/a/c.h"] or tree != {"src/a/c.h": "y"}:
        failed.append(f"sources: {walked}, {tree}")
    own = {
        "walks.py": "for d, _, fs in os.walk(top):\n",
        "strips.py": "code = line.split(\"//\")[0]\ntext = re.sub(r'/\\*.*?\\*/', '', text)\n"
                     "line = re.sub(r'//.*$', '', line)\nMARK = re.compile(r'// ---- Writing')\n",
        "plants.py": "top = tempfile.mkdtemp()\nsaved, sys.stdout = sys.stdout, quiet\n",
        "reads.py": "for rel, path in checklib.sources(top, ['src']):\n    code = checklib.code_of(checklib.read(path))\n"
                    "FIXTURE = '// a comment /* and another */'\n",
        "readme-paths.py": "files = [f for d, _, fs in os.walk(top) for f in fs]\n",
    }
    with planted(own) as top:
        got = readers(top)
    want = ["plants.py:1: plants", "plants.py:2: plants", "strips.py:1: strips", "strips.py:2: strips",
            "strips.py:3: strips", "walks.py:1: walks"]
    if [g[:len(w)] for g, w in zip(got, want)] != want or len(got) != len(want):
        failed.append(f"readers: {got}, want {want}")
    for line in failed:
        print("checklib self test: " + line)
    print("self-test " + ("FAILED" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    main(check_readers, self_test, os.path.dirname(os.path.abspath(__file__)))
