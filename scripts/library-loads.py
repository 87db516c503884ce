#!/usr/bin/env python3
"""Finds code that loads a library past the program's one loader.

The program loads libraries at run time only through LoadLibrary
(src/platform/rtl/dynlib.cpp), which takes a bare name from the program's
folder only when the build installed that file there and leaves every other
bare name to the system's search. A call of dlopen or dlmopen, or a Qt
library or plugin loader, anywhere else in the program's code (src/, app/,
engine/) takes another path: this lists each one and exits 1.

  library-loads.py [TOP]      check the tree (default: the current folder)
  library-loads.py --self-test
"""
import re

import checklib

LOADER = 'src/platform/rtl/dynlib.cpp'
FOLDERS = ('src', 'app', 'engine')
SOURCE = ('.h', '.hpp', '.cpp', '.cc', '.c')
LOAD = re.compile(r'(?<![\w.>:])(?:::)?\b(dlopen|dlmopen)\s*\(|\b(QLibrary|QPluginLoader)\b')


def findings(path, text):
    code = checklib.code_of(text)
    return [f'{path}:{checklib.line_of(code, m.start())}: {m.group(1) or m.group(2)} loads a library past '
            f'LoadLibrary: load it through LoadLibrary ({LOADER})' for m in LOAD.finditer(code)]


def check(top):
    lines, seen = [], 0
    for relative, path in checklib.sources(top, FOLDERS, SOURCE):
        seen += 1
        if relative != LOADER:
            lines += findings(relative, checklib.read(path))
    if not seen:
        print('library-loads: no source file found: the pattern broke')
        return 2
    for line in lines:
        print(line)
    return 1 if lines else 0


def self_test():
    """Each way past the loader is found; mentions and the loader's own calls are not."""
    past = ['void* lib = dlopen("libcanberra.so.0", RTLD_LAZY);', 'void* l = ::dlopen(name, RTLD_NOW);',
            'QLibrary gl("GL");', 'QPluginLoader loader(path);']
    fine = ['HMODULE lib = LoadLibrary("libcanberra.so.0");', '// dlopen(name) would search the folder too',
            'Say("dlopen(x) failed");', 'void* p = dlsym(handle, "f");']
    failures = [f'not found: {s}' for s in past if not findings('x.cpp', s)]
    failures += [f'found wrongly: {s}' for s in fine if findings('x.cpp', s)]
    for line in failures:
        print('library-loads self test: ' + line)
    return 1 if failures else 0


if __name__ == '__main__':
    checklib.main(check, self_test, '.')
