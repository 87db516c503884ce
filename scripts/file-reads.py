#!/usr/bin/env python3
"""Finds code that opens a file for reading past the file layer's one open.

Every file a user or a file names is opened for reading by TReadFile
(src/platform/rtl/textfile.cpp): without waiting, so that a named pipe with
no writer cannot hold the open, and the program, for good; then the handle
opened is judged (a regular file, or refused naming the file and why), never
a name looked at before. Everything in src/, app/ and engine/ reads through
it (ReadRegularFile, ReadFileText, TFileStream, TTextFile, the readers built
on them). This check lists every other open for reading:

- C and POSIX: fopen, fopen64 and freopen with a mode that only reads, open,
  open64, openat and openat2 with flags that only read (flags the check cannot
  read count as reading). A folder opened as one (O_DIRECTORY) or a path
  handle (O_PATH) never waits and reads no file: not counted.
- C++ and Qt: ifstream, basic_ifstream and filebuf, QFile, and a Qt reader
  given a file name (QImage, QPixmap, QImageReader, QSvgRenderer, QIcon,
  QMovie, QSettings, a load or setFileName with a name, addApplicationFont).
- The libraries the program links (read from the CMake files of src/, app/
  and engine/): LIBRARIES says which of each library's calls open a file by
  name; such a call is accepted when the name is that of a file the one open
  judged (`.Reopened()`, or a name made from it in the same file). A library linked without a row fails the check, so
  a new one is looked at before its by-name opens slip past.

Exempt: the layer's own folders and handles (filewrites.cpp, heldfolder.cpp,
the one open itself), writes (file-writes.py keeps those), library loads
(library-loads.py), tests/, bench/ and fuzz/, and the EXEMPT table below,
each with its reason; an exemption that no longer matches fails.

It also checks the table tests (TABLE_TESTS): each unit of the program that
reads through the reading block of textfile.h must be named in one (a row
that tries its reads against a pipe, a device and a folder), unless SCRATCH
says why what it reads is no file a user or a file names.

Prints each finding as file:line: call and exits 1 when there is one (2
when no source was found at all: the pattern broke).
"""
import os
import re

import checklib

SCANNED = ("src", "app", "engine")
LAYER = {"src/platform/rtl/filewrites.cpp", "src/platform/rtl/heldfolder.cpp"}
ONE_OPEN = ("src/platform/rtl/textfile.cpp", "TReadFile::TReadFile")
HEADER = "src/platform/rtl/textfile.h"
# The table tests: the program's entries, the engine's and the web update's.
TABLE_TESTS = ("tests/app/test_filereads.cpp", "tests/engine/test_filereads.cpp", "tests/webupdate/test_filereads.cpp")
# (file, call): why the call may stay.
EXEMPT = {
    ("src/platform/db/dataset.cpp", "sqlite3_open_v2"):
        "a database is read and written in place under SQLite's journal and locks: it is opened for writing, "
        "by the name the held folder reached (file-writes.py keeps it)",
}
# Units that read through the layer only files no user or file names.
SCRATCH = {
    "src/platform/rtl/sysinfo.cpp": "the kernel's /proc/meminfo",
    "src/platform/gfx/emfreader.cpp": "the converter's drawing, in a folder of its own in the private work folder",
    "src/platform/gfx/metafile.cpp": "libUEMF's output, in the private work folder",
    "src/webupdate/net_update.cpp": "the control file the update fetched into its own private folder",
}
# Each library the program links: the calls that open a file by name ("->f"
# for a call through a library's table of functions), and why a library with
# none opens no file a user names. Qt's readers are matched apart (QT_READERS).
LIBRARIES = {
    "Qt6": ((), "its readers by name are matched on their own (QT_READERS)"),
    "minizip": (("unzOpen", "unzOpen64", "unzOpen2", "unzOpen2_64"), ""),
    "xlsxwriter": (("worksheet_insert_image", "worksheet_insert_image_opt", "worksheet_set_background",
                    "worksheet_set_background_opt", "workbook_add_vba_project", "workbook_add_signed_vba_project"),
                   ""),
    "libmspack": (("->open", "->decompress", "->search"), ""),
    "sqlite3": (("sqlite3_open", "sqlite3_open_v2", "sqlite3_open16"), ""),
    "uemf": (("emf_readdata", "wmf_readdata"), ""),
    "xcb": ((), "it speaks to the display server and opens no file"),
    "xcb-xinput": ((), "the input extension's requests to the display server; it opens no file"),
    "ICU": ((), "collations and locale names from its own data only; no call of ours names a file"),
    "CURL": ((), "loaded at the first transfer and limited to http, https and ftp (transfer.cpp): no local file"),
    "dl": ((), "library loads, kept to the one loader by library-loads.py"),
}
QT_READERS = [
    re.compile(r"\b(QFile)\b(?!\s*::\s*(?:exists|encodeName|decodeName)\b)"),
    re.compile(r"\b(QImage|QPixmap|QImageReader|QSvgRenderer|QIcon|QMovie|QSettings)\b[\w\s&*]*?[({]\s*"
               r"(?:ToQString|QString|QStringLiteral|QLatin1String|QFileInfo|\")"),
    re.compile(r"\.\s*(load|setFileName)\s*\(\s*(?:ToQString|QString|QStringLiteral|QLatin1String|\")"),
    re.compile(r"\b(addApplicationFont)\s*\("),
]

REOPENED = re.compile(r"(?:\.|->)\s*Reopened\s*\(\s*\)")
READ_ONLY_MODE = re.compile(r'"r[bt]?e?"')
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE")
FOLDER_FLAGS = ("O_DIRECTORY", "O_PATH")


def reads_only(flags):
    """Whether open's flags open a file for reading alone (unreadable flags count)."""
    names = re.findall(r"\b[A-Z_][A-Z0-9_]*\b", flags)
    if any(f in names for f in FOLDER_FLAGS):
        return False
    if any(f in names for f in WRITE_FLAGS):
        return False
    return True


def linked_libraries(top):
    """{library: (CMake file, line) that first links it} of the CMake files of
    the program's folders: pkg-config modules, find_library names,
    find_package packages and the loader's."""
    found = {}
    for rel, path in checklib.sources(top, SCANNED, ("CMakeLists.txt", ".cmake")):
        text = re.sub(r"#[^\n]*", "", checklib.read(path))

        def add(name, at):
            found.setdefault(name, (rel, checklib.line_of(text, at)))

        for m in re.finditer(r"pkg_check_modules\s*\(([^)]*)\)", text):
            words = m.group(1).split()
            modules = [w for w in words[1:] if w not in ("REQUIRED", "QUIET", "IMPORTED_TARGET", "GLOBAL")]
            for w in modules:
                add(re.sub(r"[<>=].*", "", w), m.start())
        for m in re.finditer(r"find_library\s*\(\s*\w+\s+(?:NAMES\s+)?([\w.+-]+)", text):
            add(m.group(1), m.start())
        for m in re.finditer(r"find_package\s*\(\s*([\w]+)", text):
            if m.group(1) != "PkgConfig":
                add(m.group(1), m.start())
        if "CMAKE_DL_LIBS" in text:
            add("dl", text.index("CMAKE_DL_LIBS"))
    return found


def library_calls():
    calls = []
    for name, (opens, _) in LIBRARIES.items():
        calls.extend(opens)
    return calls


def findings_in(path, text, calls):
    source = text
    text = checklib.code_of(text, checklib.keep)
    text = re.sub(r"^[ \t]*#[ \t]*include[^\n]*", lambda m: " " * len(m.group(0)), text, flags=re.M)
    code = checklib.code_of(text)
    found = []
    # The one open's own calls: its definitions, from the name to the body's close.
    one_open = [(f.head, f.end) for f in checklib.functions_of({path: source}, lambdas=False)[path]
                if f.name == ONE_OPEN[1]] if path == ONE_OPEN[0] else []

    def add(pos, call):
        if any(start <= pos <= end for start, end in one_open):
            return
        found.append((checklib.line_of(text, pos), call))

    free = r"(?<![\w.>])(?:::|std::)?"
    for m in re.finditer(free + r"(fopen|fopen64|freopen)\s*\(", code):
        args = checklib.call_args(text, code, m.end() - 1) or []
        mode = args[1] if len(args) > 1 else ""
        if not mode or READ_ONLY_MODE.fullmatch(mode) or not mode.startswith('"'):
            add(m.start(1), m.group(1))
    for m in re.finditer(free + r"(open|open64|openat|openat2)\s*\(", code):
        args = checklib.call_args(text, code, m.end() - 1)
        if args is None:
            continue
        flags_at = 2 if m.group(1) in ("openat", "openat2") else 1
        if len(args) <= flags_at:
            continue
        if reads_only(args[flags_at]):
            add(m.start(1), m.group(1))
    for m in re.finditer(r"\b(ifstream|basic_ifstream|filebuf|basic_filebuf)\b", code):
        add(m.start(1), m.group(1))
    for pattern in QT_READERS:
        for m in pattern.finditer(code):
            add(m.start(1), m.group(1))
    # Names that hold a judged file's name ("const std::string held = file.Reopened();").
    held = set() if "Reopened" not in code else set(re.findall(r"\b(\w+)\s*(?:=|\{|\()\s*[\w.>-]*?(?:\.|->)\s*Reopened\s*\(\s*\)", code))
    for call in calls:
        through = call.startswith("->")
        name = call[2:] if through else call
        if name not in code:
            continue
        lead = r"->\s*" if through else r"(?<![\w.>])(?:::)?"
        for m in re.finditer(lead + r"(%s)\s*\(" % re.escape(name), code):
            args = checklib.call_args(text, code, m.end() - 1)
            if args is not None and any(REOPENED.search(a) or any(re.search(r"\b%s\b" % h, a) for h in held)
                                        for a in args):
                continue
            add(m.start(1), call)
    return found


def reading_entries(header_text):
    """The names the reading block of textfile.h declares: its functions at
    namespace scope and its classes (their members are reached through them)."""
    return checklib.block_entries(HEADER, header_text, "// ---- Reading", "// ---- End of reading")


def scan(top):
    findings, count, used = [], 0, set()
    calls = library_calls()
    readers = {}
    try:
        entries = reading_entries(checklib.read(os.path.join(top, HEADER)))
    except OSError:
        entries = None
    if not entries:
        findings.append(checklib.finding(HEADER, 1, "no reading block", "mark the one open's declarations with "
                                         "// ---- Reading and // ---- End of reading"))
        entries = set()
    entry_use = re.compile(r"\b(%s)\b" % "|".join(sorted(entries))) if entries else None
    # A file that names none of the calls and types looked for is not read further (most are not).
    names = sorted({c.lstrip("->") for c in calls} | {"fopen", "fopen64", "freopen", "open", "open64", "openat",
                                                     "openat2", "load", "setFileName", "addApplicationFont"})
    likely = re.compile(r"\b(?:%s)\s*\(|\b(?:ifstream|basic_ifstream|filebuf|basic_filebuf|Q[A-Z]\w*)\b"
                        % "|".join(names))
    for rel, path in checklib.sources(top, SCANNED, (".cpp", ".h", ".hpp", ".cc", ".c")):
        count += 1
        if rel in LAYER:
            continue
        text = checklib.read(path)
        for line, call in findings_in(rel, text, calls) if likely.search(text) else ():
            if (rel, call) in EXEMPT:
                used.add((rel, call))
                continue
            findings.append("%s:%d: %s opens a file for reading past the one open (TReadFile)" % (rel, line, call))
        if entry_use and rel.endswith((".cpp", ".cc", ".c")) and rel != HEADER and entry_use.search(text):
            code = checklib.code_of(text)
            if entry_use.search(code):
                readers[rel] = checklib.line_of(code, entry_use.search(code).start())
    for key in sorted(set(EXEMPT) - used):
        findings.append("%s: the exemption of %s in %s matches no call any more: drop it from EXEMPT"
                        % (checklib.entry_of(__file__, *key), key[1], key[0]))
    return findings, count, readers


def uncovered(top, readers):
    """Reading units that no table test names and SCRATCH does not excuse."""
    tables = ""
    for rel in TABLE_TESTS:
        path = os.path.join(top, rel)
        if os.path.exists(path):
            tables += checklib.code_of(checklib.read(path), checklib.keep)
    if not tables:
        return [checklib.finding(TABLE_TESTS[0], 1, "no table test of the file readers found",
                                 "try every reading unit on damaged files in " + " or ".join(TABLE_TESTS))]
    return [checklib.finding(rel, line, "reads files through the one open but no table test has a row naming it",
                             "add its row to " + " or ".join(TABLE_TESTS))
            for rel, line in sorted(readers.items()) if rel not in SCRATCH and rel not in tables]


def unlisted_libraries(top):
    return [checklib.finding(rel, line, f"the program links {name}", "say in LIBRARIES of scripts/file-reads.py "
                             "which of its calls open a file by name")
            for name, (rel, line) in sorted(linked_libraries(top).items()) if name not in LIBRARIES]


def self_test():
    planted = {
        "src/a/bad.cpp": '''
void F(const std::string& n, int flags) {
  FILE* f = std::fopen(n.c_str(), "rb");
  FILE* g = fopen(n.c_str(), mode);
  int fd = ::open(n.c_str(), O_RDONLY | O_CLOEXEC);
  int fe = open(n.c_str(), flags);
  int ff = ::openat(dir, n.c_str(), O_RDONLY | O_NONBLOCK);
  std::ifstream in(n, std::ios::binary);
  QFile file(q);
  QImage image(ToQString(n));
  picture.load(QString::fromStdString(n));
  unzFile z = unzOpen64(n.c_str());
  cabd->open(cabd, const_cast<char*>(n.c_str()));
  emf_readdata(n.c_str(), &contents, &length);
  QPixmap icon{ToQString(n)};
}
''',
        "src/a/good.cpp": '''
// std::ifstream in(n) in a comment, fopen(n, "r") too
void G(const std::string& n) {
  FILE* f = std::fopen(n.c_str(), "wb");
  int fd = ::open(n.c_str(), O_WRONLY | O_CREAT, 0644);
  int dir = ::open(n.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int at = ::openat(d, ".", O_PATH | O_CLOEXEC);
  std::ofstream out(n);
  QFileInfo info(q);
  QImage blank(8, 8, QImage::Format_ARGB32);
  buffer.open(QIODevice::ReadOnly);
  TReadFile file(n);
  unzFile z = unzOpen64(file.Reopened().c_str());
  const std::string held = file.Reopened();
  cabd->open(cabd, const_cast<char*>(held.c_str()));
  const char* s = "std::ifstream in(x)";
  const std::string text = ReadRegularFile(n, 100);
}
''',
        "src/platform/rtl/textfile.cpp": '''
TReadFile::TReadFile(const std::string& fileName, std::uint64_t maxSize) {
  FHandle = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK);
}

void TTextFile::Reset() { FFile = std::fopen(FFileName.c_str(), "rb"); }
''',
        "src/platform/rtl/heldfolder.cpp": 'void H() { ::open("/", O_RDONLY); }\n',
        "src/platform/db/dataset.cpp": 'void D() { sqlite3_open_v2(name.c_str(), &h, flags, nullptr); }\n',
        "tests/t.cpp": 'void T() { std::ifstream in("x"); }\n',
        "src/b/CMakeLists.txt": "pkg_check_modules(ZV_X REQUIRED IMPORTED_TARGET minizip libfancy)\n"
                                "find_library(ZV_Y xcb REQUIRED)\n",
        "src/b/reader.cpp": "std::string R(const std::string& n) { return ReadRegularFile(n, 10); }\n",
        "src/b/other.cpp": "std::string S(const std::string& n) { return ReadFileText(n); }\n",
        "src/b/named.cpp": "std::string N(const std::string& n) { return ReadNamed(n); }\n",
        HEADER: '''
// ---- Reading
class TReadFile {
public:
  explicit TReadFile(const std::string& fileName);
};
std::string ReadRegularFile(const std::string& fileName,
                            std::uint64_t maxSize);
std::string ReadFileText(const std::string& fileName);
[[nodiscard]] const std::string&
ReadNamed(const std::string& fileName);  // one a pattern of lines missed
// ---- End of reading
void WriteFileText(const std::string& fileName, const std::string& text);
''',
        TABLE_TESTS[0]: '  {"csv", "src/b/reader.cpp", [](auto& n) { ReadRegularFile(n, 10); }},\n'
                        '  {"lines", "src/platform/rtl/textfile.cpp", [](auto& n) { TTextFile(n).Reset(); }},\n',
    }
    with checklib.planted(planted) as top:
        findings, _, readers = scan(top)
        bad = sorted(int(f.split(":")[1]) for f in findings if f.startswith("src/a/bad.cpp:"))
        others = sorted(f.split(":")[0] + ":" + f.split(":")[1] for f in findings
                        if not f.startswith("src/a/bad.cpp:"))
        missing = uncovered(top, readers)
        libraries = unlisted_libraries(top)
    ok = True
    want_bad = list(range(3, 16))
    if bad != want_bad:
        print("self-test: flagged lines %s of bad.cpp, want %s" % (bad, want_bad))
        ok = False
    if others != ["src/platform/rtl/textfile.cpp:6"]:
        print("self-test: flagged elsewhere %s, want TTextFile's fopen alone" % others)
        ok = False
    want_missing = ["src/a/good.cpp", "src/b/named.cpp", "src/b/other.cpp"]
    if [m.split(":")[0] for m in missing] != want_missing or not all(map(checklib.PLACE.match, missing)):
        print("self-test: uncovered readers %s, want %s" % (missing, want_missing))
        ok = False
    if len(libraries) != 1 or not libraries[0].startswith("src/b/CMakeLists.txt:1: the program links libfancy: "):
        print("self-test: unlisted libraries %s, want libfancy alone" % libraries)
        ok = False
    # The one open written on one line: the function after it is no part of it.
    with checklib.planted({ONE_OPEN[0]: "TReadFile::TReadFile(const std::string& n) : FHandle(::open(n.c_str(), "
                           "O_RDONLY)) {}\nvoid TTextFile::Reset() { FFile = std::fopen(FFileName.c_str(), \"rb\"); }\n"
                           "void TTextFile::Close() {\n  FFile = nullptr;\n}\n"}) as top:
        findings, _, _ = scan(top)
    flagged = [f.split(":")[0] + ":" + f.split(":")[1] for f in findings if f.startswith(ONE_OPEN[0])]
    if flagged != [ONE_OPEN[0] + ":2"]:
        print("self-test: flagged %s after a one-line one open, want the fopen of line 2 alone" % flagged)
        ok = False
    with checklib.planted({"src/platform/db/dataset.cpp": "void D() {}\n", HEADER: planted[HEADER],
                           TABLE_TESTS[0]: ""}) as top:
        findings, _, _ = scan(top)
    # Told at the entry's line in this script.
    if not any("matches no call any more" in f and f.startswith("scripts/file-reads.py:") and checklib.PLACE.match(f)
               for f in findings):
        print("self-test: a stale exemption was not found: %s" % findings)
        ok = False
    print("self-test passed" if ok else "self-test failed")
    return 0 if ok else 1


def check(top):
    findings, count, readers = scan(top)
    if count == 0:
        print("no source found under %s" % top)
        return 2
    findings += uncovered(top, readers)
    findings += unlisted_libraries(top)
    for f in findings:
        print(f)
    if findings:
        print("%d findings: read every file through the one open (TReadFile, src/platform/rtl/textfile.h)"
              % len(findings))
        return 1
    print("%d files read, every file is opened for reading through the one open" % count)
    return 0


if __name__ == "__main__":
    checklib.main(check, self_test)
