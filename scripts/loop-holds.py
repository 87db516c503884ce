#!/usr/bin/env python3
"""Finds a loop that lets the events through and is not tried with what it holds freed under it.

While the application's ProcessMessages or HandleMessage, a nested event
loop (TNestedEventLoop) or a loop of the window system's own that takes the
keys (one that holds a TKeyTakingLoop: a dialog's, a menu's or a drag's
exec) runs, any handler may run and free what the loop works on. The
compiler makes every pump name what it holds (the TLoopHold they take,
src/platform/ui/application/loophold.h) and its answer read; this check
makes every such loop tried: each function of src/ and app/ that runs one
is named by a row of tests/app/test_loopholds.cpp, which frees what the loop
holds under it, or stands in HOLDS_NOTHING with the reason. A function a row
names runs such a loop still.

Prints each finding with its file and line and exits 1 when there is one; 2
when the scan read no source at all.

  loop-holds.py [TOP]        checks the tree
  loop-holds.py --self-test  checks that the patterns find what they should
"""
import re

import checklib

FOLDERS = ["src", "app"]
TABLE = "tests/app/test_loopholds.cpp"
# A pump given what the caller holds, a nested event loop, a loop of the
# window system's that takes the keys.
LOOP = re.compile(r"(?<![\w:])(?:ProcessMessages|HandleMessage)\s*\(\s*[^)\s]|\bTNestedEventLoop\s+\w+\s*[;({]|"
                  r"\bTKeyTakingLoop\s+\w+\s*[;({]")
# A row names the functions whose loop it drives (separated by blanks), what
# it frees, and then its run.
ROW = re.compile(r'\{\s*"((?:[A-Za-z_][\w:]*)(?: [A-Za-z_][\w:]*)*)"\s*,\s*"[^"]*"\s*,\s*\[')
# (file, function, why it holds nothing a handler could free).
HOLDS_NOTHING = [
    ("src/platform/ui/application/forms.cpp", "TApplication::Run",
     "the program's own loop: it holds no object, and asks for the main form anew each round"),
    ("src/app/text/macrofunctions.cpp", "ProcessMessages",
     "the macro host functions' pump: the interpreter and its window outlive the run (the program's close waits "
     "for it), and a function looks up anew what it uses after it"),
    ("src/app/text/macrowindow.cpp", "TMainScript::RunScript",
     "the main window's script: its interpreter goes with the main window, whose close waits for the run"),
]


def loops(sources):
    """{function name: first place} of the functions that run such a loop."""
    running = {rel: text for rel, text in sources.items() if LOOP.search(checklib.code_of(text))}
    found = {}
    for rel, functions in sorted(checklib.functions_of(running, lambdas=False).items()):
        code = checklib.code_of(running[rel])
        for m in LOOP.finditer(code):
            number = checklib.line_of(code, m.start())
            around = checklib.function_at(functions, number)
            if around is not None:
                found.setdefault(around.name, (rel, number))
    return found


def check(top):
    sources = checklib.read_tree(top, FOLDERS)
    if not sources:
        print("loop-holds: no source read under " + top)
        return 2
    found = loops(sources)
    try:
        table = checklib.code_of(checklib.read(f"{top}/{TABLE}"), checklib.keep)
    except OSError:
        table = ""
    named = {}
    for m in ROW.finditer(table):
        for name in m.group(1).split():
            named.setdefault(name, checklib.line_of(table, m.start()))
    exempt = {(rel, name) for rel, name, _ in HOLDS_NOTHING}
    findings = []
    for name, (rel, number) in sorted(found.items(), key=lambda kv: kv[1]):
        if name in named or (rel, name) in exempt:
            continue
        findings.append(checklib.finding(rel, number, f"{name} runs a loop that lets the events through, and no "
                                         f"row of {TABLE} frees what it holds under it",
                                         "add a row that does, or an entry of HOLDS_NOTHING with the reason"))
    for name, number in sorted(named.items(), key=lambda kv: kv[1]):
        if name not in found:
            findings.append(checklib.finding(TABLE, number, f"{name} runs no loop that lets the events through",
                                             "name the function that runs it now, or drop the row"))
    for rel, name, _ in HOLDS_NOTHING:
        if found.get(name, ("", 0))[0] != rel:
            findings.append(checklib.finding(*checklib.entry_of(__file__, rel, name).rsplit(":", 1),
                                             f"{name} of {rel} runs no loop any more", "drop it from HOLDS_NOTHING"))
    for line in findings:
        print(line)
    return 1 if findings else 0


def self_test():
    clean = {
        "src/platform/ui/application/forms.cpp": "void TApplication::Run() {\n  (void)HandleMessage(Nothing());\n}\n",
        "src/app/text/macrofunctions.cpp": "void ProcessMessages() {\n  (void)Application->ProcessMessages(n);\n}\n",
        "src/app/text/macrowindow.cpp": "void TMainScript::RunScript() {\n"
                                        "  (void)Application->ProcessMessages(TLoopHold::Nothing());\n}\n",
        "src/app/refine/plot.cpp": "void TPlot::Plot() {\n  if (!Application->ProcessMessages(TLoopHold{this})) return;\n}\n"
                                   "void TPlot::Wrap() {\n  Plot();\n  ProcessMessages();\n}\n",
        "src/toolbar/drag.cpp": "struct TDrag {\n  void Run() {\n    TNestedEventLoop Loop;\n"
                                "    (void)Loop.Run(f, H);\n  }\n};\n",
        "src/platform/ui/dialogs/boxes.cpp": "int Box() {\n  TKeyTakingLoop keys;\n  return box.exec();\n}\n",
        TABLE: 'const TLoopRow rows[] = {{"TPlot::Plot", "the plot", [](T&) { Plot(); }},\n'
               '                          {"TDrag::Run Box", "the bar", [](T&) { Drag({"sleep", "1"}); }}};\n',
    }
    breaking = [
        # a pump, a nested loop and a loop of the window system's without a row
        ("src/app/main/main.cpp", "void TMain::Pending() {\n  (void)Application->ProcessMessages(TLoopHold{this});\n}\n"),
        ("src/chart/tool.cpp", "void TTool::Drag() {\n  TNestedEventLoop loop;\n}\n"),
        ("src/platform/ui/exchange/drag.cpp", "int Drag() {\n  TKeyTakingLoop keys;\n  return d.exec();\n}\n"),
        # a member defined in its class
        ("src/app/main/main.h", "class TMain {\n  void Pending() { Application->HandleMessage(Held); }\n};\n"),
        # a row naming a function that runs no loop any more
        ("src/app/refine/plot.cpp", "void TPlot::Plot() {\n  Draw();\n}\n"),
        # an entry of HOLDS_NOTHING that runs no loop any more
        ("src/app/text/macrofunctions.cpp", "void ProcessMessages() {\n}\n"),
    ]
    return checklib.each_fault_found("loop-holds", check, clean, breaking)


if __name__ == "__main__":
    checklib.main(check, self_test, ".")
