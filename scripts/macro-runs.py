#!/usr/bin/env python3
"""Finds host functions of the macro language that reach the engine binding past its accessors.

A script reads what a run gave (values, fits, the pattern, the updated
model) only from a run of the model open now: after OPENRIETVELD, File > New
or Close the binding still holds the run of the model before. The host
functions therefore reach the program-wide binding `Refinement` only through
`RunOfOpenModel` (the run, nothing when it is another model's) and
`BindingToSetUp` (the binding a start sets up).

Every file of src/ and app/ (the interpreter's own folder aside) that names
the interpreter's argument list (`TSBCodeList`), which its host functions (a
function or lambda) take, is read; this reports:
  - `Refinement` named outside those two functions;
  - a file of host functions that names `Refinement` without RunOfOpenModel,
    or a RunOfOpenModel that does not ask the binding whose model its run is
    of (RunIsOf).

  macro-runs.py [TOP]        checks the tree; exits 1 on a finding
  macro-runs.py --self-test  checks that the patterns find what they should
"""
import re

import checklib

FOLDERS = ("src", "app")
INTERPRETER = "src/basic/"
# A file of host functions names the argument list, however its parameter spells it.
HOST_FUNCTION = re.compile(r"\bTSBCodeList\b")
BINDING = re.compile(r"(?<![\w.>])(?:::)?\bRefinement\b")
ACCESSORS = {"RunOfOpenModel", "BindingToSetUp"}
RUN = "RunOfOpenModel"


def findings(sources):
    """(findings, the number of files of host functions read)."""
    out, files = [], 0
    for path, text in sorted(sources.items()):
        if path.startswith(INTERPRETER):
            continue
        code = checklib.code_of(text)
        if not HOST_FUNCTION.search(code):
            continue
        files += 1
        lines, code_lines = text.split("\n"), code.split("\n")
        functions = checklib.functions_of({path: text})[path]
        named = None
        for number, line in enumerate(code_lines, 1):
            if not BINDING.search(line):
                continue
            named = named or number
            # A lambda is its function's.
            around = checklib.function_at(functions, number)
            name = around.name.split("::")[-1] if around else None
            if name not in ACCESSORS:
                where = name or "the file's top level"
                out.append(checklib.finding(path, number, f"{where} names the engine binding itself "
                                            f"({lines[number - 1].strip()})",
                                            "reach it through RunOfOpenModel or BindingToSetUp"))
        run = [f for f in functions if f.name.split("::")[-1] == RUN and f.kind != "lambda"]
        if named and not run:
            out.append(checklib.finding(path, named, f"its host functions name the engine binding, but it has no "
                                        f"{RUN}", f"define {RUN} in the file (it asks RunIsOf) and reach the run "
                                        "through it"))
        elif run and not any("RunIsOf(" in code[f.start:f.end] for f in run):
            out.append(checklib.finding(path, run[0].line, f"{RUN} does not ask whose model the run is of",
                                        "hand the run out only when ::Refinement->RunIsOf(Model)"))
    return out, files


def self_test():
    good = "\n".join([
        "TRefine* RunOfOpenModel() { return ::Refinement && ::Refinement->RunIsOf(Model) ? ::Refinement : nullptr; }",
        "TRefine* BindingToSetUp(bool make) {",
        "  if (!::Refinement && make) ::Refinement = new TRefine();",
        "  return ::Refinement;",
        "}",
        "void MacroGetFit(TSBCodeList& l, TSBResultCell& r) {",
        "  TRefine* run = RunOfOpenModel();",
        "  // Refinement is not named in a comment, nor in \"Refinement\" or x->Refinement or y.Refinement",
        "  Say(\"Refinement\", x->Refinement, y.Refinement);",
        "}",
    ])
    cases = [
        ("the accessors alone", {"src/app/text/macro.cpp": good}, []),
        ("a host function reading the binding", {"src/app/text/macro.cpp": good + "\n" + "\n".join([
            "void MacroGetParameter(TSBCodeList& l, TSBResultCell& r) {",
            "  SetResultSingle(Refinement ? Refinement->GetParameterValue(a) : 0.0f, r);",
            "}"])}, ["MacroGetParameter names"]),
        ("a helper of one", {"src/app/text/macro.cpp": good + "\n" + "\n".join([
            "int Histograms() {",
            "  return ::Refinement->Model->HistogramCount();",
            "}"])}, ["Histograms names"]),
        ("a lambda in another file", {"src/app/main/script.cpp": "\n".join([
            "void Register(TSBasic& b) {",
            "  b.AddFunction(\"GETFIT\", [](TSBCodeList& l, TSBResultCell& r) { r = Refinement->GetChi2(1); });",
            "}"])}, ["Register names", "has no RunOfOpenModel"]),
        ("an accessor that does not ask", {"src/app/text/macro.cpp": "\n".join([
            "TRefine* RunOfOpenModel() { return ::Refinement; }",
            "void MacroGetFit(TSBCodeList& l, TSBResultCell& r) {}"])}, ["does not ask"]),
        # Not formatted: a lone brace did not close the accessor, which took in what follows.
        ("an accessor on lines of its own", {"src/app/text/macro.cpp": "\n".join([
            "TRefine* RunOfOpenModel()",
            "{",
            "  return ::Refinement && ::Refinement->RunIsOf(Model) ? ::Refinement : nullptr; }",
            "void MacroRun(TSBCodeList& l, TSBResultCell& r) { Refinement->RunCycle(); }"])}, ["MacroRun names"]),
        ("a host function whose list is const after its type", {"src/app/text/macro.cpp": "\n".join([
            "void MacroCycles(TSBCodeList const& l, TSBResultCell& r) {",
            "  r = Refinement->Cycles();",
            "}"])}, ["MacroCycles names", "has no RunOfOpenModel"]),
        ("a file without host functions", {"src/app/refine/window.cpp": "void F() { Refinement->RunCycle(); }"}, []),
        ("the interpreter's own", {"src/basic/builtins.cpp": "void F(TSBCodeList& l) { Refinement = 0; }"}, []),
    ]
    failures = []
    for what, files, expected in cases:
        got, _ = findings(files)
        if len(got) != len(expected) or not all(any(e in g for g in got) for e in expected) or \
                not all(checklib.PLACE.match(g) for g in got):
            failures.append(f"{what}: expected {expected}, got {got}")
    for f in failures:
        print("macro-runs self test: " + f)
    print("self-test", "FAILED" if failures else "passed")
    return 1 if failures else 0


def check(top):
    found, files = findings(checklib.read_tree(top, FOLDERS))
    if files == 0:
        print("macro-runs: no file of host functions found: the pattern broke")
        return 2
    for f in found:
        print(f)
    print(f"{files} file(s) of host functions read, {len(found)} findings")
    return 1 if found else 0


if __name__ == "__main__":
    checklib.main(check, self_test)
