#!/usr/bin/env python3
"""What the house checks share.

Every check reads the tree the same way: the sources under some folders
(`sources`, `read`, `read_tree`, `file_lines`), their code without comments
and, unless the check needs them, without the contents of string and
character literals (`code_of`, `code_lines`, `numbered`, `closing`), the
functions as the code is formatted (`functions`), the arguments of a call
(`call_args`), and the classes, which a parser reads, libclang's (Debian's
python3-clang-14), not a pattern. `classes` gives every class and
struct with bases (nested ones, templates and those a file's own macros make
too) with its bases, their template arguments, the file and line that declare
it and its body; `derived` the classes derived, at any depth, from some roots,
through class templates that derive from their parameters too. The parser
reads each file without its headers (declarations need none), all the files
of a run in one unit, once. A finding is
"file:line: message" (`line_of` finds the line of an offset). The self-tests
plant their cases in a small tree of their own (`planted`, `plant`) and run a
check on it without its printing (`quietly`); `main` starts a check or its
self-test.

  checklib.py --readers      lists the scripts beside it that read the tree a
                             way of their own; exits 1 when there is one
  checklib.py --self-test    checks the reader on a table of cases
"""
import collections
import contextlib
import functools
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


# The C++ parser the class reader uses: libclang's Python bindings (Debian's
# python3-clang-14), loaded on first use so that checks that read no class need none.
_INDEX = []


def _clang():
    """The bindings and a parser index; a clear stop when they are missing."""
    try:
        import clang.cindex as cindex
    except ImportError:
        sys.exit(f"checklib: the class reader needs libclang's Python bindings (apt-get install python3-clang-14); "
                 f"{sys.executable} has none")
    if not _INDEX:
        try:
            _INDEX.append(cindex.Index.create())
        except cindex.LibclangError:
            # The bindings name a library this system names otherwise: llvm-config's, else Debian's folder.
            import glob
            import subprocess
            folders = []
            with contextlib.suppress(OSError, subprocess.CalledProcessError):
                folders.append(subprocess.check_output(["llvm-config-14", "--libdir"], text=True).strip())
            folders.append("/usr/lib/llvm-14/lib")
            found = [f for d in folders for name in ("libclang.so.1", "libclang.so", "libclang-[0-9]*.so*")
                     for f in sorted(glob.glob(os.path.join(d, name)))]
            if not found:
                sys.exit("checklib: libclang was not found (apt-get install libclang1-14)")
            cindex.Config.loaded = False
            cindex.Config.set_library_file(found[0])
            _INDEX.append(cindex.Index.create())
    return cindex, _INDEX[0]


# A class or struct named with something that may be a base list after it: the
# files without one are not parsed.
MAY_DERIVE = re.compile(r"\b(?:class|struct)\s[^;{}]*?(?<!:):(?!:)")
# What the parser is not shown, each replaced by spaces: an #include line (a
# file is read without its headers: declarations need none) and a line that
# is a lone macro call (ZV_DECLARE_EXCEPTION(E, Base) ends without a
# semicolon, and the parser, not knowing the macro, would take what follows
# for its body).
UNSEEN = re.compile(r"^[ \t]*#[ \t]*include\b.*$|^[ \t]*[A-Z][A-Z0-9_]*\(.*\)[ \t]*$", re.M)
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)", re.M)

# A class of the tree: its name, its bases (Base: the name as written, with
# its namespaces, and the class each of its template arguments names), the
# file and line that declare it, its body (comments and literals blanked) and,
# for a class template, the names of its type parameters.
class Class(collections.namedtuple("Class", "name bases file line parameters source")):
    @functools.cached_property
    def body(self):
        # Blanked when first asked: most checks read no body.
        return code_of(self.source.decode("utf-8", "replace"))

Base = collections.namedtuple("Base", "name args")
# What opens and closes a nesting in a class head (">>" closes two template argument lists).
DEPTH = {"<": 1, "(": 1, "[": 1, ">": -1, ")": -1, "]": -1, ">>": -2}
_PARSED = {}


def _split(tokens, at=0):
    """The tokens from at split at the commas outside any nesting, up to where
    a nesting closes that opened before at (None when none does)."""
    parts, part, depth = [], [], 0
    for k in range(at, len(tokens)):
        t = tokens[k][0]
        if t == "," and depth == 0:
            parts.append(part)
            part = []
            continue
        depth += DEPTH.get(t, 0)
        if depth < 0:
            break
        part.append(tokens[k])
    parts.append(part)
    return [p for p in parts if p]


def _leaf(tokens):
    """The class a type's tokens name: its last name outside template
    arguments, without its namespaces (ns::TWrap<TA>: TWrap)."""
    depth, name = 0, None
    for t, is_name in tokens:
        if depth == 0 and is_name:
            name = t
        depth += DEPTH.get(t, 0)
    return name


def _bases(tokens):
    """The bases of the tokens ((spelling, is a name)) of a class head after its name."""
    depth = 0
    for i, (t, _) in enumerate(tokens):
        depth += DEPTH.get(t, 0)
        if t == ":" and depth == 0:
            break
    else:
        return ()
    found = []
    for part in _split(tokens, i + 1):
        words = [(t, n) for t, n in part if t not in ("public", "protected", "private", "virtual", "typename", "...")]
        spellings = [t for t, _ in words]
        cut = spellings.index("<") if "<" in spellings else len(words)
        args = tuple(_leaf(arg) for arg in _split(words, cut + 1)) if cut < len(words) else ()
        if cut:
            found.append(Base("".join(spellings[:cut]), args))
    return tuple(found)


def _parse(files):
    """Parses the [(path, text)] with libclang in one unit, each file in a
    namespace of its own (its macros undefined after it), so that files do
    not meet; a file the parser does not close where it ends (a construct it
    misread ran on into the next) is parsed again alone, and so are those
    after it. Sets _PARSED[(path, text)] to the file's classes with bases."""
    cindex, index = _clang()
    while files:
        parts, starts, line, at = [], [], 1, 0
        for i, (rel, text) in enumerate(files):
            # Blanked byte for byte, so that the parser's offsets are the file's.
            source = UNSEEN.sub(lambda m: " " * len(m.group(0).encode("utf-8")), text)
            undefine = "".join(f"#undef {name}\n" for name in DEFINE.findall(text))
            head = f"namespace zv_file_{i} {{\n"
            parts.append(f"{head}{source}\n}}\n{undefine}")
            starts.append((line + 1, at + len(head)))
            line += 3 + source.count("\n") + undefine.count("\n")
            at += len(parts[-1].encode("utf-8"))
        whole = "".join(parts)
        unit = index.parse("batch.cpp", args=["-x", "c++", "-std=c++20", "-nostdinc", "-nostdinc++", "-ferror-limit=0",
                                              "-fno-spell-checking"], unsaved_files=[("batch.cpp", whole)],
                           options=cindex.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES |
                           cindex.TranslationUnit.PARSE_INCOMPLETE)
        closed = {}
        for cursor in unit.cursor.get_children():
            if cursor.kind == cindex.CursorKind.NAMESPACE and cursor.spelling.startswith("zv_file_"):
                closed[int(cursor.spelling[8:])] = cursor
        done = 0
        for i, (rel, text) in enumerate(files):
            cursor = closed.get(i)
            end = starts[i][0] + text.count("\n") + 1
            if cursor is None or cursor.extent.end.line != end:
                break
            _PARSED[(rel, text)] = _classes_in(cindex, cursor, rel, starts[i], text.encode("utf-8"))
            done += 1
        if done < len(files) and len(files) > 1:
            # The file that ran on, alone (its namespace then closes at the end of the unit), then the rest.
            _parse(files[done:done + 1])
            done += 1
        elif done < len(files):
            _PARSED[files[0]] = _classes_in(cindex, unit.cursor, files[0][0], starts[0], files[0][1].encode("utf-8"))
            done += 1
        files = files[done:]


def _classes_in(cindex, scope, rel, start, data):
    """[Class] of the class definitions with bases in the scope, nested ones
    too, at their lines in rel, whose bytes are data (it starts in the unit at
    start: (line, offset))."""
    line, at = start
    kinds = {cindex.CursorKind.CLASS_DECL, cindex.CursorKind.STRUCT_DECL, cindex.CursorKind.CLASS_TEMPLATE,
             cindex.CursorKind.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
    scopes = kinds | {cindex.CursorKind.NAMESPACE, cindex.CursorKind.UNEXPOSED_DECL, cindex.CursorKind.LINKAGE_SPEC}
    found = []
    for child in scope.get_children():
        if child.kind in kinds and child.is_definition():
            head, body_at = [], None
            for token in child.get_tokens():
                if token.spelling == "{":
                    body_at = token.extent.start.offset
                    break
                head.append((token.spelling, token.kind == cindex.TokenKind.IDENTIFIER))
            names = [t for t, _ in head]
            bases = _bases(head[names.index(child.spelling) + 1:] if child.spelling in names else head)
            if bases and body_at is not None:
                source = data[body_at + 1 - at:child.extent.end.offset - 1 - at]
                parameters = tuple(c.spelling for c in child.get_children()
                                   if c.kind == cindex.CursorKind.TEMPLATE_TYPE_PARAMETER)
                found.append(Class(child.spelling, bases, rel, child.location.line - line + 1, parameters, source))
        if child.kind in scopes:
            found += _classes_in(cindex, child, rel, start, data)
    return found


def parsed(texts):
    """{path: [Class]} of every class and struct with bases each of the
    {path: text} declares, nested ones too, as libclang parses it without its
    headers (function bodies skipped, see _parse); a file is parsed once a run,
    and not at all when it names no class with something after it that may be
    a base list."""
    todo = [(rel, text) for rel, text in texts.items() if (rel, text) not in _PARSED]
    for rel, text in todo:
        if not MAY_DERIVE.search(text):
            _PARSED[(rel, text)] = []
    _parse([(rel, text) for rel, text in todo if (rel, text) not in _PARSED])
    return {rel: _PARSED[(rel, text)] for rel, text in texts.items()}


def classes(texts):
    """{class: Class} of every class and struct with bases in the {path: text}
    of the sources (see parsed); the first declaration of a name wins."""
    found = {}
    for declared in parsed(texts).values():
        for cls in declared:
            found.setdefault(cls.name, cls)
    return found


def bases_of(table, cls):
    """The names of the classes cls derives from directly: each base without
    its namespaces and, where a base is a class template of the table that
    derives from one of its parameters (itself or through a template it derives
    from), the class given for it (TGridEditorWrapper<TButton> derives from
    TButton)."""
    for base in cls.bases:
        yield from _through(table, base.name.split("::")[-1], base.args, set())


def _through(table, name, args, seen):
    yield name
    template = table.get(name)
    if not template or not template.parameters or name in seen:
        return
    given = dict(zip(template.parameters, args))
    for base in template.bases:
        leaf = base.name.split("::")[-1]
        if leaf in given:
            if given[leaf]:
                yield given[leaf]
        elif any(a in given for a in base.args):
            yield from _through(table, leaf, tuple(given.get(a, a) for a in base.args), seen | {name})


def derived(table, roots):
    """{class: the root or base it was reached from} of the roots and every
    class of the table derived from one of them, at any depth (bases_of)."""
    found = {root: root for root in roots}
    grew = True
    while grew:
        grew = False
        for cls in table.values():
            if cls.name not in found:
                base = next((b for b in bases_of(table, cls) if b in found), None)
                if base:
                    found[cls.name] = base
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


def class_cases():
    """The class reader on a table of shapes, several of which a reading by
    pattern got wrong; the failures, said."""
    texts = {
        "src/a/f.h": "\n".join([
            '#include "src/a/g.h"',
            "namespace ns {",
            "template <class T>",
            "class TWrap;",
            "}  // namespace ns",
            "// class TD : public TA {};",  # 6: a comment
            "class TA : public TRoot {",
            "  int Body();",
            '  const char* Said() { return "class TE : public TA {"; }',  # a string
            "  class TInner final : public TA {};",  # 10: nested
            "};",
            "class TB;",
            "class TC final",  # 13: the base list spans lines
            "    : public ns::TWrap<TA, 2>,",
            "      protected virtual TMore {",
            "};",
            "enum class TKind : int { a, b };",  # a pattern took it for a class with a base
            "ZV_DECLARE_SOMETHING(TX, TY)",  # a lone macro call: no body for what follows
            "struct TF : TB {};",  # 19
            "template <class TBase, int N = 1>",
            "class TEditorOf : public TBase {};",  # 21: derives from its parameter
            "template <class TBase>",
            "class TComboOf : public TEditorOf<TBase> {};",
            "class TBox : public TComboOf<TA> {};",  # 24: from TA, through two templates
            "#define ZV_NUMBER(TName) class TName : public TNumberOf<TName> {}",
            "ZV_NUMBER(TAtomNo);",  # 26: made by a macro of the file
            "class TG : public std::vector<TA> {};",  # 27: a vector of TA, no TA
        ]),
        "src/a/g.cpp": "\n".join([
            "class TGrid::TRowCells {",  # a pattern read TGrid deriving from TRowCells
            "};",
            "namespace open {",  # never closed: the reader must keep its lines apart from the next file's
            "class TQ : public TA {};",
        ]),
        "src/a/h.h": "// Ümlauts before it\nclass TR : public TQ {\n  int Ö;\n};\n",
        "src/a/i.h": "class TGrid : public TA {\n};\n",
    }
    failed = []
    table = classes(texts)
    want = {
        "TA": ("src/a/f.h", 7, [("TRoot", ())]),
        "TInner": ("src/a/f.h", 10, [("TA", ())]),
        "TC": ("src/a/f.h", 13, [("ns::TWrap", ("TA", None)), ("TMore", ())]),
        "TF": ("src/a/f.h", 19, [("TB", ())]),
        "TEditorOf": ("src/a/f.h", 21, [("TBase", ())]),
        "TComboOf": ("src/a/f.h", 23, [("TEditorOf", ("TBase",))]),
        "TBox": ("src/a/f.h", 24, [("TComboOf", ("TA",))]),
        "TAtomNo": ("src/a/f.h", 26, [("TNumberOf", ("TName",))]),
        "TG": ("src/a/f.h", 27, [("std::vector", ("TA",))]),
        "TQ": ("src/a/g.cpp", 4, [("TA", ())]),
        "TR": ("src/a/h.h", 2, [("TQ", ())]),
        "TGrid": ("src/a/i.h", 1, [("TA", ())]),
    }
    got = {c.name: (c.file, c.line, [(b.name, b.args) for b in c.bases]) for c in table.values()}
    for name in sorted(set(want) | set(got)):
        if want.get(name) != got.get(name):
            failed.append(f"classes: {name} read as {got.get(name)}, want {want.get(name)}")
    if "TA" in table and (table["TA"].body.split() != ["int", "Body();", "const", "char*", "Said()", "{", "return",
                                                        '"', '";', "}", "class", "TInner", "final", ":", "public", "TA",
                                                        "{};"]):
        failed.append(f"classes: the body of TA read as {table['TA'].body!r}")
    if "TR" in table and table["TR"].body.strip() != "int Ö;":
        failed.append(f"classes: the body of TR read as {table['TR'].body!r}")
    if "TEditorOf" in table and table["TEditorOf"].parameters != ("TBase",):
        failed.append(f"classes: the parameters of TEditorOf read as {table['TEditorOf'].parameters}")
    reached = derived(table, ["TRoot"])
    # TC derives from a TWrap<TA> the tree only declares: from no TA.
    want_reached = {"TRoot": "TRoot", "TA": "TRoot", "TInner": "TA", "TBox": "TA", "TQ": "TA",
                    "TR": "TQ", "TGrid": "TA"}
    if reached != want_reached:
        failed.append(f"derived: {reached}, want {want_reached}")
    if parsed({"src/b.h": "class TA;\nint f(int a) { return a ? 1 : 2; }\n"}) != {"src/b.h": []}:
        failed.append("parsed: a file without a class with bases gave classes")
    return failed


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
    failed += class_cases()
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
