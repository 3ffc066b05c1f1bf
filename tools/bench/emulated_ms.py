#!/usr/bin/env python3
"""Emulated milliseconds per run of KESTRIX.COM in DOSBox 0.74, and with
--xt in DOSBox-X on an 8086 at a fixed 300 cycles per millisecond, about a
4.77 MHz PC/XT.

    tools/bench/emulated_ms.py TICKS.COM [--machine TYPE]... [--runs N] [--xt] [ARGS]...

For each machine type one DOSBox session at a fixed 3000 cycles per
millisecond runs, for each command line, N runs of an empty .COM and then N
runs of KESTRIX (one batch line each), with TICKS.COM reading the clock (the BIOS tick
count and the timer chip's counter) before and after each group. A run costs
(time of the KESTRIX group - time of the empty group) / N: loading and
starting a program and the batch lines fall out of the difference.
Command lines are given as one argument each ("VIDEO +SYS"); the default
is the benchmark's set. With --xt the machine is cga unless given (mda:
the display test makes a run there take about 2.7 s, so give few runs).
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "emulators"))
import dosbox  # noqa: E402
import dosbox_x  # noqa: E402

TIMER_HZ = 1193182
EMPTY_COM = bytes([0xB8, 0x00, 0x4C, 0xCD, 0x21])  # mov ax, 4C00h; int 21h
# In this order: "-V +ENV" runs with the variables of the line before it in
# the block; "+SYS +TENV" less "+SYS" is the cost of one further variable.
COMMAND_LINES = ["+E", "VIDEO", "VIDEO +SYS +CPU +VER +KBD", "-V +ENV", "+SYS", "+SYS +TENV"]
FURTHER = ("+SYS +TENV", "+SYS")


def clocks(line):
    """Timer clocks since midnight from one TICKS.COM line."""
    ticks, count = line.split()
    return int(ticks, 16) * 65536 + (65536 - int(count, 16)) % 65536


# The batch line that takes a clock stamp.
STAMP = "TICKS >> T.TXT"
# A stamp as TICKS.COM writes it: the tick count and the counter, in hex.
STAMP_TEXT = re.compile(r"(?<![0-9A-Za-z])([0-9A-F]{8} [0-9A-F]{4})\r?\n")


def session(ticks_com, machine, pre, count, cycles, emulator, extra=None, **options):
    """Runs the batch lines `pre` in one session, TICKS.COM and the empty
    .COM on C: (and the `extra` files); the `count` clock stamps of the
    STAMP lines, in timer clocks. DOSBox-X takes them unredirected, from its
    console stream: closing the redirected T.TXT right after a long run made
    it abort in most sessions on mda."""
    files = {"TICKS.COM": open(ticks_com, "rb").read(), "EMPTY.COM": EMPTY_COM}
    files.update(extra or {})
    if emulator is dosbox_x:
        pre = ["TICKS" if line == STAMP else line for line in pre]
        r = emulator.run(["+E"], machine=machine, pre=pre, cycles=cycles, timeout=600,
                         files=files, **options)
        lines = STAMP_TEXT.findall(r.console)
    else:
        r = emulator.run(["+E"], machine=machine, pre=pre, cycles=cycles, timeout=600,
                         files=files, collect=["T.TXT"], **options)
        lines = (r.files["T.TXT"] or b"").decode("ascii").splitlines()
    stamps = [clocks(line) for line in lines if line.strip()]
    if len(stamps) != count:
        raise dosbox.DosboxError("TICKS.COM wrote %d stamps, not %d" % (len(stamps), count))
    return stamps


def measure(ticks_com, machine, command_lines, runs, cycles="fixed 3000", emulator=dosbox,
            **options):
    """{command line: emulated ms per run} for one session on `machine`."""
    pre = ["TICKS I"]
    for cmd in command_lines:
        pre += [STAMP] + ["EMPTY"] * runs + [STAMP]
        pre += ["KESTRIX " + cmd] * runs + [STAMP]
    stamps = session(ticks_com, machine, pre, 3 * len(command_lines), cycles, emulator,
                     **options)
    result = {}
    for i, cmd in enumerate(command_lines):
        t0, t1, t2 = stamps[3 * i:3 * i + 3]
        empty, full = t1 - t0, t2 - t1
        result[cmd] = (full - empty) * 1000.0 / TIMER_HZ / runs
    return result


# The help benchmark's keys, as KEYS.COM takes them: PgDn 23 times, then End,
# Home and Esc. A second KEYS serves its keys first, so the last ones go in
# first. KEYS.COM answers the BIOS calls itself: the BIOS buffer holds 15.
HELP_KEYS = ["KEYS 4F00 4700 011B", "KEYS " + " ".join(["5100"] * 23)]
HELP_PAUSES = 26  # pauses of the pager before Esc ends it (each key after the first steps a line)


# A run that stops the pager before its first line and quits: the start-up
# (on an MDA mostly the adapter test) and one pause.
HELP_BASE = ["KEYS 011B 011B", "KESTRIX > NUL"]


def measure_help(ticks_com, keys_com, machine, cycles="fixed 3000", emulator=dosbox, **options):
    """Emulated ms of the paged help with HELP_KEYS: per pause, in all, and
    per pause after the start (less a run that quits at the first pause)."""
    pre = ["TICKS I", STAMP] + HELP_KEYS + ["EMPTY", STAMP]
    pre += HELP_KEYS + ["KESTRIX > NUL", STAMP]
    pre += HELP_BASE + [STAMP]
    t0, t1, t2, t3 = session(ticks_com, machine, pre, 4, cycles, emulator,
                             extra={"KEYS.COM": open(keys_com, "rb").read()}, **options)
    total = ((t2 - t1) - (t1 - t0)) * 1000.0 / TIMER_HZ
    base = ((t3 - t2) - (t1 - t0)) * 1000.0 / TIMER_HZ
    return total / HELP_PAUSES, total, (total - base) / (HELP_PAUSES - 1)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("ticks_com")
    p.add_argument("--machine", action="append", help="DOSBox machine type (repeatable)")
    p.add_argument("--runs", type=int, default=20)
    p.add_argument("--xt", action="store_true",
                   help="DOSBox-X, cputype 8086, fixed 300 cycles/ms (cga unless given)")
    p.add_argument("--help-keys", metavar="KEYS_COM",
                   help="instead: the paged help with KEYS.COM stuffing PgDn x23, End, Home, Esc")
    p.add_argument("command_lines", nargs="*")
    a = p.parse_intermixed_args()
    command_lines = a.command_lines or COMMAND_LINES
    if a.xt:
        machines = a.machine or ["cga"]
        # This emulator aborts now and then at the end of a redirected program:
        # a session of many runs needs more tries.
        emulator, options = dosbox_x, dict(cycles="fixed 300", cputype="8086", emulator=dosbox_x,
                                           retries=20)
    else:
        machines = a.machine or ["svga_s3", "hercules"]
        emulator, options = dosbox, {}
    reason = emulator.available()
    if reason:
        print("emulated time: skipped, " + reason)
        return 0
    if a.help_keys:
        print("%-12s%14s%12s%26s" % ("machine", "ms per page", "ms in all",
                                     "per page after the start"))
        for m in machines:
            page, total, step = measure_help(a.ticks_com, a.help_keys, m, **options)
            print("%-12s%14.1f%12.1f%26.1f" % (m, page, total, step))
        return 0
    if a.xt:
        # One session a command line: longer sessions of this emulator abort.
        table = {m: {c: measure(a.ticks_com, m, [c], a.runs, **options)[c] for c in command_lines}
                 for m in machines}
    else:
        table = {m: measure(a.ticks_com, m, command_lines, a.runs, **options) for m in machines}
    width = max(len(c) for c in command_lines) + 2
    print("%-*s" % (width, "command line") + "".join("%12s" % m for m in machines))
    for cmd in command_lines:
        print("%-*s" % (width, cmd) + "".join("%12.1f" % table[m][cmd] for m in machines))
    if all(c in command_lines for c in FURTHER):
        print("%-*s" % (width, "each further variable") +
              "".join("%12.1f" % (table[m][FURTHER[0]] - table[m][FURTHER[1]]) for m in machines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
