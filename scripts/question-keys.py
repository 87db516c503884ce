#!/usr/bin/env python3
"""Checks that a key belongs to the window that took its press.

1. Every key event of the window system passes one gate before anything
   else sees it: the notify of the one application in
   src/platform/gfx/qtapp.cpp, where the window layer's rule
   (src/platform/ui/qt/qtbridge.cpp) drops a release whose press another
   window or a loop took; its native event filter there takes the window
   system's events first, and the window layer judges the window manager's
   close requests among them (src/platform/ui/qt/closerequests.cpp). No
   other code makes an application, overrides notify or reads the window
   system's native events.
2. A loop that takes the keys while it runs (a dialog's or a menu's exec,
   a nested event loop) holds a TKeyTakingLoop (or TModalWindowRun) in the
   function that runs it, so that a key held across its start or end is
   nobody's.
3. Every question asked anywhere in the program's libraries and windows
   (every source under src/ and app/) is tried by a table that answers it
   with Escape, Enter, Space and Alt+F4 over the window beneath: the
   library's own table where TABLES names one, else
   tests/app/test_questionkeys.cpp. A question is a call of the dialog
   service's MessageDlg, MessageDlgPos, MessageBox (unless it offers OK
   alone), AskBeforeRemoval, InputQuery or InputBox, or of a function that
   wraps one (an Ask... function that asks); the function that makes the
   call asks it, and its table names it. Every function a table names as an asker still asks.

Prints each breach with its file and line and exits 1 when there is one; 2
when the scan read no source at all. --self-test checks the check on a small
tree it writes.
"""
import re

import checklib

GATE_HOME = "src/platform/gfx/qtapp.cpp"
TABLE = "tests/app/test_questionkeys.cpp"
# Every library's sources and the program's.
ASKING = ["src", "app"]
# The libraries that try their questions in their own tests.
TABLES = {
    "src/chart/": "tests/chart/editor/test_questionkeys.cpp",
    "src/webupdate/": "tests/webupdate/test_questionkeys.cpp",
    "src/platform/db/": "tests/platform/db/test_questionkeys.cpp",
    "src/platform/": "tests/platform/ui/test_keyowners.cpp",
}

# The window system's applications, found wherever one is made; the other ways round the gate.
APPLICATIONS = {"QApplication", "QGuiApplication", "QCoreApplication"}
AROUND_GATE = re.compile(r"\bnotify\s*\(\s*QObject\s*\*|\binstallNativeEventFilter\b|\bQAbstractNativeEventFilter\b")
LOOP = re.compile(r"\.\s*exec\s*\(|\b\w*Dialog::get\w*\s*\(|\bLoop\s*\.\s*processEvents\s*\(")
LOOP_HOLDERS = re.compile(r"\bTKeyTakingLoop\b|\bTModalWindowRun\b")
PRIMITIVES = ("MessageDlg", "MessageDlgPos", "MessageBox", "InputQuery", "InputBox", "AskBeforeRemoval")
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
ASKS = re.compile(r"\b(?:Ask\w*|" + "|".join(PRIMITIVES) + r")\s*\(")
OK_ONLY_DLG = re.compile(r"\{\s*mbOK\s*\}")
MB_BUTTONS = re.compile(r"\bMB_(?:OK|YESNO|YESNOCANCEL|OKCANCEL|RETRYCANCEL|ABORTRETRYIGNORE|CANCELTRYCONTINUE)\b")
NAMED = re.compile(r'"([A-Za-z_][\w:]*)"')
# A table's row names its asker first.
ROW = re.compile(r'\{\s*"((?:[A-Za-z_]\w*::)*[A-Z]\w*)"')


def ok_only(name, call):
    """Whether a call of a dialog service function shows a message with OK alone."""
    if name in ("MessageDlg", "MessageDlgPos"):
        return bool(OK_ONLY_DLG.search(call))
    if name == "MessageBox":
        return {m.group(0) for m in MB_BUTTONS.finditer(call)} <= {"MB_OK"}
    return False


def askers(top):
    """({function that asks: first place} over every library's sources, the
    number of files read, their {path: text}). The functions that wrap a
    question (the dialog service's own, the Ask... functions that ask one)
    pass it on: their callers ask it."""
    calls, read, texts = [], 0, {}  # (function, callee, place)
    for rel, path in checklib.sources(top, ASKING, (".cpp", ".h")):
        read += 1
        texts[rel] = checklib.read(path)
    # Only the files that make a call that may ask are parsed.
    asking = {rel: text for rel, text in texts.items() if ASKS.search(text)}
    for rel, functions in checklib.functions_of(asking, lambdas=False).items():
        text = checklib.code_of(asking[rel], checklib.keep)
        code = checklib.code_of(text)
        for m in CALL.finditer(code):
            callee = m.group(1)
            if callee not in PRIMITIVES and not callee.startswith("Ask"):
                continue
            end = checklib.closing(code, m.end() - 1)
            if callee in PRIMITIVES and ok_only(callee, text[m.start():(end or len(text)) + 1]):
                continue
            number = checklib.line_of(code, m.start())
            # A lambda's question is its function's.
            around = checklib.function_at(functions, number)
            if around is not None and around.name.split("::")[-1] != callee:
                calls.append((around.name, callee, f"{rel}:{number}"))
    questions = set(PRIMITIVES)
    while True:
        more = {name.split("::")[-1] for name, callee, _ in calls if callee in questions
                and (name.split("::")[-1].startswith("Ask") or name.split("::")[-1] in PRIMITIVES)} - questions
        if not more:
            break
        questions |= more
    found = {}
    for name, callee, where in calls:
        if callee in questions and name.split("::")[-1] not in questions:
            found.setdefault(name, where)
    return found, read, texts


def defines(texts, name):
    """Whether a function of that name is defined in one of the {path: text}."""
    word = re.compile(r"\b" + re.escape(name.split("::")[-1]) + r"\s*\(")
    holding = {rel: text for rel, text in texts.items() if word.search(text)}
    return any(f.name == name for found in checklib.functions_of(holding, lambdas=False).values() for f in found)


def table_of(where):
    """The table that tries a question asked there: its library's, the
    narrowest one, else the program's."""
    libraries = [library for library in TABLES if where.startswith(library)]
    return TABLES[max(libraries, key=len)] if libraries else TABLE


def check(top):
    breaches, read = [], 0
    sources = {rel: checklib.read(path) for rel, path in checklib.sources(top, ["src"])}
    applications = checklib.made_in({rel: text for rel, text in sources.items() if rel != GATE_HOME}, APPLICATIONS)
    for rel, text in sources.items():
        read += 1
        code = checklib.code_of(text)
        if rel != GATE_HOME:
            around = [m.line for m in applications.get(rel, ())]
            around += [checklib.line_of(code, m.start()) for m in AROUND_GATE.finditer(code)]
            for number in sorted(around):
                breaches.append(f"{rel}:{number}: key events pass one gate, the notify of "
                                f"the one application in {GATE_HOME}; no other application, notify or native "
                                "event filter")
        loops = list(LOOP.finditer(code))
        functions = checklib.functions_of({rel: text}, lambdas=False)[rel] if loops else []
        for m in loops:
            number = checklib.line_of(code, m.start())
            around = checklib.function_at(functions, number)
            if around is not None and not LOOP_HOLDERS.search(code[around.start:around.end]):
                breaches.append(f"{rel}:{number}: {around.name} runs a loop that takes the keys without a "
                                "TKeyTakingLoop: a key held across its start or end would act where its "
                                "press did not")
    found, windows_read, texts = askers(top)
    read += windows_read
    tables = {}
    for table in sorted({TABLE, *TABLES.values()}):
        try:
            tables[table] = checklib.code_of(checklib.read(f"{top}/{table}"), checklib.keep)
        except OSError:
            tables[table] = ""
    for name, where in sorted(found.items(), key=lambda kv: kv[1]):
        table = table_of(where)
        if name not in NAMED.findall(tables[table]):
            breaches.append(f"{where}: {name} asks a question that {table} does not answer by key: add a row "
                            "that asks it there")
    for table, text in tables.items():
        for m in ROW.finditer(text):
            if m.group(1) not in found and defines(texts, m.group(1)):
                breaches.append(f"{table}:{checklib.line_of(text, m.start())}: {m.group(1)} is tried as a "
                                "question's asker but asks none any more: drop its row or name the function "
                                "that asks now")
    if read == 0:
        print("question-keys: no source read under " + top)
        return 2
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
        "src/model/crystal.cpp": "int AskLibrary(int n) {\n  return n;\n}\nint Count() {\n  return AskLibrary(1);\n}\n",
        "src/chart/editor/page.cpp": "bool AskYesAt(const std::string& m) {\n"
                                     "  return MessageDlgPos(m, mtConfirmation, {mbYes, mbNo}, 0, 1, 1) == mrYes;\n}\n"
                                     "void TPage::Drop() {\n  if (AskYesAt(\"Drop?\")) Clear();\n}\n"
                                     "void TPage::Warn() {\n  MessageBox(\"Gone.\", \"\", MB_OK | MB_ICONERROR);\n}\n",
        TABLE: 'const TQuestion rows[] = {{"TEditor::Close", "the editor"}};\n',
        "tests/chart/editor/test_questionkeys.cpp": 'const TQuestion rows[] = {{"TPage::Drop", "the page"}};\n',
    }
    breaking = [
        ("src/platform/ui/other.cpp", "void Make() {\n  QApplication app(argc, argv);\n}\n"),
        # an application made in shapes a pattern of the text missed
        ("src/platform/ui/other.cpp", "void Make() {\n  QApplication app{argc, argv};\n}\n"),
        ("src/platform/ui/other.cpp", "void Make() {\n  auto* a = new (Slot) QGuiApplication(argc, argv);\n}\n"),
        ("src/platform/ui/other.cpp", "void Make() {\n  auto* a = new ::QCoreApplication(argc, argv);\n}\n"),
        ("src/platform/ui/other.cpp", "using TApp = QApplication;\nvoid Make() {\n  auto a = std::make_unique<TApp>(\n"
                                      "      argc, argv);\n}\n"),
        ("src/platform/ui/other.cpp", "bool TApp::notify(QObject* r, QEvent* e) {\n  return false;\n}\n"),
        ("src/platform/ui/dialogs/boxes.cpp", "int Box() {\n  return box.exec();\n}\n"),
        ("src/platform/ui/dialogs/boxes.cpp", "QString Name() {\n  return QFileDialog::getOpenFileName(p);\n}\n"),
        ("src/app/text/editor.cpp", "void TEditor::Close() {\n  AskBeforeLoss(\"Save?\");\n}\n"
                                    "void TEditor::Drop() {\n  InputQuery(\"Name\", \"Name:\", n);\n}\n"),
        ("src/app/text/editor.cpp", "void TEditor::Close() {\n  AskBeforeLoss(\"Save?\");\n}\n"
                                    "void TEditor::Done() {\n  MessageDlg(\"Sure?\", mtConfirmation, {mbYes, mbNo});\n}\n"),
        ("src/app/text/editor.cpp", "void TEditor::Close() {\n  Save();\n}\n"),  # a tried asker asks no more
        # a question asked, a loop run, in a member defined in its class
        ("src/app/text/editor.h", "class TNamer {\n  void Drop() { InputQuery(\"Name\", \"Name:\", n); }\n};\n"),
        ("src/platform/ui/dialogs/boxes.h", "struct TBox {\n  int Run() { return box.exec(); }\n};\n"),
        # a library's question its own table does not try: a new one, one
        # whose buttons are chosen as it runs, one through a wrapper
        ("src/webupdate/update.cpp", "void TUpdate::Run() {\n  MessageDlg(\"Run?\", mtConfirmation, {mbYes, mbNo});\n}\n"),
        ("src/basic/builtins.cpp", "void MsgFunc(int b) {\n  MessageDlg(\"?\", mtInformation, Buttons(b));\n}\n"),
        ("src/chart/editor/other.cpp", "void TList::Delete() {\n  AskYesAt(\"Delete?\");\n}\n"),
        ("src/platform/db/grid.cpp", "void TGrid::Delete() {\n  MessageBox(\"Delete?\", \"\", MB_OKCANCEL);\n}\n"),
    ]
    return checklib.each_fault_found("question-keys", check, clean, breaking)


if __name__ == "__main__":
    checklib.main(check, self_test, ".")
