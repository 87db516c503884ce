#!/usr/bin/env python3
"""Checks that every message of the model library's file readers names its file.

Two rules hold for src/model:
  1. No file shows a message itself (ShowMessage, MessageDlg, MessageBox,
     InputBox): messages go through filereports.cpp, whose ReportFile puts the
     file's name in each one about a file.
  2. Every file reader the library declares in a header (a function named
     Import... or Read...File that takes a fileName) is listed in
     filereaders.cpp, the list the tests walk with damaged files.

  file-reports.py [TOP]      checks the tree at TOP (the checkout by default)
  file-reports.py --self-test

Prints each breach with its file and line and exits 1 when there is one; 2
when the library or the list was not found (the layout changed).
"""
import os
import re
import sys

import checklib

SHOWS = re.compile(r'\b(ShowMessage|MessageDlg|MessageBox|InputBox)\s*\(')
# A file reader: its name, and a parameter that names the file.
READER = re.compile(r'Import[A-Z]\w*|Read\w*File')
FILE_NAME = re.compile(r'\b[fF]ileName\b')


def code_lines(path):
    """The lines of a file without comments and the contents of literals."""
    return checklib.code_lines(checklib.read(path))


def check(top):
    model = os.path.join(top, "src", "model")
    listing = os.path.join(model, "filereaders.cpp")
    if not os.path.isdir(model) or not os.path.isfile(listing):
        print(f"{model}: no model library or no filereaders.cpp", file=sys.stderr)
        return 2
    listed = set()
    for _, line in code_lines(listing):
        listed.update(re.findall(r'\w+', line))
    problems = []
    readers = 0
    names = sorted(n for n in os.listdir(model) if n.endswith((".h", ".cpp")))
    headers = {n: checklib.read(os.path.join(model, n)) for n in names if n.endswith(".h")}
    declared = checklib.declarations_of(headers)
    for name in names:
        rel = os.path.relpath(os.path.join(model, name), top).replace(os.sep, "/")
        found = []
        if name != "filereports.cpp":
            found += [(number, "shows a message itself", "use ReportFile or ReportModel")
                      for number, line in code_lines(os.path.join(model, name)) if SHOWS.search(line)]
        text = headers.get(name, "")
        code = checklib.code_of(text)
        for d in declared.get(name, ()):
            if d.kind not in ("function", "member") or not READER.fullmatch(d.name):
                continue
            params = checklib.call_args(text, code, code.find("(", d.offset + len(d.name))) or []
            if not any(FILE_NAME.search(p) for p in params):
                continue
            readers += 1
            if d.name not in listed:
                found.append((d.line, f"the reader {d.name} is not in filereaders.cpp, the list the tests walk "
                              "with damaged files", "add it there"))
        problems += [checklib.finding(rel, number, what, mend) for number, what, mend in sorted(found)]
    if readers == 0:
        print(f"{model}: no file reader declared (the pattern broke)", file=sys.stderr)
        return 2
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    with checklib.planted({}) as top:

        def write(name, text):
            checklib.plant(top, {"src/model/" + name: text})

        write("reader.h", "bool ImportThing(TRietveld& m, const std::string& fileName);\n"
                          "bool ReadOtherFile(const std::string& fileName, TPhase& p);\n"
                          "std::string ReadValue(int x);\n")
        write("filereaders.cpp", "// ReadOtherFile is mentioned in a comment only\n{\"a\", Importer(&ImportThing)},\n")
        write("filereports.cpp", "void ReportFile() { ShowMessage(x); }\n")
        write("reader.cpp", "void f() {\n  // ShowMessage(\"in a comment\");\n  Log(\"ShowMessage(\");\n}\n")
        missing, _ = checklib.quietly(check, top)
        write("filereaders.cpp", "{\"a\", Importer(&ImportThing)}, {\"b\", PhaseReader(&ReadOtherFile)},\n")
        clean, _ = checklib.quietly(check, top)
        write("reader.cpp", "void f() { ShowMessage(\"x\"); }\n")
        shows, _ = checklib.quietly(check, top)
        expected = (1, 0, 1)
        if (missing, clean, shows) != expected:
            print(f"self-test failed: {(missing, clean, shows)} instead of {expected}")
            return 1
        # A declaration broken over lines is a reader too; a call in a header's inline body is none.
        write("reader.cpp", "void f() {}\n")
        write("long.h", "bool ImportLongNamedThing(TRietveld& model,\n"
                        "                          const std::string& fileName);\n"
                        "inline bool Again(const std::string& fileName) { return ReadAgainFile(fileName); }\n")
        code, said = checklib.quietly(check, top)
        if code != 1 or not said.startswith("src/model/long.h:1: the reader ImportLongNamedThing is not in") or \
                "ReadAgainFile" in said:
            print(f"self-test failed: a reader over two lines: {code}, {said!r}")
            return 1
    print("self-test passed")
    return 0


if __name__ == "__main__":
    checklib.main(check, self_test)
