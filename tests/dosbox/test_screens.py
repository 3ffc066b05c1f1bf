"""The screens of tests/dosbox_x/test_screens.py in DOSBox 0.74: 40 columns
(video modes 0 and 1), 43 rows (EGA) and 50 rows (VGA): the variables, ROW
and COL, the +E code, and the help pager stopped with Esc at its first
pause (typed into a DOSBox window on a private X server)."""

import os
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "emulators"))
sys.path.insert(0, os.path.join(HERE, "..", "dosbox_x"))
import dosbox  # noqa: E402
import interactive  # noqa: E402
import test_screens as cases  # noqa: E402  (the cases, shared with DOSBox-X)


class ScreensDosbox(cases.Screens):
    # The first page is out at once; the pause then waits for the key.
    keys = [5, "Escape"]
    pager = not interactive.tools_missing()

    @classmethod
    def runs(cls, jobs):
        with ThreadPoolExecutor(max_workers=2) as pool:
            futures = [(key, pool.submit(lambda kw=kw: dosbox.run(**kw))) for key, kw in jobs]
            return {key: f.result() for key, f in futures}


del cases.Screens  # run here only in its DOSBox form

if __name__ == "__main__":
    dosbox.main()
