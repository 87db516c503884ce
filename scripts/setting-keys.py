#!/usr/bin/env python3
"""Finds a value of the settings table written around the table.

The main window reads and writes the program's settings from one table,
SettingRows in src/app/main/mainwindow.cpp; the preferences dialog writes the
ones it edits through the same rows (WriteSettings). This check reads the
sections of the table's rows ({configuration, "IRS", TIntSetting{...}},
{"History", "Count", ...}, the names bound in the function resolved, those
of zv_settings too) and fails on a WriteBool, WriteInteger, WriteString,
WriteFloat, WriteDate, WriteTime or WriteDateTime call in src/ and app/
whose section is one of them and whose value name is a literal (or a
zv_settings name, or a name the file binds to either): that value would be written with a text and a name of
its own. Sections and names compare without regard to ASCII case, as the
store compares them.

A value of those sections that is not the table's (the table's close never
writes it) is in EXEMPT with its reason; an exemption that no longer matches
fails. tests/, bench/ and fuzz/ plant the stores they need as they like.

  setting-keys.py [TOP]     checks the tree at TOP (the checkout by default)
  setting-keys.py --self-test

Prints each finding as file:line: what broke: how to mend it, and exits 1
when there is one; 2 when the table or its sections are not found (the
layout changed).
"""
import re
import sys

import checklib

SCANNED = ("src", "app")
TABLE = "src/app/main/mainwindow.cpp"
NAMES = "src/webupdate/program_settings.h"
# The function whose body holds the table's rows.
ROWS = "SettingRows"
BOUND = re.compile(r'\b([A-Za-z_]\w*)\s*=\s*("(?:\\.|[^"\\])*"|zv_settings::\w+)')
WRITE = re.compile(r"\bWrite(?:Bool|Integer|String|Float|Date|Time|DateTime)\s*\(")
# (file, section, name) as written, any case: why the table does not hold it.
EXEMPT = {
    ("src/app/main/mainwindow.cpp", "Configuration", "Version"):
        "the store's version, written once by the start when it is missing; no variable holds it, and the close "
        "does not write it",
}


def unquote(literal):
    return bytes(literal[1:-1], "utf-8").decode("unicode_escape")


def constants(top):
    """{zv_settings::name: text} of the program's setting names."""
    try:
        text = checklib.read(f"{top}/{NAMES}")
    except OSError:
        return {}
    tokens = checklib.tokens_of(NAMES, text)
    at = {(t.line, t.text): k for k, t in enumerate(tokens) if t.name}
    named = {}
    for v in checklib.variables_of({NAMES: text})[NAMES]:
        k = at.get((v.line, v.name))
        if v.local or v.owner or k is None:
            continue
        # Past its bounds (char Name[]) and "=": the literal, maybe in pieces.
        k += 1
        while k < len(tokens) and tokens[k].text in ("[", "]"):
            k += 1
        pieces = []
        for t in tokens[k + 1:] if k < len(tokens) and tokens[k].text == "=" else ():
            if not t.text.startswith('"'):
                break
            pieces.append(unquote(t.text))
        if pieces:
            named[f"zv_settings::{v.name}"] = "".join(pieces)
    return named


def cell_value(cell, bound, named):
    """The text a row's cell names, as value_of reads it."""
    return cell.value if cell.value is not None else value_of(cell.text, bound, named)


def value_of(expression, bound, named):
    """The text an argument names: a literal, a zv_settings name or a name
    bound to one; None for anything else."""
    expression = expression.strip()
    if expression.startswith('"') and expression.endswith('"') and len(expression) > 1:
        return unquote(expression)
    if expression in named:
        return named[expression]
    return bound.get(expression)


def table_sections(top, named):
    """The sections of the table's rows, lower case; None when the table is not found."""
    try:
        text = checklib.read(f"{top}/{TABLE}")
    except OSError:
        return None
    kept = checklib.code_of(text, checklib.keep)
    rows = next((f for f in checklib.functions_of({TABLE: text})[TABLE]
                 if f.kind != "lambda" and f.name.split("::")[-1] == ROWS), None)
    if not rows:
        return None
    body = kept[rows.start + 1:rows.end]
    bound = {}
    for name, expression in BOUND.findall(body):
        found = value_of(expression, {}, named)
        if found is not None:
            bound[name] = found
    sections = set()
    for row in checklib.init_rows(TABLE, text, ROWS) or ():
        found = cell_value(row.cells[0], bound, named) if len(row.cells) == 3 else None
        if found is not None:
            sections.add(found.lower())
    return sections


def check(top):
    named = constants(top)
    sections = table_sections(top, named)
    if not sections:
        print(f"{top}/{TABLE}: no section found in the rows of SettingRows (the layout changed)", file=sys.stderr)
        return 2
    exempt = {(rel, section.lower(), name.lower()): (section, name) for rel, section, name in EXEMPT}
    problems, used = [], set()
    for rel, path in checklib.sources(top, SCANNED):
        text = checklib.read(path)
        code = checklib.code_of(text)
        if not WRITE.search(code):
            continue
        # Names the file binds to a literal or a zv_settings name.
        bound = {}
        for name, expression in BOUND.findall(checklib.code_of(text, checklib.keep)):
            found = value_of(expression, {}, named)
            if found is not None:
                bound[name] = found
        for m in WRITE.finditer(code):
            args = checklib.call_args(text, code, m.end() - 1)
            if not args or len(args) < 3:
                continue
            section, name = value_of(args[0], bound, named), value_of(args[1], bound, named)
            if section is None or name is None or section.lower() not in sections:
                continue
            key = (rel, section.lower(), name.lower())
            if key in exempt:
                used.add(key)
                continue
            problems.append(checklib.finding(
                rel, checklib.line_of(text, m.start()),
                f"writes {section}\\{name} by hand, a value of a section of the settings table ({TABLE}, "
                "SettingRows)",
                "give the value a row there and write it through the rows (WriteSettings(ini, {{section, name}}), "
                "or the close's WriteConfiguration); a value the table must not hold goes into EXEMPT in "
                "scripts/setting-keys.py with the reason"))
    for key in sorted(set(exempt) - used):
        section, name = exempt[key]
        problems.append(f"{checklib.entry_of(__file__, key[0], section, name)}: the exemption of "
                        f"{section}\\{name} in {key[0]} matches no write any more: drop it from EXEMPT")
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    table = ('std::vector<TSettingRow> SettingRows(bool& hints) {\n'
             '  const std::string configuration = "Configuration", script = zv_settings::MacroSection;\n'
             '  std::vector<TSettingRow> rows{\n'
             '      {configuration, "IRS", TIntSetting{&IRS, 4000}},\n'
             '      {"History", "Count", TFixedSetting{"0"}},\n'
             '      {script, zv_settings::StartUpScript, TTextSetting{&StartUpScript}},\n'
             '  };\n'
             '  rows.push_back({"Instruments", "Wave1" + k, TRealSetting{&value, "1.5"}});\n'
             '  return rows;\n'
             '}\n'
             'void Start(TRegIniFile& ini) { ini.WriteInteger("Configuration", "Version", 1); }\n')
    names = ('inline constexpr const char* MacroSection = "Configuration\\\\Macros";\n'
             'inline constexpr const char* StartUpScript = "StartUpScript";\n')
    # (what, file, text, findings)
    cases = [
        ("a table section's value written by hand", "src/app/a.cpp",
         'void F() { ini.WriteBool("Configuration", "RDOntop", true); }\n', 1),
        ("another case of the section", "app/a.cpp", 'void F() { ini.WriteInteger("configuration", "IRS", 1); }\n', 1),
        ("a section bound to a zv_settings name", "src/app/a.cpp",
         'void F() { r.WriteString(zv_settings::MacroSection, zv_settings::StartUpScript, s); }\n', 1),
        ("a section of a pushed row, over lines", "src/app/a.cpp",
         'void F() {\n  ini.WriteString(\n      "Instruments",\n      "Wave1",\n      "1.5");\n}\n', 1),
        ("a section the table does not hold", "src/app/a.cpp",
         'void F() { ini.WriteString("Database", "Phases", p); }\n', 0),
        ("a name made at run time", "src/app/a.cpp",
         'void F() { ini.WriteString("History", "F" + std::to_string(i), f); }\n', 0),
        ("a section from a variable", "src/app/a.cpp", 'void F() { ini.WriteString(v.Section, v.Ident, t); }\n', 0),
        ("a section bound to a name of the file", "src/app/a.cpp",
         'void F() {\n  const std::string c = "Configuration";\n  ini.WriteBool(c, "X", true);\n}\n', 1),
        ("a registry write of two arguments", "src/platform/a.cpp", 'void F() { WriteString("IRS", t); }\n', 0),
        ("a comment may show one", "src/app/a.cpp", '// ini.WriteBool("Configuration", "X", true);\nint x;\n', 0),
        ("tests plant what they need", "tests/app/test_a.cpp",
         'void F() { ini.WriteBool("Configuration", "RDPlot", true); }\n', 0),
    ]
    failed = []
    saved = dict(EXEMPT)
    try:
        EXEMPT.clear()
        EXEMPT[(TABLE, "Configuration", "Version")] = "planted"
        for what, rel, text, want in cases:
            with checklib.planted({TABLE: table, NAMES: names, rel: text}) as top:
                code, out = checklib.quietly(check, top)
            got = out.count("by hand")
            if got != want or code != (1 if want else 0):
                failed.append(f"{what}: {got} findings (exit {code}), want {want}\n{out}")
        with checklib.planted({TABLE: table.replace("Version", "Revision"), NAMES: names,
                               "src/app/a.cpp": 'void F() {\n  ini.WriteBool("Configuration", "X", true);\n}\n'}) \
                as top:
            code, out = checklib.quietly(check, top)
        if code != 1 or "matches no write any more" not in out:
            failed.append(f"a stale exemption was not found: {out}")
        if "src/app/a.cpp:2: writes Configuration\\X by hand" not in out or "WriteSettings(" not in out:
            failed.append(f"the finding names no place or mend: {out}")
        # The rows are the function's body, whatever its head and its close: another table after it is none.
        rest = ('  return {{"Configuration", "IRS", TIntSetting{&IRS, 4000}}};\n'
                '}  // of the rows\n'
                'std::vector<TSettingRow> DatabaseRows() {\n'
                '  return {{"Database", "Phases", TTextSetting{&Phases}}};\n'
                '}\n' + table[table.index("void Start"):])
        heads = ['std::vector<TSettingRow> SettingRows(bool& hints) {\n',
                 'std::vector<TSettingRow> SettingRows(bool& hints, const std::function<void()>& done) {\n']
        for head in heads:
            for text, want in [('void F() { ini.WriteString("Database", "Phases", p); }\n', 0),
                               ('void F() { ini.WriteBool("Configuration", "X", true); }\n', 1)]:
                with checklib.planted({TABLE: head + rest, NAMES: names, "src/app/a.cpp": text}) as top:
                    code, out = checklib.quietly(check, top)
                if out.count("by hand") != want or code != (1 if want else 0):
                    failed.append(f"another table after the rows of {head.strip()}: {out.count('by hand')} "
                                  f"findings (exit {code}), want {want}\n{out}")
        # A row whose name is no plain literal: its section is the table's all the same.
        for middle in ('Ident("IRS", 2)', 'std::string{"IRS"}', '"I,R{S"'):
            rows = ('std::vector<TSettingRow> SettingRows(bool& hints) {\n'
                    '  const std::string configuration = "Configuration";\n'
                    '  return {{"History", "Count", TFixedSetting{"0"}},\n'
                    f'          {{configuration, {middle},\n'
                    '           TIntSetting{&IRS, 4000}}};\n'
                    '}\n' + table[table.index("void Start"):])
            with checklib.planted({TABLE: rows, NAMES: names, "src/app/a.cpp":
                                   'void F() { ini.WriteBool("Configuration", "X", true); }\n'}) as top:
                code, out = checklib.quietly(check, top)
            if out.count("by hand") != 1 or code != 1:
                failed.append(f"a row named {middle}: {out.count('by hand')} findings (exit {code}), want 1\n{out}")
        # The program's names however declared: an array, a string_view of pieces, two in one declaration.
        for variant in ('inline constexpr char MacroSection[] = "Configuration\\\\Macros";\n'
                        'inline constexpr std::string_view StartUpScript = "StartUp" "Script";\n',
                        'inline constexpr const char *MacroSection = "Configuration\\\\Macros",\n'
                        '                            *StartUpScript = "StartUpScript";\n'):
            with checklib.planted({TABLE: table, NAMES: variant, "src/app/a.cpp":
                                   'void F() { r.WriteString(zv_settings::MacroSection, zv_settings::StartUpScript, '
                                   's); }\n'}) as top:
                code, out = checklib.quietly(check, top)
            if out.count("by hand") != 1 or code != 1:
                failed.append(f"a write named by the names {variant!r}: {out.count('by hand')} findings "
                              f"(exit {code}), want 1\n{out}")
        with checklib.planted({"src/app/a.cpp": 'void F() { ini.WriteBool("Configuration", "X", true); }\n'}) as top:
            if checklib.quietly(check, top)[0] != 2:
                failed.append("a tree without the table was checked")
        with checklib.planted({TABLE: "int x;\n"}) as top:
            if checklib.quietly(check, top)[0] != 2:
                failed.append("a table without rows was checked")
    finally:
        EXEMPT.clear()
        EXEMPT.update(saved)
    return checklib.self_test_result(failed)


if __name__ == "__main__":
    checklib.main(check, self_test)
