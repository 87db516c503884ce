#!/usr/bin/env python3
"""Finds windows of the program that step around its one placement rule.

The program's windows are the classes of src/app that derive, at any depth,
from TForm or TCustomForm: the main window, the windows of its start-up list
and those it makes on demand. Each one's constructor must install the placement rule
(`KeepOnScreen(this)`, src/app/components/positionsaver.h), so that its every
showing, the putting back of a stored place and its framing by the window
manager go through the rule: whole on a monitor, never below its smallest
usable size. Nothing else may place a window: outside positionsaver.cpp no
code of src/ or app/ sets a window's OnPlace or calls PlaceBesideOpener.

Prints each window without the rule and each place that steps around it and
exits 1 when there is one (2 when no window was found: the pattern broke).
--list prints the windows found; --self-test checks the check on a small tree.
"""
import re
import sys

import checklib

RULE_FILE = 'src/app/components/positionsaver.cpp'
FORMS = {'TForm', 'TCustomForm'}
AROUND = re.compile(r'(?:\bOnPlace\s*=[^=]|\bPlaceBesideOpener\s*\()')


def sources(top, folders, extensions, holding=None):
    """(path, code) of the sources, comments blanked (lines kept); with
    `holding`, only those whose text it is found in."""
    for rel, path in checklib.sources(top, folders, extensions):
        text = checklib.read(path)
        if holding is None or holding.search(text):
            yield rel, checklib.code_of(text, checklib.keep)


def constructor_body(text, cls):
    """The body of Class::Class(...) in a source file, or None."""
    m = re.search(r'\b%s::%s\s*\(' % (cls, cls), text)
    if not m:
        return None

    def past(i, open_, close):
        depth = 1
        while i < len(text) and depth:
            depth += {open_: 1, close: -1}.get(text[i], 0)
            i += 1
        return i

    # Past the parameter list and the member initialisers (whose braces
    # follow a name) to the body's brace.
    i = past(m.end(), '(', ')')
    while i < len(text):
        if text[i] == '(':
            i = past(i + 1, '(', ')')
        elif text[i] == '{':
            if re.search(r'[\w>]\s*$', text[:i]) and not re.search(r'\)\s*(const\s*)?$', text[:i]):
                i = past(i + 1, '{', '}')
            else:
                return text[i:past(i + 1, '{', '}')]
        else:
            i += 1
    return None


def windows(top):
    """{class: header} of every window of the program (its classes read from all of src/)."""
    headers = checklib.read_tree(top, ['src'], ('.h',))
    parents = checklib.class_parents(headers.values())
    found = {}
    for path, text in headers.items():
        if path.startswith('src/app/'):
            for cls in checklib.class_parents([text]):
                if checklib.derives(parents, cls, FORMS):
                    found[cls] = path
    return found


def check(top, listing=False):
    found = windows(top)
    if not found:
        print('window-placement: no window class found under src/app (the pattern broke?)')
        return 2
    if listing:
        for cls in sorted(found):
            print(cls, found[cls])
        return 0
    bodies = {}
    constructors = re.compile(r'\b(%s)::\1\s*\(' % '|'.join(sorted(found)))
    for path, text in sources(top, ['src/app'], ('.cpp',), constructors):
        for cls in found:
            if cls not in bodies:
                body = constructor_body(text, cls)
                if body is not None:
                    bodies[cls] = (path, body)
    problems = []
    for cls in sorted(found):
        if cls not in bodies:
            problems.append(f'{found[cls]}: window {cls} has no constructor to install the placement rule in')
        elif not re.search(r'\bKeepOnScreen\s*\(\s*this\s*\)', bodies[cls][1]):
            problems.append(f'{bodies[cls][0]}: window {cls} does not install the placement rule '
                            '(KeepOnScreen(this) in its constructor)')
    for path, text in sources(top, ['src', 'app'], ('.h', '.cpp'), AROUND):
        if path.startswith(RULE_FILE[:-4]):
            continue
        for n, line in enumerate(text.split('\n'), 1):
            if AROUND.search(line):
                problems.append(f'{path}:{n}: places a window around the placement rule: {line.strip()}')
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    """A window without the rule and a placement around it fail, each told at
    its line; mended, the tree passes."""
    files = {
        'src/app/a/good.h': 'class TGood : public TForm {\n public:\n  TGood();\n};\n',
        'src/app/a/good.cpp': 'TGood::TGood() : TForm(nullptr), FList{1, 2} {\n  KeepOnScreen(this);\n}\n',
        'src/app/a/bad.h': 'class TBad : public TForm {};\n',
        'src/app/a/bad.cpp': 'TBad::TBad(TComponent* o) : TForm(o) {\n  /* KeepOnScreen(this);\n  */\n}\n'
                             'void TBad::Show() { PlaceBesideOpener(this); }\n',
        'src/app/components/positionsaver.cpp': 'void Rule() { PlaceBesideOpener(f); f->OnPlace = g; }\n',
    }
    with checklib.planted(files) as top:
        result, said = checklib.quietly(check, top)
        results = [result]
        if said.count('\n') != 2 or 'src/app/a/bad.cpp:5: places a window' not in said:
            print('window-placement self test: expected two findings, one at bad.cpp:5, got:\n' + said)
            return 1
        checklib.plant(top, {'src/app/a/bad.cpp': 'TBad::TBad(TComponent* o) : TForm(o) {\n  KeepOnScreen(this);\n}\n'})
        results.append(check(top))
    if results != [1, 0]:
        print(f'window-placement self test: exit codes {results}, expected [1, 0]')
        return 1
    return 0


def main():
    args = sys.argv[1:]
    if args[:1] == ['--self-test']:
        return self_test()
    listing = '--list' in args
    args = [a for a in args if a != '--list']
    return check(checklib.top_of(args, '.'), listing)


if __name__ == '__main__':
    sys.exit(main())
