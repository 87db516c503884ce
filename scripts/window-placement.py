#!/usr/bin/env python3
"""Finds what steps around the one placement rule of the windows.

Every window follows the placement rule by its type: TCustomForm asks it
itself as it shows, once the window system has framed it and when a stored
place was put back (src/platform/ui/application/formplacement.h): whole on a
monitor, never below its smallest usable size, and the first time a window of
a default place shows, where it covers least of the program's other windows.
The window system's dialogs (its questions, input boxes and
file, folder, colour, font and print dialogs) open over the window that asks
them, whole on its monitor. So no window has to
install it, and none may place itself around it: outside the rule's own
files (RULE_FILES) no code of src/ or app/ sets a window's OnPlace (a hook
the tests watch the rule by) or calls the rule's parts (PlaceOnScreen,
LeastCoveringPlace, PlaceWhereItCoversLeast, PlaceBesideOpener, QuestionPlace).

The windows are drawn from the code: every form class of every library
(the classes derived from TCustomForm). --list prints each with its header
and whether it is a window of its own (every form of the program's windows,
and each form a library shows by itself: a form made by its class or by its
class's name and shown or shown modally where it is made, or a form member
shown) or a page only ever shown inside another window; the window-manager
test (tests/app/placement/test_windowplacement.cpp) shows every window of the
list. --list --program lists the program's own windows alone (those of
src/app/, each a window): it reads no library's functions, which take most
of a listing's time, for the tests that need no more. Prints each finding
and exits 1 when there is one (2 when no form class was found: the scan
broke). --self-test checks the check on a small
tree.
"""
import os
import re
import sys

import checklib

SOURCES = ['src', 'app']
PROGRAM = 'src/app/'
# (file, why it may use the rule's parts)
RULE_FILES = [
    ('src/platform/ui/application/formplacement.cpp', 'the rule itself'),
    ('src/platform/ui/application/formplacement.h', 'the rule itself'),
    ('src/platform/ui/dialogs/commondialogs.cpp', 'the window system\'s dialogs, which open by the rule'),
]
AROUND = re.compile(r'(?:\bOnPlace\s*=[^=]|\b(?:PlaceOnScreen|LeastCoveringPlace|PlaceWhereItCoversLeast|'
                    r'PlaceBesideOpener|QuestionPlace)\s*\()')
SHOWN = r'\s*(?:\.|->)\s*(?:ShowModal|Show)\s*\('
# The names of classes a header may hold a member of (the parser is shown no header).
TYPE_NAME = re.compile(r'\bT\w+\b')
BY_NAME = re.compile(r'\bGetClass\s*\(\s*"(T\w+)"\s*\)')


def members_of(top, cls):
    """The data members the parser reads in the class's own body."""
    header = os.path.join(top, cls.file)
    found = checklib.variables_of({cls.file: checklib.read(header)}, TYPE_NAME)[cls.file]
    return [v for v in found if v.owner and v.owner[0] == cls.name and v.owner[1] == cls.line and not v.local]


def shown_windows(top, table, forms):
    """The form classes a library shows as windows of their own."""
    shown = set()
    texts = {rel: checklib.read(path) for rel, path in checklib.sources(top, SOURCES, ('.cpp',))}
    made = checklib.made_in(texts, forms, checklib.maker_templates(checklib.read_tree(top, SOURCES)))
    every = checklib.functions_of(texts, lambdas=False)
    for rel, text in texts.items():
        lines = checklib.code_of(text, checklib.keep).split('\n')
        functions = every[rel]
        # A form made where it is shown: made by its class (new, a maker, by
        # value) into a variable declared there, or held there to be freed.
        held = [(m.variable, m.cls, m.offset) for m in made.get(rel, ()) if m.declared]
        if 'unique_ptr' in checklib.words_of(text) and checklib.words_of(text) & forms:
            tokens = checklib.tokens_of(rel, text)
            held += [(tokens[k].text, cls, tokens[k].offset)
                     for k, cls in checklib.holders(tokens, lambda name: name if name in forms else None)]
        into = {}
        for var, cls, offset in held:
            around = checklib.function_at(functions, offset=offset)
            if around:
                into.setdefault(around, []).append((var, cls))
        for f in functions:
            name, body = f.name, '\n'.join(lines[f.line - 1:f.last])
            code = checklib.code_of(body)
            made_here = list(into.get(f, ()))
            # Members of the function's class.
            owner = name.split('::')[-2] if '::' in name else None
            if owner in table:
                made_here += [(v.name, kind[0]) for v in members_of(top, table[owner]) for kind in [v.type.split()]
                              if len(kind) == 2 and kind[1] == '*']
            for var, cls in made_here:
                if cls in forms and re.search(r'\b' + var + SHOWN, code):
                    shown.add(cls)
            if re.search(SHOWN, code):
                shown.update(c for c in BY_NAME.findall(body) if c in forms)
    return shown


def check(top, listing=False, program_only=False):
    table = checklib.classes(checklib.read_tree(top, SOURCES))
    forms = {c for c in checklib.derived(table, ['TCustomForm']) if c not in ('TCustomForm', 'TForm')}
    if not forms:
        print('window-placement: no form class found (the pattern broke?)')
        return 2
    if listing:
        shown = set() if program_only else shown_windows(top, table, forms)
        for cls in sorted(forms):
            header = table[cls].file
            if program_only and not header.startswith(PROGRAM):
                continue
            kind = 'window' if header.startswith(PROGRAM) or cls in shown else 'page'
            print(cls, header, kind)
        return 0
    problems = []
    allowed = [f for f, _ in RULE_FILES]
    for rel, path in checklib.sources(top, SOURCES):
        if rel in allowed:
            continue
        for n, line in checklib.code_lines(checklib.read(path)):
            if AROUND.search(line):
                problems.append(checklib.finding(rel, n, f'places a window around the placement rule ({line.strip()})',
                                                 'drop it: TCustomForm places every window by the rule as it '
                                                 'shows (src/platform/ui/application/formplacement.h)'))
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    """A placement around the rule fails, told at its line; the forms of every
    library are listed, each a window or a page."""
    files = {
        'src/platform/ui/application/forms.h': 'class TCustomForm : public TWinControl {};\n'
                                               'class TForm : public TCustomForm {};\n',
        'src/platform/ui/application/formplacement.cpp': 'void TCustomForm::Rule() { PlaceOnScreen(this); }\n',
        'src/app/a/good.h': 'class TGood : public TForm {};\n',
        'src/lib/dialog.h': 'class TLibDialog : public TForm {};\nclass TLibPage : public TForm {};\n'
                            'class TNamed : public TLibDialog {};\nclass THeld : public TForm {};\n'
                            'class TOwner : public TForm {\n  THeld* Held;\n};\n'
                            'class TInline : public TForm {};\n'
                            # two members declared together, the second with a brace initialiser
                            'class TTwin : public TForm {};\n'
                            'class TPair : public TForm {\n  TTwin *Kept, *Twin{nullptr};\n};\n',
        'src/lib/dialog.cpp': 'bool RunDialog() {\n  std::unique_ptr<TLibDialog> d(new TLibDialog(nullptr));\n'
                              '  return d->ShowModal() == mrOk;\n}\n'
                              'void Embed() {\n  auto* p = new TLibPage(nullptr);\n  p->SetParent(Sheet);\n}\n'
                              'void ByName() {\n  TCustomForm* f = Make(GetClass("TNamed"));\n  f->ShowModal();\n}\n'
                              'void TOwner::Open() {\n  Held->Show();\n}\n'
                              'void TPair::Open() {\n  Twin->Show();\n}\n'
                              # shown by a member defined in its class
                              'struct TShower {\n  void Go() { auto* f = new TInline(nullptr); f->Show(); }\n};\n',
    }
    # Forms made and shown in shapes a pattern of the text did not read: each a window.
    shapes = [
        ('TByUnique', 'auto f = make_unique<TByUnique>(nullptr);\n  f->ShowModal();'),
        ('TPlaced', 'auto* f = new (Slot) TPlaced(nullptr);\n  f->Show();'),
        ('TQualified', 'auto* f = new ::lib::TQualified(nullptr);\n  f->Show();'),
        ('TAliased', 'using TShort = TAliased;\n  auto* f = new TShort(nullptr);\n  f->Show();'),
        ('TSplit', 'TSplit* f(\n      new TSplit(\n          nullptr));\n  f\n      ->ShowModal();'),
        ('TByMaker', 'auto* f = Made<TByMaker>(nullptr);\n  f->Show();'),
    ]
    files['src/lib/shapes.h'] = ''.join(f'class {cls} : public TForm {{}};\n' for cls, _ in shapes) + \
        'template <class T>\nT* Made(TComponent* o) {\n  return new T(o);\n}\n'
    for k, (_, code) in enumerate(shapes):
        files[f'src/lib/shape{k}.cpp'] = f'void Open{k}() {{\n  {code}\n}}\n'
    with checklib.planted(files) as top:
        results = [checklib.quietly(check, top)[0]]
        _, listed = checklib.quietly(check, top, True)
        _, program = checklib.quietly(check, top, True, True)
        checklib.plant(top, {'src/lib/around.cpp': 'void F(TForm* f) {\n  f->OnPlace = Mine;\n}\n'
                                                   'void G(TForm* f) { PlaceWhereItCoversLeast(f); }\n'})
        result, said = checklib.quietly(check, top)
        results.append(result)
    failed = 0
    want = ['TGood src/app/a/good.h window', 'THeld src/lib/dialog.h window', 'TInline src/lib/dialog.h window',
            'TLibDialog src/lib/dialog.h window',
            'TLibPage src/lib/dialog.h page', 'TNamed src/lib/dialog.h window', 'TOwner src/lib/dialog.h page',
            'TPair src/lib/dialog.h page', 'TTwin src/lib/dialog.h window']
    want = sorted(want + [f'{cls} src/lib/shapes.h window' for cls, _ in shapes])
    if listed.split('\n')[:-1] != want:
        print('window-placement self test: --list gave\n' + listed)
        failed = 1
    if program.split('\n')[:-1] != [w for w in want if ' src/app/' in w]:
        print('window-placement self test: --list --program gave\n' + program)
        failed = 1
    if results != [0, 1] or said.count('\n') != 2 or 'src/lib/around.cpp:2: places a window' not in said:
        print(f'window-placement self test: exit codes {results}, expected [0, 1]; said:\n{said}')
        failed = 1
    return failed


def main():
    args = sys.argv[1:]
    if args[:1] == ['--self-test']:
        return self_test()
    return check(checklib.top_of(args, '.'), '--list' in args, '--program' in args)


if __name__ == '__main__':
    sys.exit(main())
