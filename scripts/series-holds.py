#!/usr/bin/env python3
"""Finds a window that keeps a chart's series or tool where it is not told of its end.

The chart editor frees the series and tools of any chart a window shows
(its Delete, a change of type). A window of the program (src/app) that keeps
one therefore keeps it in a TSeriesLink (chart/core/series_link.h), which
empties or follows the replacement when the series goes, or in a member of a
class that overrides Notification, where the window lets go of it itself.

Reports every pointer to a series or tool (a type named T...Series or
T...Tool) kept in a class member (in a header) or at the top level of a
source file, outside such a class. Prints each finding with its file and line
and exits 1 when there is one; 2 when the scan read no source at all.

  series-holds.py [TOP]        checks the tree
  series-holds.py --self-test  checks that the patterns find what they should
"""
import re

import checklib

WINDOWS = ["src/app"]

# A pointer to a series or a tool kept in a variable: "TChartSeries* Series1;",
# "TCursorTool* FCursor = nullptr;", "static TLineSeries* Shown;".
HELD = re.compile(r"^(\s*)(?:static\s+|inline\s+)*(?:const\s+)?(T\w*(?:Series|Tool))\s*\*\s*(\w+)\s*(?:=\s*[^;(]*)?;")
CLASS = re.compile(r"^\s*(?:class|struct)\s+(\w+)\b[^;]*$")
NOTIFIED = re.compile(r"\bvoid\s+Notification\s*\(\s*TComponent\s*\*")


def class_bodies(lines):
    """(name, first line, last line) of every class or struct, by brace depth (0-based lines of code)."""
    bodies, stack, depth = [], [], 0
    pending = None
    for n, line in enumerate(lines):
        m = CLASS.match(line)
        if m:
            pending = m.group(1)
        for ch in line:
            if ch == "{":
                depth += 1
                if pending:
                    stack.append((pending, n, depth))
                    pending = None
            elif ch == "}":
                if stack and stack[-1][2] == depth:
                    name, first, _ = stack.pop()
                    bodies.append((name, first, n))
                depth -= 1
        if ";" in line and pending and "{" not in line:
            pending = None
    return bodies


def findings(sources):
    found = []
    for rel, text in sorted(sources.items()):
        lines = checklib.code_of(text).split("\n")
        bodies = class_bodies(lines)
        for n, line in enumerate(lines):
            m = HELD.match(line)
            if not m:
                continue
            inside = [b for b in bodies if b[1] < n <= b[2]]
            if inside:
                name, first, last = min(inside, key=lambda b: b[2] - b[1])
                if any(NOTIFIED.search(code) for code in lines[first:last + 1]):
                    continue
                found.append(f"{rel}:{n + 1}: {name} keeps the {m.group(2)} {m.group(3)} and is not told when it "
                             "is freed: keep it in a TSeriesLink, or let go of it in the class's Notification")
            elif rel.endswith(".cpp") and m.group(1) == "":
                found.append(f"{rel}:{n + 1}: the {m.group(2)} {m.group(3)} is kept at the top level, where "
                             "nothing is told when it is freed: keep it in a TSeriesLink")
    return found


def check(top):
    sources = checklib.read_tree(top, WINDOWS)
    if not sources:
        print("series-holds: no source read under " + top)
        return 2
    found = findings(sources)
    for line in found:
        print(line)
    return 1 if found else 0


def self_test():
    cases = {
        "held.h": ("class TFormA : public TForm {\npublic:\n  TChartSeries* Series1;\n  TLineSeries* F = nullptr;\n};\n", 2),
        "linked.h": ("class TFormB : public TForm {\n  TSeriesLink<TChartSeries> Series1;\n"
                     "  void Draw(TChartSeries* Series);\n  TChartSeries* MakeCurve();\n};\n", 0),
        "notified.h": ("class TFormC : public TForm {\nprotected:\n"
                       "  void Notification(TComponent* AComponent, TOperation Operation) override;\n"
                       "  TChartSeries* Series1;\n  TCursorTool* Cursor = nullptr;\n};\n", 0),
        "nested.h": ("class TFormD : public TForm {\n  void Notification(TComponent* A, TOperation O) override;\n"
                     "  struct TRole {\n    TChartSeries* Series;\n  };\n};\n", 1),
        "top.cpp": ("static TChartSeries* Shown = nullptr;\nvoid F() {\n  TChartSeries* s = Shown;\n}\n"
                    "// TChartSeries* InAComment;\n", 1),
        "tool.h": ("struct THeld {\n  TGrafCustomTool* Tool;\n  TTBToolbar* Bar;\n  TTBToolWindow* W;\n};\n", 1),
    }
    failed = 0
    with checklib.planted({"src/app/" + name: text for name, (text, _) in cases.items()}) as top:
        result, said = checklib.quietly(check, top)
        for name, (_, expected) in cases.items():
            n = sum(1 for x in said.split("\n") if x.startswith("src/app/" + name + ":"))
            if n != expected:
                print(f"self-test: {name}: {n} findings, expected {expected}")
                failed += 1
        if result != 1:
            print(f"self-test: the check returned {result}, expected 1")
            failed += 1
    print("self-test " + ("failed" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    checklib.main(check, self_test)
