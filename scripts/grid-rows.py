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
import re

import checklib

BASE = "TCustomChartGrid"
MAPPING = {"DataRow"}
APPENDING = {"AppendNullPoint"}
ROW_ARITHMETIC = re.compile(r"(\bRow\(\)|\bARow\b|\.Y\b)\s*-(?!=)")
ADDS_POINT = re.compile(
    r"\b(AddBlankValue|AddBlankXY|AddXY|AddXYPoint|AddXYZ|AddPoint3D|AddSingleValue|AddY|AddX|AddNull\w*|AddArray|"
    r"AddCopiedPoint|AddGanttTask|AddValue|AddTempValue|InsertValueAt|InsertXYPoint)\s*\(")


def grid_classes(sources):
    """The base class and every class derived from it, through any depth."""
    return set(checklib.derived(checklib.classes(sources), [BASE]))


def functions(path, text, classes):
    """(class, function, first line number, its lines, their code) of each member the file defines."""
    # A file that names none of the classes defines none of their members.
    if not re.search(r"\b(?:" + "|".join(sorted(classes)) + r")\b", text):
        return
    lines = text.split("\n")
    code = [line for _, line in checklib.code_lines(text)]
    for f in checklib.functions_of({path: text}, lambdas=False)[path]:
        parts = f.name.split("::")
        if len(parts) >= 2 and parts[-2] in classes:
            yield parts[-2], parts[-1], f.line, lines[f.line - 1:f.last], code[f.line - 1:f.last]


def findings(sources):
    out = []
    classes = grid_classes(sources)
    for path, text in sorted(sources.items()):
        for cls, name, first, body, code in functions(path, text, classes):
            for k, line in enumerate(body):
                where = f"{path}:{first + k}: {cls}::{name}"
                if name not in MAPPING and ROW_ARITHMETIC.search(code[k]):
                    out.append(f"{where} turns a row into a point itself (use RowPoint): {line.strip()}")
                if name not in APPENDING and ADDS_POINT.search(code[k]):
                    out.append(f"{where} adds a point itself (use RowPoint or AppendNullPoint): {line.strip()}")
    return out


def self_test():
    sources = {
        # A member defined in its class, and one with a lone brace in a raw string before what it does.
        "grid.h": "class TCustomChartGrid : public TCustomGrid {\n};\nclass TMyGrid : public TCustomChartGrid {\n"
                  "  void Fill() { Series->AddY(1); }\n};\n",
        "grid.cpp": "\n".join([
            "int TCustomChartGrid::DataRow(int ARow) const { return ARow - 2; }",
            "int TCustomChartGrid::AppendNullPoint(TChartSeries* s) {",
            "  return s->AddBlankXY(1, 0);",
            "}",
            "void TCustomChartGrid::SetCurrentColor(TColor c) {",
            "  s->SetPointColor(Row() - HeaderRows(), c);",
            "}",
            "TMyGrid::TMyGrid(TComponent* AOwner) : TCustomChartGrid(AOwner) {",
            "  Series->AddXY(0, 0);",
            "}",
            "void TMyGrid::Edit(int ARow) {",
            '  Say(R"(',
            "}",
            ')");',
            "  while (s->Count() <= ARow - 2) s->AddBlankValue();",
            "  const TGridCoord cell = MouseCoord(X, Y);",
            "  n -= 1;",
            "}",
        ]),
    }
    got = findings(sources)
    expected = [("SetCurrentColor", "a row into"), ("TMyGrid", "adds a point"), ("Edit", "a row into"),
                ("Edit", "adds a point"), ("Fill", "adds a point")]
    ok = len(got) == len(expected) and all(
        any(f"::{name}" in g and what in g for g in got) for name, what in expected)
    for g in got:
        print(g)
    print("self-test", "passed" if ok else "FAILED")
    return 0 if ok else 1


def check(top):
    sources = checklib.read_tree(top, ["src"])
    classes = grid_classes(sources)
    count = sum(1 for path, text in sources.items() for _ in functions(path, text, classes))
    if count == 0:
        print(f"no function of {BASE} found: the pattern broke")
        return 2
    found = findings(sources)
    for f in found:
        print(f)
    print(f"{count} functions of {', '.join(sorted(classes))} read, {len(found)} findings")
    return 1 if found else 0


if __name__ == "__main__":
    checklib.main(check, self_test)
