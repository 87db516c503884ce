#!/usr/bin/env python3
"""Checks that no per-thread variable has a destructor to run.

When the program ends, the main thread's thread_local objects are destroyed
before the exit handlers run (the atexit handlers, the destructors of
statics), and those may still reach them: the file layer keeps the reason
of a refusal met while the work folder is removed, the loader its message
while a library is freed. A thread_local whose type has no destructor is
never destroyed, so nothing touches it after its end. Every thread_local in
src/ and app/ is therefore of a scalar or pointer type, a
TThreadText (src/platform/rtl/threadtext.h), or a type its file proves to
have none, for the compiler to keep:

    static_assert(std::is_trivially_destructible_v<decltype(Name)>);

The EXEMPT table lists those left, each with its reason; a stale entry
fails too.

The engine (engine/) keeps no thread_local at all: what it keeps from one
calculation or cycle to the next belongs to the refinement run, which holds
it in one object (TRunScratch, engine/zudezez/core/runscratch.h) made with
the run's pattern and handed to where it is used. Every thread_local there
fails, whatever its type.

  thread-stores.py [TOP]      checks the tree at TOP (the checkout by default)
  thread-stores.py --self-test

Prints each breach as file:line and exits 1 when there is one; 2 when no
thread_local was found at all (the pattern broke).
"""
import re

import checklib

SCANNED = ("src", "app")
ENGINE = ("engine",)
SCALARS = {"bool", "char", "signed", "unsigned", "short", "int", "long", "float", "double", "size_t", "ssize_t",
           "pid_t", "uid_t", "uintptr_t", "intptr_t", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t",
           "uint16_t", "uint32_t", "uint64_t"}
# (file, variable): why it may keep a destructor (none does now).
EXEMPT = {}

QUALIFIERS = {"static", "const", "constexpr", "inline", "extern", "thread_local", "volatile"}


def stores_in(rel, text):
    """(line, type, name) of each thread_local the file declares, read by the parser."""
    if "thread_local" not in checklib.code_of(text):
        return []
    found = []
    for v in checklib.variables_of({rel: text})[rel]:
        words = v.type.split()
        if "thread_local" not in words:
            continue
        kind = " ".join(w for w in words if w not in QUALIFIERS)
        found.append((v.line, re.sub(r" ?(::|<|>|,|\*) ?", lambda m: m.group(1) + (" " if m.group(1) == "," else ""),
                                     kind), v.name))
    return found


def plainly_trivial(kind):
    kind = kind.replace("std::", "")
    if kind.endswith("*"):
        return True
    if re.fullmatch(r"TThreadText\s*<[^<>]*>", kind):
        return True
    return all(word in SCALARS for word in kind.split()) and kind != ""


def check(top):
    problems, seen, used = [], 0, set()
    for rel, path in checklib.sources(top, ENGINE):
        text = checklib.read(path)
        for line, kind, name in stores_in(rel, text):
            problems.append("%s:%d: thread_local %s %s: the engine keeps no thread_local: hold it in the "
                            "refinement's state object (TRunScratch, engine/zudezez/core/runscratch.h) and pass "
                            "it to where it is used" % (rel, line, kind, name))
    for rel, path in checklib.sources(top, SCANNED):
        text = checklib.read(path)
        code = checklib.code_of(text)
        for line, kind, name in stores_in(rel, text):
            seen += 1
            proved = re.search(r"static_assert\s*\(\s*std::is_trivially_destructible_v\s*<\s*decltype\s*\(\s*%s\s*\)"
                               % re.escape(name), code)
            if plainly_trivial(kind) or proved:
                continue
            if (rel, name) in EXEMPT:
                used.add((rel, name))
                continue
            problems.append("%s:%d: thread_local %s %s has a destructor the exit may run before a handler reaches "
                            "it; keep it in storage without one (TThreadText, scalars, pointers) and say so with "
                            "static_assert(std::is_trivially_destructible_v<decltype(%s)>)"
                            % (rel, line, kind, name, name))
    if seen == 0:
        print("no thread_local found under %s" % top)
        return 2
    for rel, name in sorted(set(EXEMPT) - used):
        problems.append("%s: the exemption of %s in %s is stale (no such thread_local with a destructor): drop it "
                        "from EXEMPT" % (checklib.entry_of(__file__, rel, name), name, rel))
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    good = '''
thread_local bool gFollow = false;
static thread_local int depth = 0;
thread_local TBudget* Current = nullptr;
thread_local TThreadText<4096> gProblem;
thread_local TBudget *First, *Second = nullptr;
void Count() { static thread_local unsigned long calls{0}; }
thread_local std::array<TSet, 8> Cache;
static_assert(std::is_trivially_destructible_v<decltype(Cache)>);
// thread_local std::string gNotCode;
const char* s = "thread_local std::string inText;";
'''
    bad = '''
thread_local std::string gProblem;
thread_local std::unique_ptr<THook> tHook;
thread_local std::array<TSet, 8> Cache;
thread_local std::vector<int> tKept;
thread_local std::string tName, *tLast;
static std::map<int, std::string> thread_local tSeen{};
void Run() { thread_local std::vector<double> tBuffer{1.0, 2.0}; }
'''
    engine = '''
void Sum(std::size_t n) {
  thread_local std::vector<double> buffer;
  static thread_local int calls = 0;
}
// thread_local std::vector<double> gNotCode;
'''
    saved = dict(EXEMPT)
    results = []
    try:
        EXEMPT.clear()
        EXEMPT[("src/a/bad.cpp", "tKept")] = "planted"
        with checklib.planted({"src/a/good.cpp": good}) as top:
            out = checklib.quietly(check, top)
            results.append((out[0], out[1].count("has a destructor"), out[1].count("stale")))
            checklib.plant(top, {"src/a/bad.cpp": bad})
            out = checklib.quietly(check, top)
            results.append((out[0], out[1].count("has a destructor"), out[1].count("stale")))
            checklib.plant(top, {"src/a/bad.cpp": ""})
            out = checklib.quietly(check, top)
            results.append((out[0], out[1].count("has a destructor"), out[1].count("stale")))
            checklib.plant(top, {"src/a/bad.cpp": bad, "engine/core/sum.cpp": engine})
            out = checklib.quietly(check, top)
            results.append((out[0], out[1].count("has a destructor"), out[1].count("stale"),
                            out[1].count("the engine keeps no thread_local")))
    finally:
        EXEMPT.clear()
        EXEMPT.update(saved)
    # The good file passes but for the planted exception, stale without the
    # bad file; the bad file's six breaches are found (the string before a
    # pointer declared with it, the type before the word, the function's
    # own), its exception used;
    # both of the engine's thread_locals fail, the trivial one too.
    want = [(1, 0, 1), (1, 6, 0), (1, 0, 1), (1, 6, 0, 2)]
    if results != want:
        print("self-test failed: %s instead of %s" % (results, want))
        return 1
    print("self-test passed")
    return 0


if __name__ == "__main__":
    checklib.main(check, self_test)
