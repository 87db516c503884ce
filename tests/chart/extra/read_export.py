#!/usr/bin/env python3
"""Reads a series data export as another program would and compares it with
the table the test expects.

    read_export.py FORMAT FILE EXPECTED.json [tab|comma [quote]]
    read_export.py --jobs JOBS.json

FORMAT is text, xml, html or xls. EXPECTED is a list of rows, each a list of
cells: a string (the cell's text), a number (the cell reads back as exactly
that number), null (an empty cell) or, in a worksheet, [format, number] (a
date or time cell: its number format and value). XML rows are one per point:
[series title, then name and value of each attribute in order]. JOBS is a
list of {"kind", "file", "expected", "delimiter", "quote"}, each read as
above (delimiter and quote the characters a delimited text uses; an empty
quote is the reader's own). Prints every difference (a job's prefixed with
its number) and exits 1 when there is one.

Every reader reads at its defaults, as a user who never heard of this
program would: csv with the delimiter (and the quote) the file uses, the
text in the system's encoding; XML as its declaration says; HTML in the
character set it declares, as a browser does; xlrd without an encoding of
our choosing (what it says while reading counts as a difference).
"""
import csv
import io
import html.parser
import json
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree


def read_text(path, delimiter, quote=""):
    # newline="" as the csv module asks, so that a line break inside quotes
    # stays in its field.
    with open(path, newline="") as f:
        if quote:
            rows = list(csv.reader(f, delimiter=delimiter, quotechar=quote))
        else:
            rows = list(csv.reader(f, delimiter=delimiter))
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

    said = io.StringIO()
    try:
        book = xlrd.open_workbook(path, logfile=said)
    except Exception as e:
        return [[f"xlrd cannot open the sheet: {type(e).__name__}: {e}"]]
    if said.getvalue():
        return [[f"xlrd says: {said.getvalue().strip()}"]]
    sheet = book.sheet_by_index(0)
    # A date cell's number format, which xlrd names only when asked to read
    # the formatting too.
    formats = None
    rows = []
    for r in range(sheet.nrows):
        row = []
        for x, c in enumerate(sheet.row(r)):
            if c.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append(None)
            elif c.ctype == xlrd.XL_CELL_DATE:
                if formats is None:
                    formats = xlrd.open_workbook(path, logfile=said, formatting_info=True)
                f = formats.sheet_by_index(0).cell(r, x)
                row.append([formats.format_map[formats.xf_list[f.xf_index].format_key].format_str, c.value])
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


def differences(kind, path, expected, delimiter="", quote=""):
    if kind == "text":
        rows = read_text(path, delimiter, quote)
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
    return wrong


def main():
    if sys.argv[1] == "--jobs":
        with open(sys.argv[2], encoding="utf-8") as f:
            jobs = json.load(f)
        wrong = []
        for n, job in enumerate(jobs):
            found = differences(job["kind"], job["file"], job["expected"], job.get("delimiter", ""),
                                job.get("quote", ""))
            wrong += [f"job {n}: {line}" for line in found]
    else:
        delimiter = {"tab": "\t", "comma": ","}[sys.argv[4]] if len(sys.argv) > 4 else ""
        wrong = differences(sys.argv[1], sys.argv[2], sys.argv[3], delimiter)
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
