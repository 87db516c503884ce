#!/usr/bin/env python3
"""Checks that only the engine's run files are saved without a flush.

Every save of the file layer (WriteFileAtomic) reaches the disk before it
returns unless its caller says the file is made anew by every run
(TSaveDurability::Regenerable). The engine's run files (the listing, the
distance and angle files, the Le Bail intensities, the refined model it
hands back) are such files, and the engine saves them all through one
function, TZdEngine::SaveFile in engine/zudezez/core/engine.cpp; every other
file is the user's and keeps the flush. This lists each naming of
Regenerable outside that function (and the file layer that defines it) in
the program's code (src/, app/, engine/) and exits 1 when there is one.

  save-durability.py [TOP]      checks the tree at TOP (the checkout by default)
  save-durability.py --self-test
"""
import re

import checklib

REGENERABLE = re.compile(r"\bRegenerable\b")
FOLDERS = ["src", "app", "engine"]
# The file layer names it where it defines and takes it.
LAYER = {"src/platform/rtl/fileutils.h", "src/platform/rtl/filewrites.cpp"}
ENGINE = "engine/zudezez/core/engine.cpp"
ENGINE_SAVE = "TZdEngine::SaveFile"


def check(top):
    problems = []
    for rel, path in checklib.sources(top, FOLDERS):
        if rel in LAYER:
            continue
        text = checklib.read(path)
        allowed = set()
        if rel == ENGINE:
            for f in checklib.functions_of({rel: text}, lambdas=False)[rel]:
                if f.name == ENGINE_SAVE:
                    allowed.update(range(f.line, f.last + 1))
        for number, code in checklib.code_lines(text):
            if REGENERABLE.search(code) and number not in allowed:
                problems.append(checklib.finding(rel, number, "saves a file without a flush, which only the "
                                                 f"engine's run files may ({ENGINE_SAVE})",
                                                 "drop Regenerable: the user's files keep the flush"))
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    engine_save = ("bool TZdEngine::SaveFile(const std::string& f, const std::string& t) {\n"
                   "  WriteFileAtomic(f, t, TSaveDurability::Regenerable);\n  return true;\n}\n")
    with checklib.planted({ENGINE: engine_save}) as top:

        def run(files):
            checklib.plant(top, files)
            result = checklib.quietly(check, top)[0]
            checklib.plant(top, {rel: "" for rel in files if rel != ENGINE})
            checklib.plant(top, {ENGINE: engine_save})
            return result

        results = (
            run({"src/model/inputfile.cpp": "// not TSaveDurability::Regenerable: the user's model\n"
                                            "WriteFileAtomic(name, text);\nLog(\"Regenerable\");\n"}),
            run({"src/model/inputfile.cpp": "WriteFileAtomic(name, text, TSaveDurability::Regenerable);\n"}),
            run({ENGINE: engine_save + "bool TZdEngine::WriteLeBail() {\n"
                                       "  WriteFileAtomic(n, t, TSaveDurability::Regenerable);\n}\n"}),
            run({"app/main.cpp": "constexpr auto kind = TSaveDurability::Regenerable;\n"}),
            run({"engine/zudezez/core/synthesis.cpp": "WriteFileAtomic(f, t, TSaveDurability::Regenerable);\n"}),
            # SaveFile not formatted: its body ends where it ends, not at the next lone brace.
            run({ENGINE: "bool TZdEngine::SaveFile(const std::string& f, const std::string& t)\n{\n"
                         "  return WriteFileAtomic(f, t, TSaveDurability::Regenerable); }\n"
                         "bool TZdEngine::WriteLeBail() {\n"
                         "  WriteFileAtomic(n, t, TSaveDurability::Regenerable);\n}\n"}),
        )
        if results != (0, 1, 1, 1, 1, 1):
            print(f"self-test failed: {results} instead of (0, 1, 1, 1, 1, 1)")
            return 1
    print("self-test passed")
    return 0


if __name__ == "__main__":
    checklib.main(check, self_test)
