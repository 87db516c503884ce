#!/usr/bin/env python3
"""Finds a number typed into a window that is read another way than the one way.

Every number a user types (into a box, a spin edit, a combo box, a grid
cell, the toolbar's edit item, an input box) is read by ReadTypedNumber
(src/platform/rtl/typednumber.h): whole or refused, the desktop's decimal
separator and the point taken, a text that reads two ways refused. Where a
refusal is said to the user, it goes through TTypedNumbers or TypedNumberOf
(src/platform/ui/controls/typednumbers.h), which name the field as the
window shows it.

The domain is drawn from the code, not from a list of windows:
- the control classes that take typed text: every class of src/ that takes
  the typed characters itself (it overrides WMChar or KeyPress) or makes the
  window system's text entry (a QLineEdit, QPlainTextEdit, QTextEdit or an
  editable combo box), every class derived from one (the edits, memos,
  combo boxes, spin edits, grids and their cell editors, the date picker),
  and every class that makes a control of such a class (the libraries'
  dialogs and editors, the toolbar's edit item), and those derived from them;
- the units that take typed text: every source of src/ and app/ (the run-time
  layer, which holds the one reading, aside) that names such a class, itself
  or in the header of its window: the controls' own code and every window,
  dialog, page and editor that holds one, in every library.

In those units this check fails on:
- a call of another conversion of text to a number (the column readers of
  the input files, the run-time layer's TextToReal and StrToFloat families,
  the grid's typed cell readers, the C and C++ library's), except the calls
  ALLOWED lists with the reason (they read files or the program's own text,
  not typed text); an entry of ALLOWED that no longer matches fails too;
- in the program's windows (WINDOWS), the grid's float editor (edFloat,
  edFloatSpinEdit), whose key filter changes what is typed before any reading
  sees it;
- in the program's windows, a spin edit a user can type into (a member of a
  typed class with a Value of its own, not locked by SetEditorEnabled(false))
  that the window never reads through TTypedNumbers (Int(box ...)), so that a
  text that is no number of its range would be stored as the last number it
  read (LIVE lists, with the reason, the boxes only read as they change);
- a unit that reads typed numbers (it names TTypedNumbers or TypedNumberOf)
  whose window or control class no table test (TABLE_TESTS) names;
- a number written by the run-time layer's writers (FORMATTERS, or a
  function of the unit that returns one of them) or as a literal with a
  decimal point ("0.0") straight into a box's or a cell's text (SetText,
  SetCells, SetCellText): a box or a cell shows a number through ShowNumber
  or SetCellNumber, which write it as the desktop's user does, so that it
  reads one way and types back (SHOWN lists, with the reason, the controls
  that show their own number otherwise).

Comments and string literals are not read. Prints each finding and exits 1
when there is one (2 when the scan found no typed class or no window: it
broke). --list prints the typed classes and the units that take typed text;
--self-test checks the check on a small tree of its own.
"""
import os
import re
import sys

import checklib

SOURCES = ["src", "app"]
READING = "src/platform/rtl/"
WINDOWS = ["src/app", "app"]
TABLE_TESTS = ["tests/app/test_typednumbers.cpp", "tests/chart/extra/test_typednumbers.cpp"]
ONE_WAY = ["src/platform/ui/controls/typednumbers.cpp", "src/platform/ui/controls/typednumbers.h"]

CONVERSIONS = [
    "TextToReal", "TextToInt", "TryTextToReal", "TryTextToDouble", "TryViewToDouble", "ViewToInt", "ColumnsToReal",
    "ColumnsToInt", "TryColumnsToReal", "SingleOf", "StrToFloat", "StrToFloatDef", "TryStrToFloat", "StrToInt",
    "StrToIntDef", "TryStrToInt", "StrToInt64", "StrToInt64Def", "TryStrToInt64", "stod", "stof", "stold", "stoi", "stol", "stoll", "stoul", "stoull", "strtod", "strtof", "strtold",
    "strtol", "strtoll", "strtoul", "strtoull", "atof", "atoi", "atol", "atoll", "sscanf", "from_chars",
]
# The grid's typed cell readers: its own API (files, drawing, sums), never a window's way to read a cell.
GRID_READERS = ["GetCellFloat", "GetCellFloatAll", "GetCellInt"]
FLOAT_EDITORS = ["edFloat", "edFloatSpinEdit"]
READERS = re.compile(r"\b(?:TTypedNumbers|TypedNumberOf)\b")
# The window system's text entries, and the call that makes a combo box's one.
TEXT_ENTRIES = {"QLineEdit", "QPlainTextEdit", "QTextEdit"}
EDITABLE = re.compile(r"\bsetEditable\s*\(")
# An override of the layer's character steps (the base class declares them, and takes nothing itself).
# The members through which a control takes the typed characters itself.
KEY_MEMBERS = ("WMChar", "KeyPress")
KEY_WORDS = re.compile(r"\b(?:WMChar|KeyPress)\b")

# (file, conversion, why it reads no typed text)
ALLOWED = [
    ("src/app/text/texteditor.cpp", "ColumnsToInt", "the columns of the input file the editor shows"),
    ("src/app/main/mainwindow.cpp", "TryTextToReal", "an instrument preset of the settings file"),
    ("src/app/main/maincommands.cpp", "from_chars", "the number in a user menu item's component name"),
    ("src/app/editors/phaseswindow_import.cpp", "TryTextToDouble", "the cells of a spreadsheet file"),
    ("src/chart/editor/attribute_editors/axis_increment_dialog.cpp", "TryStrToFloat",
     "the increment the dialog formats itself, read back to see that it holds the same number"),
    ("src/grid/plusgrid_files.cpp", "from_chars", "the numbers of a workbook the grid reads"),
    ("src/grid/plusgrid_stream.cpp", "from_chars", "the grid's own text stream"),
    ("src/grid/plusgrid_sort.cpp", "from_chars", "the cells compared as numbers when a column is sorted"),
    ("src/grid/plusgrid_footer.cpp", "TryStrToInt", "a column number in a footer formula the program gives"),
    ("src/grid/plusgrid_clipboard.cpp", "from_chars", "the clipboard's cell formats between grids"),
    ("src/grid/plusgrid_clipboard.cpp", "TryStrToFloat", "a pasted cell kept as a number when it is one"),
    ("src/grid/plusgrid_cells.cpp", "TryStrToFloat", "the cell-format test of a cell's text for drawing"),
    ("src/grid/plusgrid_edit.cpp", "TryStrToFloat", "the number inside a formatted cell for its sum"),
    ("src/grid/plusgrid_editor.cpp", "TryStrToFloat", "the validator of the grid's typed cells, kept as its own"),
    ("src/grid/plusgrid_editor.cpp", "TryStrToInt", "the validator of the grid's typed cells, kept as its own"),
    ("src/grid/support/grid_utilities.cpp", "TryStrToFloat", "a cell compared with a filter's operand"),
    ("src/platform/ui/controls/datetimepicker.cpp", "stoi", "the digits typed into one part of a date"),
]
# The run-time layer's writers of a number's text (with the point), and the
# texts of the boxes and cells a number must not be written into by them.
FORMATTERS = ["FloatToStr", "FloatToStrF", "FormatFloat", "RealToStrFixed", "CurrToStr"]
SHOWN_TEXTS = ["SetText", "SetCells", "SetCellText"]
# A number written as a literal with a decimal point ("0.0", "3.8").
DECIMAL_LITERAL = re.compile(r'("\s*[-+]?[0-9]*\.[0-9]+(?:[eE][-+]?[0-9]+)?\s*")')
# (file, why a number is written into a control's text there)
SHOWN = [
    ("src/grid/support/spin_edit.cpp", "the grid's float spin editor steps and reads its own text with the point "
     "(no window of the program uses it: edFloatSpinEdit)"),
]
# (header, spin edit, why the window reads it only as it changes)
LIVE = [
    ("src/app/analysis/fourierwindow.h", "seSlice",
     "the slice the map shows, stepped or typed: a text that does not read leaves the slice shown"),
]


def typed_classes(top, table):
    """{class: why it takes typed text}: its own keys or a text entry it
    makes, a class it derives from, or a control of such a class it makes (a
    dialog with its boxes, the toolbar's edit item with its edit)."""
    roots = {}
    # Read with the parser: a class of the table that overrides one of them.
    files = {cls.file for cls in table.values() if KEY_WORDS.search(cls.body)}
    texts = {rel: checklib.read(os.path.join(top, rel)) for rel in files}
    for rel, declarations in checklib.declarations_of(texts).items():
        for d in declarations:
            if d.name in KEY_MEMBERS and d.overrides and d.owner in table and table[d.owner].file == rel:
                roots[d.owner] = "takes the typed characters"
    sources = checklib.read_tree(top, SOURCES, (".cpp",))
    everything = checklib.read_tree(top, SOURCES)
    makers = checklib.maker_templates(everything)

    def makers_of(names):
        """{class of the table: the first of the names a member of it makes}
        (from its name on: a constructor's initialisers make controls too)."""
        made = checklib.made_in(everything, names, makers)
        functions = checklib.functions_of({rel: everything[rel] for rel in made}, lambdas=False)
        out = {}
        for rel, found in made.items():
            for m in found:
                around = checklib.function_at(functions[rel], offset=m.offset)
                cls = around.name.split("::")[-2] if around and "::" in around.name else None
                if cls in table:
                    out.setdefault(cls, m.cls)
        return out

    for cls in makers_of(TEXT_ENTRIES):
        if table[cls].file.startswith("src/platform/"):
            roots.setdefault(cls, "makes the window system's text entry")
    editable = {rel: text for rel, text in sources.items() if EDITABLE.search(text)}
    for rel, functions in checklib.functions_of(editable, lambdas=False).items():
        code = checklib.code_of(editable[rel])
        for f in functions:
            cls = f.name.split("::")[-2] if "::" in f.name else None
            if cls in table and table[cls].file.startswith("src/platform/") and EDITABLE.search(code, f.head, f.end):
                roots.setdefault(cls, "makes the window system's text entry")
    typed = {cls: roots.get(cls, "derives from " + base) for cls, base in checklib.derived(table, roots).items()}
    grew = True
    while grew:
        grew = False
        for cls, made in makers_of(set(typed)).items():
            if cls not in typed:
                typed[cls] = "makes a " + made
                grew = True
        typed.update({c: "derives from " + b for c, b in checklib.derived(table, typed).items() if c not in typed})
    return typed


def own_header(top, rel):
    """The header of a unit's window: its own, else that of its name cut at a
    '_' (phaseswindow_grid.cpp: phaseswindow.h)."""
    folder, name = os.path.split(rel)
    base = name.rsplit(".", 1)[0]
    while True:
        header = folder + "/" + base + ".h"
        if os.path.exists(os.path.join(top, header)):
            return header
        if "_" not in base:
            return None
        base = base.rsplit("_", 1)[0]


def check(top, listing=False):
    problems, seen = [], set()
    table = checklib.classes(checklib.read_tree(top, SOURCES))
    typed = typed_classes(top, table)
    if "TEdit" not in typed and not listing:
        print("typed-numbers: no control class that takes typed text was found (the scan broke?)")
        return 2
    word = re.compile(r"\b(" + "|".join(sorted(typed)) + r")\b") if typed else None
    forms = checklib.derived(table, ["TCustomForm"])
    codes = {rel: checklib.code_of(checklib.read(path)) for rel, path in checklib.sources(top, SOURCES)}
    units = {}
    for rel, code in codes.items():
        if rel.startswith(READING):
            continue
        header = own_header(top, rel)
        names = word.search(code) or (header and header in codes and word.search(codes[header]))
        if names:
            units[rel] = names.group(1)
    if listing:
        for cls in sorted(typed):
            print(f"class {cls} ({typed[cls]}) {table[cls].file}")
        for rel in sorted(units):
            print(f"unit {rel} (names {units[rel]})")
        return 0
    if not any(rel.startswith(tuple(w + "/" for w in WINDOWS)) for rel in units):
        print("typed-numbers: no window that takes typed text was found (the scan broke?)")
        return 2

    conversion = re.compile(r"(?<![\w.])(?:std::)?(" + "|".join(CONVERSIONS) + r")\s*\(")
    grid_reader = re.compile(r"(?<=[.>])(" + "|".join(GRID_READERS) + r")\s*\(")
    floats = re.compile(r"\b(" + "|".join(FLOAT_EDITORS) + r")\b")
    tested = "".join(checklib.code_of(checklib.read(os.path.join(top, t)))
                     for t in TABLE_TESTS if os.path.exists(os.path.join(top, t)))
    for rel in sorted(units):
        code = codes[rel]
        in_windows = rel.startswith(tuple(w + "/" for w in WINDOWS))
        for number, line in enumerate(code.split("\n"), 1):
            found = list(conversion.finditer(line)) + (list(grid_reader.finditer(line)) if in_windows else [])
            for m in found:
                name = m.group(1)
                allowed = [a for a in ALLOWED if a[0] == rel and a[1] == name]
                if allowed:
                    seen.add(allowed[0])
                    continue
                problems.append(f"{rel}:{number}: {name} reads a number another way than ReadTypedNumber "
                                "(TTypedNumbers or TypedNumberOf for what a user typed)")
            for m in floats.finditer(line) if in_windows else ():
                problems.append(f"{rel}:{number}: {m.group(1)} filters the typed text before it is read: "
                                "give number cells the plain editor")
        if rel in ONE_WAY or not rel.endswith(".cpp") or not READERS.search(code):
            continue
        # Its windows, else its controls (one of them tried is enough).
        header = own_header(top, rel)
        declared = [c.name for c in table.values() if header and c.file == header]
        windows = [c for c in declared if c in forms]
        controls = [c for c in declared if c in typed]
        reads_at = checklib.line_of(code, READERS.search(code).start())
        if not windows and not controls:
            problems.append(checklib.finding(rel, reads_at, "reads typed numbers, but its header declares no window "
                                             "or control class", "declare the class that reads them in the unit's "
                                             "own header, where a table test can find and try it"))
        untried = [c for c in windows or controls if not re.search(r"\b" + c + r"\b", tested)]
        if untried and (windows or len(untried) == len(controls)):
            for c in untried if windows else untried[:1]:
                problems.append(checklib.finding(rel, reads_at, f"{c} reads typed numbers, and no table test "
                                                 "tries its entries",
                                                 f"add its entries to {' or '.join(TABLE_TESTS)}"))
    problems += numbers_shown_as_texts(top, units, codes)
    problems += unread_spin_edits(top, table, typed, codes)
    for entry in ALLOWED:
        if entry not in seen:
            problems.append(f"{checklib.entry_of(__file__, entry[0], entry[1])}: allowed {entry[1]} in {entry[0]} "
                            f"({entry[2]}) is no longer there: take it off ALLOWED")
    for p in problems:
        print(p)
    return 1 if problems else 0


def numbers_shown_as_texts(top, units, codes):
    """The numbers written into a box's or a cell's text past ShowNumber and SetCellNumber."""
    problems, seen = [], set()
    setter = re.compile(r"(?<![\w])(" + "|".join(SHOWN_TEXTS) + r")\s*\(")
    for rel in sorted(units):
        code = codes[rel]
        if not setter.search(code):
            continue
        # The same text with its literals: a decimal number written as one.
        kept = checklib.code_of(checklib.read(os.path.join(top, rel)), checklib.keep)
        # The unit's own writers: a function that returns what one of them writes.
        own = re.findall(r"\bstd::string\s+(?:\w+::)*(\w+)\s*\([^()]*\)\s*(?:const\s*)?\{\s*return\s+(?:std::)?(?:"
                         + "|".join(FORMATTERS) + r")\s*\(", code)
        writer = re.compile(r"(?<![\w.>])(" + "|".join(FORMATTERS + own) + r")\s*\(")
        for m in setter.finditer(code):
            depth, end = 1, m.end()
            while end < len(code) and depth:
                depth += {"(": 1, ")": -1}.get(code[end], 0)
                end += 1
            written = writer.search(code, m.end(), end) or DECIMAL_LITERAL.search(kept, m.end(), end)
            if not written:
                continue
            allowed = [a for a in SHOWN if a[0] == rel]
            if allowed:
                seen.add(allowed[0])
                continue
            problems.append(checklib.finding(rel, checklib.line_of(code, m.start()),
                                             f"{m.group(1)} shows a number {written.group(1)} with the point, "
                                             "which the user of a comma desktop reads otherwise",
                                             "show it with ShowNumber (a box) or SetCellNumber (a cell)"))
    for entry in SHOWN:
        if entry not in seen:
            problems.append(f"{checklib.entry_of(__file__, entry[0])}: {entry[0]} in SHOWN ({entry[1]}) writes no "
                            "number into a control's text any more: take it off SHOWN")
    return problems


# The type the parser spells for int or double Value() const, its type first or last.
VALUE = re.compile(r"(?:int|double) \(\) const\b.*|auto \(\) const\b.* -> (?:int|double)")


def unread_spin_edits(top, table, typed, codes):
    """The typable spin edits of the windows that the window never reads whole by name."""
    files = {table[c].file for c in typed}
    declared = checklib.declarations_of({f: checklib.read(os.path.join(top, f)) for f in files})
    # Read whole as a number: int or double Value() const, however written.
    spins = sorted(c for c in typed if any(d.name == "Value" and d.owner == c and
                                           VALUE.fullmatch(d.type)
                                           for d in declared[table[c].file]))
    if not spins:
        return []
    problems, live_seen = [], set()
    spin = re.compile(r"\b(?:" + "|".join(spins) + r")\b")
    headers = {header: checklib.read(os.path.join(top, header)) for header, code in codes.items()
               if header.endswith(".h") and header.startswith(tuple(w + "/" for w in WINDOWS)) and spin.search(code)}
    for header, variables in checklib.variables_of(headers, spin).items():
        units = "\n".join(c for rel, c in codes.items() if rel.endswith(".cpp") and own_header(top, rel) == header)
        for v in variables:
            kind = v.type.split()
            if v.local or len(kind) != 2 or kind[1] != "*" or kind[0] not in spins:
                continue
            box = v.name
            locked = re.search(r"^.*\b" + box + r"\b.*SetEditorEnabled\s*\(\s*false\s*\).*$", units, re.M)
            read = re.search(r"\b(?:Int|Real|Double)\s*\(\s*" + box + r"\b", units)
            live = [e for e in LIVE if e[0] == header and e[1] == box]
            if live:
                live_seen.add(live[0])
            if not (locked or read or live):
                problems.append(checklib.finding(header, v.line, f"spin edit {box} takes typed text, and the "
                                                 "window never reads it through TTypedNumbers: a text that is no "
                                                 "number of its range would be stored as another number",
                                                 f"read it where the window applies its entries (read.Int({box}))"))
    for entry in LIVE:
        if entry not in live_seen:
            problems.append(f"{checklib.entry_of(__file__, entry[0], entry[1])}: live spin edit {entry[1]} of "
                            f"{entry[0]} ({entry[2]}) is no longer there: take it off LIVE")
    return problems


def self_test():
    platform = {
        "src/platform/ui/controls/stdctrls.h": "class TWinControl : public TControl {};\n"
                                               "class TEdit : public TWinControl {\n void WMChar(TMessage& M) override;\n};\n"
                                               "class TComboBox : public TWinControl {};\n"
                                               "class TCustomForm : public TWinControl {};\n",
        "src/platform/ui/controls/stdctrls.cpp": "void TComboBox::CreateWnd() {\n  w->setEditable(true);\n}\n",
        "src/platform/ui/controls/spinedit.h": "class TSpinEdit : public TCustomControl {\n public:\n"
                                               "  int Value() const { return F; }\n  void KeyPress(char& Key) override;\n};\n",
        "src/platform/ui/controls/controls.h": "class TWinControl : public TControl {\n  virtual void KeyPress(char& Key);\n"
                                               "  virtual void WMChar(TMessage& M);\n};\n",
        "src/lib/picker.h": "class TPicker : public TComboBox {};\n",
        "src/lib/dialog.h": "class TLibDialog : public TCustomForm {\n  TPicker* Box;\n};\n",
        "src/lib/dialog.cpp": "void TLibDialog::Ok() { TTypedNumbers read; read.Double(Box); }\n",
        "src/app/editors/w.h": "class TWForm : public TCustomForm {\n  TEdit* Box;\n  TSpinEdit* Cycles;\n};\n",
        "src/app/editors/w.cpp": "void F() { TTypedNumbers read; read.Real(Box, \"a\"); read.Int(Cycles); }\n",
        TABLE_TESTS[0]: "TWForm\n",
        TABLE_TESTS[1]: "TLibDialog\n",
    }
    for entry in ALLOWED:
        platform[entry[0]] = platform.get(entry[0], "TEdit* e;\n") + "void G() { " + entry[1] + "(x); }\n"
    for entry in LIVE:
        platform[entry[0]] = "class TLive : public TCustomForm {\n  TSpinEdit* " + entry[1] + ";\n};\n"
    for entry in SHOWN:
        platform[entry[0]] = platform.get(entry[0], "TEdit* e;\n") + "void H() { SetText(FloatToStr(v)); }\n"
    platform["src/lib/item.h"] = "class TItem : public TComponent {};\n"
    platform["src/lib/item.cpp"] = "void TItem::Open() {\n  auto e = std::make_unique<TEdit>(nullptr);\n}\n"
    cases = [
        ("the one way", {}, 0),
        ("TextToReal", {"src/app/editors/w.cpp": "float v = TextToReal(Box->Text());\n"}, 1),
        ("std::stoi beside an edit", {"src/app/editors/x.cpp": "TEdit* e; int n = std::stoi(t);\n"}, 1),
        ("in a library's dialog", {"src/lib/other.cpp": "void F(TPicker* p) { double d = StrToFloat(p->Text()); }\n"}, 1),
        ("in the control's own code", {"src/platform/ui/controls/spinedit.cpp": "int n = atoi(s);\n"}, 1),
        ("the header names the control", {"src/lib/dialog_part.cpp": "double d = StrToFloat(t);\n"}, 1),
        ("far from any control", {"src/model/file.cpp": "double d = StrToFloat(t);\n"}, 0),
        ("beside an edit made through a template", {
            "src/lib/wrap.h": "template <class TBase>\nclass TWrapperOf\n    : public TBase {};\n"
                              "class TCellEdit : public TWrapperOf<TEdit> {};\n",
            "src/lib/cells.cpp": "void F(TCellEdit* e) { double d = StrToFloat(e->Text()); }\n"}, 1),
        ("a grid's typed reader", {"src/app/editors/x.cpp": "TEdit* e; double d = g->GetCellFloat(1, 2);\n"}, 1),
        ("the float editor", {"src/app/editors/x.cpp": "TEdit* e; e = edFloat;\n"}, 1),
        ("in a comment", {"src/app/editors/x.cpp": "TEdit* e; // TextToReal(x) was here\nint a;\n"}, 0),
        ("in a string", {"src/app/editors/x.cpp": "TEdit* e; const char* s = \"StrToFloat(x)\";\n"}, 0),
        ("a window the table test misses", {TABLE_TESTS[0]: "nothing\n"}, 1),
        ("a library dialog the table test misses", {TABLE_TESTS[1]: "nothing\n"}, 1),
        ("a spin edit read as its Value", {"src/app/editors/w.cpp": "void F() { TTypedNumbers read; "
                                           "read.Real(Box, \"a\"); int n = Cycles->Value(); }\n"}, 1),
        # The read box beside the unread one.
        ("two spin edits declared together", {"src/app/editors/w.h": "class TWForm : public TCustomForm {\n"
                                              "  TEdit* Box;\n  TSpinEdit *Cycles, *Steps;\n};\n"}, 1),
        ("a spin edit with a brace initialiser", {"src/app/editors/w.h": "class TWForm : public TCustomForm {\n"
                                                  "  TEdit* Box;\n  TSpinEdit* Cycles;\n  TSpinEdit* Steps{nullptr};\n"
                                                  "};\n"}, 1),
        ("a spin edit whose Value names its type last", {
            "src/platform/ui/controls/spinedit.h": "class TSpinEdit : public TCustomControl {\n public:\n"
                                                   "  auto Value() const -> double { return F; }\n"
                                                   "  void KeyPress(char& Key) override;\n};\n",
            "src/app/editors/w.cpp": "void F() { TTypedNumbers read; read.Real(Box, \"a\"); }\n"}, 1),
        ("a spin edit's inner class that has the Value", {
            "src/platform/ui/controls/spinedit.h": "class TSpinEdit : public TCustomControl {\n public:\n"
                                                   "  struct TRange { int Value() const; };\n"
                                                   "  void KeyPress(char& Key) override;\n};\n",
            "src/app/editors/w.cpp": "void F() { TTypedNumbers read; read.Real(Box, \"a\"); }\n"}, 0),
        ("a locked spin edit", {"src/app/editors/w.cpp": "void F() { TTypedNumbers read; read.Real(Box, \"a\"); "
                                "Cycles->SetEditorEnabled(false); int n = Cycles->Value(); }\n"}, 0),
        # The list box's paint ends at its own brace: the combo box's text entry is not the list box's.
        ("a function closed on its last line", {
            "src/platform/ui/controls/lists.h": "class TListBox : public TWinControl {};\n",
            "src/platform/ui/controls/lists.cpp": "void TListBox::Paint()\n{\n  Draw(); }\n"
                                                  "void TComboBox::CreateWnd() {\n  w->setEditable(true);\n}\n",
            "src/app/editors/x.cpp": "TListBox* l; double d = StrToFloat(t);\n"}, 0),
        # Its own keys, read with the parser: a final override, and one of a nested class only.
        ("a control that takes the keys in a final override", {
            "src/lib/keys.h": "class TKeyBox : public TWinControl {\n  void KeyPress(char& Key) final;\n};\n",
            "src/lib/use.cpp": "void F(TKeyBox* k) { double d = StrToFloat(k->Text()); }\n"}, 1),
        ("a class whose nested class takes the keys", {
            "src/lib/nest.h": "class TOuter : public TWinControl {\n  struct TInner : public TWinControl {\n"
                              "    void KeyPress(char& Key) override;\n  };\n};\n",
            "src/lib/use.cpp": "void F(TOuter* o) { double d = StrToFloat(t); }\n"}, 0),
        ("a number written into a box's text", {"src/lib/dialog.cpp": "void TLibDialog::Show() {\n"
                                                "  Box->SetText(FloatToStr(v));\n}\n"}, 1),
        ("a number written into a cell over lines", {"src/app/editors/x.cpp": "TEdit* e; void F() {\n"
                                                     "  g->SetCells(1, r,\n      RealToStrFixed(v, 8, 5));\n}\n"}, 1),
        ("a number written by the unit's own writer", {
            "src/app/editors/x.cpp": "TEdit* e;\nstd::string Corner(double v) { return FloatToStrF(v, f, 7, 2); }\n"
                                     "void F() { e->SetText(Corner(x)); }\n"}, 1),
        ("a number shown as a number", {"src/app/editors/x.cpp": "TEdit* e; void F() {\n"
                                        "  e->ShowNumber(v, FloatToStr(v));\n  e->SetText(Name(v));\n}\n"}, 0),
        ("a number written into a box as a literal", {"src/app/editors/x.cpp": "TEdit* e; void F() {\n"
                                                      "  e->SetText(i < 3 ? \"3.8\" : \"90.0\");\n}\n"}, 1),
        ("a text and a whole number written into a box", {"src/app/editors/x.cpp": "TEdit* e; void F() {\n"
                                                          "  e->SetText(\"P 1.2\");\n  e->SetText(\"1\");\n}\n"}, 0),
        ("a number written into a caption", {"src/app/editors/x.cpp": "TEdit* e; void F() {\n"
                                             "  Label->SetCaption(FloatToStr(v));\n}\n"}, 0),
        ("a number written far from any control", {"src/model/file.cpp": "void F() { l->SetText(FloatToStr(v)); }\n"},
         0),
        ("a stale shown text", {SHOWN[0][0]: "TEdit* e;\n"}, 1),
        ("a stale allowance", {ALLOWED[0][0]: "TEdit* e;\n"}, 1),
        ("a stale live box", {LIVE[0][0]: "class TLive : public TCustomForm {};\n"}, 1),
        ("a text entry placed", {
            "src/platform/ui/controls/boxed.h": "class TBoxed : public TWinControl {};\n",
            "src/platform/ui/controls/boxed.cpp": "void TBoxed::CreateWnd() {\n  w = new (Slot) QLineEdit(this);\n}\n",
            "src/lib/use.cpp": "void F(TBoxed* b) { double d = StrToFloat(t); }\n"}, 1),
    ]
    # A class of a library that makes an edit takes typed text (a conversion
    # beside it is found), however it makes it; a pointer to one makes none.
    makes = [
        ("placed", "auto* e = new (Slot) TEdit(this);", 1),
        ("qualified", "auto* e = new ::ui::TEdit(this);", 1),
        ("under an alias of its header", "auto* e = new TBox(this);", 1),
        ("split over lines, with braces", "Box = new\n      TEdit{\n          this};", 1),
        ("held by value", "TEdit e(this);", 1),
        ("through a maker template of two arguments", "Box = Made<TEdit, 2>(this);", 1),
        ("a pointer only", "TEdit* e = Find(this);", 0),
    ]
    for what, code, expected in makes:
        cases.append((f"an edit made {what}", {
            "src/lib/maker.h": "using TBox = TEdit;\nclass TMaker : public TComponent {};\n",
            "src/lib/made.h": "template <class T, int N>\nT* Made(TComponent* o) {\n  return new T(o);\n}\n",
            "src/lib/maker.cpp": "void TMaker::Open() {\n  " + code + "\n}\n",
            "src/lib/use.cpp": "void F(TMaker* m) { double d = StrToFloat(t); }\n"}, expected))
    failed = 0
    for name, change, expected in cases:
        files = dict(platform)
        files.update(change)
        with checklib.planted(files) as top:
            got, said = checklib.quietly(check, top)
        if got != expected:
            print(f"typed-numbers self test, {name}: exit {got}, expected {expected}\n{said}")
            failed = 1
    with checklib.planted(platform) as top:
        _, said = checklib.quietly(check, top, True)
    for listed in ["class TEdit (takes the typed characters)", "class TComboBox (makes the window system's text "
                   "entry)", "class TPicker (derives from TComboBox)", "class TItem (makes a TEdit)",
                   "unit src/lib/dialog.cpp"]:
        if listed not in said:
            print(f"typed-numbers self test: --list does not say {listed!r}:\n{said}")
            failed = 1
    return failed


if __name__ == "__main__":
    if "--list" in sys.argv[1:]:
        sys.exit(check(checklib.top_of(sys.argv[1:]), True))
    checklib.main(check, self_test)
