#!/usr/bin/env python3
"""The simulated machine's cost figures, held exactly by the tests: measures
every case of the two figure tables and rewrites them, and the Performance
table of doc/DEVELOP.md from them.

    tools/bench/figures.py [--build DIR]          refresh, print what changed
    tools/bench/figures.py [--build DIR] --check  only compare; 1 when anything differs
    tools/bench/figures.py --check-doc            the document against the tables alone

The tables are the rows between "// figures: begin" and "// figures: end" in
tests/simcom/instructions_test.cpp (the real KESTRIX.COM: `kestrix-sim --com
KESTRIX.COM --costs`) and tests/e2e/costs_e2e_test.cpp (the host build:
`kestrix-sim --costs`). A row is {"machine", block bytes, "command line",
figures...}; to add a case, add a row with any figures and run this. The
document's rows, between "<!-- figures: begin -->" and "<!-- figures: end -->",
take their instructions and 8088 ms from the rows of the instructions table
that DOC_ROWS names. Builds kestrix-sim and KESTRIX.COM first (cmake --build),
unless --check-doc, which needs neither.
"""

import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INSTRUCTIONS_TEST = "tests/simcom/instructions_test.cpp"
COSTS_TEST = "tests/e2e/costs_e2e_test.cpp"
DOC = "doc/DEVELOP.md"

# What each table holds, in the order of its figures, and the costs line
# kestrix-sim prints for it.
TABLES = [
    (INSTRUCTIONS_TEST, True,
     ("instructions", "clocks", "bus-aware clocks", "interrupt calls", "port reads"),
     re.compile(r"^--- costs: (\d+) instructions, (\d+) clocks, (\d+) bus-aware clocks on a "
                r"[\d.]+ MHz 8088 \([^)]*\), (\d+) interrupt calls, (\d+) port reads ---$", re.M)),
    (COSTS_TEST, False,
     ("bytes read", "bytes written", "interrupt calls", "port reads"),
     re.compile(r"^--- costs: (\d+) bytes read, (\d+) bytes written, (\d+) interrupt calls, "
                r"(\d+) port reads ---$", re.M)),
]

FULL = "VIDEO +SYS +CPU +VER +KBD"
# The document's rows: their first cell, the case of the instructions table
# they show and, for a difference, the case taken from it.
DOC_ROWS = [
    ("`+E`", ("", 160, "+E"), None),
    ("`VIDEO`", ("", 160, "VIDEO"), None),
    ("`%s`" % FULL, ("", 160, FULL), None),
    ("`-V +ENV` after it", ("", 160, "-V +ENV"), None),
    ("each further variable", ("", 1088, "+SYS +TENV"), ("", 1088, "+SYS")),
    ("`NP > NUL`", ("", 160, "NP"), None),
    ("the full line on `ibm-xt-mda`", ("ibm-xt-mda", 160, FULL), None),
]
XT_CLOCKS_PER_MS = re.compile(r"kXtClocksPerMs = ([\d.]+);")

ROW = re.compile(r'^(?P<indent>\s*)\{"(?P<machine>[^"]*)",\s*(?P<env>\d+),\s*"(?P<tail>[^"]*)",'
                 r'(?P<figures>[\d,\s]*\d)\s*\},\s*(?P<comment>//.*)?$')
CPP_MARKS = ("// figures: begin", "// figures: end")
DOC_MARKS = ("<!-- figures: begin -->", "<!-- figures: end -->")


class FiguresError(Exception):
    pass


def read(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        return f.read()


def write(rel, text):
    with open(os.path.join(ROOT, rel), "w", encoding="utf-8") as f:
        f.write(text)


def between(text, marks, rel):
    """(head, lines between the marks, tail) of `text`."""
    begin = text.find(marks[0])
    end = text.find(marks[1])
    if begin < 0 or end < begin:
        raise FiguresError("%s: no %s ... %s" % (rel, marks[0], marks[1]))
    begin = text.index("\n", begin) + 1
    end = text.rindex("\n", 0, end) + 1
    return text[:begin], text[begin:end].splitlines(), text[end:]


def parse_table(rel, count):
    """[(case, figures, comment)], case = (machine, block bytes, command line)."""
    rows = []
    for line in between(read(rel), CPP_MARKS, rel)[1]:
        if not line.strip() or line.strip().startswith("//"):
            continue
        m = ROW.match(line)
        figures = m and [int(x) for x in m["figures"].replace(",", " ").split()]
        if not m or len(figures) != count:
            raise FiguresError("%s: not a row of %d figures: %s" % (rel, count, line.strip()))
        rows.append(((m["machine"], int(m["env"]), m["tail"]), figures, m["comment"]))
    return rows


def format_table(rel, rows):
    """The file with its rows written anew, aligned; other lines kept."""
    head, lines, tail = between(read(rel), CPP_MARKS, rel)
    cells = [['"%s",' % c[0], "%d," % c[1], '"%s",' % c[2]] + ["%d," % x for x in f[:-1]] +
             ["%d}," % f[-1]] for c, f, _ in rows]
    widths = [max(len(r[i]) for r in cells) for i in range(len(cells[0]))]
    formatted = []
    for (_, _, comment), row in zip(rows, cells):
        text = "    {" + " ".join(
            cell.ljust(w) if i in (0, 2) else cell.rjust(w)
            for i, (cell, w) in enumerate(zip(row, widths)))
        formatted.append((text + "  " + comment) if comment else text.rstrip())
    formatted.reverse()
    lines = [formatted.pop() if ROW.match(line) else line for line in lines]
    return head + "".join(line + "\n" for line in lines) + tail


def case_name(case):
    machine, env, tail = case
    return "%s%s, block of %d bytes" % ("%s: " % machine if machine else "", tail or '""', env)


def measure(build, com, case, pattern):
    machine, env, tail = case
    cmd = [os.path.join(build, "kestrix-sim")]
    if com:
        cmd += ["--com", os.path.join(build, "KESTRIX.COM")]
    cmd += ["--costs", "--env-size", str(env)]
    if machine:
        cmd += ["--machine", machine]
    cmd += ["--"] + tail.split()
    p = subprocess.run(cmd, capture_output=True, timeout=300)
    err = p.stderr.decode("utf-8", "replace")
    m = pattern.search(err)
    if not m:
        raise FiguresError("%s: no costs line in what it printed:\n%s" %
                           (" ".join(cmd), err[-800:]))
    return [int(x) for x in m.groups()]


def ms(clocks, per_ms):
    x = clocks / per_ms
    return "%.1f" % x if x < 100 else "{:,.0f}".format(x)


def doc_text(instruction_rows):
    """DEVELOP.md with its table's instructions and 8088 ms from the rows."""
    figures = {case: f for case, f, _ in instruction_rows}
    per_ms = float(XT_CLOCKS_PER_MS.search(read("platform/sim/clocks.h")).group(1))
    head, lines, tail = between(read(DOC), DOC_MARKS, DOC)
    table = [i for i, line in enumerate(lines) if line.startswith("|")]
    if len(table) < 2:
        raise FiguresError("%s: no table between %s and %s" % (DOC, *DOC_MARKS))
    header = [c.strip() for c in lines[table[0]].strip("|").split("|")]
    col_i, col_ms = header.index("instructions"), header.index("8088 ms")
    rows = {}
    for i in table[2:]:
        rows[lines[i].strip("|").split("|")[0].strip()] = i
    for label, case, base in DOC_ROWS:
        if label not in rows:
            raise FiguresError("%s: the table has no row %s" % (DOC, label))
        for c in (case, base):
            if c and c not in figures:
                raise FiguresError("%s has no case %s, which the document's row %s shows" %
                                   (INSTRUCTIONS_TEST, case_name(c), label))
        f = figures[case]
        if base:
            f = [a - b for a, b in zip(f, figures[base])]
        cells = lines[rows[label]].strip().strip("|").split("|")
        cells[col_i] = " {:,} ".format(f[0])
        cells[col_ms] = " %s–%s " % (ms(f[1], per_ms), ms(f[2], per_ms))
        lines[rows[label]] = "|" + "|".join(cells) + "|"
    return head + "".join(line + "\n" for line in lines) + tail


def doc_changes(old, new):
    o = between(old, DOC_MARKS, DOC)[1]
    n = between(new, DOC_MARKS, DOC)[1]
    return ["%s:\n  - %s\n  + %s" % (DOC, a, b) for a, b in zip(o, n) if a != b]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build directory")
    ap.add_argument("--check", action="store_true", help="compare only; exit 1 on a difference")
    ap.add_argument("--check-doc", action="store_true",
                    help="compare doc/DEVELOP.md with the instructions table only; no runs")
    args = ap.parse_args()

    try:
        if args.check_doc:
            old = read(DOC)
            changes = doc_changes(old, doc_text(parse_table(INSTRUCTIONS_TEST, 5)))
            for c in changes:
                print(c)
            if changes:
                print("doc/DEVELOP.md's figures differ from %s: run tools/bench/figures.py" %
                      INSTRUCTIONS_TEST)
            return 1 if changes else 0

        build = os.path.abspath(args.build)
        subprocess.run(["cmake", "--build", build, "--target", "kestrix-sim", "kestrix_com"],
                       check=True, stdout=subprocess.DEVNULL)
        changes = []
        new_tables = {}
        for rel, com, names, pattern in TABLES:
            rows = parse_table(rel, len(names))
            new_rows = []
            for case, old, comment in rows:
                new = measure(build, com, case, pattern)
                for name, a, b in zip(names, old, new):
                    if a != b:
                        changes.append("%s: %s: %s %d -> %d%s" % (
                            rel, case_name(case), name, a, b,
                            " (%+.2f %%)" % ((b - a) * 100.0 / a) if a else ""))
                new_rows.append((case, new, comment))
            new_tables[rel] = new_rows
        old_doc = read(DOC)
        new_doc = doc_text(new_tables[INSTRUCTIONS_TEST])
        changes += doc_changes(old_doc, new_doc)
        for c in changes:
            print(c)
        if args.check:
            if changes:
                print("the figures differ: run tools/bench/figures.py to refresh them")
            return 1 if changes else 0
        for rel, _, _, _ in TABLES:
            text = format_table(rel, new_tables[rel])
            if text != read(rel):
                write(rel, text)
        if new_doc != old_doc:
            write(DOC, new_doc)
        print("the figures are unchanged" if not changes else "%d changed" % len(changes))
        return 0
    except (FiguresError, subprocess.CalledProcessError, OSError) as e:
        print("figures.py: %s" % e, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
