#!/usr/bin/env python3
"""KESTRIX.COM in a memory block of a given size in DOSBox-X: the table of
tests/dosbox/test_memory.py, run with the DOSBox-X runner. The whole help
goes to a redirected file, which this emulator now and then aborts on:
such a session is run again up to eight times (a run that completed is
never repeated)."""

import functools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
os.environ["KESTRIX_EMULATOR"] = "dosbox_x"
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "emulators"))
sys.path.insert(0, os.path.join(HERE, "..", "dosbox"))
import dosbox_x  # noqa: E402

dosbox_x.run = functools.partial(dosbox_x.run, retries=8)
from test_memory import Memory  # noqa: E402,F401  (the table, shared with DOSBox 0.74)

if __name__ == "__main__":
    dosbox_x.main()
