#!/usr/bin/env python3
"""Finds a file dialog's filter written by hand.

Every filter a dialog of the program shows is made from the rows of the
file-kinds table (src/model/filekinds.cpp): KindFilter, OpenFilter and
DataFilter for the model's kinds, DialogFilter and DialogPattern for the
other files the dialogs offer, ExtensionFilter for a file's own extension.
This check learns which members are filters from the platform's dialog
classes (a std::string member named ...Filter of a class of src/platform
that derives from TCommonDialog) and fails on

  - an assignment to such a member (dialog->Filter = ...) whose statement
    holds a string literal with a file pattern ("*.") in it;
  - any other string literal with a file pattern in src/ and app/ outside
    the table: a filter handed to a dialog through a parameter, or a file
    name pattern.

The platform layer and the chart library (src/platform, src/chart) are
libraries of their own with their own texts; tests/, bench/ and fuzz/ make
the filters they expect as they like.

  dialog-filters.py [TOP]     checks the tree at TOP (the checkout by default)
  dialog-filters.py --self-test

Prints each finding as file:line: what broke: how to mend it, and exits 1
when there is one; 2 when no dialog class with a filter member is found (the
layout changed).
"""
import re
import sys

import checklib

SCANNED = ("src", "app")
OWN_LIBRARIES = ("src/platform/", "src/chart/")
PLATFORM = ("src/platform",)
DIALOG_ROOT = "TCommonDialog"
TABLE = "src/model/filekinds.cpp"
# A dialog's filter: a std::string member whose name ends in Filter, as the
# parser spells its type.
MEMBER_TYPE, MEMBER_END = "std :: string", "Filter"
PATTERN = "*."
MEND = (f"build it from a row of the file-kinds table ({TABLE}): KindFilter(kind), DialogFilter(file[, name]), "
        "DialogPattern(file) or ExtensionFilter(name, extension), adding the file to DialogFileTable when it has "
        "no row")


def filter_members(top):
    """{member name: the dialog class declaring it} of the platform's dialogs."""
    texts = checklib.read_tree(top, PLATFORM)
    table = checklib.classes(texts)
    dialogs = {(table[name].file, name) for name in checklib.derived(table, [DIALOG_ROOT]) if name in table}
    read = checklib.variables_of({rel: texts[rel] for rel, _ in dialogs})
    members = {}
    for rel, name in sorted(dialogs, key=lambda d: d[1]):
        for v in read[rel]:
            if v.owner and v.owner.name == name and not v.static and v.type == MEMBER_TYPE and \
                    v.name.endswith(MEMBER_END):
                members.setdefault(v.name, name)
    return members


def check(top):
    members = filter_members(top)
    if not members:
        print(f"{top}: no class of src/platform derived from {DIALOG_ROOT} has a std::string ...Filter member "
              "(the layout changed)", file=sys.stderr)
        return 2
    assignment = re.compile(r"(?:\.|->)\s*(%s)\s*=(?!=)[^;]*;" % "|".join(map(re.escape, sorted(members))))
    problems = []
    for rel, path in checklib.sources(top, SCANNED):
        if rel == TABLE or rel.startswith(OWN_LIBRARIES):
            continue
        text = checklib.read(path)
        code = checklib.code_of(text)
        assigned = []
        for m in assignment.finditer(code):
            assigned.append((m.start(), m.end(), m.group(1)))
        for offset, literal in checklib.string_literals(text):
            if PATTERN not in literal:
                continue
            where = checklib.line_of(text, offset)
            member = next((name for start, end, name in assigned if start <= offset < end), None)
            if member:
                what = (f"{literal} sets a dialog's {member} (a member of {members[member]}) from a pattern "
                        "written by hand")
            else:
                what = f"{literal} writes a file pattern by hand (a filter handed on, or a file name pattern)"
            problems.append(checklib.finding(rel, where, what, MEND))
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    platform = ("src/platform/ui/dialogs/commondialogs.h",
                "class TComponent {};\n"
                "class TCommonDialog : public TComponent {\n public:\n  virtual bool Execute();\n};\n"
                "class TOpenDialog : public TCommonDialog {\n public:\n  std::string FileName;\n"
                "  std::string Filter;\n  int FilterIndex = 1;\n};\n"
                "class TSaveDialog : public TOpenDialog {};\n"
                "class TPictureDialog : public TOpenDialog {\n public:\n  std::string PictureFilter = \"\";\n};\n"
                "class TMenu : public TComponent {\n public:\n  std::string ItemFilter;\n};\n"
                "class TFolderDialog : public TCommonDialog {\n public:\n  std::string Title, FolderFilter;\n};\n")
    # (what, file, text, findings naming a member, other findings)
    cases = [
        ("a filter set from a literal", "src/app/a.cpp", 'void F() { d->Filter = "Text (*.txt)|*.txt"; }\n', 1, 0),
        ("a literal in a longer statement", "app/a.cpp",
         'void F() {\n  dialog.Filter =\n      "A (*.a)|*.a" +\n      std::string("|B (*.b)|*.b");\n}\n', 2, 0),
        ("a filter member of a derived dialog", "src/app/a.cpp", 'void F() { p->PictureFilter = "P (*.p)|*.p"; }\n',
         1, 0),
        ("a pattern handed on by argument", "src/app/a.cpp", 'void F() { Save("bmp", "Bitmaps (*.bmp)|*.bmp"); }\n',
         0, 1),
        ("a file name pattern", "src/model/a.cpp", 'void F() { d->FileName = "*.rib"; }\n', 0, 1),
        ("a member declared beside another", "src/app/a.cpp", 'void F() { f->FolderFilter = "F (*.f)|*.f"; }\n',
         1, 0),
        ("the member of a class that is no dialog", "src/app/a.cpp", 'void F() { m->ItemFilter = "x"; }\n', 0, 0),
        ("a filter from the table", "src/app/a.cpp", 'void F() { d->Filter = DialogFilter(dfBitmap); }\n', 0, 0),
        ("a comparison", "src/app/a.cpp", 'bool F() { return d->Filter == "A (*.a)|*.a"; }\n', 0, 1),
        ("comments may show one", "src/app/a.cpp", '// d->Filter = "A (*.a)|*.a";\nint x;\n', 0, 0),
        ("no pattern", "src/app/a.cpp", 'void F() { d->Filter = "Macros|" + p; s = "a*b.c"; }\n', 0, 0),
        ("the table itself", TABLE, 'const char* e = "*.";\n', 0, 0),
        ("the chart library's own texts", "src/chart/core/texts.h", 'X(A, "Bitmaps (*.bmp)|*.bmp")\n', 0, 0),
        ("the platform's own", "src/platform/ui/dialogs/extdlgs.cpp", 'void F() { Filter = "A (*.a)|*.a"; }\n',
         0, 0),
        ("tests make what they expect", "tests/app/test_a.cpp", 'EXPECT_EQ(d->Filter, "A (*.a)|*.a");\n', 0, 0),
    ]
    failed = []
    for what, rel, text, want_member, want_other in cases:
        with checklib.planted({platform[0]: platform[1], rel: text}) as top:
            code, out = checklib.quietly(check, top)
        got_member, got_other = out.count("sets a dialog's"), out.count("writes a file pattern by hand")
        want = want_member + want_other
        if (got_member, got_other) != (want_member, want_other) or code != (1 if want else 0):
            failed.append(f"{what}: {got_member} + {got_other} findings (exit {code}), want "
                          f"{want_member} + {want_other}\n{out}")
    with checklib.planted({platform[0]: platform[1], "src/app/a.cpp": 'void F() {\n  d->Filter = "A (*.a)|*.a";\n}\n'}) \
            as top:
        out = checklib.quietly(check, top)[1]
    if not out.startswith("src/app/a.cpp:2: ") or "TOpenDialog" not in out or "DialogFilter(" not in out:
        failed.append(f"the finding names no place, class or mend: {out}")
    with checklib.planted({"src/app/a.cpp": 'void F() { d->Filter = "A (*.a)|*.a"; }\n'}) as top:
        if checklib.quietly(check, top)[0] != 2:
            failed.append("a tree without the dialog classes was checked")
    return checklib.self_test_result(failed)


if __name__ == "__main__":
    checklib.main(check, self_test)
