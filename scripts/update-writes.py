#!/usr/bin/env python3
"""Finds code of the web update that changes the file system past its writer.

An update writes, moves and removes files and makes folders only through
src/webupdate/update_writes.cpp, whose functions take only targets that the
judge of src/webupdate/update_places.h allowed. Any other file of
src/webupdate/ (the updater program too) that calls a routine which writes,
makes, renames, links, removes or changes the mode or time of a file or
folder, or opens one for writing, takes another path: this lists each such
call and exits 1.

The decompressors of libmspack write to the file name they are given; they
may be called only on the writer's scratch file (an argument named
scratch, inside FillAndPut).

Inside the writer itself, a file takes a name (a move, a rename, a link, a
copy or save by name) only in GiveName, the one door that holds a name in
the program's folder against the build's list of installed files: GiveName
must ask the target's list entry (Installed()) and whether the file there is
still that file (IsStillInstalled) before it moves anything.

It also checks that the table test of the writer (TABLE in TABLE_TEST) names
every function of update_writes.h that takes a judged target, so a writer
added later is tried against a target changed since it was judged too.

  update-writes.py [TOP]      check the tree (default: the current folder)
  update-writes.py --self-test
"""
import os
import re

import checklib

WRITER = 'src/webupdate/update_writes.cpp'
WRITER_HEADER = 'src/webupdate/update_writes.h'
TABLE_TEST = 'tests/webupdate/test_places.cpp'
TABLE = 'AJudgedTargetIsWrittenWhereItWasJudgedOrNotAtAll'
FOLDER = 'src/webupdate'
SOURCE = ('.h', '.hpp', '.cpp', '.cc')

# The system's and the C library's routines that change the file system.
SYSTEM = ('rename', 'renameat', 'renameat2', 'link', 'linkat', 'symlink', 'symlinkat', 'unlink', 'unlinkat',
          'remove', 'rmdir', 'mkdir', 'mkdirat', 'mkdtemp', 'mkstemp', 'mkstemps', 'mkostemp', 'creat',
          'truncate', 'ftruncate', 'chmod', 'fchmod', 'fchmodat', 'chown', 'fchown', 'lchown', 'utime', 'utimes',
          'utimensat', 'futimens', 'tmpfile')
# The platform layer's (fileutils.h, tempfiles.h, filetimes.h, streams, INI files).
PLATFORM = ('WriteFileAtomic', 'CopyFile', 'RenameFile', 'DeleteFile', 'ForceDirectories', 'CreateDir', 'RemoveDir',
            'GetTempFileName', 'FileSetDate', 'SaveToFile', 'UpdateFile', 'RemoveStaleTempFiles', 'RemoveWorkFolder')
CALL = re.compile(r'(?<![\w.>:])((?:std)?::)?\b(' + '|'.join(SYSTEM + PLATFORM) + r')\s*\(')
OPEN_FLAGS = re.compile(r'\bO_(?:WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)\b')
STREAMS = re.compile(r'\b(?:ofstream|fstream|fmCreate|fmOpenWrite|fmOpenReadWrite)\b')
# fopen / fdopen / freopen with a mode (the call's last string) that writes.
FOPEN = re.compile(r'\b(?:fopen|fdopen|freopen)\s*\(([^;]*)')
DECOMPRESS = re.compile(r'->\s*(?:extract|decompress)\s*\(([^;]*)\)')
# The writer's calls that give a file a name, and the one function that may make them.
NAMING = re.compile(r'(?<![\w.>])((?:std)?::)?\b(MoveFileOver|RenameFile|CopyFile|WriteFileAtomic|rename|renameat|'
                    r'renameat2|link|linkat)\s*\(')
DOOR = 'GiveName'
DOOR_ASKS = ((r'\.Installed\s*\(', 'Installed()'), (r'\bIsStillInstalled\s*\(', 'IsStillInstalled()'))


def words_only(literal):
    """A string's names are words, not calls: its parentheses go."""
    return literal.replace('(', ' ') if literal.lstrip('uUL8R').startswith('"') else literal


def code_of(text):
    """The text with comments blanked: a mention in a comment is no call.
    Strings stay (the modes of fopen are strings), but a routine's name
    inside one is no call either."""
    return checklib.code_of(text, words_only)


def findings(path, text):
    code = code_of(text)
    found = []

    def line_of(at):
        return checklib.line_of(code, at)

    for m in CALL.finditer(code):
        found.append((line_of(m.start()), m.group(2) + '()'))
    for m in OPEN_FLAGS.finditer(code):
        found.append((line_of(m.start()), m.group(0)))
    for m in STREAMS.finditer(code):
        found.append((line_of(m.start()), m.group(0)))
    for m in FOPEN.finditer(code):
        strings = re.findall(r'"([^"]*)"', m.group(1))
        if strings and re.search(r'[wa+]', strings[-1]):
            found.append((line_of(m.start()), 'fopen("' + strings[-1] + '")'))
    for m in DECOMPRESS.finditer(code):
        if not re.search(r'\bscratch\b', m.group(1)):
            found.append((line_of(m.start()), 'a decompressor writing past the scratch file'))
    return [f'{path}:{line}: {what} changes the file system past update_writes.cpp: do it through the writer\'s '
            'functions there' for line, what in sorted(found)]


def door_findings(path, text):
    """The writer's namings outside its door, and a door that does not hold
    the name against the build's list."""
    lines = code_of(text).split('\n')
    door = None
    found = []
    for f in checklib.functions_of({path: text}, lambdas=False)[path]:
        if f.name.split('::')[-1] == DOOR:
            door = (f.line, f.last)
    for number, code in enumerate(lines, 1):
        for m in NAMING.finditer(code):
            if door is None or not door[0] <= number <= door[1]:
                found.append(checklib.finding(path, number, f"{m.group(2)}() gives a file a name past {DOOR}, "
                                              "which holds names in the program's folder against the build's list",
                                              f"name it through {DOOR}"))
    if door is None:
        found.append(checklib.finding(path, 1, f"no {DOOR}: nothing holds a name in the program's folder against "
                                      "the build's list", f"give every file its name through one {DOOR} that asks "
                                      "the target's Installed() and IsStillInstalled() first"))
    else:
        body = '\n'.join(lines[door[0] - 1:door[1]])
        for asks, what in DOOR_ASKS:
            if not re.search(asks, body):
                found.append(checklib.finding(path, door[0], f"{DOOR} does not ask the build's list ({what})",
                                              "ask it before anything moves"))
    return found


def balanced(code, open_paren):
    """The text between the '(' at open_paren and its ')'; None when unbalanced."""
    end = checklib.closing(code, open_paren)
    return None if end is None else code[open_paren + 1:end]


def judged_writers(header):
    """{name: line} of the functions (and constructors) of the writer's header
    that take a judged target."""
    code = code_of(header)
    names = {}
    for d in checklib.declarations_of({WRITER_HEADER: header})[WRITER_HEADER]:
        # A friend is let in, not offered: the writer's own door.
        if d.kind in ('friend', 'operator', 'destructor'):
            continue
        args = balanced(code, code.find('(', d.offset + len(d.name)))
        if args is not None and re.search(r'\bTUpdateTarget\b', args):
            names.setdefault(d.name, d.line)
    return names


def untried(header, test):
    """The judged writers that the table test does not name."""
    named = [f for f in checklib.functions_of({TABLE_TEST: test}, lambdas=False)[TABLE_TEST]
             if f.name == 'TEST' and re.search(r'\(\s*\w+\s*,\s*' + TABLE + r'\s*\)', test[f.head:f.start])]
    if not named:
        return [checklib.finding(TABLE_TEST, 1, f"no test {TABLE}",
                                 f"write it, trying every writer of {WRITER_HEADER} on a target changed since judged")]
    body = code_of(test[named[0].start:named[0].end + 1])
    return [checklib.finding(WRITER_HEADER, line, f"the writer {name} is not tried by {TABLE}",
                             f"add it to {TABLE} in {TABLE_TEST}")
            for name, line in sorted(judged_writers(header).items()) if not re.search(r'\b' + name + r'\b', body)]


def check(top):
    folder = os.path.join(top, FOLDER)
    if not os.path.isdir(folder):
        print(f'update-writes: no {FOLDER} under {top}')
        return 2
    lines, seen = [], 0
    for relative, path in checklib.sources(top, [FOLDER], SOURCE):
        if relative != WRITER:
            seen += 1
            lines += findings(relative, checklib.read(path))
        else:
            lines += door_findings(relative, checklib.read(path))
    if not seen:
        print('update-writes: no source file found: the pattern broke')
        return 2
    try:
        lines += untried(checklib.read(os.path.join(top, WRITER_HEADER)), checklib.read(os.path.join(top, TABLE_TEST)))
    except OSError as e:
        print(f'update-writes: cannot read {e.filename}')
        return 2
    for line in lines:
        print(line)
    return 1 if lines else 0


def self_test():
    """Each way past the writer is found; reads, mentions and the writer's own calls are not."""
    past = [
        'std::rename(a.c_str(), b.c_str());',
        '::unlink(name.c_str());',
        'DeleteFile(local);',
        'if (!ForceDirectories(f)) return;',
        'int fd = ::open(p, O_WRONLY | O_CREAT, 0644);',
        'FILE* f = std::fopen(name.c_str(), "ab");',
        'FILE* f = std::fopen("WUPDATE.LOG", "a");',
        'd->extract(d, file, const_cast<char*>(out.c_str()));',
        'std::ofstream out(name);',
    ]
    fine = [
        'FILE* f = std::fopen(name.c_str(), "rb");',
        'FILE* f = std::fopen("WUPDATE.LOG", "r");',
        '// std::rename would not do: it follows no judge',
        'Log("upd io error in rename(file)");',
        'RemoveFile(*target);',
        'PutInPlace(std::move(scratch), *file);',
        'd->extract(d, file, const_cast<char*>(scratch.c_str()));',
        'd->extract(d, file, const_cast<char*>(scratch.Folder.Through(scratch.Name).c_str()));',
        'void TNetUpdate::Remove(const std::string& Path);',
        'FFileList->Delete(i);',
    ]
    failures = []
    for snippet in past:
        if not findings('x.cpp', snippet):
            failures.append(f'not found: {snippet}')
    for snippet in fine:
        if findings('x.cpp', snippet):
            failures.append(f'found wrongly: {snippet}')
    # A finding is told at its line, past a comment of several lines too.
    said = findings('x.cpp', '/* std::rename(a, b)\n   was here */\n::unlink(name.c_str());')
    if len(said) != 1 or not said[0].startswith('x.cpp:3: unlink()'):
        failures.append(f'after a comment of two lines: {said}, want unlink() at line 3')
    # The writer names files only through its door, which asks the build's list.
    door = """namespace {

bool GiveName(const std::string& from, const TUpdateTarget& to, int mode, bool mayReplace) {
  const std::optional<TInstalledFile>& installed = to.Installed();
  if (installed && !IsStillInstalled(to.Path(), *installed)) return false;
  return MoveFileOver(from, to.Path(), TMoveOver::Replace, mode);
}

}  // namespace

bool PutInPlace(TScratchFile Scratch, const TUpdateTarget& File) {
  return GiveName(Scratch.FName, File, -1, true);
}
"""
    if door_findings('w.cpp', door):
        failures.append(f'the door found wrongly: {door_findings("w.cpp", door)}')
    past_door = [
        ('bool MoveInPlace(const TUpdateTarget& From, const TUpdateTarget& To) {\n'
         '  return MoveFileOver(From.Path(), To.Path(), TMoveOver::Replace, -1);\n}\n', 'MoveFileOver()'),
        ('bool CopyInto(const std::string& S, const TUpdateTarget& File, unsigned Mode) {\n'
         '  return RenameFile(S, File.Path());\n}\n', 'RenameFile()'),
        ('bool X(const TUpdateTarget& File) {\n  return ::renameat(a, b, c, d) == 0;\n}\n', 'renameat()'),
    ]
    for snippet, want in past_door:
        said = door_findings('w.cpp', door + snippet)
        if len(said) != 1 or want not in said[0]:
            failures.append(f'a naming past the door: {said}, want {want}')
    # The door ends at its own brace, not at the next lone one.
    closed = door.replace('mode);\n}\n', 'mode); }\nbool Sneak(const TUpdateTarget& To) {\n'
                                        '  return RenameFile(a, To.Path());\n}\n')
    said = door_findings('w.cpp', closed)
    if len(said) != 1 or 'RenameFile()' not in said[0]:
        failures.append(f'a naming after a door closed on its last line: {said}, want RenameFile()')
    blind = door.replace('  const std::optional<TInstalledFile>& installed = to.Installed();\n', '').replace(
        'IsStillInstalled(to.Path(), *installed)', 'true')
    if len(door_findings('w.cpp', blind)) != 2:
        failures.append(f'a door that asks no list: {door_findings("w.cpp", blind)}, want two findings')
    if not door_findings('w.cpp', 'bool PutInPlace(TScratchFile S, const TUpdateTarget& F) {\n  return true;\n}\n'):
        failures.append('a writer without its door is not found')
    header = """
bool PutInPlace(TScratchFile Scratch, const TUpdateTarget& File);
bool FillAndPut(const TUpdateTarget& File, const std::function<bool(const TReachedName& Scratch)>& Fill);
class TIncomingFile {
  explicit TIncomingFile(const TUpdateTarget& Folder);
  friend bool GiveName(const std::string& From, const TUpdateTarget& To, int Mode, bool MayReplace);
};
void AppendToLog(const std::string& LogFile, const std::string& Line);
// bool Commented(const TUpdateTarget& File);
"""
    test = """
TEST(UpdatePlaces, Other) { PutInPlace(x, y); }
TEST(UpdatePlaces, """ + TABLE + """) {
  FillAndPut(t, f);
  TIncomingFile in(*j.Data);
}
TEST(UpdatePlaces, After) { AppendToLog(x, y); }
"""
    want = [f'{WRITER_HEADER}:2: the writer PutInPlace is not tried by {TABLE}: add it to {TABLE} in {TABLE_TEST}']
    if untried(header, test) != want:
        failures.append(f'untried writers {untried(header, test)}, want PutInPlace alone')
    # A friend's head broken over lines is still a friend's; a test after the table's is none of it.
    broken = header.replace('  friend bool GiveName(', '  friend bool\n  GiveName(')
    after = test.replace('TEST(UpdatePlaces, After) { AppendToLog(x, y); }',
                         'TEST_F(UpdatePlacesAt, After) {\n  PutInPlace(x, y);\n}')
    if untried(broken, after) != want:
        failures.append(f'untried writers {untried(broken, after)} of a broken friend and a later fixture test, '
                        'want PutInPlace alone')
    for line in failures:
        print('update-writes self test: ' + line)
    return 1 if failures else 0


if __name__ == '__main__':
    checklib.main(check, self_test, '.')
