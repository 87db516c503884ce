#!/usr/bin/env python3
"""Checks that every C++ file of the tree is laid out as .clang-format says.

The layout was made with clang-format 14 (Debian 12's); other versions lay
some lines out differently, so with another version, or none, the check is
skipped (exit 77, which ctest reports as skipped). Prints each file that
differs, with the command that lays it out, and exits 1 when there is one.
"""
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys

SKIPPED = 77
VERSION = 14


def find_clang_format():
    for name in (f'clang-format-{VERSION}', 'clang-format'):
        path = shutil.which(name)
        if not path:
            continue
        out = subprocess.run([path, '--version'], capture_output=True, text=True).stdout
        m = re.search(r'version (\d+)\.', out)
        if m and int(m.group(1)) == VERSION:
            return path
    return None


def laid_out_marks(top, tool, files):
    """{file: the mark that says this text of it is laid out right}, or None
    when the build names no folder for them."""
    folder = os.environ.get('ZELVORA_CHECK_CACHE')
    if not folder:
        return None
    tool_key = hashlib.sha256(subprocess.run([tool, '--version'], capture_output=True).stdout)
    with open(os.path.join(top, '.clang-format'), 'rb') as f:
        tool_key.update(f.read())
    marks = {}
    for name in files:
        key = tool_key.copy()
        with open(os.path.join(top, name), 'rb') as f:
            key.update(f.read())
        marks[name] = os.path.join(folder, 'laid-out', key.hexdigest())
    return marks


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
    tool = find_clang_format()
    if tool is None:
        print(f'format check skipped: clang-format {VERSION} is not installed')
        return SKIPPED
    if not os.path.exists(os.path.join(top, '.git')):
        print('format check skipped: not a git checkout')
        return SKIPPED
    files = subprocess.run(['git', '-C', top, 'ls-files', '*.cpp', '*.h', '*.hpp', '*.cc'], capture_output=True,
                           text=True, check=True).stdout.split()
    if not files:
        print('format check: no C++ files found')
        return 2
    # A file laid out right once stays right while its text, the layout and
    # the tool are the same: the build folder keeps a mark for each.
    marks = laid_out_marks(top, tool, files)
    files = [f for f in files if not os.path.exists(marks[f])] if marks else files
    # Many files a process (a start of clang-format costs as much as a few
    # files), each worker's share about even: the largest files first, dealt
    # round in turn, two batches a worker so that one that lags is made up.
    workers = os.cpu_count() or 2
    by_size = sorted(files, key=lambda f: -os.path.getsize(os.path.join(top, f)))
    batches = [b for b in (by_size[i::2 * workers] for i in range(2 * workers)) if b]

    def check(batch):
        r = subprocess.run([tool, '--dry-run', '--Werror', '--ferror-limit=1'] + batch, cwd=top,
                           capture_output=True, text=True)
        found = sorted({line.split(':')[0] for line in r.stderr.splitlines() if ': error:' in line})
        # A tool that failed without naming a file marks none of the batch.
        return found if found or r.returncode == 0 else batch

    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        wrong = [f for found in pool.map(check, batches) for f in found]
    for f in set(files) - set(wrong) if marks else ():
        os.makedirs(os.path.dirname(marks[f]), exist_ok=True)
        open(marks[f], 'wb').close()
    for f in wrong:
        print(f'{f} is not laid out as .clang-format says: clang-format -i {f}')
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
