"""Compares two .xlsx workbooks cell for cell as openpyxl reads them.

    compare_books.py OLD NEW SHEET ROWS COLS EXPECTED
    compare_books.py --make BOOK


NEW is OLD with the range A1 over ROWS rows and COLS columns of the sheet
SHEET written (SHEET is new when OLD has none). EXPECTED is a JSON object of
the written cells, "B2": ["n", 2.5] or ["s", "text"]; a cell of the range it
leaves out is empty. Every other cell of every sheet must keep its value
(bit for bit), type, formula, cached value and style, and the sheets their
order, merged cells, row and column formats; the book its date system and
names. Prints each difference; nothing when there is none.

    compare_books.py --expect BOOK EXPECTED [BOOK EXPECTED ...]

reads each BOOK as openpyxl reads it at its defaults and prints each way it
differs from its EXPECTED (the line begins with the book's name), a JSON
object: "sheets", the names of the sheets in order; "cells", "Sheet!A1": the
value a cell shows (a text, or a number); "tables", "Name": the names of the
table's columns. Nothing when it does not.

--make writes a book as openpyxl writes one, its dates from 1904: "Atoms",
whose A1:C4 holds styled cells, a formula and a date, with every kind of cell
beside and below that range, and a sheet named in Greek.
"""
import datetime
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def style(cell):
    return (cell.number_format, repr(cell.font), repr(cell.fill), repr(cell.border), repr(cell.alignment),
            repr(cell.protection))


def value(cell):
    # repr keeps a float's every bit, and its type apart from a text's.
    return (cell.data_type, type(cell.value).__name__, repr(cell.value))


def cells(ws):
    return {(r, c): cell for (r, c), cell in ws._cells.items()}


def dimensions(ws):
    rows = {k: (d.height, d.customHeight, d.hidden, d.s, d.customFormat) for k, d in ws.row_dimensions.items()}
    cols = {k: (d.min, d.max, d.width, d.customWidth, d.hidden, d.style) for k, d in ws.column_dimensions.items()}
    return rows, cols


def every_kind(ws, row, col):
    bold = openpyxl.styles.Font(bold=True, name="Calibri", sz=11)
    kinds = [True, False, 3.141592653589793, 0.30000000000000004, 1e-300, -2.5e300, 12345678901234567,
             datetime.datetime(2023, 3, 15), datetime.time(18, 0), datetime.datetime(2023, 3, 15, 12, 0),
             "=SUM(1,2)", '="a"&"b"', "Fe2O3", "  two blanks  ", "\u03b1-\u03a3\u03b9\u03bf\u03b2", 2.5, 0.125]
    kinds += [float("1." + "2345678901234567"[:digits - 1]) if digits > 1 else 1 for digits in range(1, 18)]
    for i, v in enumerate(kinds):
        cell = ws.cell(row + i // 4, col + i % 4, v)
        if v == 2.5:
            cell.font = bold
            cell.fill = openpyxl.styles.PatternFill("solid", fgColor="FFFFFF00")
        if v == 0.125:
            cell.number_format = "0.000"
            cell.alignment = openpyxl.styles.Alignment(horizontal="right")


def make(name):
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Atoms"
    ws["A1"] = "Label"
    ws["A1"].font = openpyxl.styles.Font(bold=True)
    ws["B1"] = "=C1*2"
    ws["C1"] = datetime.datetime(2024, 2, 29)
    ws["A2"] = 0.5
    ws["A2"].number_format = "0.000"
    ws["B4"].fill = openpyxl.styles.PatternFill("solid", fgColor="FF00FF00")
    every_kind(ws, 1, 5)
    every_kind(ws, 13, 1)
    ws.merge_cells("A10:B11")
    ws["A10"] = "merged"
    ws.column_dimensions["A"].width = 14.5
    ws.row_dimensions[9].height = 30
    greek = wb.create_sheet("\u03a6\u03ac\u03c3\u03b5\u03b9\u03c2")
    every_kind(greek, 1, 1)
    greek.merge_cells("H21:I22")
    wb.save(name)


def differences(book, expected):
    said = []
    if "sheets" in expected and book.sheetnames != expected["sheets"]:
        said.append("sheets %r, not %r" % (book.sheetnames, expected["sheets"]))
    for at, want in expected.get("cells", {}).items():
        sheet, ref = at.rsplit("!", 1)
        if sheet not in book.sheetnames:
            said.append("%s: no sheet %r" % (at, sheet))
            continue
        got = book[sheet][ref].value
        if got != want:
            shown = repr(got) if not isinstance(got, str) or len(got) <= 40 else \
                "%r... (%d characters)" % (got[:40], len(got))
            said.append("%s: %s, not %s" % (at, shown, repr(want)[:60]))
    tables = {table.displayName: table for ws in book.worksheets for table in ws.tables.values()}
    for name, columns in expected.get("tables", {}).items():
        got = [c.name for c in tables[name].tableColumns] if name in tables else None
        if got != columns:
            said.append("table %s: columns %r, not %r" % (name, got, columns))
    return said


def expect(pairs):
    said = []
    for name, expected_name in pairs:
        with open(expected_name, encoding="utf-8") as f:
            expected = json.load(f)
        said += [name + ": " + line for line in differences(openpyxl.load_workbook(name), expected)]
    print("\n".join(said), end="\n" if said else "")


def main():
    if sys.argv[1] == "--make":
        make(sys.argv[2])
        return
    if sys.argv[1] == "--expect":
        expect(zip(sys.argv[2::2], sys.argv[3::2]))
        return
    old_name, new_name, sheet, rows, cols, expected_name = sys.argv[1:7]
    rows, cols = int(rows), int(cols)
    with open(expected_name, encoding="utf-8") as f:
        expected = json.load(f)
    said = []
    books = {}
    for which, name in (("old", old_name), ("new", new_name)):
        books[which] = (openpyxl.load_workbook(name), openpyxl.load_workbook(name, data_only=True))
    old, old_values = books["old"]
    new, new_values = books["new"]
    if old.epoch != new.epoch:
        said.append("date system %s became %s" % (old.epoch, new.epoch))
    if sorted(old.defined_names.definedName, key=repr) != sorted(new.defined_names.definedName, key=repr):
        said.append("the defined names changed")
    want = list(old.sheetnames) + ([] if sheet in old.sheetnames else [sheet])
    if new.sheetnames != want:
        said.append("sheets %r, not %r" % (new.sheetnames, want))
        print("\n".join(said))
        return
    for name in new.sheetnames:
        written = name == sheet
        new_ws, new_vs = new[name], new_values[name]
        old_ws = old[name] if name in old.sheetnames else None
        old_vs = old_values[name] if old_ws else None
        old_cells = cells(old_ws) if old_ws else {}
        new_cells = cells(new_ws)
        for key in sorted(set(old_cells) | set(new_cells)):
            r, c = key
            at = "%s!%s%d" % (name, get_column_letter(c), r)
            inside = written and r <= rows and c <= cols
            if inside:
                continue
            a, b = old_cells.get(key), new_cells.get(key)
            if a is None or b is None:
                said.append("%s is %s" % (at, "gone" if b is None else "new"))
                continue
            if value(a) != value(b):
                said.append("%s: %r became %r" % (at, value(a), value(b)))
            if value(old_vs.cell(r, c)) != value(new_vs.cell(r, c)):
                said.append("%s: cached %r became %r" % (at, value(old_vs.cell(r, c)), value(new_vs.cell(r, c))))
            if style(a) != style(b):
                said.append("%s: style %r became %r" % (at, style(a), style(b)))
        if written:
            for r in range(1, rows + 1):
                for c in range(1, cols + 1):
                    ref = "%s%d" % (get_column_letter(c), r)
                    b = new_cells.get((r, c))
                    got = None if b is None or b.value is None else b.value
                    want_cell = expected.get(ref)
                    if want_cell is None:
                        if got is not None:
                            said.append("%s!%s: %r, not empty" % (name, ref, got))
                    elif want_cell[0] == "n":
                        if b is None or b.data_type != "n" or float(got) != want_cell[1]:
                            said.append("%s!%s: %r, not the number %r" % (name, ref, got, want_cell[1]))
                    elif b is None or b.data_type != "s" or got != want_cell[1]:
                        said.append("%s!%s: %r, not the text %r" % (name, ref, got, want_cell[1]))
                    # A written cell keeps its style.
                    a = old_cells.get((r, c))
                    if a is not None and b is not None and style(a) != style(b):
                        said.append("%s!%s: style %r became %r" % (name, ref, style(a), style(b)))
        if old_ws is not None:
            if sorted(map(str, old_ws.merged_cells.ranges)) != sorted(map(str, new_ws.merged_cells.ranges)):
                said.append("%s: merged cells %s became %s" % (name, old_ws.merged_cells, new_ws.merged_cells))
            if dimensions(old_ws) != dimensions(new_ws):
                said.append("%s: row or column formats changed" % name)
    print("\n".join(said), end="\n" if said else "")


if __name__ == "__main__":
    main()
