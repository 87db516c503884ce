#!/usr/bin/env python3
"""Finds model numbers made from anything but a literal.

A histogram, phase, atom or scattering entry number (THistogramNo, TPhaseNo,
TAtomNo, TEntryNo in src/model/modelnumbers.h) comes from one of the
model's ranges (HistogramNumbers, PhaseNumbers, AtomNumbers, the scattering
list's Numbers, NumbersUpTo), from Of for a number a file, a macro or the
user gave, from OfIndex for a position in a 0-based list, from Next or
Previous, or is written as a literal (THistogramNo(1)). An int counter
wrapped at the call (THistogramNo(h)) is the mix-up the types exist to stop:
a phase loop's counter wrapped as a histogram number compiles.

Looks in src, engine, app, tests and bench for T(x), T{x}, T name(x),
T name{x} and static_cast<T>(x) with x not a plain number. The few places
that hold such numbers as ints by design are listed in EXCEPTIONS with their
reason; one that no longer matches fails too. Prints each and exits 1 when
there is one.

  model-numbers.py [TOP]      check the tree (default: the folder above)
  model-numbers.py --self-test
"""
import os
import re

import checklib

FOLDERS = ["src", "engine", "app", "tests", "bench"]
HOME = "src/model/modelnumbers.h"
TYPES = r"(?:THistogramNo|TPhaseNo|TAtomNo|TEntryNo)"
# T(x) and T{x}, T name(x) and T name{x}, static_cast<T>(x); not T::Of(x).
MADE = re.compile(r"(?:\bstatic_cast\s*<\s*" + TYPES + r"\s*>\s*|(?<![\w:])" + TYPES +
                  r"\s*(?:[A-Za-z_]\w*\s*)?)([({])")
# The parameters of a function declared to return a number (THistogramNo HistogramNo(int h)).
PARAMETER = re.compile(r"\s*(?:const\s+)?(?:int|" + TYPES + r")\s+\w+\s*")
LITERAL = re.compile(r"\s*\d+\s*")
# (file, what it makes, why): each reviewed.
EXCEPTIONS = [
    ("src/model/rietclass.h", "THistogramNo(FHistogram)",
     "a parameter address keeps its numbers packed as ints (hashed, ordered, 0 for none) and gives them back typed"),
    ("src/model/rietclass.h", "TPhaseNo(FPhase)", "as above"),
    ("src/model/rietclass.h", "TAtomNo(FAtom)", "as above"),
    ("src/model/rietclass.h", "TEntryNo(FType)", "as above"),
    ("engine/zudezez/core/pattern.h", "THistogramNo(h)",
     "the pattern counts its histograms in int (its arrays, and 0 for all in Calculate and its kin); "
     "HistogramNo is the one place its number meets the model's"),
]


def argument(code, start):
    """The text between the bracket at start and its partner, and where it ends."""
    close = {"(": ")", "{": "}"}[code[start]]
    depth, i = 0, start
    while i < len(code):
        if code[i] in "({[":
            depth += 1
        elif code[i] in ")}]":
            depth -= 1
            if depth == 0:
                return code[start + 1:i], i + 1
        i += 1
    return code[start + 1:], len(code)


def made(name, text):
    """(name, line, what) of every number made from other than a literal."""
    code = checklib.code_of(text)
    found = []
    for m in MADE.finditer(code):
        inner, end = argument(code, m.start(1))
        if LITERAL.fullmatch(inner):
            continue
        # A function declared to return a number, or empty braces.
        if PARAMETER.fullmatch(inner) or m.group(1) == "{" and not inner.strip():
            continue
        line = checklib.line_of(code, m.start())
        found.append((name, line, " ".join(text[m.start():end].split())))
    return found


def judged(found, exceptions):
    """The offences not excused, and the exceptions that excuse nothing."""
    used = set()
    left = []
    for name, line, what in found:
        excuse = [i for i, (f, w, _) in enumerate(exceptions) if f == name and w == what]
        if excuse:
            used.update(excuse)
        else:
            left.append((name, line, what))
    stale = [e for i, e in enumerate(exceptions) if i not in used]
    return left, stale


def scan(top):
    found = []
    for name, path in checklib.sources(top, FOLDERS):
        if name != HOME:
            found += made(name, checklib.read(path))
    return found


def self_test():
    lines = [
        "for (int h = 1; h <= m.HistogramCount(); ++h) m.Histogram(THistogramNo(h));",  # 1 a counter wrapped
        "const TPhase& p = *m.Phase(TPhaseNo{p});",  # 2 braces
        "x = static_cast<TAtomNo>(a);",  # 3 a cast
        "TEntryNo e(n + 1);",  # 4 a declaration
        "TAtomNo last{count};",  # 5 a declaration in braces
        "return p > n ? TPhaseNo(p.Value() - 1) : p;",  # 6 arithmetic
        "m.Histogram(THistogramNo(1));",  # 7 a literal
        "const THistogramNo first(1);",  # 8
        "m.Phase(TPhaseNo::Of(n));",  # 9 from outside
        "m.Phase(TPhaseNo::OfIndex(i));",  # 10 a list's position
        "for (const TAtomNo a : NumbersUpTo<TAtomNo>(n)) f(a.Next());",  # 11 a range
        "// THistogramNo(h) in a comment",  # 12
        'Say("TPhaseNo(p)");',  # 13 a text
        "void Delete(TEntryNo n);",  # 14 a declaration taking one
        "m.Histogram( THistogramNo ( 2 ) );",  # 15
        "SampleParam(THistogramNo(h), TPhaseNo(p), spU);",  # 16 two at once
        "auto x = MyTPhaseNo(p);",  # 17 another name
        "f(THistogramNo(k), TAtomNo(2));",  # 18
        "const TPhaseNo p = TPhaseNo(FModel.PhaseCount());",  # 19 a count taken for a number
        "THistogramNo HistogramNo(int h) const { return THistogramNo(h); }",  # 20 declared, then made
    ]
    found = made("src/x.cpp", "\n".join(lines))
    lines_found = [n for _, n, _ in found]
    if lines_found != [1, 2, 3, 4, 5, 6, 16, 16, 18, 19, 20]:
        print("self-test: found lines %s" % lines_found)
        return 1
    exceptions = [("src/x.cpp", "TPhaseNo{p}", "a reason"), ("src/x.cpp", "TAtomNo(gone)", "no longer there"),
                  ("src/y.cpp", "THistogramNo(h)", "another file")]
    left, stale = judged(found, exceptions)
    if [n for _, n, _ in left] != [1, 3, 4, 5, 6, 16, 16, 18, 19, 20] or stale != exceptions[1:]:
        print("self-test: left %s, stale %s" % ([n for _, n, _ in left], stale))
        return 1
    # The tree: the numbers' own header may make them as it likes, other folders are not read.
    tree = {HOME: "return THistogramNo(h);", "tests/t.cpp": "m.Phase(TPhaseNo(p));", "docs/d.cpp": "TAtomNo(a);",
            "engine/zudezez/core/pattern.h": "return THistogramNo(h);"}
    with checklib.planted(tree) as top:
        result, said = checklib.quietly(check, top)
    named = [line.split(":")[0] for line in said.splitlines()]
    if result != 1 or named != ["tests/t.cpp"] + ["src/model/rietclass.h"] * 4:
        print("self-test: the tree gave %d and said %r" % (result, said))
        return 1
    print("self-test passed")
    return 0


def check(top):
    if not os.path.isfile(os.path.join(top, HOME)):
        print("no %s under %s" % (HOME, top))
        return 2
    left, stale = judged(scan(top), EXCEPTIONS)
    for name, line, what in left:
        print("%s:%d: a model number made from a counter or a sum, %s (take it from the model's range, Of, OfIndex, "
              "Next or Previous)" % (name, line, what))
    for name, what, _ in stale:
        print("%s: the exception for %s excuses nothing any more: take it off the list" % (name, what))
    return 1 if left or stale else 0


if __name__ == "__main__":
    checklib.main(check, self_test)
