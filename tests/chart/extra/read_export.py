#!/usr/bin/env python3
"""Reads a series data export as another program would and compares it with
the table the test expects.

    read_export.py FORMAT FILE EXPECTED.json [tab|comma [quote]]

FORMAT is text, xml, html or xls. EXPECTED is a list of rows, each a list of
cells: a string (the cell's text), a number (the cell reads back as exactly
that number), null (an empty cell) or, in a worksheet, [format, number] (a
date or time cell: its number format and value). An HTML file is read in the
character set it declares. XML rows are one per point:
[series title, then name and value of each attribute in order]. Prints
every difference and exits 1 when there is one.
"""
import csv
import html.parser
import json
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree


def read_text(path, delimiter, quoted):
    with open(path, newline="", encoding="utf-8") as f:
        if quoted:
            rows = list(csv.reader(f, delimiter=delimiter, quotechar='"'))
        else:
            rows = list(csv.reader(f, delimiter=delimiter, quoting=csv.QUOTE_NONE))
    # The file ends with an empty line after the last point's.
    while rows and rows[-1] == []:
        rows.pop()
    return rows


def read_xml(path):
    rows = []
    root = ElementTree.parse(path).getroot()
    for series in [root] if root.tag == "series" else root.findall("series"):
        for point in series.find("points").findall("point"):
            row = [series.get("title")]
            for name, value in point.attrib.items():
                row += [name, value]
            rows.append(row)
    return rows


class TableReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td":
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_html(path):
    # As a browser reads a file: in the character set it declares.
    with open(path, "rb") as f:
        data = f.read()
    declared = re.search(rb'<meta\s+charset="?([A-Za-z0-9_.:-]+)', data[:1024], re.IGNORECASE)
    if not declared:
        return [["the file declares no character set"]]
    reader = TableReader()
    reader.feed(data.decode(declared.group(1).decode("ascii")))
    return reader.rows


def read_xls(path):
    import xlrd

    book = xlrd.open_workbook(path, encoding_override="cp1252", formatting_info=True)
    sheet = book.sheet_by_index(0)
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in sheet.row(r):
            if c.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append(None)
            elif c.ctype == xlrd.XL_CELL_DATE:
                # A date or time: its number format and its value.
                row.append([book.format_map[book.xf_list[c.xf_index].format_key].format_str, c.value])
            else:
                row.append(c.value)
        rows.append(row)
    return rows


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def same(cell, want):
    if isinstance(want, list):
        return isinstance(cell, list) and cell[0] == want[0] and cell[1] == want[1]
    if want is None:
        return cell is None or cell == ""
    if isinstance(want, (int, float)) and not isinstance(want, bool):
        try:
            value = float(cell)
        except (TypeError, ValueError):
            return False
        # A text cell of a value held in single precision reads back to it as a single.
        return value == want or (isinstance(cell, str) and single(want) == want and single(value) == want)
    return cell == want


def main():
    kind, path, expected = sys.argv[1], sys.argv[2], sys.argv[3]
    if kind == "text":
        delimiter = {"tab": "\t", "comma": ","}[sys.argv[4]]
        rows = read_text(path, delimiter, len(sys.argv) > 5 and sys.argv[5] == "quote")
    else:
        rows = {"xml": read_xml, "html": read_html, "xls": read_xls}[kind](path)
    with open(expected, encoding="utf-8") as f:
        want = json.load(f)
    wrong = []
    if len(rows) != len(want):
        wrong.append(f"{len(rows)} rows, {len(want)} expected")
    for r, (row, wanted) in enumerate(zip(rows, want)):
        # A sheet's row is as long as the sheet is wide.
        while kind == "xls" and len(row) > len(wanted) and row[-1] is None:
            row.pop()
        if len(row) != len(wanted) or not all(same(c, w) for c, w in zip(row, wanted)):
            wrong.append(f"row {r}: read {row!r}, expected {wanted!r}")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
