#!/usr/bin/env python3
"""Finds code that writes, creates, removes, renames or locks a file by its
path instead of through the file layer.

The file layer (src/platform/rtl/filewrites.cpp and heldfolder.cpp) walks a
path to the folder a file is in, holds that folder open and names the file
relative to it, so that a link or folder swapped in on the path meanwhile
never carries a write elsewhere. Everything else in src/, app/ and engine/
goes through its entries (fileutils.h). This check lists every call that
does not:

- C and POSIX calls that act on a path: fopen/freopen with a mode that
  writes, open/openat/creat with flags that write, create or truncate,
  rename, unlink, remove (one argument), mkdir, rmdir, mkdtemp, mkstemp,
  tmpfile, truncate, link, symlink, chmod, chown, utime, utimensat, mkfifo
  and their relatives;
- C++ and Qt: ofstream and fstream, the std::filesystem calls that change
  the file system, QFile, QSaveFile, QTemporaryFile, QTemporaryDir,
  QLockFile and QDir's mkpath/mkdir/rmdir/removeRecursively;
- libraries that write only to files they open by name (libUEMF, the
  spreadsheet writer, libmspack): accepted when the name reaches the file
  through the layer's held folder (`.Through(`);
- SQLite's opens: sqlite3_open and sqlite3_open16 always (SQLite's own file
  system walks the path, and again for the journal), sqlite3_open_v2 unless
  its file system is the held folders' (`VfsName()`, src/platform/db/dbfiles.h),
  which reaches every file SQLite names through the folder a walk holds.

Exempt, with the reason: the layer itself; reading (fopen "r", open
O_RDONLY: a read changes nothing); "/dev/null"; tests/, bench/ and fuzz/
(their fixtures plant the very links and folders the layer refuses, by
path, on purpose); and the EXEMPT table below.

It also checks that the table test of the layer (TABLE_TEST) names every
entry of fileutils.h's writing block, so an entry added later is tried
against every arrangement too.

Locks: no lock is waited for without bound outside the layer (flock without
LOCK_NB, fcntl F_SETLKW or F_OFD_SETLKW, lockf F_LOCK), for another process
may hold it as long as it likes; the layer's TFolderLock waits a few seconds
at most. Every unit that takes TFolderLock (a save of a file several
programs change) is named by the lock table test (LOCK_TABLE_TEST), which
tries its save against every holder.

Saves: every unit that saves a file through the layer's atomic save (names
WriteFileAtomic, WriteFileAtomicOver, TFolderLock, or the layer's wrappers
WriteFileText and SaveBytesToFile) is named by the writers' table test
(WRITERS_TABLE_TEST), which meets its save with another writer of the file
at the save's last moment; REVIEWED_SAVERS lists those whose file no other
writer can reach, with the reason.

Prints each finding as file:line: call and exits 1 when there is one (2
when no source was found at all: the pattern broke).
"""
import os
import re

import checklib

SCANNED = ("src", "app", "engine")
LAYER = {"src/platform/rtl/filewrites.cpp", "src/platform/rtl/heldfolder.cpp"}
HEADER = "src/platform/rtl/fileutils.h"
TABLE_TEST = "tests/platform/rtl/test_heldfolders.cpp"
LOCK_TABLE_TEST = "tests/platform/ui/test_savelocks.cpp"
# (file, call): why the call may stay (none at present).
EXEMPT = {}
WRITERS_TABLE_TEST = "tests/app/filewriters/test_filewriters.cpp"
# The layer's entries and its wrappers, whose saves the layer's own table
# (tests/platform/rtl/test_saving.cpp) meets at the last moment.
SAVE_WRAPPERS = {"src/platform/rtl/textfile.cpp", "src/platform/rtl/streams.cpp"}
SAVES = re.compile(r"\b(?:WriteFileAtomic|WriteFileAtomicOver|TFolderLock|WriteFileText|SaveBytesToFile)\b")
# Units whose saved file no other writer can reach: why.
REVIEWED_SAVERS = {
    "src/platform/gfx/emfreader.cpp": "a metafile handed to its converter, in a scratch folder made for that one "
                                      "conversion and removed after it",
    "src/refinement/refine.cpp": "the note of the run folder's model, in the run folder, which one running program "
                                 "holds for its whole run",
}

WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE")
# Calls on a path, with the argument counts that mean the file-system call
# (std::remove(first, last, value) is the algorithm; a lambda named link takes one).
PATH_CALLS = {
    "rename": (2,), "renameat": (4,), "renameat2": (5,), "unlink": (1,), "unlinkat": (3,), "remove": (1,),
    "rmdir": (1,), "mkdir": (2,), "mkdirat": (3,), "mkdtemp": (1,), "mkstemp": (1,), "mkstemps": (2,),
    "mkostemp": (2,), "mkostemps": (3,), "tmpfile": (0,), "tmpnam": (1,), "tempnam": (2,), "truncate": (2,),
    "link": (2,), "linkat": (5,), "symlink": (2,), "symlinkat": (3,), "chmod": (2,), "fchmodat": (3, 4),
    "chown": (3,), "lchown": (3,), "fchownat": (5,), "utime": (2,), "utimes": (2,), "lutimes": (2,),
    "utimensat": (4,), "futimesat": (3,), "mkfifo": (2,), "mkfifoat": (3,), "mknod": (3,), "mknodat": (4,),
    "creat": (2,),
}
FS_CALLS = ("create_directory", "create_directories", "create_hard_link", "create_symlink",
            "create_directory_symlink", "copy", "copy_file", "copy_symlink", "remove", "remove_all", "rename",
            "resize_file", "permissions")
BY_NAME_LIBRARY = ("emf_start", "wmf_start", "workbook_new", "workbook_new_opt", "extract", "decompress")
# SQLite's opens; the argument (from 0) that names the file system, None
# where the default one is taken.
SQLITE_OPENS = {"sqlite3_open": None, "sqlite3_open16": None, "sqlite3_open_v2": 3}
QT_TYPES = ("QFile", "QSaveFile", "QTemporaryFile", "QTemporaryDir", "QLockFile")
LIKELY = re.compile(r"\b(?:%s)\b" % "|".join(
    sorted({"fopen", "freopen", "open", "open64", "openat", "filesystem", "fs", "ofstream", "fstream", "basic_ofstream",
            "flock", "fcntl", "lockf",
            "basic_fstream", "mkpath", "mkdir", "rmdir", "removeRecursively"} | set(PATH_CALLS) | set(FS_CALLS) |
           set(QT_TYPES) | set(BY_NAME_LIBRARY))))


def writes_flags(flags):
    names = re.findall(r"\b[A-Z_][A-Z0-9_]*\b", flags)
    if any(f in names for f in WRITE_FLAGS):
        return True
    # Flags the check cannot read (a variable) may write.
    rest = re.sub(r"\b(O_[A-Z0-9_]+)\b|[|()\s]", "", flags)
    return rest != ""


def findings_in(path, text):
    text = checklib.code_of(text, checklib.keep)
    text = re.sub(r"^[ \t]*#[ \t]*include[^\n]*", lambda m: " " * len(m.group(0)), text, flags=re.M)
    # Names are looked for outside literals; arguments are read with them.
    code = checklib.code_of(text)
    found = []

    def add(pos, call):
        if (path, call) in EXEMPT:
            return
        found.append((checklib.line_of(text, pos), call))

    free = r"(?<![\w.>])(?:::|std::)?"
    for m in re.finditer(free + r"(fopen|freopen)\s*\(", code):
        args = checklib.call_args(text, code, m.end() - 1) or []
        mode = args[1] if len(args) > 1 else ""
        if args and args[0] == '"/dev/null"':
            continue
        if not re.fullmatch(r'"r[b]?"', mode):
            add(m.start(1), m.group(1))
    for m in re.finditer(free + r"(open|open64|openat)\s*\(", code):
        args = checklib.call_args(text, code, m.end() - 1)
        if args is None:
            continue
        flags_at = 2 if m.group(1) == "openat" else 1
        if len(args) <= flags_at:
            continue
        if args[flags_at - 1] == '"/dev/null"':
            continue
        if writes_flags(args[flags_at]):
            add(m.start(1), m.group(1))
    for m in re.finditer(free + r"(%s)\s*\(" % "|".join(sorted(PATH_CALLS, key=len, reverse=True)), code):
        name = m.group(1)
        if name in PATH_CALLS:
            args = checklib.call_args(text, code, m.end() - 1)
            if args is not None and len(args) in PATH_CALLS[name]:
                add(m.start(1), name)
    for m in re.finditer(r"\b(?:filesystem|fs)::(\w+)\s*\(", code):
        if m.group(1) in FS_CALLS:
            add(m.start(1), "std::filesystem::" + m.group(1))
        elif m.group(1) == "last_write_time" and len(checklib.call_args(text, code, m.end() - 1) or []) >= 2:
            add(m.start(1), "std::filesystem::last_write_time")
    for m in re.finditer(r"\b(ofstream|fstream|basic_ofstream|basic_fstream)\b", code):
        add(m.start(1), m.group(1))
    for m in re.finditer(r"\b(%s)\b" % "|".join(QT_TYPES), code):
        add(m.start(1), m.group(1))
    for m in re.finditer(r"\.\s*(mkpath|mkdir|rmdir|removeRecursively)\s*\(", code):
        add(m.start(1), "QDir::" + m.group(1))
    for m in re.finditer(r"(?<![\w])(?:->|\.)?(%s)\s*\(" % "|".join(BY_NAME_LIBRARY), code):
        name = m.group(1)
        if name in ("extract", "decompress") and not text[max(0, m.start(1) - 2):m.start(1)] == "->":
            continue
        args = checklib.call_args(text, code, m.end() - 1)
        if args is None or any(".Through(" in a for a in args):
            continue
        add(m.start(1), name)
    for m in re.finditer(r"(?<![\w.>])(?:::)?(%s)\s*\(" % "|".join(SQLITE_OPENS), code):
        name = m.group(1)
        args = checklib.call_args(text, code, m.end() - 1)
        vfs = SQLITE_OPENS[name]
        if args is not None and vfs is not None and len(args) > vfs and re.search(r"\bVfsName\s*\(\s*\)", args[vfs]):
            continue
        add(m.start(1), name)
    for m in re.finditer(free + r"(flock|fcntl|lockf)\s*\(", code):
        args = checklib.call_args(text, code, m.end() - 1) or []
        how = args[1] if len(args) > 1 else ""
        if m.group(1) == "flock":
            waits = "LOCK_NB" not in how and "LOCK_UN" not in how
        elif m.group(1) == "fcntl":
            waits = re.search(r"\bF_(?:OFD_)?SETLKW\b", how) is not None
        else:
            waits = re.search(r"\bF_LOCK\b", how) is not None
        if waits:
            add(m.start(1), m.group(1) + " waiting")
    return found


def writing_entries(header_text):
    """The names the writing block of fileutils.h declares: its functions at
    namespace scope and its classes (their members are reached through them)."""
    return checklib.block_entries(HEADER, header_text, "// ---- Writing", "// ---- End of writing")


def scan(top):
    findings, count, lockers, savers = [], 0, [], []
    for rel, path in checklib.sources(top, SCANNED, (".cpp", ".h", ".hpp", ".cc")):
        count += 1
        if rel in LAYER:
            continue
        text = checklib.read(path)
        if rel != HEADER and rel.endswith(".cpp") and re.search(r"\bTFolderLock\b", checklib.code_of(text)):
            lockers.append(rel)
        if rel.endswith(".cpp") and rel not in SAVE_WRAPPERS and SAVES.search(checklib.code_of(text)):
            savers.append(rel)
        # A file that names none of the calls and types looked for is not read further (most are not).
        for line, call in findings_in(rel, text) if LIKELY.search(text) else ():
            if call.endswith(" waiting"):
                findings.append("%s:%d: %s waits for a lock without bound (another process may hold it as long as "
                                "it likes: take TFolderLock, or LOCK_NB)" % (rel, line, call[:-len(" waiting")]))
            else:
                findings.append("%s:%d: %s changes a file by its path, past the file layer (use an entry of %s)" %
                                (rel, line, call, HEADER))
    return findings, count, lockers, savers


def unlisted_savers(top, savers):
    """Units that save through the layer whose save the writers' table has no row for."""
    try:
        table = checklib.read(os.path.join(top, WRITERS_TABLE_TEST))
    except OSError:
        return ["cannot read %s" % WRITERS_TABLE_TEST] if savers else []
    return ["%s saves through the file layer, but %s has no row for its save" % (rel, WRITERS_TABLE_TEST)
            for rel in sorted(savers) if rel not in REVIEWED_SAVERS and '"%s"' % rel not in table]


def unlisted_lockers(top, lockers):
    """Units that take TFolderLock whose save the lock table test has no row for."""
    try:
        table = checklib.read(os.path.join(top, LOCK_TABLE_TEST))
    except OSError:
        return ["cannot read %s" % LOCK_TABLE_TEST] if lockers else []
    return ["%s takes TFolderLock, but %s has no row for its save" % (rel, LOCK_TABLE_TEST)
            for rel in lockers if '"%s"' % rel not in table]


def uncovered(top):
    """Entries of the writing block that the table test does not name."""
    try:
        entries = writing_entries(checklib.read(os.path.join(top, HEADER)))
        table = checklib.code_of(checklib.read(os.path.join(top, TABLE_TEST)), checklib.keep)
    except OSError as e:
        return ["cannot read %s" % e.filename]
    if not entries:
        return ["%s: no writing block (// ---- Writing ... // ---- End of writing)" % HEADER]
    return ["%s: the writing entry %s is not tried by %s" % (HEADER, n, TABLE_TEST)
            for n in sorted(entries) if not re.search(r"\b%s\b" % n, table)]


def self_test():
    planted = {
        "src/a/bad.cpp": '''
void F(const std::string& n, int flags) {
  FILE* f = std::fopen(n.c_str(), "w");
  FILE* g = fopen(n.c_str(), mode);
  int fd = ::open(n.c_str(), O_WRONLY | O_CREAT, 0644);
  int fe = open(n.c_str(), flags);
  int ff = ::openat(dir, n.c_str(), O_RDWR);
  std::rename(a.c_str(), b.c_str());
  ::unlink(n.c_str());
  std::remove(n.c_str());
  mkdtemp(buffer.data());
  std::ofstream out(n);
  std::filesystem::remove_all(p, ec);
  QFile file(q);
  QDir().mkpath(dir);
  emf_start(name.c_str(), 1, 1, &et);
  cabd->extract(cabd, f, name);
  ::chmod(n.c_str(), 0700);
  utimensat(AT_FDCWD, n.c_str(), t, 0);
  sqlite3_open_v2(n.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_open(n.c_str(), &db);
  ::sqlite3_open_v2(held.c_str(), &db, flags, "unix");
  ::flock(fd, LOCK_EX);
  while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {}
  lockf(fd, F_LOCK, 0);
}
''',
        "src/a/good.cpp": '''
// fopen(n, "w") in a comment, ::unlink(n) too
void G(const std::string& n) {
  FILE* f = std::fopen(n.c_str(), "rb");
  int fd = ::open(n.c_str(), O_RDONLY | O_CLOEXEC);
  int nul = ::open("/dev/null", O_WRONLY);
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
  link(c.A);
  buffer.open(QIODevice::WriteOnly);
  std::ifstream in(n);
  QFileInfo info(q);
  emf_start(held.Folder.Through(held.Name).c_str(), 1, 1, &et);
  const char* s = "unlink(x)";
  WriteFileAtomic(n, "x");
  sqlite3_open_v2(held.c_str(), &db, flags, files->VfsName());
  ::flock(fd, LOCK_EX | LOCK_NB);
  ::flock(fd, LOCK_UN);
  ::fcntl(fd, F_OFD_SETLK, &lock);
  ::fcntl(fd, F_GETFL);
}
''',
        "src/b/saver.cpp": 'void S(const std::string& n) { const TFolderLock lock(n); }\n',
        "src/c/listed.cpp": 'void S(const std::string& n) { const TFolderLock lock(n); }\n',
        "src/d/comment.cpp": '// not a TFolderLock, a comment\nvoid S() {}\n',
        "src/e/writer.cpp": 'void W(const std::string& n) { WriteFileText(n, "x"); }\n',
        "src/f/named.cpp": 'void W(const std::string& n) { SaveBytesToFile(n, "x", 1); }\n',
        "src/platform/rtl/streams.cpp": 'void W(const std::string& n) { WriteFileAtomic(n, "x"); }\n',
        LOCK_TABLE_TEST: '{"a save", "src/c/listed.cpp"},\n',
        WRITERS_TABLE_TEST: '{"a save", "src/c/listed.cpp"},\n{"a save", "src/f/named.cpp"},\n',
        "src/platform/rtl/filewrites.cpp": 'void L() { ::unlink("x"); }\n',
        "tests/t.cpp": 'void T() { ::unlink("x"); }\n',
        HEADER: '''
// ---- Writing
bool DeleteFile(const std::string& fileName);
void WriteFileAtomic(const std::string& fileName,
                     const std::string& data);
class TFolderLock {
public:
  explicit TFolderLock(const std::string& fileName);
};
bool WriteNote(const std::string& fileName) noexcept;
enum class TKeep { Old, New };
// ---- End of writing
bool FileExists(const std::string& f);
''',
        TABLE_TEST: '''
  {"delete", [](auto& n) { return DeleteFile(n); }},
  {"lock", [](auto& n) { TFolderLock lock(n); }},
''',
    }
    with checklib.planted(planted) as top:
        findings, _, lockers, savers = scan(top)
        bad = sorted(int(f.split(":")[1]) for f in findings if f.startswith("src/a/bad.cpp:"))
        others = [f for f in findings if not f.startswith("src/a/bad.cpp:")]
        want = list(range(3, 26))
        missing = uncovered(top)
        unlisted = unlisted_lockers(top, lockers)
        unsaved = unlisted_savers(top, savers)
    ok = True
    if bad != want or others:
        print("self-test: flagged lines %s of bad.cpp (want %s), elsewhere %s" % (bad, want, others))
        ok = False
    if unlisted != ["src/b/saver.cpp takes TFolderLock, but %s has no row for its save" % LOCK_TABLE_TEST]:
        print("self-test: units that take the lock without a row %s, want src/b/saver.cpp" % unlisted)
        ok = False
    # The layer's wrappers are the layer's own; a unit named in the table is tried there.
    want_savers = ["%s saves through the file layer, but %s has no row for its save" % (rel, WRITERS_TABLE_TEST)
                   for rel in ("src/a/good.cpp", "src/b/saver.cpp", "src/e/writer.cpp")]
    if unsaved != want_savers:
        print("self-test: units that save without a row %s, want %s" % (unsaved, want_savers))
        ok = False
    # A declaration that ends in noexcept is an entry; an enum, which writes nothing, is none.
    if missing != ["%s: the writing entry %s is not tried by %s" % (HEADER, n, TABLE_TEST)
                   for n in ("WriteFileAtomic", "WriteNote")]:
        print("self-test: uncovered entries %s, want WriteFileAtomic and WriteNote" % missing)
        ok = False
    print("self-test passed" if ok else "self-test failed")
    return 0 if ok else 1


def check(top):
    findings, count, lockers, savers = scan(top)
    if count == 0:
        print("no source found under %s" % top)
        return 2
    findings += uncovered(top) + unlisted_lockers(top, lockers) + unlisted_savers(top, savers)
    for f in findings:
        print(f)
    if findings:
        print("%d file writes outside the file layer (src/platform/rtl/filewrites.cpp)" % len(findings))
        return 1
    print("%d files read, every file write goes through the file layer" % count)
    return 0


if __name__ == "__main__":
    checklib.main(check, self_test)
