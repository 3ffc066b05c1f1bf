#!/usr/bin/env python3
"""The wait on a 4.77 MHz PC/XT: 8088 clocks of KESTRIX.COM on the simulated
machine, the modelled load time (xt_load.py) and their sum, from Enter to the
prompt.

    tools/bench/xt_wait.py KESTRIX_SIM KESTRIX.COM

Each run is `kestrix-sim --com KESTRIX.COM --costs`; its costs line gives
the 8088 clocks (execution unit, and with the 8-bit bus and the prefetch
queue). The run's milliseconds are the bus-aware clocks at 4.77 MHz.

The help rows run without arguments. The simulated keyboard holds all its
keys from the start, so the pager stops before the first line, and each
stop reads two keys: the one that stopped the scrolling and the answer.
"{ESC}{ESC}" is the start and one stop; "{PGDN}{ESC}{ESC}" adds one PgDn at
a pause (an extended key steps one line): the status bar drawn and taken
away and the help's first line written. 23 PgDn then Esc step through the
first page to its page mark: 23 lines and 23 status bars more.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xt_load  # noqa: E402

CLOCK_HZ = 14318180 / 3.0  # the PC's crystal divided by 3

MACHINES = ("ibm-pc-cga", "ibm-xt-mda")
FULL = ["VIDEO", "+SYS", "+CPU", "+VER", "+KBD"]
# (label, arguments, keys, base keys): a run with a base is the difference
# of the two, without the load.
ROWS = [
    ("+E", ["+E"], None, None),
    ("full line", FULL, None, None),
    ("help, 1 PgDn", [], "{PGDN}{ESC}{ESC}", "{ESC}{ESC}"),
    ("help, 23 PgDn: page 1", [], "{PGDN}" * 23 + "{ESC}", "{ESC}{ESC}"),
]

COSTS = re.compile(
    r"^--- costs: (?P<instructions>\d+) instructions, (?P<clocks>\d+) clocks, "
    r"(?P<bus>\d+) bus-aware clocks on a [\d.]+ MHz 8088 \([\d.]+ to [\d.]+ ms\), "
    r"(?P<ints>\d+) interrupt calls, (?P<ports>\d+) port reads ---$", re.M)
COSTS_WITHOUT_CLOCKS = re.compile(
    r"^--- costs: (?P<instructions>\d+) instructions, "
    r"(?P<ints>\d+) interrupt calls, (?P<ports>\d+) port reads ---$", re.M)


def parse_costs(text):
    """{instructions, clocks, bus, ints, ports} from kestrix-sim's standard
    error; clocks and bus are None when the line does not give them."""
    m = COSTS.search(text)
    if m:
        return {k: int(v) for k, v in m.groupdict().items()}
    m = COSTS_WITHOUT_CLOCKS.search(text)
    if m:
        costs = {k: int(v) for k, v in m.groupdict().items()}
        costs.update(clocks=None, bus=None)
        return costs
    return None


def run_ms(bus_clocks):
    return bus_clocks * 1000.0 / CLOCK_HZ


def costs_of(sim, com, machine, args, keys):
    cmd = [sim, "--com", com, "--costs", "--machine", machine]
    if keys:
        cmd += ["--keys", keys]
    p = subprocess.run(cmd + ["--"] + args, capture_output=True, timeout=120)
    err = p.stderr.decode("latin-1")
    costs = parse_costs(err)
    if costs is None:
        raise RuntimeError("%s: no costs line: %s" % (" ".join(cmd + args), err[-500:]))
    return costs


def minus(a, b):
    return {k: None if a[k] is None or b[k] is None else a[k] - b[k] for k in a}


def main():
    sim, com = sys.argv[1:3]
    size = os.path.getsize(com)
    loads = [xt_load.load_ms(d, size) for d in xt_load.DISKS]
    print("%-11s %-22s %12s %18s %8s %26s %26s" % (
        "machine", "run", "instructions", "8088 clocks (bus)", "run ms",
        "load ms diskette / hard", "wait ms diskette / hard"))
    for machine in MACHINES:
        for label, args, keys, base in ROWS:
            c = costs_of(sim, com, machine, args, keys)
            if base:
                c = minus(c, costs_of(sim, com, machine, args, base))
            bus = c["bus"]
            ms = None if bus is None else run_ms(bus)
            load = wait = "-"
            if not base:
                load = "%.0f / %.0f" % tuple(loads)
                wait = "n/a" if ms is None else "%.0f / %.0f" % tuple(x + ms for x in loads)
            print("%-11s %-22s %12d %18s %8s %26s %26s" % (
                machine, label, c["instructions"], "n/a" if bus is None else bus,
                "n/a" if ms is None else "%.1f" % ms, load, wait))
    print("KESTRIX.COM %d bytes; %s" % (size, xt_load.SUMMARY))
    return 0


if __name__ == "__main__":
    sys.exit(main())
