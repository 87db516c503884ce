#!/usr/bin/env python3
"""Finds tests that write a profile as a plain positive number.

The profiles are the rows of ProfileRows (src/model/profiles.h). A test names
a profile (profVoigtRiet), walks the rows, or says ProfileEnd, the number
past the last row, for "no such profile". A number written out (a profile
made from the literal 8) means one row today and another once the table
grows: a test that meant "no such profile" then tests a real one, and one
that meant a row tests another. Numbers below 1 name no row whatever the
table holds and may stand.

Looks in tests/ for ProfileFromNumber(n), static_cast<TProfile>(n),
TProfile(n) and TProfile{n} with a positive literal n. Prints each and exits
1 when there is one.

  profile-literals.py [TOP]      check the tree (default: the folder above)
  profile-literals.py --self-test
"""
import os
import re

import checklib

FOLDER = "tests"
LITERAL = re.compile(r"(?:\bProfileFromNumber\s*\(|\bstatic_cast<\s*TProfile\s*>\s*\(|\bTProfile\s*[({])"
                     r"\s*\+?(0[xX][0-9a-fA-F]+|\d+)[uUlL]*\s*[)}]")


def offences(name, lines):
    """(name, line, its text) of each line where a call that makes a profile
    of a positive literal starts; the call may run over lines."""
    found = []
    text = "\n".join(lines)
    for match in LITERAL.finditer(checklib.code_of(text)):
        number = checklib.line_of(text, match.start())
        if int(match.group(1), 0) > 0 and (not found or found[-1][1] != number):
            found.append((name, number, lines[number - 1].strip()))
    return found


def scan(top):
    found = []
    for rel, lines in checklib.file_lines(top, [FOLDER]):
        found += offences(rel, lines)
    return found


def self_test():
    lines = [
        "EXPECT_EQ(ProfileName(ProfileFromNumber(8)), \"\");",  # 1 no such profile, written out
        "h.Profile = ProfileFromNumber(c.profile);",  # 2 a variable
        "h.Profile = ProfileFromNumber(0);",  # 3 below the table
        "h.Profile = ProfileFromNumber(-3);",  # 4 below the table
        "h.Profile = static_cast<TProfile>(3);",  # 5 a row by its number
        "h.Profile = TProfile{12};",  # 6
        "h.Profile = ProfileEnd;  // not ProfileFromNumber(8)",  # 7 a comment
        'Say("ProfileFromNumber(9)");',  # 8 a text
        "EXPECT_FALSE(ProfileFitsJob(ProfileFromNumber( 9 ), jobXrayData));",  # 9
        "h.Profile = ProfileFromNumber(ProfileNumber(ProfileEnd) + 1);",  # 10 from the table
        "EXPECT_EQ(ProfileName(ProfileFromNumber(",  # 11 over lines
        "              8)), \"\");",
    ]
    found = [n for _, n, _ in offences("tests/x.cpp", lines)]
    if found != [1, 5, 6, 9, 11]:
        print("self-test: found lines %s" % found)
        return 1
    print("self-test passed")
    return 0


def check(top):
    if not os.path.isdir(os.path.join(top, FOLDER)):
        print("no %s folder under %s" % (FOLDER, top))
        return 2
    found = scan(top)
    for name, number, line in found:
        print("%s:%d: a profile written as its number (name it, walk ProfileRows, or say ProfileEnd): %s" %
              (name, number, line))
    return 1 if found else 0


if __name__ == "__main__":
    checklib.main(check, self_test)
