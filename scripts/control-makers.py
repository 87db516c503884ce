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
  - in a constructor of a class that is no window,
  - in a member function other than a constructor unless it goes straight
    into a field the class declares (`Field = new T(...)`, `this->F = ...`):
    one made for a caller to keep; nor is one held there by value.
Nor is a control of a class a maker covers made by hand anywhere (with `new`,
placed or qualified, make_unique/make_shared, or held by value as a variable
or field), under an alias too: it is made by that maker, and the window sets
on it what differs. The makers cover the classes they return, read by the
parser from the declarations of the makers' header (a maker the makers'
source defines that the header does not declare stops the check), and the
classes of src/app derived from those.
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
WORD = re.compile(r"[A-Za-z_]\w*")
# What may end the statement before a field is assigned (Field = new T).
# The names of classes a header may hold a member of (the parser is shown no header).
TYPE_NAME = re.compile(r"\bT\w+\b")
STATEMENT_END = {";", "{", "}", ")", "else", ":"}


def control_classes(sources):
    """Every class derived from TControl, at any depth, that is not a window."""
    table = checklib.classes(sources)
    windows = checklib.derived(table, ["TCustomForm"])
    return {c for c in checklib.derived(table, ["TControl"]) if c != "TControl" and c not in windows}


def window_classes(sources):
    return set(checklib.derived(checklib.classes(sources), ["TCustomForm"]))


def _declared(rel, text):
    """[(name, the class it returns, line, defined with external linkage)] of
    each function the file declares or defines at namespace scope."""
    cindex, index = checklib._clang()
    unit, _ = checklib._unit(cindex, index, rel, text, "", bodies=False, prelude=False)
    K = cindex.CursorKind
    out = []

    def visit(scope, anonymous):
        for c in scope.get_children():
            if c.kind == K.NAMESPACE:
                visit(c, anonymous or not c.spelling)
            elif c.kind == K.LINKAGE_SPEC or c.kind == K.UNEXPOSED_DECL:
                visit(c, anonymous)
            elif c.kind == K.FUNCTION_DECL and c.location.file is not None:
                tokens = [(t.spelling, t.kind == cindex.TokenKind.IDENTIFIER) for t in c.get_tokens()]
                names = [s for s, _ in tokens]
                head = tokens[:names.index(c.spelling)] if c.spelling in names else []
                static = "static" in names[:len(head)]
                out.append((c.spelling, checklib._leaf(head), c.location.line, not (anonymous or static)))

    visit(unit.cursor, False)
    return out


def makers_of(sources):
    """{maker: the class it returns} of the functions the makers' header declares."""
    return {name: cls for name, cls, _, _ in _declared(MAKERS_HEADER, sources.get(MAKERS_HEADER, "")) if cls}


def unheaded_makers(sources):
    """The makers the makers' source defines for other files that the header,
    as the parser reads it, does not declare."""
    declared = makers_of(sources)
    return sorted({f"{name} ({MAKERS}:{line})" for name, _, line, external in
                   _declared(MAKERS, sources.get(MAKERS, "")) if external and name not in declared})


def covered(sources, classes):
    """{control class: the makers that return it}, from the makers' header's
    declarations; a class of src/app derived from a covered one is made by the
    makers of its base."""
    out = {}
    for name, cls in makers_of(sources).items():
        if cls in classes:
            out.setdefault(cls, []).append(name)
    table = checklib.classes(sources)
    reached = checklib.derived(table, list(out))
    for cls in sorted(reached):
        root = cls
        while root not in out and reached.get(root, root) != root:
            root = reached[root]
        if cls not in out and root in out and table[cls].file.startswith("src/app/"):
            out[cls] = out[root]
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


def class_of(name):
    """The class of a member's qualified name (zv::TForm1::Fill: TForm1)."""
    parts = name.split("::")
    return parts[-2] if len(parts) > 1 else ""


def into_field(tokens, at, owner, fields):
    """Whether what is made at tokens[at] goes straight into a field of the
    class owner: `this->F = new T`, or `F = new T` where the class declares F
    (among fields(owner))."""
    k = at - 1
    if k < 1 or tokens[k].text != "=" or not tokens[k - 1].name:
        return False
    target = tokens[k - 1].text
    before = tokens[k - 2].text if k >= 2 else ";"
    if before == "->":
        return k >= 3 and tokens[k - 3].text == "this"
    if before not in STATEMENT_END:
        return False
    return target in fields(owner)


def findings(sources):
    table = checklib.classes(sources)
    declared = {}

    def fields(owner):
        """The data members the class declares in its own body, as the parser reads them."""
        if owner not in declared:
            cls = table.get(owner)
            found = checklib.variables_of({cls.file: sources[cls.file]}, TYPE_NAME)[cls.file] if cls else []
            declared[owner] = {v.name for v in found if v.owner and v.owner.name == owner and not v.local}
        return declared[owner]

    classes = control_classes(sources)
    windows = window_classes(sources)
    makers = covered(sources, classes)
    returned = set(makers_of(sources).values())
    app = {path: text for path, text in sorted(sources.items())
           if path.startswith("src/app/") and path not in (MAKERS, MAKERS_HEADER) and path.endswith((".cpp", ".h"))}
    # Only a file that names a control class, or an alias, holds a construction.
    words = {path: set(WORD.findall(checklib.code_of(text))) for path, text in app.items()}
    alias_files = [p for p in app if words[p] & {"using", "typedef"}]
    tokens = {}

    def tokens_for(path):
        if path not in tokens:
            tokens[path] = checklib.tokens_of(path, app[path])
        return tokens[path]

    aliases = {}
    for path in alias_files:
        aliases.update(checklib.aliases_in(tokens_for(path)))

    def resolve(name):
        return checklib.resolve_alias(name, classes, aliases)

    names = classes | {a for a in aliases if resolve(a)}
    maybe_value = re.compile(r"\b(?:" + "|".join(sorted(names)) + r")\b\s*(?:[({]|[A-Za-z_]\w*\s*[({;=,[])")
    out = []
    for path, text in app.items():
        # A file without a sign of a construction is not read token by token.
        if not (words[path] & names and (words[path] & {"new", "make_unique", "make_shared"} or
                                         maybe_value.search(checklib.code_of(text)))):
            continue
        found = checklib.constructions(tokens_for(path), resolve)
        functions = checklib.functions_of({path: text})[path] if found else []
        for at, cls, how in found:
            token = tokens[path][at]
            where = enclosing(functions, token.offset)
            kind, name = where if where else ("none", "")
            what = f"{path}:{token.line}: {cls}"
            built = "is held by value" if how == "value" else "is built by hand"
            if cls in makers and cls in returned:
                out.append(f"{what} {built}, though the makers cover its class: make it with "
                           f"{' or '.join(makers[cls])} of {MAKERS_HEADER} and set on it what differs")
            elif cls in makers:
                out.append(f"{what} {built}, though it derives from a class the makers cover: add a maker of it "
                           f"beside {' or '.join(makers[cls])} in {MAKERS}, or make the base with one")
            elif kind == "lambda":
                out.append(f"{what} is made in a lambda: make it with a maker of {MAKERS}")
            elif kind == "free":
                out.append(f"{what} is made in {name}, a maker of its own: use or add one in {MAKERS}")
            elif kind == "constructor" and class_of(name) not in windows:
                out.append(f"{what} is made in {name}, the constructor of no window, a maker of its own: "
                           f"use or add one in {MAKERS}")
            elif kind == "member" and how == "value":
                out.append(f"{what} is held by value in {name}, a maker of its own: use or add one in {MAKERS}")
            elif kind == "member" and not into_field(tokens[path], at, class_of(name), fields):
                out.append(f"{what} is made in {name} for its caller, into no field of "
                           f"{class_of(name) or 'a class'}: use or add a maker in {MAKERS}")
    return out


# Ways of building a control round the makers, each alone in a file of a
# window: (what, its code, what its finding says, None when it has none).
DODGES = [
    ("an alias", "using TCap = TLabel;\nvoid TCaseForm::Build() { Field = new TCap(this); }",
     "TLabel is built by hand"),
    ("a typedef", "typedef TLabel TCaption;\nTCaseForm::TCaseForm(TComponent* o) : TForm(o) { Field = new TCaption(this); }",
     "TLabel is built by hand"),
    ("an alias of an alias in a header", "void TCaseForm::Build() { Field = new TTitle(this); }",
     "TLabel is built by hand"),
    ("a qualified name", "TCaseForm::TCaseForm(TComponent* o) : TForm(o) { Field = new ::TLabel(this); }",
     "TLabel is built by hand"),
    ("a namespace", "TCaseForm::TCaseForm(TComponent* o) : TForm(o) { Field = new ui::TLabel(this); }",
     "TLabel is built by hand"),
    ("make_unique", "TCaseForm::TCaseForm(TComponent* o) : TForm(o) { auto l = std::make_unique<TLabel>(this); }",
     "TLabel is built by hand"),
    ("make_shared", "void Fill(TComponent* o) { auto l = std::make_shared<TEdit>(o); }", "TEdit is built by hand"),
    ("a placement new", "TCaseForm::TCaseForm(TComponent* o) : TForm(o) { Field = new (std::nothrow) TLabel(this); }",
     "TLabel is built by hand"),
    ("a subclass of the app's", "TCaseForm::TCaseForm(TComponent* o) : TForm(o) { auto* l = new TMyLabel(this); }",
     "TMyLabel is built by hand, though it derives from a class the makers cover: add a maker of it beside NewLabel"),
    ("a subclass of the app's, of a subclass", "void TCaseForm::Build() { Field = new TMyLinkLabel(this); }",
     "TMyLinkLabel is built by hand"),
    ("a field by value", "class TValueForm : public TForm {\n  TLabel F{this};\n};", "TLabel is held by value, though the makers cover"),
    ("a local by value", "void TCaseForm::Build() {\n  TEdit e(this);\n}", "TEdit is held by value, though the makers cover"),
    ("a temporary", "void TCaseForm::Build() { auto e = TEdit(this); }", "TEdit is held by value, though the makers cover"),
    ("a maker marked nodiscard", "void TCaseForm::Build() { auto* c = new TCheckBox(this); }",
     "TCheckBox is built by hand, though the makers cover its class: make it with NewCheck"),
    ("a helper struct's constructor",
     "struct TPanelMaker {\n  TPanel* P;\n  TPanelMaker(TComponent* o) : P(new TPanel(o)) {}\n};",
     "TPanelMaker::TPanelMaker, the constructor of no window"),
    ("a local assigned", "TPanel* TCaseForm::Make() {\n  TPanel* p;\n  p = new TPanel(this);\n  return p;\n}",
     "TPanel is made in TCaseForm::Make for its caller"),
    ("another object's field", "void TCaseForm::Build() { Other->Panel = new TPanel(this); }", "for its caller"),
    # A word of the class that names no field of it: a parameter's.
    ("a local named as a parameter of the class", "void TCaseForm::Build() {\n  TPanel* Side;\n"
     "  Side = new TPanel(this);\n  Show(Side);\n}", "TPanel is made in TCaseForm::Build for its caller"),
    ("an uncovered control by value", "void TCaseForm::Build() { TPanel p(this); }", "held by value"),
    # What keeps to the rules.
    ("into the window's field", "void TCaseForm::Build() {\n  if (!Panel) Panel = new TPanel(this);\n}", None),
    ("into this->", "void TCaseForm::Build() { this->Extra = new TPanel(this); }", None),
    ("in the window's constructor", "TCaseForm::TCaseForm(TComponent* o) : TForm(o) { auto* p = new TPanel(this); }",
     None),
    ("pointers and references", "void TCaseForm::Build() {\n  std::unique_ptr<TPanel> p;\n  TLabel* l = nullptr;\n"
     "  const TEdit& e = *Edit;\n  TLabel* Find(TLabel* l);\n  auto* c = static_cast<TLabel*>(Field);\n}", None),
    ("a class's own members", "TLabel::TLabel(TComponent* o) : TControl(o) {}\nvoid TLabel::Paint() {}", None),
    ("a string and a comment", "void Fill() {\n  Say(\"new TLabel(this)\");  // TEdit e(this);\n}", None),
    ("a window", "void Fill(TComponent* o) { auto* w = new TCaseForm(o); TCaseForm f(o); }", None),
]


def dodge_cases(controls):
    """The failures of the DODGES table and of the makers' header as read."""
    header = "\n".join([
        "class TEdit : public TWinControl {};",
        "class TCheckBox : public TWinControl {};",
        "class TPanel : public TWinControl {};",
        "class TLinkedLabel : public TLabel {};",  # in the platform: no maker covers it
    ])
    app_header = "\n".join([
        "class TMyLabel : public TLabel {};",
        "class TMyLinkLabel final : public TMyLabel {\n public:\n  int Link;\n};",
        "class TCaseForm : public TForm {",
        "  TLabel* Field;",
        "  TPanel* Panel = nullptr;",
        "  TEdit* Edit;",
        "  void Show(TPanel* Side);",
        "};",
        "using TTitleBase = TLabel;",
        "typedef TTitleBase TTitle;",
    ])
    makers_header = "\n".join([
        "TLabel* NewLabel(TComponent* Owner, int Top);",
        "[[nodiscard]] TCheckBox* NewCheck(TComponent* Owner);",
        "inline TEdit* NewEdit(TComponent* Owner) { return NewEditOf(Owner, 1); }",
        "TEdit* NewEditOf(TComponent* Owner, int Width);",
    ])
    makers = "\n".join([
        "namespace {",
        "template <class T> T* Placed(TComponent* o) { return new T(o); }",
        "}  // namespace",
        "static TLabel* Helper(TComponent* o) { return new TLabel(o); }",
        "TLabel* NewLabel(TComponent* o, int Top) { return Placed<TLabel>(o); }",
        "TCheckBox* NewCheck(TComponent* o) { return Placed<TCheckBox>(o); }",
        "TEdit* NewEditOf(TComponent* o, int Width) { return Placed<TEdit>(o); }",
        "TPanel* NewPanel(TComponent* o) { return Placed<TPanel>(o); }",  # no declaration in the header
    ])
    tree = {"src/platform/ui/controls.h": controls + "\n" + header, "src/app/editors/mywindow.h": app_header,
            MAKERS_HEADER: makers_header, MAKERS: makers}
    for k, (_, code, _) in enumerate(DODGES):
        tree[f"src/app/editors/case{k:02}.cpp"] = code
    got = findings(tree)
    failed = []
    for k, (what, _, want) in enumerate(DODGES):
        said = [g for g in got if g.startswith(f"src/app/editors/case{k:02}.cpp:")]
        if want is None and said or want is not None and (len(said) != 1 or want not in said[0]):
            failed.append(f"{what}: {said or 'no finding'}, want {want or 'none'}")
    outside = [g for g in got if not g.startswith("src/app/editors/case")]
    if outside:
        failed.append(f"findings outside the cases: {outside}")
    if unheaded_makers(tree) != [f"NewPanel ({MAKERS}:8)"]:
        failed.append(f"makers the header does not declare: {unheaded_makers(tree)}, want NewPanel")
    return failed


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
    failed = dodge_cases(header)
    if failed:
        print("self-test failed on ways round the makers:\n  " + "\n  ".join(failed))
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
    unheaded = unheaded_makers(sources)
    if unheaded:
        print(f"control-makers: {MAKERS} defines makers that {MAKERS_HEADER} does not declare as the parser reads "
              f"it: {', '.join(unheaded)}; declare them there (or the header's declarations were misread)")
        return 2
    found = findings(sources)
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
