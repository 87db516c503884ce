#!/usr/bin/env python3
"""Finds code of the chart data grid that maps a row to a point on its own.

A row of the data grid shows one point of each series, and an edit must land
on the point its row shows. A series sorts the points it is given by its X
list, so the grid row number is not the index of a point added for it: the
grid turns rows into points in one place (`DataRow`, `RowPoint`) and appends
the points a new row needs in one place (`AppendNullPoint`).

Reads every function of `TCustomChartGrid` (and of any class derived from it
in src/), and reports:
  - a row number turned into a point index (Row() - ..., ARow - ..., .Y - ...)
    anywhere but in DataRow;
  - a point added to a series anywhere but in AppendNullPoint.

  grid-rows.py [TOP]        checks the tree; exits 1 on a finding
  grid-rows.py --self-test  checks that the patterns find what they should
"""
import os
import re
import sys

BASE = "TCustomChartGrid"
MAPPING = {"DataRow"}
APPENDING = {"AppendNullPoint"}
ROW_ARITHMETIC = re.compile(r"(\bRow\(\)|\bARow\b|\.Y\b)\s*-(?!=)")
ADDS_POINT = re.compile(
    r"\b(AddBlankValue|AddBlankXY|AddXY|AddXYPoint|AddXYZ|AddPoint3D|AddSingleValue|AddY|AddX|AddNull\w*|AddArray|"
    r"AddCopiedPoint|AddGanttTask|AddValue|AddTempValue|InsertValueAt|InsertXYPoint)\s*\(")
DERIVED = re.compile(r"^class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+)")


def grid_classes(sources):
    """The base class and every class derived from it, through any depth."""
    parents = {}
    for text in sources.values():
        for line in text.splitlines():
            m = DERIVED.match(line)
            if m:
                parents[m.group(1)] = m.group(2)
    found = {BASE}
    grew = True
    while grew:
        grew = False
        for child, parent in parents.items():
            if parent in found and child not in found:
                found.add(child)
                grew = True
    return found


def functions(text, classes):
    """(class, function, first line number, body lines) of each member defined at the top level."""
    head = re.compile(r"^[^\s/#].*\b(" + "|".join(sorted(classes)) + r")::(~?\w+)\s*\(")
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        m = head.match(lines[i])
        if not m:
            i += 1
            continue
        start = i
        # A one-line body ends on its own line; otherwise at the closing brace in the first column.
        if lines[i].rstrip().endswith("}") and lines[i].count("{") == lines[i].count("}"):
            end = i
        else:
            end = i + 1
            while end < len(lines) and not lines[end].startswith("}"):
                end += 1
        yield m.group(1), m.group(2), start + 1, lines[start:end + 1]
        i = end + 1


def findings(sources):
    out = []
    classes = grid_classes(sources)
    for path, text in sorted(sources.items()):
        for cls, name, first, body in functions(text, classes):
            for k, line in enumerate(body):
                code = line.split("//")[0]
                where = f"{path}:{first + k}: {cls}::{name}"
                if name not in MAPPING and ROW_ARITHMETIC.search(code):
                    out.append(f"{where} turns a row into a point itself (use RowPoint): {line.strip()}")
                if name not in APPENDING and ADDS_POINT.search(code):
                    out.append(f"{where} adds a point itself (use RowPoint or AppendNullPoint): {line.strip()}")
    return out


def read_tree(top):
    sources = {}
    for folder, _, files in os.walk(os.path.join(top, "src")):
        for name in files:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    sources[os.path.relpath(path, top)] = f.read()
    return sources


def self_test():
    sources = {
        "grid.h": "class TCustomChartGrid : public TCustomGrid {\n};\nclass TMyGrid : public TCustomChartGrid {\n};\n",
        "grid.cpp": "\n".join([
            "int TCustomChartGrid::DataRow(int ARow) const { return ARow - 2; }",
            "int TCustomChartGrid::AppendNullPoint(TChartSeries* s) {",
            "  return s->AddBlankXY(1, 0);",
            "}",
            "void TCustomChartGrid::SetCurrentColor(TColor c) {",
            "  s->SetPointColor(Row() - HeaderRows(), c);",
            "}",
            "void TMyGrid::Edit(int ARow) {",
            "  while (s->Count() <= ARow - 2) s->AddBlankValue();",
            "  const TGridCoord cell = MouseCoord(X, Y);",
            "  n -= 1;",
            "}",
        ]),
    }
    got = findings(sources)
    expected = [("SetCurrentColor", "a row into"), ("Edit", "a row into"), ("Edit", "adds a point")]
    ok = len(got) == len(expected) and all(
        any(f"::{name}" in g and what in g for g in got) for name, what in expected)
    for g in got:
        print(g)
    print("self-test", "passed" if ok else "FAILED")
    return 0 if ok else 1


def main():
    if "--self-test" in sys.argv[1:]:
        return self_test()
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    top = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    sources = read_tree(top)
    classes = grid_classes(sources)
    count = sum(1 for text in sources.values() for _ in functions(text, classes))
    if count == 0:
        print(f"no function of {BASE} found: the pattern broke")
        return 2
    found = findings(sources)
    for f in found:
        print(f)
    print(f"{count} functions of {', '.join(sorted(classes))} read, {len(found)} findings")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
