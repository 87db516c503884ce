#!/usr/bin/env python3
"""Finds drawing calls of the canvas that choose their own way.

Every drawing call of the canvas goes one of three ways: into the open path,
into the recording of a metafile canvas, or onto the device between
OnChanging and OnChange. TCanvasImpl::Route (and FigureOr, for calls made of
other calls) in src/platform/gfx/canvas_impl.h is the one place that
chooses: a call hands it its figure, its record and its drawing. A call that
reads PathOpen or Recorder itself, or fires Begin() or End() itself, has
written the choice again, and a metafile or a path sees it differently from
the screen.

Besides Route and FigureOr, only these may touch them: the path bracket
(BeginPath, EndPath, AbortPath, CloseFigure, InPath), the recorder itself
(Record), the bindings of a canvas to its target, Begin and End themselves,
SetDCBrushColor (a state a recording keeps as a plain brush) and, outside
any function, the home of the state (canvas_impl.h), which declares it.

Every function of the canvas's files (canvas.cpp and the canvas_*.cpp beside
it, one a section of the calls) that is the canvas's (TCanvas::...) or the
layer's (Gfx...) and hands a call to Route, FigureOr or PutImage is a row of
the table test tests/platform/gfx/test_canvas_routes.cpp ({"Name", ...}):
a call that goes the one way is checked to go it. Those whose parameters
are Qt's types (the tests see no Qt) are left out.

The functions are read by the parser (checklib.functions_of). Prints each place
and each call missing from the table and exits 1 when there is one; 2 when
Route was not found (the reader broke).

  canvas-routes.py [TOP]      check the tree (default: the folder above)
  canvas-routes.py --self-test
"""
import os
import re

import checklib

FOLDER = "src/platform/gfx"
HOME = FOLDER + "/canvas_impl.h"
# The canvas's own files: canvas.cpp and its sections (canvas_text.cpp ...).
CANVAS = re.compile(r"(?:^|/)canvas(?:_\w+)?\.cpp$")
TABLE = "tests/platform/gfx/test_canvas_routes.cpp"
ROUTES = re.compile(r"\b(?:Route|FigureOr|PutImage)\(")
TOKEN = re.compile(r"\b(?:PathOpen|Recorder)\b|\b(?:Begin|End)\(\)")
ALLOWED = {
    "TCanvasImpl::Route", "TCanvasImpl::FigureOr", "TCanvasImpl::Begin", "TCanvasImpl::End",
    "TCanvasImpl::Record", "TCanvas::BeginPath", "TCanvas::EndPath", "TCanvas::AbortPath",
    "TCanvas::CloseFigure", "TCanvas::InPath", "TCanvas::SetDCBrushColor", "GfxBindRaster", "GfxBindDevice",
    "GfxBindRecorder", "GfxBindCanvasToImage", "GfxUnbind",
}


QT = re.compile(r"\bQ[A-Z]\w*")


def functions_in(name, lines):
    """(text, code, [Function]) of one file: the parser's functions, lambdas aside."""
    text = "\n".join(lines)
    return text, checklib.code_of(text), checklib.functions_of({name: text}, lambdas=False)[name]


def routed(files):
    """(file, name, line) of the canvas's and the layer's functions that hand a call to the one way."""
    names, found = [], []
    for rel, lines in files:
        _, code, functions = functions_in(rel, lines)
        found += routed_in(rel, code, functions, names)
    return found


def routed_in(rel, code, functions, names):
    found = []
    for f in functions:
        signature = code[code.rfind("\n", 0, f.head) + 1:f.start]
        if not (f.name.startswith("TCanvas::") or f.name.startswith("Gfx")) or QT.search(signature):
            continue
        name = f.name.split("::")[-1]
        if ROUTES.search(code, f.start, f.end) and name not in names:
            names.append(name)
            found.append((rel, name, f.line))
    return found


def missing_rows(canvas_files, table_text):
    return [(rel, n, line) for rel, n, line in routed(canvas_files) if '{"%s",' % n not in table_text]


def offences(name, lines):
    """The places of one file that choose a call's way, and whether Route is defined there."""
    _, _, functions = functions_in(name, lines)
    found = []
    for number, code, line in checklib.numbered(lines):
        if not TOKEN.search(code):
            continue
        around = checklib.function_at(functions, number)
        # Outside any function, the state's home declares its members.
        where = around.name if around else None if name == HOME else "file scope"
        if where is not None and where not in ALLOWED:
            found.append((name, number, where, line.strip()))
    return found, any(f.name == "TCanvasImpl::Route" for f in functions)


def scan(top):
    results = [offences(rel, lines) for rel, lines in checklib.file_lines(top, [FOLDER])]
    return [f for found, _ in results for f in found], any(seen for _, seen in results)


def self_test():
    home = [
        "struct TCanvasImpl {", "  bool PathOpen = false;", "  TMetafileData* Recorder = nullptr;", "  void Begin();",
        "};", "template <class Figure, class Rec, class Draw>",
        "auto TCanvasImpl::Route(Figure&& figure, Rec&& record, Draw&& draw) {", "  if (PathOpen) return figure();",
        "  if (Recorder) return record();", "  Begin();", "  draw();", "  End();", "}"
    ]
    good = [
        "void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {",
        "  I.Route([&] { AddBoxFigure(I, bkRect, x1, y1, x2, y2, {}); },",
        "          [&] { I.Record(moRectangle, {x1, y1, x2, y2}); },  // not I.Begin() here", "          [&] {",
        "            DrawBox(I, bkRect, x1, y1, x2, y2, {});", "          });", "}",
        "bool TCanvas::InPath() const { return FImpl->PathOpen; }", "void GfxBindRecorder(TCanvas* canvas,",
        "                     TMetafileData* data) {", "  I.Recorder = data;", "}",
        'void Say() { Log("PathOpen"); }'
    ]
    bad = [
        "void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {", "  auto& I = *FImpl;",
        "  if (I.PathOpen) return AddBoxFigure(I, bkEllipse, x1, y1, x2, y2, {});",
        "  if (I.Recorder) return I.Record(moEllipse, {x1, y1, x2, y2});", "  I.Begin();",
        "  DrawBox(I, bkEllipse, x1, y1, x2, y2, {});", "  I.End();", "}", "namespace {",
        "void Blit(TCanvasImpl& I,", "          const QImage& image) {", "  if (!I.Recorder) I.Begin();", "}",
        "}  // namespace"
    ]
    # A section of the calls in a file of its own is read like canvas.cpp.
    missing = missing_rows([("canvas.cpp", good),
                            ("canvas_images.cpp", [
                                "void TCanvasImpl::PutImage(const QImage& src) {", "  Route(NoFigure, a, b);", "}",
                                "void GfxPaint(TCanvas* c) {", "  I.PutImage(image);", "}",
                                "void GfxPaintWithQt(TCanvas* c,", "    const std::function<void(QPainter&)>& p) {",
                                "  I.Route(NoFigure, a, b);", "}"
                            ])], '  {"Rectangle", [](TCanvas* c) {}},')
    if missing != [("canvas_images.cpp", "GfxPaint", 4)]:
        print("self-test: rows missing %s" % missing)
        return 1
    home_found, home_seen = offences(HOME, home)
    good_found, _ = offences("canvas.cpp", good)
    bad_found, bad_seen = offences("canvas.cpp", bad)
    names = sorted({w for _, _, w, _ in bad_found})
    if (home_found or not home_seen or good_found or bad_seen or [n for _, n, _, _ in bad_found] != [3, 4, 5, 7, 12] or
            names != ["Blit", "TCanvas::Ellipse"]):
        print("self-test: home %s (Route seen %s), good %s, bad %s" % (home_found, home_seen, good_found, bad_found))
        return 1
    # A member defined in the state's struct is a function like any other.
    inline, _ = offences(HOME, home[:4] + ["  void Sneak() { if (Recorder) Begin(); }"] + home[4:])
    if [(n, w) for _, n, w, _ in inline] != [(5, "TCanvasImpl::Sneak")]:
        print("self-test: a member defined in the struct gave %s" % inline)
        return 1
    print("self-test passed")
    return 0


def check(top):
    found, seen = scan(top)
    if not seen:
        print("TCanvasImpl::Route was not found in %s: the scan is broken" % FOLDER)
        return 2
    for name, number, where, line in found:
        print(checklib.finding(name, number, f"{where} chooses a drawing call's way itself ({line})",
                               "hand the call to TCanvasImpl::Route"))
    canvas = [(rel, lines) for rel, lines in checklib.file_lines(top, [FOLDER]) if CANVAS.search(rel)]
    missing = missing_rows(canvas, checklib.read(os.path.join(top, TABLE)))
    if not canvas:
        print("no canvas files in %s: the scan is broken" % FOLDER)
        return 2
    for rel, name, line in missing:
        print(checklib.finding(rel, line, f"{name} goes the canvas's one way but the table test has no row for it",
                               f'add {{"{name}", ...}} to {TABLE}'))
    return 1 if found or missing else 0


if __name__ == "__main__":
    checklib.main(check, self_test)
