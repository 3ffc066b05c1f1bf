"""Drives in DOSBox-X: FAT diskette images of the four formats (mkfs.fat,
put into the emulator's folder and mounted with imgmount), a hard-disk image
made by the emulator's own imgmake, drives it does not know, and its C:.

DOSBox-X's C: (the working folder) measures as 2,147,450,880 bytes (function
36h: 64 sectors of 512 bytes per cluster, 65535 clusters), media byte F8h:
H2045."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox_x  # noqa: E402
from images import fat_image, mkfs_fat  # noqa: E402

# mkfs.fat size in KB -> description and errorlevel code.
FORMATS = [(360, "525360", 1), (720, "35720", 2), (1200, "52512", 3), (1440, "35144", 4)]


@unittest.skipIf(mkfs_fat() is None, "mkfs.fat (dosfstools) is not installed")
class Drives(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kestrix-drives-x-")
        images = {}
        for kb, _, _ in FORMATS:
            path = os.path.join(cls.dir, "f%d.img" % kb)
            fat_image(path, kb)
            images[kb] = path
        jobs = []
        for kb, _, _ in FORMATS:
            jobs.append((("e", kb), dict(args=["+E", "+DRVA"], floppies={"A": images[kb]})))
        for (ka, _, _), (kb, _, _) in ((FORMATS[0], FORMATS[1]), (FORMATS[2], FORMATS[3])):
            jobs.append((("v", ka, kb), dict(args=["+DRVA", "+DRVB"],
                                             floppies={"A": images[ka], "B": images[kb]})))
        jobs += [
            ("none", dict(args=["+DRVA", "+DRVB", "+DRVD"])),
            ("none_e", dict(args=["+E", "+DRVD"])),
            ("c", dict(args=["+DRVC"])),
            ("c_e", dict(args=["+E", "+DRVC"])),
            # A 20 MB hard disk image made (FAT formatted) and mounted by the
            # emulator: 20,774,400 bytes in its clusters, 19 MB, so H15.
            ("hd", dict(args=["+DRVD"], pre=["imgmake HD20.IMG -t hd -size 20",
                                             "imgmount d HD20.IMG"])),
        ]
        cls.r = dosbox_x.run_all(jobs)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_diskettes_as_errorlevel(self):
        for kb, _, code in FORMATS:
            with self.subTest(kb=kb):
                self.assertEqual(self.r["e", kb].exit, code)

    def test_diskettes_as_variables(self):
        for (ka, da, _), (kb, db, _) in ((FORMATS[0], FORMATS[1]), (FORMATS[2], FORMATS[3])):
            with self.subTest(a=ka, b=kb):
                r = self.r["v", ka, kb]
                self.assertEqual((r.exit, r.env_value("A"), r.env_value("B")), (0, da, db))

    def test_unknown_drives_are_na_without_a_question(self):
        r = self.r["none"]
        self.assertEqual([r.env_value(d) for d in "ABD"], ["N/A"] * 3)
        self.assertEqual(self.r["none_e"].exit, 6)

    def test_hard_disks(self):
        self.assertEqual(self.r["c"].env_value("C"), "H2045")
        self.assertEqual(self.r["c_e"].exit, 5)
        self.assertEqual(self.r["hd"].env_value("D"), "H15")


if __name__ == "__main__":
    dosbox_x.main()
