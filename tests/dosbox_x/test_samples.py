#!/usr/bin/env python3
"""The sample batch files in DOSBox-X: the cases of tests/dosbox/test_samples.py,
run with the DOSBox-X runner. A sample's batch file ends many short programs,
so an emulator crash is likelier than in one run: a crashed session is run
again up to eight times (a run that completed is never repeated)."""

import functools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
os.environ["KESTRIX_EMULATOR"] = "dosbox_x"
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "emulators"))
sys.path.insert(0, os.path.join(HERE, "..", "dosbox"))
import dosbox_x  # noqa: E402

dosbox_x.run = functools.partial(dosbox_x.run, retries=8)
from test_samples import Samples  # noqa: E402,F401  (the cases, shared with DOSBox 0.74)

if __name__ == "__main__":
    dosbox_x.main()
