#!/usr/bin/env python3
"""Checks that the mutation drivers read no clock but the drivers' own.

A time limit that a driver faults on must be processor time: on a loaded
machine a driver waits for its turn, and wall time then blames the input.
fuzz/platform/fuzzclock.h holds the clocks (TProcessorTimer for limits,
TRunClock for how long a run goes on); no other file under fuzz/ may read a
clock itself (std::chrono clocks, clock_gettime, gettimeofday, time(),
clock()).

  fuzz-clocks.py [TOP]      checks the tree at TOP (the checkout by default)
  fuzz-clocks.py --self-test

Prints each breach with its file and line and exits 1 when there is one; 2
when there is no fuzz/ folder or no fuzzclock.h (the layout changed).
"""
import os
import re
import sys

import checklib

CLOCK = re.compile(r'\b(steady_clock|system_clock|high_resolution_clock|clock_gettime|gettimeofday|ftime)\b'
                   r'|\bstd::clock\s*\(|(?<![\w.>:])clock\s*\(\s*\)|(?<![\w.>:])time\s*\(\s*(nullptr|NULL|0)?\s*\)')
OWN = "fuzz/platform/fuzzclock.h"


def check(top):
    fuzz = os.path.join(top, "fuzz")
    if not os.path.isdir(fuzz) or not os.path.isfile(os.path.join(top, OWN)):
        print(f"{fuzz}: no fuzz folder or no {OWN}", file=sys.stderr)
        return 2
    problems = []
    for rel, path in checklib.sources(top, ["fuzz"]):
        if rel == OWN:
            continue
        for number, code in checklib.code_lines(checklib.read(path)):
            if CLOCK.search(code):
                problems.append(checklib.finding(rel, number, "reads a clock of its own", "use "
                                                 "fuzzdriver::TProcessorTimer (a limit) or TRunClock (how long a "
                                                 "run goes on)"))
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    with checklib.planted({OWN: "auto t = std::chrono::steady_clock::now();\n"}) as top:

        def run(text):
            checklib.plant(top, {"fuzz/model/driver.cpp": text})
            return checklib.quietly(check, top)[0]

        results = (
            run("const fuzzdriver::TProcessorTimer timer;\n// steady_clock in a comment\nLog(\"time()\");\n"
                "#include \"rose_clock_series.h\"\nx.time();\n/* steady_clock\n   in a comment */\n"),
            run("const auto start = std::chrono::steady_clock::now();\n"),
            run("std::time_t t = time(nullptr);\n"),
            run("clock_t c = clock();\n"),
            run("Log(\"see http://x\"); const auto t = time(nullptr);\n"),
        )
        if results != (0, 1, 1, 1, 1):
            print(f"self-test failed: {results} instead of (0, 1, 1, 1, 1)")
            return 1
    print("self-test passed")
    return 0


if __name__ == "__main__":
    checklib.main(check, self_test)
