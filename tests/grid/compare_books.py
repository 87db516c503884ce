"""Compares two .xlsx workbooks cell for cell as openpyxl reads them.

    compare_books.py OLD NEW SHEET ROWS COLS EXPECTED

NEW is OLD with the range A1 over ROWS rows and COLS columns of the sheet
SHEET written (SHEET is new when OLD has none). EXPECTED is a JSON object of
the written cells, "B2": ["n", 2.5] or ["s", "text"]; a cell of the range it
leaves out is empty. Every other cell of every sheet must keep its value
(bit for bit), type, formula, cached value and style, and the sheets their
order, merged cells, row and column formats; the book its date system and
names. Prints each difference; nothing when there is none.
"""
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


def main():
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
