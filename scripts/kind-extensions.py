#!/usr/bin/env python3
"""Finds a file name or pattern written by hand with a file kind's extension.

The file-kinds table (src/model/filekinds.cpp) gives each kind of file the
program opens its extensions, and every file name and pattern takes it from
there: KindFileName(name, kind), KindExtension(kind), DialogPattern(file).
A dialog's filter needs no check: its type (TFileFilter) is made only by the
tables. This check reads the extensions from the table's rows ({fkInput,
{".INP", nullptr}, ...}) and fails on any string literal in src/, app/ and
engine/ outside the table that writes one as a name or pattern does: after a
dot that ends a name or a pattern ("run.inp", "*.INP", "%s.inp") or opens the
literal (name + ".inp"), ignoring case. A sentence may name an extension
after a space or a space and a bracket ("save it as an .inp file", "model
files (.inp)"); comments may name them.

A literal whose extension belongs to a file that is not of the table's kind
(another program's file of the same extension) is in the EXEMPT table with
its reason; an exemption that no longer matches fails. tests/, bench/ and
fuzz/ name the files they make as they like.

  kind-extensions.py [TOP]     checks the tree at TOP (the checkout by default)
  kind-extensions.py --self-test

Prints each finding as file:line: what broke and how to mend it, and exits 1
when there is one; 2 when the table or its extensions are not found (the
layout changed).
"""
import os
import re
import sys

import checklib

SCANNED = ("src", "app", "engine")
TABLE = "src/model/filekinds.cpp"
# The table's variable; a row is {kind, {extensions}, ...}.
ROWS = "FileKindTable"
# (file, literal as written): why its extension is not the kind's.
EXEMPT = {}


def extensions_of(text):
    """{extension, lower case without the dot: its kind} of the table's rows."""
    found = {}
    for row in checklib.init_rows(TABLE, text, ROWS) or ():
        if len(row.cells) < 2 or row.cells[1].cells is None:
            continue
        for cell in row.cells[1].cells:
            if cell.value and cell.value.startswith(".") and len(cell.value) > 1:
                found[cell.value[1:].lower()] = row.cells[0].text
    return found


def check(top):
    table = os.path.join(top, TABLE)
    if not os.path.isfile(table):
        print(f"{table}: no file-kinds table", file=sys.stderr)
        return 2
    kinds = extensions_of(checklib.read(table))
    if not kinds:
        print(f"{table}: no extension found in the table's rows (the layout changed)", file=sys.stderr)
        return 2
    # Not after a space (or a space and a bracket): a sentence's word.
    named = re.compile(r"(?<!\s)(?<!\s[(\[])\.(%s)(?![\w])" %
                       "|".join(map(re.escape, sorted(kinds, key=len, reverse=True))), re.IGNORECASE)
    problems, used = [], set()
    for rel, path in checklib.sources(top, SCANNED):
        if rel == TABLE:
            continue
        text = checklib.read(path)
        for offset, literal in checklib.string_literals(text):
            m = named.search(literal)
            if not m:
                continue
            if (rel, literal) in EXEMPT:
                used.add((rel, literal))
                continue
            ext = m.group(1).lower()
            kind = kinds[ext]
            problems.append(f"{rel}:{checklib.line_of(text, offset)}: {literal} writes a file name or pattern with "
                            f"the extension .{ext} by hand, which the file-kinds table ({TABLE}) gives {kind}; "
                            f"take it from there: KindFileName(name, {kind}), \".\" + KindExtension({kind}), or "
                            f"KindFilter({kind}) for a dialog (a sentence may name it after a space; for a file of "
                            f"another kind with the same extension, add it to EXEMPT in scripts/kind-extensions.py "
                            f"with the reason)")
    for rel, literal in sorted(set(EXEMPT) - used):
        problems.append(f"{checklib.entry_of(__file__, rel, literal)}: the exemption of {literal} in {rel} matches "
                        "no literal any more: drop it from EXEMPT")
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    table = ('const std::array<TFileKindInfo, 4> FileKindTable{{\n'
             '    {fkInput, {".INP", nullptr}, &ReadModelInput, nullptr, {"Input Files", "Input", 1}},\n'
             '    {fkGSASRaw, {".GS", ".GSAS"}, nullptr, &TData::ReadGSAS, {"GSAS", "GSAS", 2}},\n'
             '    {fkNew, {".ZQ", nullptr}, nullptr, nullptr, {"New", nullptr, 0}},\n'
             '    {fkUnknown, {nullptr, nullptr}, nullptr, nullptr, {nullptr, nullptr, 0}},\n'
             '}};\n')
    exempt = ("src/a/export.cpp", '"Other Files (*.inp)|*.inp"')
    # (what, file, text, findings)
    cases = [
        ("a name made by hand", "src/a/b.cpp", 'Read(name + ".inp");\n', 1),
        ("upper case, in a filter", "app/main.cpp", 'f("Input (*.INP)|*.INP");\n', 1),
        ("a work file's name", "engine/tool.cpp", 'Work("temp.inp");\n', 1),
        ("the second extension of a row", "src/a/b.cpp", 'Has(f, ".gsas");\n', 1),
        ("an extension that only the table knows", "src/a/b.cpp", 'Has(f, ".zq");\n', 1),
        ("one literal with two", "src/a/b.cpp", 'f("(*.gs;*.gsas)");\n', 1),
        ("a comment may name one", "src/a/b.cpp", '// reads model.inp\n/* and .gs */ int x;\n', 0),
        ("a sentence may name one", "src/a/b.cpp",
         'Say("Save it as an .inp file, or as .GS data (.gsas) [.zq]");\n', 0),
        ("a file name in a sentence", "src/a/b.cpp", 'Say("Save it as run.inp first");\n', 1),
        ("a pattern in a sentence", "src/a/b.cpp", 'Say("Only files (*.inp) are read");\n', 1),
        ("a path", "app/main.cpp", 'Open("/data/x.gs");\n', 1),
        ("a name made by format", "src/a/b.cpp", 'Format("%s.inp", {name});\n', 1),
        ("a bracket opening the literal", "src/a/b.cpp", 'f("(.inp)");\n', 1),
        ("a longer extension", "src/a/b.cpp", 'f("run.inpx", "a.gsx", "x.txt", "inp");\n', 0),
        ("a character and a raw string", "src/a/b.cpp", "c = '.'; r = R\"(run.inp)\";\n", 1),
        ("the table itself", "src/model/filekinds.cpp", table, 0),
        ("the exempted literal", exempt[0], 'Export("Other Files (*.inp)|*.inp");\n', 0),
        ("the same literal elsewhere", "src/a/b.cpp", 'Export("Other Files (*.inp)|*.inp");\n', 1),
        ("tests name what they like", "tests/a/test_b.cpp", 'Write("a.inp");\n', 0),
    ]
    failed = []
    saved = dict(EXEMPT)
    try:
        EXEMPT.clear()
        EXEMPT[exempt] = "planted"
        for what, rel, text, want in cases:
            files = {TABLE: table, exempt[0]: 'Export("Other Files (*.inp)|*.inp");\n'}
            files[rel] = text
            with checklib.planted(files) as top:
                code, out = checklib.quietly(check, top)
            got = out.count("by hand")
            if got != want or code != (1 if want else 0):
                failed.append(f"{what}: {got} findings (exit {code}), want {want}\n{out}")
        with checklib.planted({TABLE: table, "src/a/b.cpp": 'Read(name + ".inp");\n'}) as top:
            code, out = checklib.quietly(check, top)
        if code != 1 or "matches no literal any more" not in out:
            failed.append(f"a stale exemption was not found: {out}")
        if "src/a/b.cpp:1:" not in out or "KindFileName(name, fkInput)" not in out:
            failed.append(f"the finding names no place or mend: {out}")
        # Rows of another layout: the extension is the table's all the same.
        for row in ('{zv_model::fkNew, {".ZQ", nullptr}, nullptr, nullptr, {"New", nullptr, 0}},',
                    '{fkNew, {".Z" "Q",\n     nullptr}, nullptr, nullptr, {"New", nullptr, 0}},'):
            planted_table = table.replace('{fkNew, {".ZQ", nullptr}, nullptr, nullptr, {"New", nullptr, 0}},', row)
            with checklib.planted({TABLE: planted_table, exempt[0]: 'Export("Other Files (*.inp)|*.inp");\n',
                                   "src/a/b.cpp": 'Has(f, ".zq");\n'}) as top:
                code, out = checklib.quietly(check, top)
            if out.count("by hand") != 1 or code != 1:
                failed.append(f"the row {row!r}: {out.count('by hand')} findings (exit {code}), want 1\n{out}")
        with checklib.planted({"src/a/b.cpp": 'Read(name + ".inp");\n'}) as top:
            if checklib.quietly(check, top)[0] != 2:
                failed.append("a tree without the table was checked")
        with checklib.planted({TABLE: "int x;\n"}) as top:
            if checklib.quietly(check, top)[0] != 2:
                failed.append("a table without extensions was checked")
    finally:
        EXEMPT.clear()
        EXEMPT.update(saved)
    return checklib.self_test_result(failed)


if __name__ == "__main__":
    checklib.main(check, self_test)
