#!/usr/bin/env python3
"""Checks that a key belongs to the window that took its press.

1. Every key event of the window system passes one gate before anything
   else sees it: the notify of the one application in
   src/platform/gfx/qtapp.cpp, where the window layer's rule
   (src/platform/ui/qt/qtbridge.cpp) drops a release whose press another
   window or a loop took. No other code makes an application, overrides
   notify or reads the window system's native events.
2. A loop that takes the keys while it runs (a dialog's or a menu's exec,
   a nested event loop) holds a TKeyTakingLoop (or TModalWindowRun) in the
   function that runs it, so that a key held across its start or end is
   nobody's.
3. Every question the program's windows ask (AskBeforeLoss and the Ask...
   functions that wrap it, a message with more than an OK button, an input
   box) is tried by tests/app/test_questionkeys.cpp, which names the
   function that asks it; and every function named there still asks one.

Prints each breach with its file and line and exits 1 when there is one; 2
when the scan read no source at all. --self-test checks the check on a small
tree it writes.
"""
import re

import checklib

GATE_HOME = "src/platform/gfx/qtapp.cpp"
TABLE = "tests/app/test_questionkeys.cpp"
WINDOWS = ["src/app", "app"]

APPLICATION = re.compile(r"\bnew\s+Q(?:Gui|Core)?Application\b|\bQ(?:Gui|Core)?Application\s+\w+\s*\(|"
                         r"\bnotify\s*\(\s*QObject\s*\*|\binstallNativeEventFilter\b|\bQAbstractNativeEventFilter\b")
LOOP = re.compile(r"\.\s*exec\s*\(|\b\w*Dialog::get\w*\s*\(|\bLoop\s*\.\s*processEvents\s*\(")
LOOP_HOLDERS = re.compile(r"\bTKeyTakingLoop\b|\bTModalWindowRun\b")
QUESTION = re.compile(r"\b(Ask\w*|MessageDlg|MessageDlgPos|MessageBox|InputQuery|InputBox)\s*\(")
MORE_THAN_OK = re.compile(r"\bmbNo\b|\bmbCancel\b|\bMB_YESNO|\bMB_OKCANCEL\b|\bMB_RETRYCANCEL\b|\bmtConfirmation\b")
NAMED = re.compile(r'"([A-Za-z_][\w:]*)"')


def enclosing(functions, number):
    for name, first, count in functions:
        if first <= number < first + count:
            return name
    return None


def askers(top):
    """{function that asks: first place} over the windows' sources; the Ask...
    functions wrap a question, and their callers ask it."""
    found, read = {}, 0
    for rel, path in checklib.sources(top, WINDOWS, (".cpp",)):
        read += 1
        text = checklib.code_of(checklib.read(path), checklib.keep)
        code = checklib.code_of(text)
        functions = checklib.functions(code.split("\n"))
        for m in QUESTION.finditer(code):
            end = checklib.closing(code, m.end() - 1)
            call = text[m.start():(end or len(text)) + 1]
            if m.group(1) in ("MessageDlg", "MessageDlgPos", "MessageBox") and not MORE_THAN_OK.search(call):
                continue
            number = checklib.line_of(code, m.start())
            name = enclosing(functions, number)
            if name is None or name.split("::")[-1].startswith("Ask"):
                continue
            found.setdefault(name, f"{rel}:{number}")
    return found, read


def check(top, quiet=False):
    breaches, read = [], 0
    for rel, path in checklib.sources(top, ["src"]):
        read += 1
        code = checklib.code_of(checklib.read(path))
        lines = code.split("\n")
        if rel != GATE_HOME:
            for m in APPLICATION.finditer(code):
                breaches.append(f"{rel}:{checklib.line_of(code, m.start())}: key events pass one gate, the notify of "
                                f"the one application in {GATE_HOME}; no other application, notify or native "
                                "event filter")
        functions = checklib.functions(lines)
        for m in LOOP.finditer(code):
            number = checklib.line_of(code, m.start())
            for name, first, count in functions:
                if first <= number < first + count:
                    if not LOOP_HOLDERS.search("\n".join(lines[first - 1:first - 1 + count])):
                        breaches.append(f"{rel}:{number}: {name} runs a loop that takes the keys without a "
                                        "TKeyTakingLoop: a key held across its start or end would act where its "
                                        "press did not")
                    break
    found, windows_read = askers(top)
    read += windows_read
    try:
        table = checklib.code_of(checklib.read(f"{top}/{TABLE}"), checklib.keep)
    except OSError:
        table = ""
    named = set(NAMED.findall(table))
    for name, where in sorted(found.items(), key=lambda kv: kv[1]):
        if name not in named:
            breaches.append(f"{where}: {name} asks a question that {TABLE} does not answer by key")
    for name in sorted(n for n in named if "::" in n or n[:1].isupper()):
        if name not in found and re.search(r'\{"' + re.escape(name) + '"', table):
            breaches.append(f"{TABLE}: {name} is tried as a question's asker but asks none any more")
    if read == 0:
        print("question-keys: no source read under " + top)
        return 2
    if not quiet:
        for b in breaches:
            print(b)
    return 1 if breaches else 0


def self_test():
    clean = {
        GATE_HOME: "class TGated : public QApplication {\n  bool notify(QObject* r, QEvent* e) override;\n};\n"
                   "void Make() { new TGated(argc, argv); }\n",
        "src/platform/ui/dialogs/boxes.cpp": "int Box() {\n  TKeyTakingLoop keys;\n  return box.exec();\n}\n",
        "src/platform/ui/menus/loop.cpp": "void Run() {\n  TKeyTakingLoop keys;\n  Loop.processEvents(0);\n}\n",
        "src/platform/db/data.cpp": "void Roll() { sqlite3_exec(h, \"rollback\", 0, 0, 0); }\n",
        "src/app/common/savequestion.cpp": "int AskBeforeLoss(const std::string& q) {\n"
                                           "  return MessageDlg(q, mtConfirmation, {mbYes, mbNo, mbCancel});\n}\n",
        "src/app/text/editor.cpp": "void TEditor::Close() {\n  AskBeforeLoss(\"Save?\");\n}\n"
                                   "void TEditor::Done() {\n  MessageDlg(\"Done.\", mtInformation, {mbOK});\n}\n",
        TABLE: 'const TQuestion rows[] = {{"TEditor::Close", "the editor"}};\n',
    }
    breaking = [
        ("src/platform/ui/other.cpp", "void Make() {\n  QApplication app(argc, argv);\n}\n"),
        ("src/platform/ui/other.cpp", "bool TApp::notify(QObject* r, QEvent* e) {\n  return false;\n}\n"),
        ("src/platform/ui/dialogs/boxes.cpp", "int Box() {\n  return box.exec();\n}\n"),
        ("src/platform/ui/dialogs/boxes.cpp", "QString Name() {\n  return QFileDialog::getOpenFileName(p);\n}\n"),
        ("src/app/text/editor.cpp", "void TEditor::Close() {\n  AskBeforeLoss(\"Save?\");\n}\n"
                                    "void TEditor::Drop() {\n  InputQuery(\"Name\", \"Name:\", n);\n}\n"),
        ("src/app/text/editor.cpp", "void TEditor::Close() {\n  AskBeforeLoss(\"Save?\");\n}\n"
                                    "void TEditor::Done() {\n  MessageDlg(\"Sure?\", mtConfirmation, {mbYes, mbNo});\n}\n"),
        ("src/app/text/editor.cpp", "void TEditor::Close() {\n  Save();\n}\n"),  # a tried asker asks no more
    ]
    results = []
    with checklib.planted(clean) as top:
        results.append(check(top, quiet=True))
        for rel, text in breaking:
            checklib.plant(top, {rel: text})
            results.append(check(top, quiet=True))
            checklib.plant(top, {rel: clean.get(rel, "")})
    want = [0] + [1] * len(breaking)
    if results != want:
        print(f"question-keys self test: exit codes {results}, expected {want}")
        return 1
    print("self-test passed")
    return 0


if __name__ == "__main__":
    checklib.main(check, self_test, ".")
