"""Drives A to D in an emulator: FAT diskette images of the four formats
made with mkfs.fat and mounted with imgmount, drive letters the emulator
does not know, its C: drive, a hard-disk image made by DOSBox-X's own
imgmake; and the errorlevel test mode's exit code.

The emulator is a module of tools/emulators: $KESTRIX_EMULATOR names it
(default "dosbox"); CASES marks the cases that only one of them has or that
it answers in its own way.

DOSBox's C: is a host directory with made-up geometry: function 36h gives
127 sectors of 512 bytes per cluster and 16383 clusters (1,065,288,192
bytes, 1,040,320 KB, 1015 MB) and function 1Ch the media byte F8h, so C:
is a hard disk of H1015. DOSBox-X's C: (the working folder) measures as
2,147,450,880 bytes (64 sectors of 512 bytes per cluster, 65535 clusters),
media byte F8h: H2045."""

import importlib
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
from images import fat_image, mkfs_fat  # noqa: E402

EMULATOR = os.environ.get("KESTRIX_EMULATOR", "dosbox").replace("-", "_")
emulator = importlib.import_module(EMULATOR)
DOSBOX, X = "dosbox", "dosbox_x"
BOTH = {DOSBOX, X}

# mkfs.fat size in KB -> description and errorlevel code.
FORMATS = [(360, "525360", 1), (720, "35720", 2), (1200, "52512", 3), (1440, "35144", 4)]

# (arguments, floppy sizes in KB by drive, lines run before, what the run
# gives: "exit" or a variable -> value (a pattern: re.compile), emulators)
CASES = [(["+E", "+DRVA"], {"A": kb}, [], {"exit": code}, BOTH) for kb, _, code in FORMATS]
CASES += [(["+DRVA", "+DRVB"], {"A": ka, "B": kb}, [], {"exit": 0, "A": da, "B": db}, BOTH)
          for (ka, da, _), (kb, db, _) in ((FORMATS[0], FORMATS[1]), (FORMATS[2], FORMATS[3]))]
CASES += [
    # No floppies mounted: A, B and D do not exist. A question would stop the
    # batch file, and the run would time out.
    (["+DRVA", "+DRVB", "+DRVD"], {}, [], {"A": "N/A", "B": "N/A", "D": "N/A"}, BOTH),
    (["+E", "+DRVD"], {}, [], {"exit": 6}, BOTH),
    # A size no format has is named by what FAT leaves of 2880 KB.
    (["+DRVA"], {"A": 2880}, ["SET A=OLD"], {"exit": 0, "A": re.compile(r"^28\d\dK$")},
     {DOSBOX}),
    (["+DRVC"], {}, [], {"C": "H1015"}, {DOSBOX}),
    (["+DRVC"], {}, [], {"C": "H2045"}, {X}),
    (["+E", "+DRVC"], {}, [], {"exit": 5}, BOTH),
    # A 20 MB hard disk image made (FAT formatted) and mounted by the
    # emulator: 20,774,400 bytes in its clusters, 19 MB, so H15.
    (["+DRVD"], {}, ["imgmake HD20.IMG -t hd -size 20", "imgmount d HD20.IMG"], {"D": "H15"},
     {X}),
]


@unittest.skipIf(mkfs_fat() is None, "mkfs.fat (dosfstools) is not installed")
class Drives(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kestrix-drives-")
        images = {}
        cls.cases = [c for c in CASES if EMULATOR in c[4]]
        jobs = []
        for i, (args, floppies, pre, _, _) in enumerate(cls.cases):
            for kb in floppies.values():
                if kb not in images:
                    images[kb] = fat_image(os.path.join(cls.dir, "f%d.img" % kb), kb)
            jobs.append((i, dict(args=args, pre=pre, timeout=40,
                                 floppies={d: images[kb] for d, kb in floppies.items()})))
        cls.r = emulator.run_all(jobs)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_drives(self):
        for i, (args, floppies, pre, expect, _) in enumerate(self.cases):
            with self.subTest(args=args, floppies=floppies, pre=pre):
                r = self.r[i]
                for what, want in expect.items():
                    got = r.exit if what == "exit" else r.env_value(what)
                    if isinstance(want, re.Pattern):
                        self.assertRegex(got, want, what)
                    else:
                        self.assertEqual(got, want, what)


class ErrorlevelTestMode(unittest.TestCase):
    def test_300_ends_with_44(self):
        r = emulator.run(["EDEBUG/300"])
        self.assertEqual(r.exit, 44)
        self.assertIn("\r\nErrorlevel: 300\r\n\r\nDoserror: 0\r\n", r.stdout)


if __name__ == "__main__":
    emulator.main()
