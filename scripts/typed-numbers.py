#!/usr/bin/env python3
"""Finds a window that reads a typed number another way than the one way.

Every number a user types into a window of the program (a box, a grid cell,
a spin edit's text, an input box) is read by ReadTypedNumber
(src/platform/rtl/typednumber.h), through TTypedNumbers
(src/app/common/typednumbers.h) where a refusal is said to the user. In the
window folders (WINDOWS below) this check fails on:

- a call of another conversion of text to a number (the column readers of the
  input files, the run-time layer's TextToReal and StrToFloat families, the
  grid's typed cell readers, the C and C++ library's), except the calls
  ALLOWED lists with the reason (they read files, not typed text); an entry
  of ALLOWED that no longer matches fails too, so the list stays true;
- the grid's float editor (edFloat, edFloatSpinEdit), whose key filter
  changes what is typed ("1,5" becomes 15) before any reading sees it;
- a window that reads typed numbers (its unit names TTypedNumbers) whose
  window class the table test of every number entry (TABLE_TEST) does not
  name.

Comments and string literals are not read. Prints each finding and exits 1
when there is one (2 when no window was found at all: the scan broke).
--self-test checks the check on a small tree of its own.
"""
import os
import re

import checklib

WINDOWS = ["src/app", "app"]
TABLE_TEST = "tests/app/test_typednumbers.cpp"
ONE_WAY = "src/app/common/typednumbers.cpp"

CONVERSIONS = [
    "TextToReal", "TextToInt", "TryTextToReal", "TryTextToDouble", "TryViewToDouble", "ViewToInt", "ColumnsToReal",
    "ColumnsToInt", "TryColumnsToReal", "SingleOf", "StrToFloat", "StrToFloatDef", "TryStrToFloat", "StrToInt",
    "StrToIntDef", "TryStrToInt", "StrToInt64", "StrToInt64Def", "TryStrToInt64", "GetCellFloat", "GetCellFloatAll",
    "GetCellInt", "stod", "stof", "stold", "stoi", "stol", "stoll", "stoul", "stoull", "strtod", "strtof", "strtold",
    "strtol", "strtoll", "strtoul", "strtoull", "atof", "atoi", "atol", "atoll", "sscanf", "from_chars",
]
FLOAT_EDITORS = ["edFloat", "edFloatSpinEdit"]

# (file, conversion, why it reads no typed number)
ALLOWED = [
    ("src/app/text/texteditor.cpp", "ColumnsToInt", "the columns of the input file the editor shows"),
    ("src/app/main/mainwindow.cpp", "TryTextToReal", "an instrument preset of the settings file"),
    ("src/app/main/maincommands.cpp", "from_chars", "the number in a user menu item's component name"),
    ("src/app/editors/phaseswindow_import.cpp", "TryTextToDouble", "the cells of a spreadsheet file"),
]


def window_classes(top, rel):
    """The form classes of a window unit: those its header (the unit's name up to a '_') declares."""
    folder, name = os.path.split(rel)
    header = os.path.join(top, folder, name.split("_")[0].rsplit(".", 1)[0] + ".h")
    if not os.path.exists(header):
        return []
    code = checklib.code_of(checklib.read(header))
    return re.findall(r"\bclass\s+(\w+)\s*(?:final\s*)?:\s*public\s+T\w*(?:Form|Dlg|Dialog)\b", code)


def check(top):
    problems, seen, windows = [], set(), 0
    conversion = re.compile(r"(?<![\w.])(?:std::)?(" + "|".join(CONVERSIONS) + r")\s*\(|(?<=[.>])(" +
                            "|".join(["GetCellFloat", "GetCellFloatAll", "GetCellInt"]) + r")\s*\(")
    floats = re.compile(r"\b(" + "|".join(FLOAT_EDITORS) + r")\b")
    table = os.path.join(top, TABLE_TEST)
    tested = checklib.code_of(checklib.read(table)) if os.path.exists(table) else ""
    for rel, path in checklib.sources(top, WINDOWS):
        windows += 1
        code = checklib.code_of(checklib.read(path))
        for number, line in enumerate(code.split("\n"), 1):
            for m in conversion.finditer(line):
                name = m.group(1) or m.group(2)
                allowed = [a for a in ALLOWED if a[0] == rel and a[1] == name]
                if allowed:
                    seen.add(allowed[0])
                    continue
                problems.append(f"{rel}:{number}: {name} reads a number another way than ReadTypedNumber "
                                "(TTypedNumbers for what a user typed)")
            for m in floats.finditer(line):
                problems.append(f"{rel}:{number}: {m.group(1)} filters the typed text before it is read: "
                                "give number cells the plain editor")
        if rel != ONE_WAY and re.search(r"\bTTypedNumbers\b", code) and rel.endswith(".cpp"):
            classes = window_classes(top, rel)
            if not classes:
                problems.append(f"{rel}: reads typed numbers, but its header declares no window class")
            for c in classes:
                if not re.search(r"\b" + c + r"\b", tested):
                    problems.append(f"{rel}: {c} reads typed numbers, and {TABLE_TEST} does not try its entries")
    for entry in ALLOWED:
        if entry not in seen:
            problems.append(f"{entry[0]}: allowed {entry[1]} ({entry[2]}) is no longer there: take it off the list")
    for p in problems:
        print(p)
    if windows == 0:
        print("typed-numbers: no window source found")
        return 2
    return 1 if problems else 0


def self_test():
    window = {"src/app/editors/w.h": "class TWForm : public TForm {};\n",
              "src/app/editors/w.cpp": "void F() { TTypedNumbers read; read.Real(Box, \"a\"); }\n",
              TABLE_TEST: "TWForm\n"}
    for entry in ALLOWED:
        window[entry[0]] = "void G() { " + entry[1] + "(x); }\n"
    cases = [
        ("the one way", {}, 0),
        ("TextToReal", {"src/app/editors/w.cpp": "float v = TextToReal(Box->Text());\n"}, 1),
        ("std::stoi", {"src/app/editors/x.cpp": "int n = std::stoi(t);\n"}, 1),
        ("a grid's typed reader", {"src/app/editors/x.cpp": "double d = g->GetCellFloat(1, 2);\n"}, 1),
        ("the float editor", {"src/app/editors/x.cpp": "e = edFloat;\n"}, 1),
        ("in a comment", {"src/app/editors/x.cpp": "// TextToReal(x) was here\nint a;\n"}, 0),
        ("in a string", {"src/app/editors/x.cpp": "const char* s = \"StrToFloat(x)\";\n"}, 0),
        ("a window the table test misses", {TABLE_TEST: "nothing\n"}, 1),
        ("a stale allowance", {ALLOWED[0][0]: "int a;\n"}, 1),
    ]
    failed = 0
    for name, change, expected in cases:
        files = dict(window)
        files.update(change)
        with checklib.planted(files) as top:
            got, _ = checklib.quietly(check, top)
        if got != expected:
            print(f"typed-numbers self test, {name}: exit {got}, expected {expected}")
            failed = 1
    return failed


if __name__ == "__main__":
    checklib.main(check, self_test)
