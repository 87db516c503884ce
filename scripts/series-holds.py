#!/usr/bin/env python3
"""Finds a window or object that keeps a chart element where it is not told of its end.

The chart editor frees the series, tools, functions and custom axes of any
chart a window shows (its Delete, a change of type or of function). Code
outside the chart library (the program, app/, and the other libraries) that
keeps one therefore keeps it in a TSeriesLink (chart/core/series_link.h),
which empties or follows the replacement when the series goes, or in a member
of a class that overrides Notification, where it lets go of it itself.

The elements are the chart library's classes derived from ROOTS (found by the
parser, at any depth: every series, tool, function, axis, title, legend and
wall). Reports every pointer to one (a container of them too) kept in a class
member (a class local to a function too) outside such a class, at namespace
scope or in a static variable of a function; SCOPED lists the classes that
keep one for a single call, with the reason. The parser reads the variables
(checklib.variables_of). Prints each finding with its file and line and exits
1 when there is one; 2 when the scan read no source at all.

  series-holds.py [TOP]        checks the tree
  series-holds.py --self-test  checks that the patterns find what they should
"""
import re

import checklib

# The chart library, whose element classes these are, and the code outside it.
CHART = "src/chart"
HOLDERS = ["src", "app"]
# The chart's elements: these and every class of the chart library derived from one.
ROOTS = ["TCustomChartElement", "TGrafFunction", "TChartAxis", "TGrafCustomShape"]
# The member a class overrides to be told of a component's end.
NOTIFIED = "Notification"
# (file, class) that may keep one unlinked, and why nothing frees it meanwhile.
SCOPED = [
    ("src/app/refine/patternplot.cpp", "TBulkAdd",
     "a guard on the stack of the one call that adds the points, which frees no series"),
]


def elements(chart):
    """The names of the chart's element classes in the {path: text} of the chart library."""
    return sorted(checklib.derived(checklib.classes(chart), ROOTS))


def findings(sources, names):
    """The variables of the sources that keep a pointer to one of the
    elements named where nothing tells them it is freed: a member of a class
    (a local one too) that does not override Notification, a variable at
    namespace scope or a static one in a function."""
    # An element, and a pointer to one in a variable's type: "TChartSeries *",
    # "std :: vector < TLineSeries * >".
    KEPT = re.compile(r"\b(?:" + "|".join(names) + r")\b")
    POINTER = re.compile(r"\b(" + "|".join(names) + r") (?:const )?\*")
    found, scoped = [], set()
    read = checklib.variables_of({rel: text for rel, text in sources.items() if KEPT.search(text)}, KEPT)
    for rel, variables in sorted(read.items()):
        for v in variables:
            m = POINTER.search(v.type)
            if not m:
                continue
            if v.owner:
                name = v.owner.name
                if NOTIFIED in v.owner.functions:
                    continue
                if (rel, name) in [e[:2] for e in SCOPED]:
                    scoped.add((rel, name))
                    continue
                found.append(checklib.finding(rel, v.line, f"{name} keeps the {m.group(1)} {v.name} and is not "
                                              "told when it is freed", "keep it in a TSeriesLink, or let go of it "
                                              "in the class's Notification"))
            elif v.static:
                found.append(checklib.finding(rel, v.line, f"the {m.group(1)} {v.name} is kept "
                                              f"{'in a static variable' if v.local else 'at the top level'}, where "
                                              "nothing is told when it is freed", "keep it in a TSeriesLink"))
    for rel, name, _ in SCOPED:
        if (rel, name) not in scoped:
            found.append(checklib.finding(*checklib.entry_of(__file__, rel, name).rsplit(":", 1),
                                          f"{name} of {rel} keeps no series or tool any more",
                                          "drop it from SCOPED"))
    return found


def check(top):
    tree = checklib.read_tree(top, HOLDERS)
    chart = {rel: text for rel, text in tree.items() if rel.startswith(CHART + "/")}
    sources = {rel: text for rel, text in tree.items() if not rel.startswith(CHART + "/")}
    names = elements(chart)
    if not sources or not names:
        print("series-holds: no source or no chart element read under " + top)
        return 2
    found = findings(sources, names)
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
        # Members a line-by-line reading missed: braced, two in one statement, in a container.
        "shapes.h": ("class TFormE : public TForm {\n  TLineSeries* FA{nullptr};\n  TLineSeries *FB, *FC;\n"
                     "  std::vector<TChartSeries*> FAll;\n  std::map<int, TSeriesLink<TChartSeries>> FLinks;\n};\n",
                     4),
        # Told by a class nested in it is not told itself; a local class may be told.
        "inner.h": ("class TFormG : public TForm {\n  TChartSeries* Shown;\n  struct TWatch : public TComponent {\n"
                    "    void Notification(TComponent* A, TOperation O) override;\n  };\n};\n"
                    "void G() {\n  struct TLocal : TComponent {\n    TChartSeries* S;\n"
                    "    void Notification(TComponent* A, TOperation O) override { S = nullptr; }\n  };\n}\n", 1),
        # A class of a function's own, and a static of one, keep it past the call.
        "local.cpp": ("void TFormF::Show() {\n  struct TRow {\n    TChartSeries* Series;\n  };\n"
                      "  static TPointSeries* Last = nullptr;\n  TChartSeries* s = Last;\n}\n", 2),
    }
    # Elsewhere than the program's windows, and elements other than series and tools.
    others = {
        "src/toolbar/axis.h": ("class THeldAxis {\n  TChartAxis* Axis;\n  TChartTitle* Title;\n};\n", 2),
        "app/function.cpp": ("static TAverageFunction* Last = nullptr;\n", 1),
        "src/chart/core/inside.h": ("class TChartOwn {\n  TChartSeries* Series;\n};\n", 0),
    }
    chart = ("class TCustomChartElement : public TComponent {};\n"
             "class TCustomChartSeries : public TCustomChartElement {};\n"
             "class TChartSeries : public TCustomChartSeries {};\n"
             "class TCustomSeries : public TChartSeries {};\nclass TLineSeries : public TCustomSeries {};\n"
             "class TPointSeries : public TCustomSeries {};\n"
             "class TGrafCustomTool : public TCustomChartElement {};\n"
             "class TCursorTool : public TGrafCustomTool {};\n"
             "class TGrafFunction : public TComponent {};\nclass TAverageFunction : public TGrafFunction {};\n"
             "class TChartAxis : public TCollectionItem {};\nclass TGrafCustomShape : public TPersistent {};\n"
             "class TChartTitle : public TGrafCustomShape {};\n")
    planted = {"src/app/" + name: text for name, (text, _) in cases.items()}
    planted.update({name: text for name, (text, _) in others.items()})
    planted["src/chart/core/elements.h"] = chart
    cases = {"src/app/" + name: case for name, case in cases.items()}
    cases.update(others)
    failed = 0
    with checklib.planted(planted) as top:
        result, said = checklib.quietly(check, top)
        for name, (_, expected) in cases.items():
            n = sum(1 for x in said.split("\n") if x.startswith(name + ":"))
            if n != expected:
                print(f"self-test: {name}: {n} findings, expected {expected}")
                failed += 1
        # The tree holds no TBulkAdd: its entry is stale, told at its line here.
        if not any(x.startswith("scripts/series-holds.py:") and x.endswith("drop it from SCOPED")
                   for x in said.split("\n")):
            print(f"self-test: no stale entry of SCOPED in {said!r}")
            failed += 1
        if result != 1:
            print(f"self-test: the check returned {result}, expected 1")
            failed += 1
    print("self-test " + ("failed" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    checklib.main(check, self_test)
