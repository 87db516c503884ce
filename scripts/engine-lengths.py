#!/usr/bin/env python3
"""Finds functions of the engine longer than a reader can follow.

The engine's longest calculations (a histogram's pattern, the normal
equations, a least-squares cycle) are written as named steps over one
workspace: the function reads as the list of its steps, each step a
function of its own. No function of engine/zudezez may run past LIMIT lines;
the few that did before are listed in LONGER with the lines they may keep,
and may only shrink.

A function's lines run from its name's to its body's closing brace, as the
parser reads them (checklib.functions_of); a lambda counts in the function
that holds it. Prints each function past its limit and exits 1 when there
is one, or when a function of LONGER is gone or within LIMIT (drop it from
the list). --self-test checks the count and the list.
"""
import checklib

FOLDER = "engine/zudezez"
LIMIT = 80
# Functions written long before the rule, and the lines each may keep.
LONGER = {
    "PseudoVoigtKernel": 331,
    "StructureFactorDerivatives": 192,
    "PearsonKernel": 158,
    "TPattern::UpdateStructureFactors": 157,
    "VAppendPrintf": 133,
    "ComputeRdf": 129,
    "SpreadPeak": 122,
    "TPattern::Prepare": 113,
    "GroupContributionsOf": 107,
    "MakeSpread": 103,
    "ComputeMap": 97,
    "CheckModelLimits": 93,
}


def lengths_of(texts):
    """(file, function, its line, its length) of every named function of the {path: text}."""
    return [(rel, f.name, f.line, f.last - f.line + 1)
            for rel, found in sorted(checklib.functions_of(texts, lambdas=False).items()) for f in found]


def scan(top):
    return lengths_of(checklib.read_tree(top, [FOLDER], (".cpp",)))


def offences(lengths, longer):
    found = []
    for path, name, line, count in lengths:
        limit = longer.get(name, LIMIT)
        if count > limit:
            found.append("%s:%d: %s is %d lines long (at most %d): write it as named steps" %
                         (path, line, name, count, limit))
    for name, limit in sorted(longer.items()):
        counts = [count for _, n, _, count in lengths if n == name]
        if not counts:
            found.append("%s: %s is listed as longer than %d lines but is gone: drop it from LONGER" %
                         (checklib.entry_of(__file__, name), name, LIMIT))
        elif max(counts) <= LIMIT:
            found.append("%s: %s is now %d lines: drop it from LONGER" %
                         (checklib.entry_of(__file__, name), name, max(counts)))
    return found


def self_test():
    text = [
        "namespace {", "", "// A helper.", "[[gnu::always_inline]] inline double Twice(double v) { return 2 * v; }",
        "", "}  // namespace", "", "int TPattern::CalculateHistogram(int k, const TDerivativePlan* plan,",
        "                                 TSumBound* bound) {", '  const char* help = R"(', "}", ')";'
    ] + ["  ++k;"] * 80 + ["  return k;", "}", "", "struct TSteps {", "  int Run(int k);", "};", "",
                          "[[gnu::target_clones(\"default\")]] int TSteps::Run(int k) {", "  return k;", "}"]
    lengths = lengths_of({"a.cpp": "\n".join(text)})
    names = [(name, count) for _, name, _, count in lengths]
    if names != [("Twice", 1), ("TPattern::CalculateHistogram", 87), ("TSteps::Run", 3)]:
        print("self-test: read %s" % names)
        return 1
    long = offences(lengths, {})
    allowed = offences(lengths, {"TPattern::CalculateHistogram": 87})
    stale = offences(lengths, {"TSteps::Run": 90})
    if len(long) != 1 or allowed or len(stale) != 2:
        print("self-test: long %s, allowed %s, stale %s" % (long, allowed, stale))
        return 1
    print("self-test passed")
    return 0


def check(top):
    lengths = scan(top)
    if not lengths:
        print("no function read under %s: the scan is broken" % FOLDER)
        return 2
    found = offences(lengths, LONGER)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    checklib.main(check, self_test)
