#!/usr/bin/env python3
"""Drives in DOSBox-X: the table of tests/dosbox/test_drives.py, run with the
DOSBox-X runner."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
os.environ["KESTRIX_EMULATOR"] = "dosbox_x"
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "emulators"))
sys.path.insert(0, os.path.join(HERE, "..", "dosbox"))
import dosbox_x  # noqa: E402
from test_drives import Drives, ErrorlevelTestMode  # noqa: E402,F401  (shared with DOSBox 0.74)

if __name__ == "__main__":
    dosbox_x.main()
