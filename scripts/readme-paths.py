#!/usr/bin/env python3
"""Finds files and folders that a README names but the tree no longer has.

A README is a map: after a move it must move too. Every name in backquotes
that looks like a path (it has a slash, or ends in a file extension) must end
the path of a file or folder of the tree that lies in the README's folder or
below it, or in that folder's tests (tests/model for src/model); the top
README may name anything in the tree; a path from the top counts in every
README. A name with * is a pattern; a program is found by its source (the
name with an extension). Paths into build/ (what the build makes) and ../
(beside the checkout) are not the tree's and are not checked. Names of
things that are not in the tree (a file the program writes at run time, a
peer's file) are written outside backquotes. An indented line that starts
with a folder (a map of folders) names that folder.

Prints each missing name with its README and exits 1 when there is one
(2 when no README or no path was found at all: the pattern broke).
"""
import fnmatch
import os
import re
import subprocess

import checklib

EXTENSIONS = ('.h', '.cpp', '.hpp', '.md', '.py', '.txt', '.cmake', '.inp', '.mac', '.sh', '.conf', '.json',
              '.exp', '.cif', '.pcr', '.ins', '.xy', '.dat', '.gsa', '.raw', '.xlsx', '.xls', '.ini', '.in')


def looks_like_path(name):
    if ' ' in name or name.startswith(('~', '-', '$', '<', 'http', 'build/', '../')) or '=' in name or '(' in name:
        return False
    return '/' in name or name.endswith(EXTENSIONS)


def tree_paths(top):
    """Every tracked file and folder, as paths relative to the top."""
    if os.path.exists(os.path.join(top, '.git')):
        files = subprocess.run(['git', '-C', top, 'ls-files'], capture_output=True, text=True,
                               check=True).stdout.split('\n')
    else:
        files = [os.path.relpath(os.path.join(d, f), top) for d, _, fs in os.walk(top) for f in fs]
    paths = set()
    for f in filter(None, files):
        paths.add(f)
        d = os.path.dirname(f)
        while d:
            paths.add(d)
            d = os.path.dirname(d)
    return paths


def found(name, readme_dir, paths, by_base):
    name = name.rstrip('/')
    if name in paths or any(p.startswith(name + '.') for p in by_base.get(os.path.basename(name) + '.', ())):
        return True
    if readme_dir:
        tests = 'tests/' + readme_dir[4:] if readme_dir.startswith('src/') else None
        roots = [readme_dir] + ([tests] if tests else [])
    else:
        roots = ['']
    base = os.path.basename(name)
    candidates = paths if '*' in base else by_base.get(base, ())
    for path in candidates:
        if not any(r == '' or path == r or path.startswith(r + '/') for r in roots):
            continue
        if fnmatch.fnmatchcase(path, name) or fnmatch.fnmatchcase(path, '*/' + name):
            return True
    return False


def index_by_base(paths):
    """The paths by their last component, and by that component's stem + '.' (a program's sources)."""
    index = {}
    for path in paths:
        base = os.path.basename(path)
        index.setdefault(base, []).append(path)
        if '.' in base:
            index.setdefault(base.split('.')[0] + '.', []).append(path)
    return index


def self_test():
    """A map left behind by a move fails; the same map after it is mended passes."""
    with checklib.planted({'src/lib/sub/kept.h': '', 'tests/lib/test_kept.cpp': ''}) as top:
        results = []
        for text in ('`kept.h`, `sub/` and `test_kept.cpp`; `moved.h` went away.\n',
                     '`kept.h`, `sub/` and `test_kept.cpp`.\n'):
            checklib.plant(top, {'src/lib/README.md': text})
            results.append(check(top))
    if results != [1, 0]:
        print(f'readme-paths self test: exit codes {results}, expected [1, 0]')
        return 1
    return 0


def check(top):
    paths = tree_paths(top)
    by_base = index_by_base(paths)
    readmes = sorted(p for p in paths if os.path.basename(p) == 'README.md')
    missing, checked = [], 0
    for readme in readmes:
        with open(os.path.join(top, readme), encoding='utf-8') as f:
            text = raw = f.read()
        # Code blocks show commands and their output, not the tree.
        text = re.sub(r'```.*?```', '', text, flags=re.S)
        names = re.findall(r'`([^`\n]+)`', text)
        # A folder map: an indented line that starts with a folder.
        names += re.findall(r'^    ([\w./-]+/)\s', text, flags=re.M)
        for name in names:
            if not looks_like_path(name):
                continue
            checked += 1
            if not found(name, os.path.dirname(readme), paths, by_base):
                line = raw[:raw.find(name)].count('\n') + 1 if name in raw else 1
                missing.append(f'{readme}:{line}: `{name}` is not in the tree: name it where it lies now, or drop it')
    if not readmes or not checked:
        print('readme-paths: no README or no path in one: the pattern broke')
        return 2
    for line in missing:
        print(line)
    return 1 if missing else 0


if __name__ == '__main__':
    checklib.main(check, self_test, '.')
