"""Drives A to D in DOSBox: FAT diskette images of the four formats made
with mkfs.fat and mounted with imgmount, drive letters that DOSBox does not
know, and its C: drive; and the errorlevel test mode's exit code.

DOSBox's C: is a host directory with made-up geometry: function 36h gives
127 sectors of 512 bytes per cluster and 16383 clusters (1,065,288,192
bytes, 1,040,320 KB, 1015 MB) and function 1Ch the media byte F8h, so C:
is a hard disk of H1015."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox  # noqa: E402
from images import fat_image, mkfs_fat  # noqa: E402

# mkfs.fat size in KB -> description and errorlevel code.
FORMATS = [(360, "525360", 1), (720, "35720", 2), (1200, "52512", 3), (1440, "35144", 4)]


@unittest.skipIf(mkfs_fat() is None, "mkfs.fat (dosfstools) is not installed")
class Drives(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kestrix-drives-")
        cls.images = {}
        for kb, _, _ in FORMATS:
            path = os.path.join(cls.dir, "f%d.img" % kb)
            # A standard size gives mkfs.fat the diskette geometry and media byte.
            fat_image(path, kb)
            cls.images[kb] = path

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_diskettes_as_errorlevel(self):
        for kb, _, code in FORMATS:
            with self.subTest(kb=kb):
                r = dosbox.run(["+E", "+DRVA"], floppies={"A": self.images[kb]})
                self.assertEqual(r.exit, code)

    def test_diskettes_as_variables(self):
        for (ka, da, _), (kb, db, _) in ((FORMATS[0], FORMATS[1]), (FORMATS[2], FORMATS[3])):
            with self.subTest(a=ka, b=kb):
                r = dosbox.run(["+DRVA", "+DRVB"],
                               floppies={"A": self.images[ka], "B": self.images[kb]})
                self.assertEqual(r.exit, 0)
                self.assertEqual(r.env_value("A"), da)
                self.assertEqual(r.env_value("B"), db)

    def test_unknown_drives_are_na_without_a_question(self):
        # No floppies mounted: A, B and D do not exist. A question would
        # stop the batch file, and run() would time out.
        r = dosbox.run(["+DRVA", "+DRVB", "+DRVD"], timeout=40)
        self.assertEqual([r.env_value(d) for d in "ABD"], ["N/A"] * 3)
        self.assertEqual(dosbox.run(["+E", "+DRVD"], timeout=40).exit, 6)

    def test_unlisted_diskette_is_named_by_its_size(self):
        path = os.path.join(self.dir, "f2880.img")
        fat_image(path, 2880)
        r = dosbox.run(["+DRVA"], floppies={"A": path}, pre=["SET A=OLD"])
        self.assertEqual(r.exit, 0)
        self.assertRegex(r.env_value("A"), r"^28\d\dK$")  # what FAT leaves of 2880 KB

    def test_c_is_a_hard_disk(self):
        r = dosbox.run(["+DRVC"])
        self.assertEqual(r.env_value("C"), "H1015")
        self.assertEqual(dosbox.run(["+E", "+DRVC"]).exit, 5)


class ErrorlevelTestMode(unittest.TestCase):
    def test_300_ends_with_44(self):
        r = dosbox.run(["EDEBUG/300"])
        self.assertEqual(r.exit, 44)
        self.assertIn("\r\nErrorlevel: 300\r\n\r\nDoserror: 0\r\n", r.stdout)


if __name__ == "__main__":
    dosbox.main()
