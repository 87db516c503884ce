#!/usr/bin/env python3
"""Finds places in the engine that give a peak its width or mixing.

A peak's FWHM (H) and mixing (Mix, the pseudo-Voigt's eta or the Pearson
exponent) are made from the model's terms in one place, ShapeOf in
engine/zudezez/core/peaks.cpp, which holds them at their bounds (the least
width, the mixing within 0 .. 1 or the Pearson exponent's range, the
Gaussian width at that of a variance of 0) and marks the peak as held: a
refinement keeps its steps inside those bounds only because every peak
passes there. Elsewhere a peak's H and Mix may only be copied from another
peak's (a value of a dual, a public peak, a kernel's spread), and the
Gaussian variance of the width terms (GaussianSquareOf) is made only in
WidthTermsOf, whose every result goes to ShapeOf.

The functions are read by the parser (checklib.functions_of). Prints each
place that sets them otherwise and exits 1 when there is one; 2 when
ShapeOf was not found (the reader broke). --self-test checks the check.
"""
import re

import checklib

FOLDER = "engine/zudezez"
HOME = FOLDER + "/core/peaks.cpp"
SET = re.compile(r"\b\w+(?:\.\w+)*\.(H|Mix)\s*=(?!=)\s*(.*)$")
# A copy of another peak's value: q.H, d.H.V, p.Mix.
COPY = re.compile(r"^\w+(?:\.\w+)*\.(H|Mix)(?:\.V)?\s*;")
SHAPE_OF = "ShapeOf"
VARIANCE = re.compile(r"\bGaussianSquareOf\s*\(")
VARIANCE_HOME = "WidthTermsOf"


def functions_in(name, lines):
    """(name, first line, last line) of each function of the file, lambdas aside."""
    found = checklib.functions_of({name: "\n".join(lines)}, lambdas=False)[name]
    return [(f.name, f.line, f.last) for f in found]


def offences(name, lines):
    """The lines of one file that set a peak's H or Mix other than by a copy."""
    found = []
    shape = [(first, last) for fn, first, last in functions_in(name, lines) if fn == SHAPE_OF] if name == HOME else []
    for number, code, line in checklib.numbered(lines):
        match = SET.search(code)
        if not match or any(first <= number <= last for first, last in shape) or COPY.match(match.group(2).strip()):
            continue
        found.append((name, number, line.strip()))
    return found, bool(shape)


def variances(name, lines):
    """The lines of one file that make the Gaussian variance outside WidthTermsOf."""
    spans = None
    found = []
    for number, code, line in checklib.numbered(lines):
        if not VARIANCE.search(code):
            continue
        spans = functions_in(name, lines) if spans is None else spans
        owner = [fn for fn, first, last in spans if first <= number <= last]
        if owner and owner[-1] == VARIANCE_HOME:
            continue
        found.append((name, number, line.strip()))
    return found


def scan(top):
    files = list(checklib.file_lines(top, [FOLDER]))
    results = [offences(rel, lines) for rel, lines in files]
    found = [f for found, _ in results for f in found]
    found += [("variance",) + f for rel, lines in files for f in variances(rel, lines)]
    return found, any(seen for _, seen in results)


def self_test():
    # A lone brace in a raw string does not end ShapeOf.
    good = ["template <class T>", "void ShapeOf(const TPeakContext& c) {", "  peak.H = widthOf(g);", '  Note(R"(', "}",
            ')");', "  peak.Mix = lorentz;", "}", "TPeakOf<double> ValuesOf() {", "  p.H = d.H.V;",
            "  p.Mix = d.Mix.V;",
            "  shape.H = q.H;", "  if (a.H == b.H) return;", "}"]
    bad = ["void Widen(TPeakOf<double>& peak) {", "  peak.H = 2 * peak.H;", "  peak.Mix = 1.2;  // past 1", "}"]
    home, _ = offences(HOME, good)
    other, _ = offences(FOLDER + "/core/pattern.cpp", good[8:] + bad)
    moved, _ = offences(FOLDER + "/core/pattern.cpp", good[:8])
    if home or [n for _, n, _ in other] != [8, 9] or len(moved) != 2:
        print("self-test: home %s, elsewhere %s, moved %s" % (home, other, moved))
        return 1
    terms = ["template <class T>", "void WidthTermsOf(const T& t, T& g2) {",
             "  g2 = GaussianSquareOf(TWidthModel::Angle, u, v, w, t);", "}"]
    widths = ["double GaussianWidth(double t) {", "  return std::sqrt(GaussianSquareOf(m, u, v, w, t));", "}",
              "// GaussianSquareOf(...) in a comment is no call", "double Other() {", '  Say("GaussianSquareOf(");',
              "}"]
    if variances(HOME, terms) or [n for _, n, _ in variances(HOME, widths)] != [2]:
        print("self-test: variances %s, %s" % (variances(HOME, terms), variances(HOME, widths)))
        return 1
    print("self-test passed")
    return 0


def check(top):
    found, seen = scan(top)
    if not seen:
        print("ShapeOf was not found in %s: the scan is broken" % HOME)
        return 2
    for place in found:
        if place[0] == "variance":
            print("%s:%d: the Gaussian variance made outside %s (make it with GaussianSquareOf there, where it is "
                  "held at its bound): %s" % (place[1], place[2], VARIANCE_HOME, place[3]))
        else:
            print("%s:%d: a peak's width or mixing set outside ShapeOf (make it there, where it is held at its bounds, "
                  "or copy another peak's): %s" % place)
    return 1 if found else 0


if __name__ == "__main__":
    checklib.main(check, self_test)
