#!/usr/bin/env python3
"""What the house checks share.

Every check reads the tree the same way: the sources under some folders
(`sources`, `read`, `read_tree`, `file_lines`), their code without comments
and, unless the check needs them, without the contents of string and
character literals (`code_of`, `code_lines`, `numbered`, `closing`), the arguments of a call
(`call_args`), and the functions and classes, which a parser reads,
libclang's (Debian's python3-clang-14), not a pattern: `functions_of` gives
every function, member and lambda a file defines with its name and the lines
and offsets of its body, `function_at` the innermost one around a line,
`variables_of` every data member and variable with its type, the class
around it (with the member functions it declares) and whether it is a
function's or static, `declarations_of` every function declared or
defined at namespace or class scope (`block_entries` the functions and
classes between two marking comments), `file_locals_of`
every name a file keeps to itself (an unnamed namespace's, a static's),
`tokens_of` a file's tokens and `constructions` what they make (new, placed
or qualified, make_unique/make_shared, a maker template's call, held by
value, under an alias: `made_in` over many files, with the variable each goes
into). `classes` gives every class and
struct with bases (nested ones, templates and those a file's own macros make
too) with its bases, their template arguments, the file and line that declare
it and its body; `derived` the classes derived, at any depth, from some roots,
through class templates that derive from their parameters too. The parser
reads each file without its headers (declarations need none), all the files
of a run in one unit, once. A finding is
"path:line: what broke: how to mend" (`finding`), the path from the checkout
(`line_of` finds the line of an offset, `entry_of` that of an entry of a
check's own list). The self-tests plant their cases in a small tree of their
own (`planted`, `plant`) and run a check on it without its printing
(`quietly`, which fails a finding printed without its place); `main` starts
a check or its self-test.

  checklib.py --readers      lists the scripts beside it that read the tree a
                             way of their own (a string of braces they compare
                             or match, a pattern that looks for new or
                             make_unique<, read by Python's parser); exits 1
                             when there is one
  checklib.py --self-test    checks the reader on a table of cases
"""
import collections
import contextlib
import functools
import io
import os
import re
import struct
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
    sys.exit(kept_self_test(self_test) if "--self-test" in args else check(top_of(args, default)))


def kept_self_test(self_test):
    """self_test(), unless it passed before on the same inputs: a self-test
    plants its own trees, so its result is the script's, this module's, the
    interpreter's and the parser's alone. A pass is kept in the cache
    (ZELVORA_CHECK_CACHE) under their digest; a failure never is."""
    mark = _self_test_mark()
    if mark and os.path.exists(mark):
        print("self-test passed (kept: it passed before with this script, checklib.py, interpreter and parser)")
        return 0
    result = self_test()
    if result == 0 and mark:
        os.makedirs(os.path.dirname(mark), exist_ok=True)
        with tempfile.NamedTemporaryFile("w", dir=os.path.dirname(mark), delete=False) as f:
            f.write("passed\n")
        os.replace(f.name, mark)
    return result


def _self_test_mark():
    """The file that marks a pass of the running script's self-test on its
    inputs; None without a cache."""
    if not CACHE:
        return None
    import glob
    import hashlib
    import importlib.util
    key = hashlib.sha256()
    script = os.path.abspath(sys.argv[0])
    parts = [script.encode(), _file_bytes(script), _own_text(), sys.version.encode()]
    # The parser: its bindings and the libraries they may load, by name, size and time.
    found = importlib.util.find_spec("clang") if "clang" not in sys.modules else sys.modules["clang"].__spec__
    places = list(found.submodule_search_locations or []) if found else []
    for place in places + sorted(glob.glob("/usr/lib/llvm-*/lib/libclang*.so*")):
        for path in sorted(glob.glob(os.path.join(place, "*.py"))) if os.path.isdir(place) else [place]:
            with contextlib.suppress(OSError):
                info = os.stat(path)
                parts.append(f"{path} {info.st_size} {info.st_mtime_ns}".encode())
    for part in parts:
        key.update(len(part).to_bytes(8, "little"))
        key.update(part)
    digest = key.hexdigest()
    return os.path.join(CACHE, "self-tests", digest)


def _file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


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


def string_literals(text):
    """(offset, literal) of each string literal of the text, raw ones too."""
    for m in LEXEME.finditer(text):
        if not m.group(0).startswith(("/", "'")):
            yield m.start(), m.group(0)


def code_lines(text, strings=blank):
    """(line number, code of the line) of each line of the text."""
    return enumerate(code_of(text, strings).split("\n"), 1)


def numbered(lines, strings=blank):
    """(line number, code of the line, the line) of each of the lines."""
    return ((number, code, line) for (number, code), line in zip(code_lines("\n".join(lines), strings), lines))


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def finding(path, line, what, mend):
    """A finding as every check prints it: where (the path from the checkout
    and the line), what broke, and how to mend it."""
    return f"{path}:{line}: {what}: {mend}"


# How a printed finding starts: its place, the path from the checkout (no
# absolute one) and a line.
PLACE = re.compile(r"[^\s:/][^\s:]*:\d+: \S")
# A tally after the findings starts with its count.
TALLY = re.compile(r"\d+ ")


def entry_of(script, *keys):
    """Where a check's own list holds an entry: "path:line" of the script
    (its path from the checkout) at the first line that quotes the first key
    with the other keys quoted on it or the two lines after."""
    here = os.path.relpath(os.path.abspath(script), CHECKOUT).replace(os.sep, "/")
    lines = read(script).split("\n")
    quoted = [(f'"{k}"', f"'{k}'") for k in keys]
    for number, line in enumerate(lines, 1):
        near = "\n".join(lines[number - 1:number + 2])
        if any(q in line for q in quoted[0]) and all(any(q in near for q in pair) for pair in quoted[1:]):
            return f"{here}:{number}"
    return f"{here}:1"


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


# How the parser reads a file: C++20 without the system's headers, every error
# kept going past.
PARSE_ARGS = ["-x", "c++", "-std=c++20", "-nostdinc", "-nostdinc++", "-ferror-limit=0", "-fno-spell-checking"]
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
        unit = index.parse("batch.cpp", args=PARSE_ARGS, unsaved_files=[("batch.cpp", whole)],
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
    todo = [(rel, text) for rel, text in todo if (rel, text) not in _PARSED]
    # The files are parsed in one unit, so the unit's reading is kept whole:
    # the checks of a run ask it of the same tree.
    if todo:
        for item, found in zip(todo, _per_file(_parse_all, [("\0".join(r for r, _ in todo), todo)])[0]):
            _PARSED[item] = found
    return {rel: _PARSED[(rel, text)] for rel, text in texts.items()}


def _parse_all(units):
    """[[[Class] of each file] of each unit], a unit being (its name, [(path, text)])."""
    out = []
    for _, files in units:
        _parse(files)
        out.append([_PARSED[item] for item in files])
    return out


def classes(texts):
    """{class: Class} of every class and struct with bases in the {path: text}
    of the sources (see parsed); the first declaration of a name wins."""
    found = {}
    for declared in parsed(texts).values():
        for cls in declared:
            found.setdefault(cls.name, cls)
    return found


# The function reader: every function, member, constructor and destructor a
# file defines, its extents from libclang's cursors (so a brace in a literal,
# a macro of the file, a lambda or unformatted code reads right), and the
# lambdas in their bodies, from the parser's tokens (see _functions_in). Each
# file is parsed alone, with its bodies, without its headers: the parser is
# shown what it needs of them on one line before the file, each qualifier a
# name goes through (TGrid::Fill, zv_model::TBackGround::Add, std::vector) a
# namespace when it starts with a small letter at the top, else an empty class
# (a class template where it takes arguments, with the parameters its
# definitions give it), and the header types named among template arguments.
# A file is parsed once a run.
#   name   the name with its classes (TGrid::Fill, TGrid::TGrid); a lambda
#          takes its function's ("" at file scope)
#   kind   function, member, constructor, destructor or lambda
#   line, head   the line and offset of its name (a lambda's: of its "[")
#   first, last  the lines of its body's "{" and "}"
#   start, end   their offsets in the text
Function = collections.namedtuple("Function", "name kind line head first last start end")

# A name with its qualifiers (std::vector<TA>, zv_model::TBackGround::Add), not
# in an attribute, and what follows it.
QUALIFIED = re.compile(r"(?<![\w:])((?:[A-Za-z_]\w*\s*(?:<[^<>;{}()]*(?:<[^<>;{}()]*>[^<>;{}()]*)*>)?\s*::\s*)+"
                       r"~?[A-Za-z_]\w*)\s*(<|\()?")
QUALIFIED_PART = re.compile(r"([A-Za-z_]\w*)\s*(<)?")
ATTRIBUTE = re.compile(r"\[\[.*?\]\]", re.S)
# What the file defines itself: a class (not one declared only), a namespace.
OWN_SCOPE = re.compile(r"(?<!template )\b(?:class|struct|union|enum)\s+(?:(?:class|struct)\s+)?([A-Za-z_]\w*)\b"
                       r"(?!\s*::)(?=\s*(?:final\b\s*)?[:{])|\bnamespace\s+([A-Za-z_]\w*)\s*\{")
NESTED_CLASS = re.compile(r"\b(?:class|struct|union)\s+((?:[A-Za-z_]\w*\s*::\s*)+[A-Za-z_]\w*)\s*(?:final\b\s*)?[:{]")
OWN_NAME = re.compile(r"\busing\s+([A-Za-z_]\w*)\s*=|\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*;|"
                      r"\btemplate\s*<[^;{}]*?\b(?:class|typename)\s+([A-Za-z_]\w*)")
TEMPLATE_HEAD = re.compile(r"\s*template\s*<([^<>]*)>")
# A class of the house is named T..., one of the window system's Q...
BARE_TEMPLATE = re.compile(r"(?<![\w:.>])([TQ][A-Z]\w*)\s*<(?![<=])")
ARGUMENT_NAME = re.compile(r"(?<![\w:])([A-Za-z_]\w*)\b(?!\s*(?:::|<|\())")
KEYWORDS = {"int", "double", "float", "char", "char8_t", "char16_t", "char32_t", "wchar_t", "bool", "void", "short",
            "long", "signed", "unsigned", "const", "volatile", "auto", "class", "typename", "struct", "true", "false",
            "nullptr", "sizeof", "decltype", "noexcept", "enum", "union", "operator", "template", "this"}
# Template arguments, innermost first.
ARGUMENTS = re.compile(r"<[^<>]*>")
# A name with a small letter is a namespace at the top (std, zv_model), a
# class within one (std::string::npos), but for these.
STD_SPACES = {"chrono", "filesystem", "this_thread", "ranges", "views", "numbers", "placeholders", "literals",
              "execution", "pmr"}
_FUNCTIONS = {}


def _arguments(code, at):
    """The template arguments that start at at, to the ">" that closes them
    (as far as a ";" or a brace when none does)."""
    depth = 1
    for i in range(at, min(len(code), at + 400)):
        c = code[i]
        if c in ";{}":
            break
        depth += {"<": 1, ">": -1}.get(c, 0)
        if depth == 0:
            return code[at:i]
    return ""


def _parts(chain):
    """[(name, "<" when it takes arguments)] of a qualified name."""
    while "<" in chain:
        cut = ARGUMENTS.sub("<", chain)
        if cut == chain:
            return QUALIFIED_PART.findall(cut)
        chain = cut
    return QUALIFIED_PART.findall(chain)


def _prelude(code):
    """The declarations that let the file's definitions parse without its
    headers, on one line: each class or namespace a name is qualified with,
    with the types it is written to hold (std::vector<T>, TGrid::TRow); a
    class the file defines itself (struct TGrid::TRow {) declared only."""
    tree, named = {}, set()
    code = ATTRIBUTE.sub("", code)
    own = {name for m in OWN_SCOPE.finditer(code) for name in m.groups() if name}
    own |= {name for m in OWN_NAME.finditer(code) for name in m.groups() if name}
    # Class templates of the headers (TPeakOf<double>) and the names among
    # their arguments (std::map<HMENU, int>): a name the parser does not know
    # there ends the declaration.
    for m in BARE_TEMPLATE.finditer(code):
        if m.group(1) not in own and _arguments(code, m.end()):
            tree.setdefault(m.group(1), [True, {}])
            named |= set(ARGUMENT_NAME.findall(_arguments(code, m.end())))
    defined = {tuple(_parts(m.group(1))) for m in NESTED_CLASS.finditer(code)}
    for m in QUALIFIED.finditer(code):
        parts = _parts(m.group(1))
        if parts[0][0] in own:
            continue
        head = None
        if m.group(2) == "(":
            # A function or a constructor: its qualifiers alone; those of a
            # member of a class template take the parameters of its head.
            parts = parts[:-1]
            before = code[max(code.rfind(";", 0, m.start()), code.rfind("}", 0, m.start())) + 1:m.start()]
            written = TEMPLATE_HEAD.match(before)
            if written and parts and parts[0][1]:
                head = ", ".join(p.split("=")[0] for p in written.group(1).split(","))
        elif m.group(2) == "<":
            parts[-1] = (parts[-1][0], "<")
        if m.group(2) == "<":
            named |= set(ARGUMENT_NAME.findall(_arguments(code, m.end())))
        node = tree
        for k, (name, template) in enumerate(parts):
            entry = node.setdefault(name, [False, {}])
            if k == 0 and head:
                entry[0] = head
            elif not entry[0]:
                entry[0] = bool(template)
            node = entry[1]

    def declare(node, path):
        out = []
        for name, (template, inner) in sorted(node.items()):
            here = path + ((name, ""),)
            if inner and not template and (name[:1].islower() and not path or
                                           path == (("std", ""),) and name in STD_SPACES):
                out.append(f"namespace {name} {{ {declare(inner, here)} }}")
            elif here in defined:
                out.append(f"struct {name};")
            else:
                head = f"template <{template}> " if isinstance(template, str) else "template <class...> " \
                    if template else ""
                out.append(f"{head}struct {name} {{ {declare(inner, here)} }};")
        return " ".join(out)

    types = " ".join(f"struct {name};" for name in sorted(named - own - set(tree) - KEYWORDS))
    return types + " " + declare(tree, ())


# What may stand before a lambda's "[" (after an operand, a "[" subscripts).
LAMBDA_BEFORE = {"(", ",", "=", "{", ";", ":", "?", "return", "&&", "||", "!", "}", "+=", "<<", "co_return"}
MAY_HOLD_LAMBDA = re.compile(r"(?:[(,={;:?!}]|\breturn|&&|\|\|)\s*\[(?!\[)")


def _lambdas(tokens):
    """(index of the "[", of the body's "{" and of its "}") of each lambda
    among the tokens ([spelling])."""
    closing, stack = {}, []
    for i, t in enumerate(tokens):
        if t in ("(", "[", "{"):
            stack.append(i)
        elif t in (")", "]", "}") and stack:
            closing[stack.pop()] = i
    found = []
    for i, t in enumerate(tokens):
        if t != "[" or i == 0 or i not in closing or tokens[i - 1] not in LAMBDA_BEFORE or tokens[i + 1] == "[":
            continue
        j = closing[i] + 1
        # Its parameters, specifiers and return type, to its body.
        while j < len(tokens) and tokens[j] not in ("{", ";", ")", "}", "]", ","):
            j = closing.get(j, j) + 1 if tokens[j] in ("(", "[") else j + 1
        if j < len(tokens) and tokens[j] == "{" and j in closing:
            found.append((i, j, closing[j]))
    return found


def _functions_in(cindex, unit, shift, data, text, code, lambdas):
    K = cindex.CursorKind
    named = {K.FUNCTION_DECL: "function", K.CXX_METHOD: "member", K.CONSTRUCTOR: "constructor",
             K.DESTRUCTOR: "destructor", K.CONVERSION_FUNCTION: "member", K.FUNCTION_TEMPLATE: None}
    classes = {K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
    scopes = classes | {K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL}
    lines, at = shift
    ascii_only = len(data) == len(text)
    found, bodies = [], []

    def offset(byte):
        return byte if ascii_only else len(data[:byte].decode("utf-8", "replace"))

    def qualified(cursor):
        parts, parent = [cursor.spelling.split("<")[0] if cursor.kind in (K.CONSTRUCTOR, K.FUNCTION_TEMPLATE) else
                         cursor.spelling], cursor.semantic_parent
        while parent is not None and parent.kind in classes:
            parts.append(parent.spelling)
            parent = parent.semantic_parent
        return "::".join(reversed(parts))

    def body_of(cursor):
        for child in cursor.get_children():
            if child.kind == K.COMPOUND_STMT:
                return child
        return None

    def add(cursor, name, kind, body):
        s, e = body.extent.start, body.extent.end
        found.append(Function(name, kind, cursor.location.line - lines, offset(cursor.location.offset - at),
                              s.line - lines, e.line - lines, offset(s.offset - at), offset(e.offset - 1 - at)))

    def visit(cursor):
        for child in cursor.get_children():
            location = child.location
            if location.file is None or child.extent.end.offset <= at:
                continue
            kind = child.kind
            if kind in named and child.is_definition():
                if kind == K.FUNCTION_TEMPLATE:
                    what = {True: "member"}.get(child.semantic_parent.kind in classes, "function")
                    if child.spelling == child.semantic_parent.spelling:
                        what = "constructor"
                else:
                    what = named[kind]
                body = body_of(child)
                if body is not None:
                    name = qualified(child)
                    add(child, name, what, body)
                    bodies.append((name, body))
            elif kind in scopes:
                visit(child)

    visit(unit.cursor)
    # The lambdas, from the tokens of the bodies that may hold one: the parser
    # drops a statement that names what only the headers declare
    # (Series.Add(x, [this] { ... })) with the lambdas it holds, and walking
    # every expression costs more than the parse.
    seen = set()
    for name, body in bodies if lambdas else ():
        s, e = offset(body.extent.start.offset - at), offset(body.extent.end.offset - at)
        if not MAY_HOLD_LAMBDA.search(code, s, e):
            continue
        tokens = list(body.get_tokens())
        spellings = [t.spelling for t in tokens]
        for i, j, k in _lambdas(spellings):
            start = offset(tokens[j].extent.start.offset - at)
            if start not in seen:
                seen.add(start)
                head = tokens[i].extent.start
                found.append(Function(name, "lambda", head.line - lines, offset(head.offset - at),
                                      tokens[j].extent.start.line - lines, tokens[k].extent.start.line - lines, start,
                                      offset(tokens[k].extent.start.offset - at)))
    found.sort(key=lambda f: f.start)
    return found


def _unit(cindex, index, rel, text, code, declared=(), bodies=True, prelude=True):
    """The file parsed alone, with its function bodies unless told not to,
    after a prelude of one line (_prelude) that declares the classes named
    declared too, or without one when told so (the unit's lines and offsets
    are then the file's own); (the unit, its shift: the prelude's lines and
    bytes)."""
    own = set(DEFINE.findall(text))
    # A lone call of a macro of the file stays: the parser expands it.
    source = UNSEEN.sub(lambda m: m.group(0) if m.group(0).strip().split("(")[0] in own else
                        " " * len(m.group(0).encode("utf-8")), text)
    head = _prelude(code) + "".join(f" struct {name};" for name in declared) + "\n" if prelude else ""
    unit = index.parse(rel, args=PARSE_ARGS, unsaved_files=[(rel, head + source)],
                       options=cindex.TranslationUnit.PARSE_INCOMPLETE |
                       (0 if bodies else cindex.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES))
    return unit, (head.count("\n"), len(head.encode("utf-8")))


def _read_functions(files, lambdas=True):
    """[[Function] of each (path, text)], lambdas too when asked."""
    cindex, index = _clang()
    found = []
    for rel, text in files:
        code = code_of(text)
        unit, shift = _unit(cindex, index, rel, text, code)
        found.append(_functions_in(cindex, unit, shift, text.encode("utf-8"), text, code, lambdas))
    return found


# The variable reader: every data member and variable a file declares, in a
# class, at namespace scope or in a function (a local class's members too),
# from libclang's cursors, the file parsed with its bodies as functions_of
# parses it. A class the file names without declaring it (its headers') is
# declared for the parser when its name is one of those asked for, so that a
# member of it reads as a declaration whatever the headers hold.
#   name   the variable's name; type  the tokens before it, joined by spaces
#          ("static TLineSeries *", "std :: vector < TChartSeries * >")
#   line   the line of its name
#   owner  (name, first line, last line, functions) of the innermost class
#          around it, functions the names of the member functions the class
#          itself declares (not a nested class's); or None
#   local  whether it is declared in a function; static  whether it has static storage
Variable = collections.namedtuple("Variable", "name type line owner local static")
Owner = collections.namedtuple("Owner", "name first last functions")
_VARIABLES = {}


def _declared_type(tokens):
    """The type of a declarator from the tokens before its name: after an
    earlier one (TLineSeries *FB, *FC), the first's type without its own
    name and pointers, then what the last gives its own."""
    parts, depth, start = [], 0, 0
    for i, t in enumerate(tokens):
        depth += DEPTH.get(t, 0) + {"{": 1, "}": -1}.get(t, 0)
        if t == "," and depth == 0:
            parts.append(tokens[start:i])
            start = i + 1
    if not parts:
        return tokens
    first = parts[0]
    # Its initialiser or its bounds, then its name.
    cut = next((i for i, t in enumerate(first) if t in ("=", "{", "[")), len(first))
    end = cut - 2
    while end >= 0 and first[end] in ("*", "&", "&&", "const", "volatile"):
        end -= 1
    return first[:end + 1] + tokens[start:]


def _variables_in(cindex, unit, shift):
    K = cindex.CursorKind
    classes = {K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
    functions = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION,
                 K.FUNCTION_TEMPLATE, K.LAMBDA_EXPR}
    methods = {K.CXX_METHOD, K.FUNCTION_TEMPLATE, K.CONVERSION_FUNCTION}
    lines, at = shift
    found = []

    def visit(cursor, owner, local):
        for child in cursor.get_children():
            if child.location.file is None or child.extent.end.offset <= at:
                continue
            kind = child.kind
            if kind in (K.FIELD_DECL, K.VAR_DECL):
                tokens = list(child.get_tokens())
                name_at = child.location.offset
                type_tokens = _declared_type([t.spelling for t in tokens if t.extent.start.offset < name_at])
                static = kind == K.VAR_DECL and (not local or child.storage_class == cindex.StorageClass.STATIC)
                found.append(Variable(child.spelling, " ".join(type_tokens), child.location.line - lines, owner,
                                      local, static))
                visit(child, owner, local)
            elif kind in classes and child.is_definition():
                members = frozenset(c.spelling.split("<")[0] for c in child.get_children() if c.kind in methods)
                visit(child, Owner(child.spelling, child.extent.start.line - lines, child.extent.end.line - lines,
                                   members), local)
            elif kind in functions:
                visit(child, None if kind != K.LAMBDA_EXPR else owner, True)
            else:
                visit(child, owner, local)

    visit(unit.cursor, None, False)
    found.sort(key=lambda v: v.line)
    return found


def variables_of(texts, classes=re.compile(r"(?!)")):
    """{path: [Variable]} of the {path: text}; the names a file uses that
    match the pattern classes are declared as classes for the parser when
    the file does not declare them itself."""
    cindex, index = _clang()
    for rel, text in texts.items():
        key = (rel, text, classes.pattern)
        if key in _VARIABLES:
            continue
        code = code_of(text)
        own = {name for m in OWN_SCOPE.finditer(code) for name in m.groups() if name}
        declared = sorted({m.group(0) for m in classes.finditer(code)} - own)
        unit, shift = _unit(cindex, index, rel, text, code, declared)
        _VARIABLES[key] = _variables_in(cindex, unit, shift)
    return {rel: _VARIABLES[(rel, text, classes.pattern)] for rel, text in texts.items()}


def functions_of(texts, lambdas=True):
    """{path: [Function]} of the {path: text}, each list in the order of the
    bodies' starts (an outer function before what it holds); without the
    lambdas when not asked for (their search costs as much as the parse)."""
    for rel, text in texts.items():
        if not lambdas and (rel, text, True) in _FUNCTIONS:
            _FUNCTIONS[(rel, text, False)] = [f for f in _FUNCTIONS[(rel, text, True)] if f.kind != "lambda"]
    todo = [(rel, text) for rel, text in texts.items() if (rel, text, lambdas) not in _FUNCTIONS]
    for (rel, text), found in zip(todo, _per_file(functools.partial(_read_functions, lambdas=lambdas), todo)):
        _FUNCTIONS[(rel, text, lambdas)] = found
    return {rel: _FUNCTIONS[(rel, text, lambdas)] for rel, text in texts.items()}


# The declaration reader: every function, member, constructor, destructor
# and operator a file declares or defines at namespace or class scope (not
# one local to a function, whose bodies it skips), as libclang reads the
# file alone after the prelude functions_of gives it.
#   name    its name without its classes (Add, ~TBox, operator=)
#   kind    function, member, constructor, destructor, operator or friend
#           (a friend's declaration: a naming, not the function's own)
#   line, offset  of its name in the file
#   overrides     whether it says override or final
#   owner   the name of the class it is declared in ("" at namespace scope)
#   type    its type as the parser spells it ("int () const", "void (int)"), a
#           type only the headers declare read as int
Declaration = collections.namedtuple("Declaration", "name kind line offset overrides owner type")
_DECLARATIONS = {}


def _declarations_in(cindex, unit, shift, data, text):
    K = cindex.CursorKind
    kinds = {K.FUNCTION_DECL: "function", K.CXX_METHOD: "member", K.CONSTRUCTOR: "constructor",
             K.DESTRUCTOR: "destructor", K.CONVERSION_FUNCTION: "operator", K.FUNCTION_TEMPLATE: "function"}
    scopes = {K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL, K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL,
              K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
    lines, at = shift
    ascii_only = len(data) == len(text)
    found = []

    def visit(cursor, friend):
        for child in cursor.get_children():
            location = child.location
            if location.file is None or location.offset < at:
                continue
            kind = child.kind
            if kind == K.FRIEND_DECL:
                visit(child, True)
            elif kind in kinds:
                what = kinds[kind]
                if kind == K.FUNCTION_TEMPLATE:
                    if child.spelling == child.semantic_parent.spelling:
                        what = "constructor"
                    elif child.spelling.startswith("~"):
                        what = "destructor"
                    elif child.semantic_parent.kind in scopes - {K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL}:
                        what = "member"
                if child.spelling.startswith("operator") and not child.spelling[8:9].isalnum() and \
                        child.spelling[8:9] != "_":
                    what = "operator"
                # Read from its tokens: the parser drops the word where the base is a header's.
                overrides = False
                for token in child.get_tokens():
                    if token.spelling in ("{", ";", "=") or token.kind == cindex.TokenKind.PUNCTUATION and \
                            token.spelling == ":" and what == "constructor":
                        break
                    overrides = overrides or token.spelling in ("override", "final") and \
                        token.kind in (cindex.TokenKind.IDENTIFIER, cindex.TokenKind.KEYWORD)
                byte = location.offset - at
                offset = byte if ascii_only else len(data[:byte].decode("utf-8", "replace"))
                parent = child.semantic_parent
                owner = parent.spelling if parent is not None and parent.kind in scopes - {
                    K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL} else ""
                found.append(Declaration(child.spelling.split("<")[0], "friend" if friend else what,
                                         location.line - lines, offset, overrides, owner, child.type.spelling))
            elif kind in scopes:
                visit(child, friend)

    visit(unit.cursor, False)
    found.sort(key=lambda d: d.offset)
    return found


def _read_declarations(files):
    cindex, index = _clang()
    found = []
    for rel, text in files:
        code = code_of(text)
        unit, shift = _unit(cindex, index, rel, text, code, bodies=False)
        found.append(_declarations_in(cindex, unit, shift, text.encode("utf-8"), text))
    return found


def declarations_of(texts):
    """{path: [Declaration]} of the {path: text}, each list in the order of the names."""
    todo = [(rel, text) for rel, text in texts.items() if (rel, text) not in _DECLARATIONS]
    for (rel, text), found in zip(todo, _per_file(_read_declarations, todo)):
        _DECLARATIONS[(rel, text)] = found
    return {rel: _DECLARATIONS[(rel, text)] for rel, text in texts.items()}


def block_entries(rel, text, opening, closing_mark):
    """The names declared at namespace scope between the line that is the
    comment opening and the one that is closing_mark: its functions, and the
    classes whose members it declares; None when a mark is missing."""
    lines = [line.strip() for line in text.split("\n")]
    if opening not in lines or closing_mark not in lines[lines.index(opening):]:
        return None
    first = lines.index(opening) + 1
    last = lines.index(closing_mark, first - 1) + 1
    names = set()
    for d in declarations_of({rel: text})[rel]:
        if first < d.line < last:
            if d.owner:
                names.add(d.owner)
            elif d.kind == "function":
                names.add(d.name)
    return names


# The file-local reader: every name a file gives internal linkage at namespace
# scope, one that an unnamed namespace (nested ones too) holds or one declared
# static: functions, variables, types, aliases, as the parser reads the file
# alone without its function bodies. (name, line of its first declaration).
FileLocal = collections.namedtuple("FileLocal", "name line")
UNKNOWN_TYPE = re.compile(r"unknown type name '(\w+)'")


def _locals_in(cindex, unit, shift):
    K = cindex.CursorKind
    named = {K.FUNCTION_DECL, K.FUNCTION_TEMPLATE, K.VAR_DECL, K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL,
             K.ENUM_DECL, K.CLASS_TEMPLATE, K.TYPEDEF_DECL, K.TYPE_ALIAS_DECL, K.TYPE_ALIAS_TEMPLATE_DECL}
    functions = {K.FUNCTION_DECL, K.FUNCTION_TEMPLATE}
    records = {K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.ENUM_DECL, K.CLASS_TEMPLATE}
    lines, at = shift
    found = {}

    def visit(cursor, unnamed):
        for child in cursor.get_children():
            if child.location.file is None or child.location.offset < at:
                continue
            kind = child.kind
            if kind == K.NAMESPACE:
                visit(child, unnamed or child.spelling == "")
            elif kind in (K.LINKAGE_SPEC, K.UNEXPOSED_DECL):
                visit(child, unnamed)
            elif kind in named and child.spelling and (unnamed or child.storage_class == cindex.StorageClass.STATIC):
                # A function with no type before its name is a macro's call the
                # parser was not shown (TEST(A, B) { ... }); a class only named
                # (struct stat& in a parameter) is the headers'.
                if kind in functions and child.extent.start.offset == child.location.offset or \
                        kind in records and not child.is_definition():
                    continue
                # (A deduction guide has no name.)
                if child.spelling.split("<")[0]:
                    found.setdefault(child.spelling.split("<")[0], child.location.line - lines)

    visit(unit.cursor, False)
    return sorted((FileLocal(name, line) for name, line in found.items()), key=lambda f: (f.line, f.name))


def _read_locals(files):
    cindex, index = _clang()
    found = []
    for rel, text in files:
        code = code_of(text)
        unit, shift = _unit(cindex, index, rel, text, code, bodies=False)
        # A type of the headers ends its declaration there (size_t a = 1, b = 2;
        # loses b): read once more with the types the parser missed declared.
        unknown = sorted({m.group(1) for d in unit.diagnostics for m in [UNKNOWN_TYPE.match(d.spelling)] if m})
        if unknown:
            unit, shift = _unit(cindex, index, rel, text, code, unknown, bodies=False)
        found.append(_locals_in(cindex, unit, shift))
    return found


def file_locals_of(texts):
    """{path: [FileLocal]} of the {path: text}, each list in the order of the lines."""
    return dict(zip(texts, _per_file(_read_locals, list(texts.items()))))


# Where the per-file readings of a run are kept for the next check or run
# (the build names a folder; none: nothing is kept). A reading is the file's
# alone, so its text, the reader and this module's own text are its key.
CACHE = os.environ.get("ZELVORA_CHECK_CACHE")


@functools.lru_cache(maxsize=None)
def _own_text():
    with open(os.path.abspath(__file__), "rb") as f:
        return f.read()


def _cache_path(read, rel, text):
    """The file that keeps what read gives for (rel, text); None when the
    reader's arguments have no stable spelling."""
    import hashlib
    func, keywords = (read.func, read.keywords) if isinstance(read, functools.partial) else (read, {})
    try:
        arguments = repr(sorted(keywords.items()))
    except TypeError:
        return None
    key = hashlib.sha256()
    for part in (_own_text(), sys.version.encode(), func.__name__.encode(), arguments.encode(), rel.encode(),
                 (text if isinstance(text, str) else "\0".join(t for _, t in text)).encode("utf-8", "surrogatepass")):
        key.update(len(part).to_bytes(8, "little"))
        key.update(part)
    digest = key.hexdigest()
    return os.path.join(CACHE, digest[:2], digest[2:])


def _per_file(read, todo):
    """read(todo): the results in the order of todo, each file's taken from
    the cache when an earlier check or run kept it. One process: forking a
    pool of readers cost more than the reading it shared."""
    import pickle
    results, missing = [None] * len(todo), []
    paths = [_cache_path(read, rel, text) if CACHE else None for rel, text in todo]
    for k, path in enumerate(paths):
        try:
            with open(path, "rb") as f:
                results[k] = pickle.load(f)
        except (TypeError, OSError, EOFError, pickle.UnpicklingError, AttributeError, ValueError):
            missing.append(k)
    for k, found in zip(missing, read([todo[k] for k in missing]) if missing else []):
        results[k] = found
        if paths[k] is None:
            continue
        # Checks run side by side: each writes its own temporary file and
        # renames it over, so a reader never meets half a file.
        os.makedirs(os.path.dirname(paths[k]), exist_ok=True)
        with tempfile.NamedTemporaryFile("wb", dir=os.path.dirname(paths[k]), delete=False) as f:
            pickle.dump(found, f, protocol=pickle.HIGHEST_PROTOCOL)
        os.replace(f.name, paths[k])
    return results


def function_at(functions, line=None, offset=None):
    """The innermost of the functions whose lines (from its name's to its
    body's last) hold the line, or whose text (from its name to its body's
    end) holds the offset; None when none does."""
    if offset is not None:
        holding = [f for f in functions if f.head <= offset <= f.end]
    else:
        holding = [f for f in functions if f.line <= line <= f.last]
    # The innermost starts last.
    return max(holding, key=lambda f: f.head) if holding else None


# The token reader: a file's tokens as the parser reads it alone, without
# its headers or a prelude (no comment; a literal is one token), and what they
# construct. A file is read once a run.
class Token:
    """A token's spelling, whether it is a name, its byte offset in the file
    and (worked out when asked) its line and its offset in the file's text."""
    __slots__ = ("text", "name", "at", "_data", "_text")

    def __init__(self, text, name, at, data, whole):
        self.text, self.name, self.at, self._data, self._text = text, name, at, data, whole

    @property
    def line(self):
        return self._data.count(b"\n", 0, self.at) + 1

    @property
    def offset(self):
        if len(self._data) == len(self._text):
            return self.at
        return len(self._data[:self.at].decode("utf-8", "replace"))


_TOKENS = {}
# libclang's token: four numbers (its kind, its place as the parser's source
# manager encodes it, its length, unused) and a pointer.
_TOKEN_LAYOUT = struct.Struct("=4IQ")
_IDENTIFIER = 2


def tokens_of(rel, text):
    """[Token] of the file as the parser reads it."""
    if (rel, text) not in _TOKENS:
        cindex, index = _clang()
        unit, _ = _unit(cindex, index, rel, text, "", bodies=False, prelude=False)
        _TOKENS[(rel, text)] = _tokens(cindex, unit, text)
    return _TOKENS[(rel, text)]


def _spelled(written):
    """A token's spelling from its bytes: a line it is continued over joined."""
    spelling = written.decode("utf-8", "replace")
    return re.sub(r"\\\r?\n", "", spelling) if "\\" in spelling else spelling


def _tokens(cindex, unit, text):
    """The unit's tokens, read from libclang's array at once: one call of the
    bindings a token costs more than the parse. Each token's spelling is the
    file's bytes at its place (its encoded place less that of the file's
    start, checked on the first and last token against the bindings), else
    each is asked of the bindings."""
    import ctypes
    data = text.encode("utf-8")
    memory, count = ctypes.POINTER(cindex.Token)(), ctypes.c_uint()
    cindex.conf.lib.clang_tokenize(unit, unit.cursor.extent, ctypes.byref(memory), ctypes.byref(count))
    if count.value == 0:
        return []
    try:
        raw = ctypes.string_at(memory, count.value * ctypes.sizeof(cindex.Token))
        rows = [(kind, place, length) for kind, place, length, _, _ in _TOKEN_LAYOUT.iter_unpack(raw)]
        ends = []
        for k in (0, count.value - 1):
            token = memory[k]
            token._tu = unit
            ends.append((cindex.conf.lib.clang_getTokenExtent(unit, token).start.offset,
                         cindex.conf.lib.clang_getTokenSpelling(unit, token)))
    finally:
        cindex.conf.lib.clang_disposeTokens(unit, memory, count)
    base = rows[0][1] - ends[0][0]
    tokens = [Token(_spelled(data[place - base:place - base + length]), kind == _IDENTIFIER, place - base, data, text)
              for kind, place, length in rows]
    if _TOKEN_LAYOUT.size != ctypes.sizeof(cindex.Token) or \
            [(t.at, t.text) for t in (tokens[0], tokens[-1])] != ends:
        identifier = cindex.TokenKind.IDENTIFIER
        tokens = [Token(t.spelling, t.kind == identifier, t.extent.start.offset, data, text)
                  for t in unit.cursor.get_tokens()]
    return tokens


# The row reader: the rows of an initialiser table, split by the parser's
# tokens (a comma or a brace in a string, a call's commas, a comment or a
# line break between rows are no splits). A cell is one element of a list:
#   text   as written ("configuration", "Ident(\"IRS\", 2)", "{\".INP\", nullptr}")
#   value  the string it is when it is string literals alone (pieces joined,
#          escapes read), else None
#   cells  its own cells when it is a braced list itself, else None
#   line   the line it starts on
Cell = collections.namedtuple("Cell", "text value cells line")
Row = collections.namedtuple("Row", "cells line")
OPENERS = {"(": ")", "[": "]", "{": "}"}
STRING_TOKEN = re.compile(r'(?:u8|[uUL])?(R?)"')
# What a template's arguments may hold, in a row's cell (std::pair<int, int>{1, 2}).
TEMPLATE_ARGUMENT = {"::", ",", "*", "&", "<", ">", ">>"}


def _string_value(spelling):
    """The text a string literal token spells."""
    m = STRING_TOKEN.match(spelling)
    body = spelling[m.end():]
    if m.group(1):
        delimiter = body[:body.index("(")]
        return body[len(delimiter) + 1:len(body) - len(delimiter) - 2]
    body = body[:-1]
    return body.encode("latin-1", "backslashreplace").decode("unicode_escape") if "\\" in body else body


def _list_closing(tokens, at):
    """The index of the token that closes the bracket at at (the last when none does)."""
    stack = []
    for k in range(at, len(tokens)):
        t = tokens[k].text
        if t in OPENERS:
            stack.append(OPENERS[t])
        elif stack and t == stack[-1]:
            stack.pop()
            if not stack:
                return k
    return len(tokens) - 1


def _template_end(tokens, at, end):
    """The index of the ">" that closes the "<" at at, when what it holds can
    be template arguments and the "<" follows a name; else None."""
    if at == 0 or not tokens[at - 1].name:
        return None
    depth = 0
    for k in range(at, end):
        t = tokens[k]
        if not (t.text.isidentifier() or t.text in TEMPLATE_ARGUMENT or t.text[:1].isdigit()):
            return None
        depth += {"<": 1, ">": -1, ">>": -2}.get(t.text, 0)
        if depth <= 0:
            return k if depth == 0 else None
    return None


def _cells(tokens, at, text):
    """[Cell] of the braced list whose "{" is at at."""
    end = _list_closing(tokens, at)
    cells, start, k = [], at + 1, at + 1
    while k <= end:
        t = tokens[k].text
        if k == end or t == ",":
            # The lexer's tokens hold the comments too.
            held = [j for j in range(start, k) if not tokens[j].text.startswith(("//", "/*"))]
            if held:
                cells.append(_cell(tokens, held[0], held[-1], text))
            start = k + 1
        elif t in OPENERS:
            k = _list_closing(tokens, k)
        elif t == "<":
            k = _template_end(tokens, k, end) or k
        k += 1
    return cells


def _cell(tokens, first, last, text):
    head, tail = tokens[first], tokens[last]
    written = head._data[head.at:tail.at + len(tail.text.encode("utf-8"))].decode("utf-8", "replace")
    part = [t for t in tokens[first:last + 1] if not t.text.startswith(("//", "/*"))]
    value = "".join(_string_value(t.text) for t in part) \
        if all(STRING_TOKEN.match(t.text) for t in part) else None
    cells = _cells(tokens, first, text) if head.text == "{" and _list_closing(tokens, first) == last else None
    return Cell(written, value, cells, head.line)


def _table_rows(tokens, at, text):
    """[Row] of the braced list at at: its cells that are lists, past the
    braces of an aggregate that holds the table ({{ {row}, {row} }})."""
    cells = _cells(tokens, at, text)
    while len(cells) == 1 and cells[0].cells and all(c.cells is not None for c in cells[0].cells):
        cells = cells[0].cells
    return [Row(tuple(c.cells), c.line) for c in cells if c.cells is not None]


def _initialiser(tokens, k):
    """The index of the "{" of the list that initialises the name at k
    (Name{...}, Name = {...}, Name[] = {...}, Name = T{...}); None when none does."""
    k += 1
    while k < len(tokens) and tokens[k].text == "[":
        k = _list_closing(tokens, k) + 1
    if k < len(tokens) and tokens[k].text == "=":
        k, _ = _type_at(tokens, k + 1)
    return k if k < len(tokens) and tokens[k].text == "{" else None


def _declared_list(tokens, name, first, last):
    """The "{" of the list that initialises the variable named name declared
    between the tokens first and last; None when none does."""
    for k in range(first, last):
        t = tokens[k]
        if t.name and t.text == name and (k == 0 or tokens[k - 1].text not in (".", "->")):
            found = _initialiser(tokens, k)
            if found is not None:
                return found
    return None


def init_rows(rel, text, name):
    """[Row] of the table the variable named name holds (its initialiser), or
    the function named name returns (a list it returns, or the rows of the
    variable it returns: its initialiser and what the function push_backs or
    emplace_backs into it); None when the file has neither."""
    tokens = tokens_of(rel, text)
    # A variable's list first: it needs no parse of the bodies.
    at = _declared_list(tokens, name, 0, len(tokens))
    if at is not None:
        return _table_rows(tokens, at, text)
    functions = functions_of({rel: text})[rel]
    own = [f for f in functions if f.kind != "lambda" and f.name.split("::")[-1] == name]
    if not own:
        return None
    body = own[0]

    def at(offset):
        return len(text[:offset].encode("utf-8"))

    index = {t.at: k for k, t in enumerate(tokens) if t.text in ("{", "}")}
    first, last = index.get(at(body.start)), index.get(at(body.end))
    if first is None or last is None:
        return None
    lambdas = [(at(f.start), at(f.end)) for f in functions
               if f.kind == "lambda" and body.start < f.start < body.end]
    rows = []
    for k in range(first + 1, last):
        if tokens[k].text != "return" or any(a < tokens[k].at < b for a, b in lambdas):
            continue
        after = tokens[k + 1]
        if after.text == "{":
            rows += _table_rows(tokens, k + 1, text)
        elif after.name and tokens[k + 2].text == ";":
            start = _declared_list(tokens, after.text, first + 1, k)
            if start is None:
                # A table of the file's (return FileKindTable;).
                if after.text != name:
                    rows += init_rows(rel, text, after.text) or []
                continue
            rows += _table_rows(tokens, start, text)
            for j in range(start, last - 3):
                if tokens[j].text == after.text and tokens[j + 1].text in (".", "->") and \
                        tokens[j + 2].text in ("push_back", "emplace_back") and tokens[j + 3].text == "(":
                    call = _cells(tokens, j + 3, text)
                    if tokens[j + 2].text == "push_back":
                        rows += [Row(tuple(c.cells), c.line) for c in call[:1] if c.cells is not None]
                    elif call:
                        rows.append(Row(tuple(call), call[0].line))
    return rows


# What may stand before a class named to declare a variable or a field of it:
# not a class head, a member access, a template argument or a parameter list.
NOT_BEFORE_VALUE = {"class", "struct", "union", "enum", "friend", "typename", "typedef", "new", ".", "->", "~", "<",
                    ",", "(", "using", "operator", "sizeof", "decltype"}
# What follows a variable's name where it is made (TLabel F{this}; TEdit e(this);).
VALUE_NEXT = {"(", "{", ";", "=", "[", ","}
# The token after a class name that makes a temporary of it: T(...) or T{...}.
TEMPORARY_NEXT = {"(", "{"}
# What may stand before a variable's name where it is declared (TX* f(...), std::unique_ptr<TX> f{...}).
DECLARED_AFTER = {">", ">>", "*", "&", "&&"}
# How a construction is made: "new" (new, make_unique, make_shared, a maker
# template), "value" (a variable, field or temporary held by value).
Construction = collections.namedtuple("Construction", "at cls how")


def _token_leaf(tokens):
    """The class a type's tokens name: its last name outside template arguments."""
    return _leaf([(t.text, t.name) for t in tokens])


def _token_closing(tokens, at, opening, closer):
    """The index of the token that closes the one at at (the last when none does)."""
    depth = 0
    for k in range(at, len(tokens)):
        depth += {opening: 1, closer: -1}.get(tokens[k].text, 0)
        if tokens[k].text == ">>" and opening == "<":
            depth -= 1
        if depth <= 0:
            return k
    return len(tokens) - 1


def _type_at(tokens, k):
    """(end, the tokens of the possibly qualified type name that starts at k)."""
    start = k
    if k < len(tokens) and tokens[k].text == "::":
        k += 1
    while k < len(tokens) and tokens[k].name:
        if k + 1 < len(tokens) and tokens[k + 1].text == "<":
            k = _token_closing(tokens, k + 1, "<", ">")
        if k + 2 < len(tokens) and tokens[k + 1].text == "::" and tokens[k + 2].name:
            k += 2
            continue
        return k + 1, tokens[start:k + 1]
    return k, tokens[start:k]


def _template_args(tokens, at):
    """[the tokens of each template argument] of the "<" at at."""
    end = _token_closing(tokens, at, "<", ">")
    return [[t for _, t in arg] for arg in _split([(t.text, t) for t in tokens[at + 1:end]])]


def aliases_in(tokens):
    """{alias: the type's class} of `using A = T;` and `typedef T A;`."""
    out = {}
    for i, t in enumerate(tokens):
        if t.text == "using" and i + 3 < len(tokens) and tokens[i + 1].name and tokens[i + 2].text == "=":
            end = next((k for k in range(i + 3, len(tokens)) if tokens[k].text == ";"), len(tokens))
            leaf = _token_leaf(tokens[i + 3:end])
            if leaf:
                out[tokens[i + 1].text] = leaf
        elif t.text == "typedef":
            end = next((k for k in range(i + 1, len(tokens)) if tokens[k].text == ";"), len(tokens))
            if end - i > 2 and tokens[end - 1].name:
                leaf = _token_leaf(tokens[i + 1:end - 1])
                if leaf:
                    out[tokens[end - 1].text] = leaf
    return out


def constructions(tokens, resolve, makers=None):
    """[Construction] of each object made among the tokens: `new T` (placement
    and qualified names too), make_unique<T>/make_shared<T>, a call of a maker
    template (makers: {name: the index of the template argument it makes}, see
    maker_templates), and a variable, field or temporary of T held by value;
    resolve(name) gives the class a name stands for, or None."""
    makers = dict(makers or {}, make_unique=0, make_shared=0)
    out = []
    for i, t in enumerate(tokens):
        if t.text == "new":
            k = i + 1
            if k < len(tokens) and tokens[k].text == "(":
                k = _token_closing(tokens, k, "(", ")") + 1
            _, named = _type_at(tokens, k)
            cls = resolve(_token_leaf(named)) if named else None
            if cls:
                out.append(Construction(i, cls, "new"))
        elif t.text in makers and i + 1 < len(tokens) and tokens[i + 1].text == "<":
            args = _template_args(tokens, i + 1)
            made = args[makers[t.text]] if makers[t.text] < len(args) else []
            cls = resolve(_token_leaf(made)) if made else None
            if cls:
                out.append(Construction(i, cls, "new"))
        elif t.name and i + 1 < len(tokens):
            # What stands before the name with its qualifiers (typedef ns::T A;).
            k = i
            while k >= 2 and tokens[k - 1].text == "::" and tokens[k - 2].name:
                k -= 2
            before = tokens[k - 1].text if k else ";"
            if before in NOT_BEFORE_VALUE:
                continue
            after = tokens[i + 1]
            held = after.name and i + 2 < len(tokens) and tokens[i + 2].text in VALUE_NEXT
            temporary = before in ("=", "return") and after.text in TEMPORARY_NEXT
            if (held or temporary) and after.text != "::":
                cls = resolve(t.text)
                if cls:
                    out.append(Construction(i, cls, "value"))
    return out


def assigned_to(tokens, made):
    """The index of the name of the variable the Construction made goes
    straight into, or None: `f = new T`, `auto* f = make_unique<T>(...)`,
    `TX* f(new T)`, `std::unique_ptr<T> f{new T}`, `T f(...)`, `auto f = T(...)`."""
    at = made.at
    if made.how == "value" and at + 1 < len(tokens) and tokens[at + 1].name:
        return at + 1
    # Back over the qualifiers: std::make_unique, ::new.
    while at >= 2 and tokens[at - 1].text == "::" and tokens[at - 2].name:
        at -= 2
    if at >= 1 and tokens[at - 1].text == "::":
        at -= 1
    if at >= 2 and tokens[at - 1].text == "=" and tokens[at - 2].name:
        return at - 2
    if at >= 3 and tokens[at - 1].text in ("(", "{") and tokens[at - 2].name and declares(tokens, at - 2):
        return at - 2
    return None


def declares(tokens, k):
    """Whether the name at k is that of a variable declared there (after its type)."""
    return k >= 1 and (tokens[k - 1].name or tokens[k - 1].text in DECLARED_AFTER or tokens[k - 1].text == "auto")


def holders(tokens, resolve):
    """[(index of the variable's name, class)] of each variable declared to
    own an object through a smart pointer (std::unique_ptr<T> f(...)), made
    where it may; resolve as for constructions."""
    out = []
    for i, t in enumerate(tokens):
        if t.text in ("unique_ptr", "shared_ptr") and i + 1 < len(tokens) and tokens[i + 1].text == "<":
            end = _token_closing(tokens, i + 1, "<", ">")
            args = _template_args(tokens, i + 1)
            cls = resolve(_token_leaf(args[0])) if args else None
            if cls and end + 2 < len(tokens) and tokens[end + 1].name and tokens[end + 2].text in VALUE_NEXT:
                out.append((end + 1, cls))
    return out


def maker_templates(texts):
    """{name: the index of its template parameter it makes} of each function
    template of the {path: text} that makes an object of one of its type
    parameters (new T, make_unique<T>, or through another such template) and
    so is a maker of whatever class it is given. Only files that may hold one
    are read."""
    heads = []
    for rel, text in texts.items():
        if "template" in text and "template" in words_of(text) and words_of(text) & {"new", "make_unique",
                                                                                      "make_shared"}:
            tokens = tokens_of(rel, text)
            for i, t in enumerate(tokens):
                if t.text == "template" and i + 1 < len(tokens) and tokens[i + 1].text == "<":
                    head = _template_head(tokens, i + 1)
                    if head:
                        heads.append((tokens, head))
    makers, grew = {}, True
    while grew:
        grew = False
        for tokens, (name, parameters, first, last) in heads:
            if name in makers:
                continue
            for made in constructions(tokens[first:last], lambda n: n if n in parameters else None, makers):
                if made.how == "new":
                    makers[name] = parameters.index(made.cls)
                    grew = True
                    break
    return makers


def _template_head(tokens, at):
    """(name, its type parameters, the first and past the last token of its
    body) of the function template whose parameter list opens at at; None
    when it is no function template with a body."""
    end = _token_closing(tokens, at, "<", ">")
    parameters = [tokens[k + 1].text for k in range(at + 1, end)
                  if tokens[k].text in ("class", "typename") and tokens[k + 1].name]
    k = end + 1
    if not parameters or k >= len(tokens) or tokens[k].text in ("class", "struct", "union", "using", "template"):
        return None
    while k < len(tokens) and tokens[k].text not in ("(", ";", "{", "="):
        if tokens[k].text == "<":
            k = _token_closing(tokens, k, "<", ">")
        k += 1
    if k >= len(tokens) or tokens[k].text != "(" or not tokens[k - 1].name:
        return None
    name = tokens[k - 1].text
    k = _token_closing(tokens, k, "(", ")") + 1
    while k < len(tokens) and tokens[k].text not in ("{", ";"):
        k += 1
    if k >= len(tokens) or tokens[k].text == ";":
        return None
    return name, parameters, k, _token_closing(tokens, k, "{", "}") + 1


_SUMMARIES = {}
# What made_in finds: the class made, how (see Construction), the line and
# offset where it is made, and the name of the variable it goes straight into
# (None when none) and whether the variable is declared there.
Made = collections.namedtuple("Made", "cls how line offset variable declared")


def _summarise(files, makers):
    """[(every construction of any name as a Made, {alias: name})] of each
    (path, text): what a file makes, read once a run whatever is asked of it."""
    found = []
    for rel, text in files:
        tokens = tokens_of(rel, text)
        made = []
        for c in constructions(tokens, lambda name: name, makers):
            k = assigned_to(tokens, c)
            made.append(Made(c.cls, c.how, tokens[c.at].line, tokens[c.at].offset,
                             None if k is None else tokens[k].text, k is not None and declares(tokens, k)))
        found.append((made, aliases_in(tokens) if words_of(text) & {"using", "typedef"} else {}))
    return found


def _summaries(texts, paths, makers):
    """{path: (its Mades, its aliases)} of the paths of the {path: text}, read in several processes when many."""
    key = tuple(sorted((makers or {}).items()))
    todo = [(rel, texts[rel]) for rel in paths if (rel, texts[rel], key) not in _SUMMARIES]
    for (rel, text), summary in zip(todo, _per_file(functools.partial(_summarise, makers=makers), todo)):
        _SUMMARIES[(rel, text, key)] = summary
    return {rel: _SUMMARIES[(rel, texts[rel], key)] for rel in paths}


def made_in(texts, classes, makers=None):
    """{path: [Made]} of the objects of the classes (names) made in the {path:
    text}, under an alias any of them declares too (an alias of an alias as
    well); only the files that name one of the classes or an alias of one
    with a sign of a construction are read token by token."""
    aliases, read = {}, set()
    names = set(classes)

    def naming():
        """The paths whose code names one of the names (a few names looked
        for in the text first: its words cost more the first time)."""
        few = len(names) < 16
        return [rel for rel, text in texts.items()
                if (not few or any(name in text for name in names)) and words_of(text) & names]

    grew = True
    while grew:
        grew = False
        todo = [rel for rel in naming() if rel not in read and words_of(texts[rel]) & {"using", "typedef"}]
        read.update(todo)
        for _, declared in _summaries(texts, todo, makers).values():
            aliases.update(declared)
        for alias in list(aliases):
            if alias not in names and resolve_alias(alias, classes, aliases):
                names.add(alias)
                grew = True
    # A sign of a construction: a word that makes one, or one of the names
    # before a name or a parenthesis.
    making = {"new", "make_unique", "make_shared"} | set(makers or ())
    held = re.compile(r"\b(?:" + "|".join(sorted(names)) + r")\b\s*(?:[({]|[A-Za-z_]\w*\s*[({;=,[])")
    key = tuple(sorted((makers or {}).items()))
    todo = [rel for rel in naming() if (rel, texts[rel], key) in _SUMMARIES or words_of(texts[rel]) & making or
            held.search(_code(texts[rel]))]
    out = {}
    for rel, (made, _) in _summaries(texts, todo, makers).items():
        found = [m._replace(cls=resolve_alias(m.cls, classes, aliases)) for m in made
                 if resolve_alias(m.cls, classes, aliases)]
        if found:
            out[rel] = found
    return out


@functools.lru_cache(maxsize=None)
def _code(text):
    return code_of(text)


@functools.lru_cache(maxsize=None)
def words_of(text):
    """The set of the words of the text's code (comments and literals aside)."""
    return frozenset(re.findall(r"\w+", _code(text)))


def resolve_alias(name, classes, aliases, seen=()):
    """The class of classes a name stands for, through the {alias: name}; None when none."""
    if name in classes:
        return name
    if name in aliases and name not in seen:
        return resolve_alias(aliases[name], classes, aliases, seen + (name,))
    return None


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


def each_fault_found(name, check, clean, breaking):
    """The self-test of a check over a planted tree: clean passes, and each
    (path, text) of breaking planted over it alone is found; the exit status."""
    results = []
    with planted(clean) as top:
        results.append(quietly(check, top)[0])
        for rel, text in breaking:
            plant(top, {rel: text})
            results.append(quietly(check, top)[0])
            plant(top, {rel: clean.get(rel, "")})
    want = [0] + [1] * len(breaking)
    if results != want:
        print(f"{name} self test: exit codes {results}, expected {want}")
        return 1
    print("self-test passed")
    return 0


def self_test_result(failed, prefix="self-test: "):
    """Prints a self-test's failures, a line each, and its verdict; the exit
    status a self-test returns."""
    for line in failed:
        print(prefix + line)
    print("self-test " + ("FAILED" if failed else "passed"))
    return 1 if failed else 0


def quietly(check, *args):
    """check(*args) with what it prints held back: (its result, the text).
    A check that found something (returned 1) and printed a line that starts
    neither with its place (PLACE) nor with a count (TALLY) fails here, so
    every self-test that plants a fault also tries how its finding reads."""
    with contextlib.redirect_stdout(io.StringIO()) as said:
        result = check(*args)
    if result == 1:
        for line in said.getvalue().split("\n"):
            if line and not PLACE.match(line) and not TALLY.match(line):
                raise AssertionError(f"a finding without its place (path:line: what broke: how to mend): {line}")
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
COUNTS_BRACES = "counts braces itself: use functions_of, function_at or variables_of"
# What a string is made of when it only names braces ("{", "[{}]", r"\}"):
# the characters of a pattern around them.
PATTERN_MARKS = set("[]()\\|^$?*+ ")
# Scripts that read the tree as something else than the sources under some
# folders: what each reads, for which it walks the tree itself.
OTHER_READERS = {
    "readme-paths.py": "every file git tracks, whatever its kind",
    "unity-names.py": "each folder's units as the build batches them, with the CMake files that join folders",
}


def brace_strings(text):
    """The lines of the Python text where a string that names braces alone
    ("{", "}", "{}", r"[{}]", "\\n}\\n") is compared, matched or looked up: an operand
    of a comparison (itself or in a tuple, list or set there), an argument
    of a call (re.compile, count, endswith) or a key of a dict ({"{": 1}).
    A script that holds one counts or matches braces, whatever it calls them
    through; a line of C++ in a test's fixture ("}") is none of these. Read
    by Python's own parser, so that no spelling of the string escapes."""
    import ast
    parents = {}
    for node in ast.walk(ast.parse(text)):
        for child in ast.iter_child_nodes(node):
            parents[child] = node
    lines = set()
    for node, parent in parents.items():
        if not isinstance(node, ast.Constant) or not isinstance(node.value, str):
            continue
        # A line break or a tab beside a brace finds a body's end by its layout ("\n}\n").
        rest = set(node.value) - PATTERN_MARKS - set("\n\t")
        if not rest or not rest <= {"{", "}"}:
            continue
        if isinstance(parent, (ast.Tuple, ast.List, ast.Set)):
            parent = parents.get(parent)
        if isinstance(parent, ast.Compare) or isinstance(parent, ast.Call) and node in parent.args or \
                isinstance(parent, ast.Dict) and node in parent.keys:
            lines.add(node.lineno)
    return sorted(lines)


CONSTRUCTS = "searches for what the code constructs with a pattern: use made_in or constructions (the token reader)"
# A pattern's source that reads a construction: new, make_unique<, make_shared<.
CONSTRUCTION = re.compile(r"(?:(?<![A-Za-z_])|(?<=\\b))new(?:\\s|\\b| )|make_(?:unique|shared)(?:\\s\*)?<")
# A string that is a pattern: an escape of a class of characters or a group.
PATTERN_SOURCE = re.compile(r"\\[sbwdS]|\(\?[:=!<]")
PATTERN_CALLS = {"compile", "search", "match", "fullmatch", "finditer", "findall", "sub", "subn", "split"}


def construction_patterns(text):
    """The lines of the Python text where a pattern looks for a construction
    (new T, make_unique<T>): a string that is a pattern, or the strings a
    call of re is given as its pattern, joined. A line of C++ in a test's
    fixture is no pattern."""
    import ast
    lines = set()

    def strings(node):
        for part in ast.walk(node):
            if isinstance(part, ast.Constant) and isinstance(part.value, str):
                yield part

    for node in ast.walk(ast.parse(text)):
        if isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and \
                isinstance(node.func.value, ast.Name) and node.func.value.id == "re" and \
                node.func.attr in PATTERN_CALLS and node.args:
            parts = list(strings(node.args[0]))
            if CONSTRUCTION.search("".join(p.value for p in parts)):
                lines.add(parts[0].lineno)
        elif isinstance(node, ast.Constant) and isinstance(node.value, str) and \
                PATTERN_SOURCE.search(node.value) and CONSTRUCTION.search(node.value):
            lines.add(node.lineno)
    return sorted(lines)


def readers(folder):
    """"script:line: what it does: how to mend" for each own reader in the scripts of the folder."""
    found = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".py") or name == os.path.basename(__file__):
            continue
        text = read(os.path.join(folder, name))
        said = []
        for number, line in enumerate(text.split("\n"), 1):
            for pattern, what in OWN_READERS:
                if pattern.search(line) and not (name in OTHER_READERS and what.startswith("walks")):
                    said.append((number, what))
        try:
            said += [(number, COUNTS_BRACES) for number in brace_strings(text)]
            said += [(number, CONSTRUCTS) for number in construction_patterns(text)]
        except SyntaxError as e:
            said.append((e.lineno or 1, "is no Python its parser reads: mend it"))
        # From the checkout, where the folder lies in it.
        where = os.path.relpath(os.path.join(folder, name), CHECKOUT).replace(os.sep, "/")
        where = name if where.startswith("..") else where
        found += [f"{where}:{number}: {what}" for number, what in sorted(said)]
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


def function_cases():
    """The function reader on a table of shapes, several of which reading the
    formatted text by its braces got wrong; the failures, said."""
    text = "\n".join([
        '#include "src/a/grid.h"',
        "#define GETTER(n) \\",
        "  int n() const { return F##n; }",
        "ZV_CLASS_IMPL(TForm1, TForm)",  # a lone macro of a header: no head for what follows
        "namespace {",
        'const char* Brace() { return "}"; }',  # 6: a brace in a string, on one line
        "char Open() {",  # 7: a brace in a character
        "  return '{';",
        "}",
        "  static  int   Twice (int v)",  # 10: not formatted
        "{ return 2*v; /* } */ }",
        "}  // namespace",
        "TForm1::TForm1(TComponent* AOwner) : TForm(AOwner), FCount{0} {",  # 13: braces in its head
        "  auto add = [this](int k) {",  # 14: a lambda
        "    return k + 1;",
        "  };",
        "}",
        "struct TBox {",
        "  GETTER(Width)",  # 19: made by a macro of the file
        "  ~TBox() {}",
        "};",
        "template <class T, bool Keep>",
        "std::map<HWND, T> TGrid<T, Keep>::Rows(std::vector<T>& m) const {",  # 23: of a header's class template
        "  return {};",
        "}",
        "int zv_model::TBackGround::Add(const std::pair<HMENU, int>& p) { return 1; }",  # 26: nested, in a namespace
        "bool Declared(int k);",
    ])
    want = [("Brace", "function", 6, 6, 6), ("Open", "function", 7, 7, 9), ("Twice", "function", 10, 11, 11),
            ("TForm1::TForm1", "constructor", 13, 13, 17), ("TForm1::TForm1", "lambda", 14, 14, 16),
            ("TBox::Width", "member", 19, 19, 19), ("TBox::~TBox", "destructor", 20, 20, 20),
            ("TGrid::Rows", "member", 23, 23, 25), ("TBackGround::Add", "member", 26, 26, 26)]
    found = functions_of({"src/a/f.cpp": text})["src/a/f.cpp"]
    got = [(f.name, f.kind, f.line, f.first, f.last) for f in found]
    failed = [] if got == want else [f"functions_of: {got}, want {want}"]
    # A body's offsets are its braces', past a character that is not ASCII.
    umlaut = "// Ö\nint F() { return 1; }\n"
    bodies = [(f.name, umlaut[f.start], umlaut[f.end]) for f in functions_of({"b.cpp": umlaut})["b.cpp"]]
    if bodies != [("F", "{", "}")]:
        failed.append(f"functions_of: offsets {bodies}")
    ats = [(line, getattr(function_at(found, line), "kind", None)) for line in (5, 10, 13, 15, 17, 18)]
    if ats != [(5, None), (10, "function"), (13, "constructor"), (15, "lambda"), (17, "constructor"), (18, None)]:
        failed.append(f"function_at: {ats}")
    return failed


def declaration_cases():
    """The declaration reader on shapes a reading by the formatted text got
    wrong or that the parser reads only with help; the failures, said."""
    text = "\n".join([
        "class TA : public THeadersBase {",
        "  void Paint() override;",  # 2: the base is a header's
        "  int Value(TPoint p = {0, 0}) const",  # 3: braces in a default, not formatted
        "  { return 1; }",
        "  template <class T> T As() const;",  # 5
        "  TA& operator=(const TA&) = delete;",
        "  friend bool Give(TA& a);",  # 7: a naming, not Give's own
        "  void Local() { struct TIn { void Hidden(); }; }",  # 8: a local class's member is no declaration here
        "};",
        "template <class... F> struct TOver : F... {};",
        "template <class... F> TOver(F...) -> TOver<F...>;",  # a deduction guide
        "int TA::Twice(int v) { return 2 * v; }",  # 12
    ])
    got = [(d.name, d.kind, d.line, d.overrides, d.owner) for d in declarations_of({"a.h": text})["a.h"]]
    want = [("Paint", "member", 2, True, "TA"), ("Value", "member", 3, False, "TA"), ("As", "member", 5, False, "TA"),
            ("operator=", "operator", 6, False, "TA"), ("Give", "friend", 7, False, ""),
            ("Local", "member", 8, False, "TA"), ("", "function", 11, False, ""), ("Twice", "member", 12, False, "TA")]
    failed = [] if got == want else [f"declarations_of: {got}, want {want}"]
    # A block's entries: its functions and the classes of its members, not an enum, nothing outside it.
    block = "void Before();\n// ---- In\n[[nodiscard]] const std::string&\nOne(int a,\n    int b);\n" \
            "enum class TWay { A };\nstruct TBox {\n  bool Holds() const;\n};\n  // ---- Out\nvoid After();\n"
    cases = [("// ---- In", "// ---- Out", {"One", "TBox"}), ("// ---- In", "// ---- Gone", None),
             ("// ---- Out", "// ---- In", None)]
    for opening, closing_mark, want_names in cases:
        got_names = block_entries("a.h", block, opening, closing_mark)
        if got_names != want_names:
            failed.append(f"block_entries {opening}..{closing_mark}: {got_names}, want {want_names}")
    return failed


def token_cases():
    """The token reader on shapes of constructions a pattern of the text
    missed, and on tokens whose bytes are no plain spelling; the failures, said."""
    text = "\n".join([
        "// Ümlauts before the tokens",
        "using TShort = TFormX;",
        "typedef ns::TFormX TOld;",
        "template <class T, int N>",
        "T* Made(TComponent* o) { return new T(o); }",  # 5: a maker template
        "template <class A, class B>",
        "B* Through(A* a) { return Made<B, 1>(a); }",  # 7: one through another
        "void F() {",
        "  auto f = std::make_unique<TFormX>(this);",  # 9
        "  auto* g = new (Slot) TFormX(this);",
        "  h = new ::ns::TFormX(",  # 11: split over lines, into a variable declared elsewhere
        "      this);",
        "  std::unique_ptr<TFormX> u(new TShort(nullptr));",  # 13: under an alias
        "  TFormX v(this);",
        "  auto w = TOld(this);",  # 15: a temporary, under a typedef
        "  Show(Through<int, TFormX>(this));",  # 16: into no variable
        "  TFormX* p = Find(this);",  # no construction
        '  Say("new TFormX(this)");',
        "  TForm\\",  # 19: a name continued on the next line
        "X q(this);",
        "}",
    ])
    failed = []
    makers = maker_templates({"a.cpp": text})
    if makers != {"Made": 0, "Through": 1}:
        failed.append(f"maker_templates: {makers}")
    got = [(m.cls, m.how, m.line, m.variable, m.declared, text[m.offset:m.offset + 3])
           for m in made_in({"a.cpp": text}, {"TFormX"}, makers).get("a.cpp", [])]
    want = [("TFormX", "new", 9, "f", True, "mak"), ("TFormX", "new", 10, "g", True, "new"),
            ("TFormX", "new", 11, "h", False, "new"), ("TFormX", "new", 13, "u", True, "new"),
            ("TFormX", "value", 14, "v", True, "TFo"), ("TFormX", "value", 15, "w", True, "TOl"),
            ("TFormX", "new", 16, None, False, "Thr"), ("TFormX", "value", 19, "q", True, "TFo")]
    if got != want:
        failed.append(f"made_in: {got}, want {want}")
    tokens = tokens_of("a.cpp", text)
    held = [(tokens[k].text, tokens[k].line, cls) for k, cls in holders(tokens, lambda n: n if n == "TFormX" else None)]
    if held != [("u", 13, "TFormX")]:
        failed.append(f"holders: {held}")
    return failed


def row_cases():
    """The row reader on tables a pattern of the text misread (a comma or a
    brace inside a cell, a row over lines, a comment between rows); the
    failures, said."""
    def shown(cells):
        return [shown(c.cells) if c.cells is not None else c.value if c.value is not None else c.text
                for c in cells]

    text = "\n".join([
        "const TRow Plain[] = {",
        '    {"a", 1},',  # 2: a table as written by hand
        '    {"b", 2}};',
        "const std::vector<TRow> Calls{",
        '    {"a", Name(i, j), F(G(1, 2), 3)},',  # 5: calls' commas
        '    {"b", {".X", nullptr}, T{1, 2}, std::pair<int, int>{3, 4}},',  # 6: nested lists
        '    {"c, d", "}", \',\', "e{" "f\\tg", R"x(h, })x"},',  # 7: strings that hold a comma or a brace
        "    // {\"gone\", 0},",
        '    {"i",  /* } */',  # 9: over lines, a comment in it
        "     2},",
        "};",
        "const std::array<TRow, 2> Held{{",
        '    {"a", 1},',  # 13: inside an aggregate's braces
        '    {"b", 2},',
        "}};",
        "std::vector<TRow> Made(int k) {",
        "  auto more = [&] { return std::vector<TRow>{{\"no\", 0}}; };",
        '  std::vector<TRow> rows{{"a", 1}};',  # 18
        '  rows.push_back({"b" + k, 2});',  # 19: pushed
        '  rows.emplace_back("c", F(k, 3));',  # 20: made in place
        "  if (k) return rows;",
        "  return {{\"d\", 4}};",  # 22: returned as it is
        "}",
        "std::span<const TRow> Handed() { return Plain; }",
    ])
    cases = [
        ("Plain", [(2, ["a", "1"]), (3, ["b", "2"])]),
        ("Calls", [(5, ["a", "Name(i, j)", "F(G(1, 2), 3)"]),
                   (6, ["b", [".X", "nullptr"], "T{1, 2}", "std::pair<int, int>{3, 4}"]),
                   (7, ["c, d", "}", "','", "e{f\tg", "h, }"]), (9, ["i", "2"])]),
        ("Held", [(13, ["a", "1"]), (14, ["b", "2"])]),
        ("Made", [(18, ["a", "1"]), (19, ['"b" + k', "2"]), (20, ["c", "F(k, 3)"]), (22, ["d", "4"])]),
        ("Handed", [(2, ["a", "1"]), (3, ["b", "2"])]),
        ("Gone", None),
    ]
    failed = []
    for name, want in cases:
        rows = init_rows("a.cpp", text, name)
        got = None if rows is None else [(r.line, shown(r.cells)) for r in rows]
        if got != want:
            failed.append(f"init_rows {name}: {got}, want {want}")
    return failed


def finding_cases():
    """How a finding is told: at its place, the entry of a list at its line
    in the script; a check that prints one without its place fails in its
    self-test (quietly); the failures, said."""
    failed = []

    def prints(*lines):
        def check():
            for line in lines:
                print(line)
            return 1
        return check

    # (what is printed, whether quietly lets it through)
    cases = [
        ((finding("src/a.cpp", 3, "reads a clock", "use TRunClock"), "2 findings"), True),
        (("src/a.cpp: reads a clock: use TRunClock",), False),  # no line
        (("/tmp/x/src/a.cpp:3: reads a clock: use TRunClock",), False),  # not from the checkout
        (("unused: Dead (src/a.h)",), False),
        (("scripts/x.py:12: the entry of Gone is stale: drop it",), True),
    ]
    for said, passes in cases:
        try:
            quietly(prints(*said))
            passed = True
        except AssertionError:
            passed = False
        if passed != passes:
            failed.append(f"quietly: {said} {'refused' if passes else 'let through'}")
    with planted({"scripts/lists.py": 'LIST = [\n    ("src/a.cpp", "Gone",\n     "why"),\n'
                                      '    ("src/b.cpp", "Gone", "why"),\n]\n'}) as top:
        script = os.path.join(top, "scripts", "lists.py")
        got = [entry_of(script, *keys).split(":")[-1] for keys in (("src/a.cpp", "Gone"), ("src/b.cpp", "Gone"),
                                                                    ("src/c.cpp",))]
    if got != ["2", "4", "1"]:
        failed.append(f"entry_of: lines {got}, want 2, 4 and 1")
    return failed


def cache_cases():
    """A kept reading is given back only for the same text of the same file,
    and one spoilt on disk is read again."""
    global CACHE
    failed, kept = [], CACHE
    with tempfile.TemporaryDirectory() as folder:
        CACHE = folder
        try:
            texts = {"a.cpp": "void f() {}\n", "b.cpp": "void g() {}\nvoid h() {}\n"}
            for step, text in enumerate(["void f() {}\n", "int k;\nvoid e() {}\nvoid f() {}\n"]):
                _FUNCTIONS.clear()
                texts["a.cpp"] = text
                got = {rel: [f.name for f in found] for rel, found in functions_of(texts).items()}
                want = {"a.cpp": ["f"] if step == 0 else ["e", "f"], "b.cpp": ["g", "h"]}
                if got != want:
                    failed.append(f"cache, step {step}: {got}, want {want}")
            for here, _, names in os.walk(folder):
                for name in names:
                    with open(os.path.join(here, name), "wb") as f:
                        f.write(b"spoilt")
            _FUNCTIONS.clear()
            if [f.name for f in functions_of({"b.cpp": texts["b.cpp"]})["b.cpp"]] != ["g", "h"]:
                failed.append("cache: a spoilt reading is not read again")
        finally:
            CACHE = kept
            _FUNCTIONS.clear()
    return failed


def kept_cases():
    """A self-test's pass is kept on its script and run again when the script
    changes; a failure is never kept; without a cache nothing is."""
    global CACHE
    failed, kept, argv = [], CACHE, list(sys.argv)
    runs = []

    def passing():
        runs.append("pass")
        return 0

    def failing():
        runs.append("fail")
        return 1

    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "check.py")
        with open(script, "w") as f:
            f.write("# one\n")
        sys.argv[0] = script
        try:
            with contextlib.redirect_stdout(io.StringIO()):
                CACHE = None
                results = [kept_self_test(passing), kept_self_test(passing)]
                CACHE = os.path.join(folder, "cache")
                results += [kept_self_test(failing), kept_self_test(failing)]
                results += [kept_self_test(passing), kept_self_test(passing)]
                with open(script, "w") as f:
                    f.write("# two\n")
                results += [kept_self_test(passing)]
        finally:
            CACHE, sys.argv[:] = kept, argv
    want_runs = ["pass", "pass", "fail", "fail", "pass", "pass"]
    if results != [0, 0, 1, 1, 0, 0, 0] or runs != want_runs:
        failed.append(f"kept self-tests: results {results}, runs {runs}, want {want_runs}")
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
    call = 'f(a, g(b, c), "x, y", {1, 2}) + h(d'
    got_args = call_args(code_of(call, keep), code_of(call), call.index("("))
    if got_args != ["a", "g(b, c)", '"x, y"', "{1, 2}"]:
        failed.append(f"call_args: {got_args}")
    if call_args(call, code_of(call), call.rindex("(")) is not None:
        failed.append("call_args: an unclosed call has arguments")
    failed += class_cases()
    failed += function_cases()
    failed += declaration_cases()
    failed += finding_cases()
    failed += token_cases()
    failed += row_cases()
    failed += cache_cases()
    failed += kept_cases()
    with planted({"src/a/b.cpp": "x", "src/a/c.h": "y", "src/a/d.txt": "z", "src/build/e.cpp": ""}) as top:
        walked = [rel for rel, _ in sources(top, ["src"], skip_folders=("build",))]
        tree = read_tree(top, ["src"], (".h",))
    if walked != ["src/a/b.cpp", "src/a/c.h"] or tree != {"src/a/c.h": "y"}:
        failed.append(f"sources: {walked}, {tree}")
    own = {
        "walks.py": "for d, _, fs in os.walk(top):\n    pass\n",
        "strips.py": "code = line.split(\"//\")[0]\ntext = re.sub(r'/\\*.*?\\*/', '', text)\n"
                     "line = re.sub(r'//.*$', '', line)\nMARK = re.compile(r'// ---- Writing')\n",
        "plants.py": "top = tempfile.mkdtemp()\nsaved, sys.stdout = sys.stdout, quiet\n",
        "reads.py": "for rel, path in checklib.sources(top, ['src']):\n    code = checklib.code_of(checklib.read(path))\n"
                    "FIXTURE = '// a comment /* and another */'\n",
        "readme-paths.py": "files = [f for d, _, fs in os.walk(top) for f in fs]\n",
        "braces.py": "if c == '{':\n    depth += 1\nelif line.rstrip().endswith(\"}\"):\n    depth -= 1\n"
                     "FIXTURE = [\"int F() {\", \"}\"]\nkey = \"${\" + name + \"}\"\n",
        # Constructions searched for by a pattern; a fixture's C++ and a set of words are none.
        "constructs.py": "MADE = re.compile(r'\\bnew\\s+(T\\w+)\\s*\\(')\n"
                         "made = re.compile(r'\\bnew\\s+' + names + r'\\s*\\(|<\\s*' + names + r'\\s*>')\n"
                         "m = re.search('std::make_unique<' + cls + '>', code)\n"
                         "HELD = r'\\b(?:auto|T\\w+)\\s*=\\s*std::make_shared<(T\\w+)>'\n"
                         "FIXTURE = 'void F() {\\n  auto e = std::make_unique<TEdit>(new TBox(this));\\n}'\n"
                         "signs = words & {'new', 'make_unique'}\n"
                         "TEXT = re.compile(r'\\bnewer\\b|\\bsetEditable\\s*\\(')\n",
        # A body's end found by its layout; a fixture's lines are handed on, not searched for.
        "ends.py": "end = code.find(\"\\n}\\n\", start)\nstop = text.index('\\n}')\n"
                   "FILES = {'a.cpp': 'void F() {\\n}\\n'}\nplant(top, 'void F() {\\n  G();\\n}\\n')\n",
        # Ways a pattern of lines missed.
        "matches.py": "BRACE = re.compile(r\"[{}]\")\nopens = m.group(0) == \"{\"\n"
                      "depth += {\"{\": 1, \"}\": -1}.get(c, 0)\nif c in \"{}\":\n    pass\n"
                      "said = f\"{name}: {{ kept }}\"\nrow = '{\"%s\",' % name\n",
    }
    with planted(own) as top:
        got = readers(top)
    want = ["braces.py:1: counts", "braces.py:3: counts", "constructs.py:1: searches", "constructs.py:2: searches",
            "constructs.py:3: searches", "constructs.py:4: searches", "ends.py:1: counts", "ends.py:2: counts",
            "matches.py:1: counts", "matches.py:2: counts",
            "matches.py:3: counts", "matches.py:4: counts", "plants.py:1: plants", "plants.py:2: plants",
            "strips.py:1: strips", "strips.py:2: strips", "strips.py:3: strips", "walks.py:1: walks"]
    if [g[:len(w)] for g, w in zip(got, want)] != want or len(got) != len(want):
        failed.append(f"readers: {got}, want {want}")
    return self_test_result(failed, "checklib self test: ")


if __name__ == "__main__":
    main(check_readers, self_test, os.path.dirname(os.path.abspath(__file__)))
