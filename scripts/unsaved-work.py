#!/usr/bin/env python3
"""Checks the rules that keep a user's unsaved work from being lost.

(Whether the model changed is told by the model itself, and no code sets
it: the flag's type keeps that, its setters private to the functions that
make the model its file; type_mixes shows the refusals.)
1. Every question asked before work can be lost offers Cancel (which Escape
   and the close box answer): such questions go through AskBeforeLoss
   (src/app/common/savequestion.cpp). A message box of the program's windows
   with a No button outside it (or a question before a removal,
   AskBeforeRemoval) is refused, unless it is one of the confirmations of
   QUESTIONS_WITHOUT_LOSS below, whose No loses nothing.
2. A refused edit keeps what the user typed: while a refinement of the
   model is open, an edit is refused through RefuseModelEditDuringRun
   (src/app/common/mainlink.cpp), which only says so, and the window keeps
   its page until the user applies or cancels it. No function of the
   windows that refuses an edit so reloads the page from the model in the
   same breath (calls ShowModel), as the model windows' OK once did (a
   reload with a reason is listed in RELOADS_WITHOUT_LOSS).

Prints each breach with its file and line and exits 1 when there is one; 2
when the scan read no source at all (the paths broke). --self-test checks
the check on a small tree it writes.
"""
import os
import re

import checklib

PROGRAM = ["src", "app", "engine"]
WINDOWS = ["src/app", "app"]
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inc")

QUESTION_HOME = "src/app/common/savequestion.cpp"

# Yes/No confirmations whose No keeps everything as it was: (file, text the
# question holds, why No loses nothing).
QUESTIONS_WITHOUT_LOSS = [
    ("src/app/components/filecopier.cpp", "already exists. Overwrite", "No copies nothing over the file"),
    ("src/app/common/deletecommands.cpp", "Are you sure you want to ",
     "No deletes or replaces nothing: what the command would take stays"),
    ("src/app/common/deletecommands.cpp", "Doomed.Question",
     "a command's own words (the scattering factors a new kind of radiation cannot use): No deletes nothing, "
     "and the save that asked stores nothing; the window keeps what was typed"),
]

DIALOG = re.compile(r"\b(?:MessageDlg|MessageDlgPos|MessageBox|AskBeforeRemoval)\s*\(")
# The question before a removal always offers the answer that keeps (No, else Cancel).
HAS_NO = re.compile(r"\bmbNo\b|\bMB_YESNO\b|\bMB_YESNOCANCEL\b|\bAskBeforeRemoval\b")
REFUSED = re.compile(r"\bRefuseModelEditDuringRun\s*\(")
RELOADED = re.compile(r"\bShowModel\s*\(")
# (file, function, why the page it shows again holds no typing the refusal drops)
RELOADS_WITHOUT_LOSS = [
    ("src/app/main/modelwindows.cpp", "TFormZelvora::PutHeldModelWindows",
     "a refusal returns before any page is touched; the pages shown again are those answered No"),
]


def call_text(text, code, start):
    """The call whose opening parenthesis ends the match at start, to its closing one."""
    end = checklib.closing(code, start)
    return text[start:] if end is None else text[start:end + 1]


def check(top):
    breaches, read = [], 0
    found_listed = set()
    for rel, path in checklib.sources(top, PROGRAM, EXTENSIONS):
        read += 1
        # The questions are told by their texts: the strings stay.
        text = checklib.code_of(checklib.read(path), checklib.keep)
        code = checklib.code_of(text)
        line = lambda at: checklib.line_of(text, at)
        if rel == QUESTION_HOME or not any(rel.startswith(w + "/") for w in WINDOWS):
            continue
        for f in checklib.functions_of({rel: text}, lambdas=False)[rel] if REFUSED.search(code) else []:
            name, body = f.name, code[f.start:f.end + 1]
            if REFUSED.search(body) and RELOADED.search(body):
                if (rel, name) in [e[:2] for e in RELOADS_WITHOUT_LOSS]:
                    found_listed.add((rel, name))
                    continue
                breaches.append(f"{rel}:{f.line}: {name} refuses an edit during a run and reloads the page from the "
                                "model: the window keeps what was typed until the user applies or cancels it")
        for m in DIALOG.finditer(text):
            call = call_text(text, code, m.end() - 1)
            if not HAS_NO.search(m.group(0) + call):
                continue
            listed = [q for q in QUESTIONS_WITHOUT_LOSS if q[0] == rel and q[1] in call]
            if listed:
                found_listed.update(q[:2] for q in listed)
                continue
            breaches.append(f"{rel}:{line(m.start())}: a question with a No button; one asked before work can be "
                            "lost goes through AskBeforeLoss (with Cancel), one whose No loses nothing is listed "
                            "in scripts/unsaved-work.py")
    for e in RELOADS_WITHOUT_LOSS:
        if e[:2] not in found_listed and os.path.isdir(os.path.join(top, "src")):
            breaches.append(f"{checklib.entry_of(__file__, e[0], e[1])}: the listed reload in {e[1]} of {e[0]} is "
                            "not there any more: take it off RELOADS_WITHOUT_LOSS")
    for q in QUESTIONS_WITHOUT_LOSS:
        if q[:2] not in found_listed and os.path.isdir(os.path.join(top, "src")):
            breaches.append(f"{checklib.entry_of(__file__, q[0], q[1])}: the listed question \"{q[1]}\" of {q[0]} is "
                            "not there any more: take it off QUESTIONS_WITHOUT_LOSS")
    if read == 0:
        print("unsaved-work: no source read under " + top)
        return 2
    for b in breaches:
        print(b)
    return 1 if breaches else 0


def self_test():
    clean = {
        QUESTION_HOME: "int AskBeforeLoss(const std::string& q) {\n"
                       "  return MessageDlg(q, mtConfirmation, {mbYes, mbNo, mbCancel});\n}\n",
        "src/app/editors/window.cpp": "// ModelChanged = true; in a comment\n"
                                      "bool Asked() { return ModelChanged == true && AskBeforeLoss(\"Keep?\"); }\n"
                                      "void Told() { MessageDlg(\"Done (No one asked).\", mtInformation, {mbOK}); }\n",
        # One function refuses, the next reloads: the first ends at its own brace, not at the next lone one.
        "src/app/editors/apart.cpp": "bool TPage::Confirm()\n{\n  return !RefuseModelEditDuringRun(); }\n"
                                     "void TPage::Reload() {\n  ShowModel();\n}\n",
    }
    for i, q in enumerate(QUESTIONS_WITHOUT_LOSS):
        clean[q[0]] = clean.get(q[0], "") + f'void Q{i}() {{ MessageDlg("{q[1]} x", mtConfirmation, {{mbYes, mbNo}}); }}\n'
    for e in RELOADS_WITHOUT_LOSS:
        clean[e[0]] = clean.get(e[0], "") + f"bool {e[1]}() {{\n  if (RefuseModelEditDuringRun()) return false;\n" \
                                            "  ShowModel();\n  return true;\n}\n"
    breaking = [
        ("src/app/main/main.cpp", "bool Ask() {\n  return MessageDlg(\"Save?\", mtConfirmation,\n"
                                  "                    {mbYes, mbNo}) == mrYes;\n}\n"),
        ("src/app/main/main.cpp", "int Ask() { return MessageDlg(\"Save?\", mtConfirmation, {mbYes, mbNo, mbCancel}); }\n"),
        ("src/app/editors/page.cpp", "bool TPage::Confirm() {\n  if (RefuseModelEditDuringRun()) {\n    ShowModel();\n"
                                     "    return false;\n  }\n  return Save();\n}\n"),
        ("src/app/editors/page.cpp", "void TPage::Drop() { AskBeforeRemoval(\"Drop the row?\"); }\n"),
        (QUESTIONS_WITHOUT_LOSS[0][0], ""),  # a listed question gone
        (RELOADS_WITHOUT_LOSS[0][0], ""),  # a listed reload gone
    ]
    return checklib.each_fault_found("unsaved-work", check, clean, breaking)


if __name__ == "__main__":
    checklib.main(check, self_test, ".")
