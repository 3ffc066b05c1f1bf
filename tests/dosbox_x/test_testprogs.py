"""The cases of tests/dosbox/test_testprogs.py in DOSBox-X, where the DOS
version can be set as well: on DOS 3.00 itself ([dos] ver=3.00, CRITERR
mode P: old-style error flags, the version as DOS reports it) KESTRIX's
handler answers ignore, as on the faked 3.00."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "emulators"))
sys.path.insert(0, os.path.join(HERE, "..", "dosbox"))
import dosbox_x  # noqa: E402
import test_testprogs as cases  # noqa: E402


class TestProgramsX(cases.TestPrograms):
    emu = dosbox_x
    extra_criterr = [
        ("P", ["+DRVC", "+VER"], ["_DOSVER=3.0", "C"], 0, cases.report(answer=0, raised=2),
         {"dosver": "3.00"}),
        # "Fail" allowed by the flags, but DOS 3.00 has no fail: ignore.
        ("F", ["+DRVC"], ["C"], 0, cases.report(answer=0, raised=2), {"dosver": "3.00"}),
    ]

    @classmethod
    def runs(cls, jobs):
        return dosbox_x.run_all([(k, dict(kw, machine=cls.machine)) for k, kw in jobs])


del cases.TestPrograms  # run here only in its DOSBox-X form

if __name__ == "__main__":
    dosbox_x.main()
