#!/usr/bin/env python3
"""Finds control makers of the windows outside the shared makers.

The program's windows make their controls through one set of makers
(src/app/common/formbuilders.cpp): one name for one kind of control, made,
named, placed and ordered the same way in every window. A window's
constructor, or a member function building the window's own named control
(`Memo = new TMemo(this)`), may still make a control the makers do
not cover; what it may not do is grow a maker of its own. So, outside the
shared makers, a control is not made with `new`
  - in a lambda,
  - in a function that is no member of a class,
  - in a member function other than a constructor unless it goes straight
    into a field (`Field = new T(...)`): one made for a caller to keep.
Nor is a control of a class a maker covers made by hand anywhere: it is made
by that maker, and the window sets on it what differs. The makers cover the
classes they return, read from their signatures in the makers' header.
A control is an object of a class derived from TControl that is not a window
(TCustomForm); the classes are read from the declarations of src/. (Every
window of the program, with its controls, is listed by the layout test,
tests/app/test_windowlayouts.cpp, which asks window-placement.py for them.)

  control-makers.py [TOP]            checks src/app; exits 1 on a finding
  control-makers.py --self-test      checks the check on a small tree
"""
import re
import sys

import checklib

MAKERS = "src/app/common/formbuilders.cpp"
MAKERS_HEADER = "src/app/common/formbuilders.h"
# A maker's declaration: the class it returns a pointer to and its name.
MAKER = re.compile(r"^\s*(?:inline\s+)?(T\w+)\s*\*\s*(\w+)\s*\(", re.M)
NEW = re.compile(r"\bnew\s+(T\w+)\s*[({]")
INTO_FIELD = re.compile(r"(?:^|[;{}])\s*(\w+)\s*=\s*$")


def control_classes(sources):
    """Every class derived from TControl, at any depth, that is not a window."""
    table = checklib.classes(sources)
    windows = checklib.derived(table, ["TCustomForm"])
    return {c for c in checklib.derived(table, ["TControl"]) if c != "TControl" and c not in windows}


def covered(sources, classes):
    """{control class: the makers that return it}, from the makers' header."""
    out = {}
    for m in MAKER.finditer(checklib.code_of(sources.get(MAKERS_HEADER, ""))):
        if m.group(1) in classes:
            out.setdefault(m.group(1), []).append(m.group(2))
    return out


def enclosing(functions, offset):
    """The innermost function or lambda holding offset (its head too: a
    constructor's initialisers), as (kind, name), kind being one of lambda,
    free, member or constructor; None when there is none."""
    around = checklib.function_at(functions, offset=offset)
    if around is None:
        return None
    kinds = {"function": "free", "destructor": "member"}
    return kinds.get(around.kind, around.kind), around.name


def findings(sources):
    classes = control_classes(sources)
    makers = covered(sources, classes)
    out = []
    for path, text in sorted(sources.items()):
        if not path.startswith("src/app/") or path == MAKERS or not path.endswith((".cpp", ".h")):
            continue
        code = checklib.code_of(text)
        functions = None
        for m in NEW.finditer(code):
            if m.group(1) not in classes:
                continue
            functions = functions if functions is not None else checklib.functions_of({path: text})[path]
            line = checklib.line_of(code, m.start())
            where = enclosing(functions, m.start())
            kind, name = where if where else ("none", "")
            what = f"{path}:{line}: {m.group(1)}"
            if m.group(1) in makers:
                out.append(f"{what} is built by hand, though the makers cover its class: make it with "
                           f"{' or '.join(makers[m.group(1)])} of {MAKERS_HEADER} and set on it what differs")
            elif kind == "lambda":
                out.append(f"{what} is made in a lambda: make it with a maker of {MAKERS}")
            elif kind == "free":
                out.append(f"{what} is made in {name}, a maker of its own: use or add one in {MAKERS}")
            elif kind == "member" and not INTO_FIELD.search(code[:m.start()]):
                out.append(f"{what} is made in {name} for its caller: use or add a maker in {MAKERS}")
    return out


def self_test():
    header = "\n".join([
        "class TControl : public TComponent {};",
        "class TWinControl : public TControl {};",
        "class TLabel : public TControl {};",
        "class TListBox final : public TWinControl {};",
        "class TCustomForm : public TWinControl {};",
        "class TForm : public TCustomForm {};",
        "class TMyForm : public TForm {",
        "  TLabel* Field;",
        "  TLabel* Inline() { return new TLabel(this); }",
        "};",
        "class TTimer : public TComponent {};",
        "template <class TBase>",  # a control through the template it is given
        "class TWrapperOf : public TBase {};",
        "class TWrappedLabel : public TWrapperOf<TLabel> {};",
        "class TSpanned final",  # a base list over two lines, with a namespace
        "    : public ui::TLabel {};",
    ])
    window = "\n".join([
        "ZV_CLASS_IMPL(TMyForm, TForm)",
        "namespace {",
        "TLabel* LabelAt(TComponent* o, TAnchors a = {akLeft, akTop}) {",
        "  auto* l = new TLabel(o);",  # 4: a maker of its own
        "  return l;",
        "}",
        "int Width(int x) { return x + 1; }",
        "}  // namespace",
        "TMyForm::TMyForm(TComponent* AOwner) : TForm(AOwner), FCount{0} {",
        "  Field = new TLabel(this);",  # fine: the constructor
        "  for (int i = 0; i < 2; ++i) {",
        "    auto* l = new TLabel(this);",  # fine: the window's own
        "  }",
        "  auto button = [this](const char* c) {",
        "    return new TListBox(this);",  # 15: a lambda
        "  };",
        "  auto* t = new TTimer(this);",  # no control
        "  Series.Set(Field, [this] { return new TListBox(this); });",  # 18: a lambda among arguments
        "  auto* w = new TMyForm(this);",  # a window, no control
        "  const char* s = \"new TLabel(this)\";",  # a string
        "  // new TLabel(this)",  # a comment
        "}",
        "void TMyForm::CreateGrid() {",
        "  if (Field) {",
        "    Field = new TLabel(this);",  # fine: into its field
        "  }",
        "}",
        "TLabel* TMyForm::NewLabel(int x) {",
        "  auto* l = new TLabel(this);",  # 29: for its caller
        "  return l;",
        "}",
        "void Fill(TComponent* o) {",
        "  Add([o] { return new TWrappedLabel(o); });",  # 33: a lambda
        "  auto* s = new TSpanned(o);",  # 34: a maker of its own
        "}",
    ])
    makers = "TLabel* NewLabel(TComponent* o) { return new TLabel(o); }\n"
    got = findings({"src/platform/ui/controls.h": header, "src/app/editors/mywindow.cpp": window,
                    "src/app/editors/mywindow.h": header.replace("TControl : public", "TUnused : public"),
                    MAKERS: makers})
    expected = [("mywindow.cpp:4:", "LabelAt"), ("mywindow.cpp:15:", "lambda"), ("mywindow.cpp:18:", "lambda"), ("mywindow.cpp:29:", "for its caller"),
                ("mywindow.cpp:33:", "lambda"), ("mywindow.cpp:34:", "Fill"),
                ("mywindow.h:9:", "for its caller")]
    ok = len(got) == len(expected) and all(a in g and b in g for (a, b), g in zip(expected, got))
    if not ok:
        print("self-test failed; found:\n  " + "\n  ".join(got))
        return 1
    # With the makers' header: a control of a class a maker returns is made by
    # the maker wherever it is made; the rest keep the rules above.
    makers_header = "\n".join([
        "// The makers.",
        "TListBox* NewListBox(TComponent* Owner, TWinControl* Parent);",
        "inline TLabel* NewRowLabel(TComponent* Owner, int RowTop) {",
        "  return NewLabel(Owner, RowTop + 3);",
        "}",
        "TLabel* NewLabel(TComponent* Owner, int Top);",
        "TTimer* NewTimer(TComponent* Owner);",  # a maker, of no control
        "/* Not yet:",  # no maker: a comment
        "TWinControl* NewPanel(TComponent* Owner);",
        "*/",
    ])
    covering_window = "\n".join([
        "TMyForm::TMyForm(TComponent* AOwner) : TForm(AOwner) {",
        "  Field = new TListBox(this);",  # 2: by hand, though the constructor's
        "  auto* l = new TLabel(this);",  # 3: by hand
        "  auto* t = new TTimer(this);",  # no control
        "  auto* w = new TWrappedLabel(this);",  # a class of its own
        "  auto* p = new TWinControl(this);",  # only a comment names a maker of it
        "  auto make = [this] { return new TListBox(this); };",  # 7: by hand, once
        "  // new TListBox(this)",
        "}",
        "void Fill(TComponent* o) {",
        "  auto* s = new TSpanned(o);",  # 11: a maker of its own, not covered
        "}",
    ])
    got = findings({"src/platform/ui/controls.h": header, "src/app/editors/covered.cpp": covering_window,
                    MAKERS_HEADER: makers_header,
                    MAKERS: "TListBox* NewListBox(TComponent* o, TWinControl* p) { return new TListBox(o); }\n"})
    expected = [("covered.cpp:2:", "TListBox is built by hand", "NewListBox of " + MAKERS_HEADER),
                ("covered.cpp:3:", "TLabel is built by hand", "NewRowLabel or NewLabel"),
                ("covered.cpp:7:", "TListBox is built by hand", "NewListBox"),
                ("covered.cpp:11:", "TSpanned is made in Fill", "a maker of its own")]
    if len(got) != len(expected) or not all(all(p in g for p in e) for e, g in zip(expected, got)):
        print("self-test failed with the makers' header; found:\n  " + "\n  ".join(got))
        return 1
    # No class list, no control: the pattern must have found the classes.
    if "TLabel" not in control_classes({"x.h": header}) or "TMyForm" in control_classes({"x.h": header}):
        print("self-test failed: control classes")
        return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    sources = checklib.read_tree(checklib.top_of(argv[1:]), ["src"])
    if len(control_classes(sources)) < 20:
        print("control-makers: found too few control classes; the declaration pattern broke")
        return 2
    if not covered(sources, control_classes(sources)):
        print(f"control-makers: no maker of a control read from {MAKERS_HEADER}; the declaration pattern broke")
        return 2
    found = findings(sources)
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
