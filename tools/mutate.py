#!/usr/bin/env python3
"""Plants single changes in one source file and reports the ones the tests miss.

Each mutant is one change: a numeric literal nudged (an integer + 1, a
floating-point value x 1.1, a zero to 0.1 or 1), or two neighbouring steps of an
action sequence (`act::sequence({...})` or `act::spawn({...})`) swapped. For
each mutant the file is rewritten, the one test program that covers it is
rebuilt in a build directory of its own, and the program is run; a mutant
that fails to build is counted apart, one whose tests pass has survived. The
file is restored after every mutant, also on Ctrl-C or a kill.

    tools/mutate.py recipes/pizza/Pizza_Level1.cpp
    tools/mutate.py menus/Splash.cpp --target menus_tests --filter 'Splash*'
    tools/mutate.py recipes/pizza/Pizza_Level3.cpp --lines 120-260 --limit 40 --report out.md
    tools/mutate.py recipes/pizza/Pizza_Level3.cpp --limit 40 --rerun out.md   # the survivors again

Exit status: 0 when every built mutant was killed, 1 when some survived, 2 on
wrong use.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Which test program covers a source folder.
TARGETS = [
    ("recipes/", "recipes_tests"),
    ("menus/", "menus_tests"),
    ("app/", "app_tests"),
    ("engine/", "engine_tests"),
]

NUMBER = re.compile(r"(?<![\w.])(\d+\.\d*|\.\d+|\d+)(f?)(?![\w.])")


def code_spans(text):
    """Yields (start, end) of the parts of C++ text outside comments, string
    and character literals and preprocessor lines."""
    i, n, start = 0, len(text), 0
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            yield start, i
            while i < n and text[i] != "\n":
                i += 1
            start = i
            continue
        if c == "\n":
            line_start = True
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            yield start, i
            while i < n and text[i] != "\n":
                i += 1
            start = i
        elif text.startswith("/*", i):
            yield start, i
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            start = i
        elif c in "\"'":
            yield start, i
            i += 1
            while i < n and text[i] != c:
                i += 2 if text[i] == "\\" else 1
            i += 1
            start = i
        else:
            i += 1
    yield start, n


def nudge(digits, suffix):
    if "." in digits:
        value = float(digits)
        new = 0.1 if value == 0 else value * 1.1
        text = ("%.4f" % new).rstrip("0")
        if text.endswith("."):
            text += "0"
        return text + suffix
    value = int(digits)
    if suffix:
        return "%d.1f" % value if value == 0 else "%.4gf" % (value * 1.1)
    return str(value + 1)


def literal_mutants(text, spans):
    for a, b in spans:
        for m in NUMBER.finditer(text, a, b):
            digits, suffix = m.group(1), m.group(2)
            # An integer right after a bracket is an index, a size or a
            # template argument more often than a value of the game's.
            before = text[max(a, m.start() - 1) : m.start()]
            if before in ("[", "<"):
                continue
            new = nudge(digits, suffix)
            yield m.start(), m.end(), new, "literal %s -> %s" % (m.group(0), new)


def split_top(text, a, b):
    """Top-level comma-separated items of text[a:b] as (start, end) pairs."""
    items, depth, i, item_start = [], 0, a, a
    while i < b:
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c in "\"'":
            j = i + 1
            while j < b and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j
        elif c == "," and depth == 0:
            items.append((item_start, i))
            item_start = i + 1
        i += 1
    items.append((item_start, b))
    out = []
    for s, e in items:
        while s < e and text[s].isspace():
            s += 1
        while e > s and text[e - 1].isspace():
            e -= 1
        if s < e:
            out.append((s, e))
    return out


SEQUENCE = re.compile(r"act::(sequence|spawn)\(\{")


def swap_mutants(text, spans):
    in_code = lambda pos: any(a <= pos < b for a, b in spans)
    for m in SEQUENCE.finditer(text):
        if not in_code(m.start()):
            continue
        open_at = m.end()  # just past "{"
        depth, i = 1, open_at
        while i < len(text) and depth:
            if text[i] in "([{":
                depth += 1
            elif text[i] in ")]}":
                depth -= 1
            i += 1
        items = split_top(text, open_at, i - 1)
        for k in range(len(items) - 1):
            (s1, e1), (s2, e2) = items[k], items[k + 1]
            first, second = text[s1:e1], text[s2:e2]
            if first == second:
                continue
            replaced = second + text[e1:s2] + first
            label = "swap in %s: [%s] <-> [%s]" % (m.group(1), short(first), short(second))
            yield s1, e2, replaced, label


def short(code):
    code = " ".join(code.split())
    return code if len(code) <= 48 else code[:45] + "..."


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def run(cmd, timeout, log):
    try:
        done = subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    except subprocess.TimeoutExpired:
        log.write("timeout: %s\n" % " ".join(cmd))
        return None
    log.write(done.stdout.decode("utf-8", "replace")[-4000:])
    return done.returncode


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("file", help="source file, relative to the tree's root")
    ap.add_argument("--target", help="test program to rebuild and run (default: by the file's folder)")
    ap.add_argument("--filter", default="", help="gtest filter for the test program")
    ap.add_argument("--build-dir", default="build-mutate", help="build directory of the mutants (default build-mutate)")
    ap.add_argument("--lines", help="only mutants starting on lines A-B")
    ap.add_argument("--kinds", default="literal,swap", help="literal, swap or both (default)")
    ap.add_argument("--limit", type=int, default=0, help="at most this many mutants (evenly spread)")
    ap.add_argument("--jobs", type=int, default=6, help="build jobs (default 6)")
    ap.add_argument("--timeout", type=float, default=300.0, help="seconds a test run may take")
    ap.add_argument("--report", help="also write the report (markdown) here")
    ap.add_argument("--rerun", help="only the survivors listed in this earlier report")
    ap.add_argument("--list", action="store_true", help="only list the mutants")
    args = ap.parse_args()

    path = os.path.join(ROOT, args.file)
    if not os.path.isfile(path):
        print("mutate: no such file: %s" % args.file, file=sys.stderr)
        return 2
    target = args.target
    if not target:
        for prefix, name in TARGETS:
            if args.file.startswith(prefix):
                target = name
        if not target:
            print("mutate: say --target for %s" % args.file, file=sys.stderr)
            return 2

    with open(path, encoding="utf-8") as f:
        original = f.read()
    spans = list(code_spans(original))
    kinds = set(args.kinds.split(","))
    mutants = []
    if "literal" in kinds:
        mutants += literal_mutants(original, spans)
    if "swap" in kinds:
        mutants += swap_mutants(original, spans)
    mutants.sort(key=lambda m: m[0])
    if args.lines:
        lo, hi = (int(x) for x in args.lines.split("-"))
        mutants = [m for m in mutants if lo <= line_of(original, m[0]) <= hi]
    if args.limit and len(mutants) > args.limit:
        step = len(mutants) / args.limit
        mutants = [mutants[int(i * step)] for i in range(args.limit)]
    if args.rerun:
        with open(args.rerun, encoding="utf-8") as f:
            listed = set(line.strip()[2:] for line in f if line.startswith("- "))
        mutants = [m for m in mutants if "%s:%d: %s" % (args.file, line_of(original, m[0]), m[3]) in listed]
    if args.list:
        for s, e, new, label in mutants:
            print("%s:%d: %s" % (args.file, line_of(original, s), label))
        return 0

    build = os.path.join(ROOT, args.build_dir)
    log = open(os.path.join(build if os.path.isdir(build) else ROOT, "mutate.log"), "w")
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        print("mutate: configuring %s" % args.build_dir, file=sys.stderr)
        launcher = ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
        if run(["cmake", "-S", ".", "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"] + launcher, 600, log) != 0:
            print("mutate: configuring failed (see %s)" % log.name, file=sys.stderr)
            return 2
    build_cmd = ["cmake", "--build", build, "--target", target, "-j", str(args.jobs)]
    program = os.path.join(build, "tests", target)
    test_cmd = [program, "--gtest_brief=1"] + (["--gtest_filter=" + args.filter] if args.filter else [])
    # One failure kills a mutant: the rest need not run.
    mutant_cmd = test_cmd + ["--gtest_fail_fast"]

    # The tree as it is must build and pass, or no mutant says anything.
    if run(build_cmd, 1800, log) != 0 or run(test_cmd, args.timeout, log) != 0:
        print("mutate: %s does not build or pass unchanged (see %s)" % (target, log.name), file=sys.stderr)
        return 2

    def restore(*_):
        with open(path, "w", encoding="utf-8") as f:
            f.write(original)
        if _:
            print("\nmutate: interrupted; %s restored" % args.file, file=sys.stderr)
            sys.exit(130)

    signal.signal(signal.SIGINT, restore)
    signal.signal(signal.SIGTERM, restore)

    results = []  # (line, label, outcome)
    began = time.time()
    try:
        for k, (s, e, new, label) in enumerate(mutants, 1):
            with open(path, "w", encoding="utf-8") as f:
                f.write(original[:s] + new + original[e:])
            line = line_of(original, s)
            log.write("\n=== %d %s:%d %s\n" % (k, args.file, line, label))
            if run(build_cmd, 1800, log) != 0:
                outcome = "no build"
            else:
                code = run(mutant_cmd, args.timeout, log)
                outcome = "killed" if code != 0 else "SURVIVED"
            results.append((line, label, outcome))
            print("[%d/%d] %s:%d %s: %s" % (k, len(mutants), args.file, line, label, outcome), flush=True)
            restore()
    finally:
        restore()
        # Leave the build directory matching the tree.
        run(build_cmd, 1800, log)

    built = [r for r in results if r[2] != "no build"]
    killed = sum(1 for r in built if r[2] == "killed")
    survivors = [r for r in built if r[2] == "SURVIVED"]
    rate = 100.0 * killed / len(built) if built else 100.0
    lines = [
        "# Mutants of %s (%s%s)" % (args.file, target, ", filter " + args.filter if args.filter else ""),
        "",
        "%d mutants, %d built, %d killed, %d survived: %.1f%% killed (%.0f s)"
        % (len(results), len(built), killed, len(survivors), rate, time.time() - began),
        "",
    ]
    if survivors:
        lines.append("Survivors:")
        lines += ["- %s:%d: %s" % (args.file, line, label) for line, label, _ in survivors]
    text = "\n".join(lines) + "\n"
    print(text)
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(text)
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
