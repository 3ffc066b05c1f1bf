#!/usr/bin/env python3
"""Behaviour at the edges in DOSBox-X: a video variable name holding "=",
the errorlevel test mode with -E, and a diskette of no listed format (2.88
MB). The same cases run in DOSBox 0.74 in tests/dosbox/test_env.py and
test_drives.py; the 40-column help is in test_screens.py."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox_x  # noqa: E402
from images import fat_image, mkfs_fat  # noqa: E402

BAD_NAME = '\r\nName holding "=" not allowed for video-type DOS variable.\r\n'


class Edges(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kestrix-edges-x-")
        jobs = [("name", dict(args=["A=B", "-RC"], pre=["SET A=1"])),
                ("test", dict(args=["EDEBUG/5", "-E"], pre=["SET ROW=43", "SET COL=132"]))]
        if mkfs_fat():
            image = fat_image(os.path.join(cls.dir, "f2880.img"), 2880)
            jobs.append(("drive", dict(args=["+DRVA"], floppies={"A": image},
                                       pre=["SET A=OLD"])))
        cls.r = dosbox_x.run_all(jobs)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_name_holding_equals_is_refused(self):
        r = self.r["name"]
        self.assertEqual(r.exit, 0)
        self.assertEqual(r.env_value("A"), "1")
        self.assertFalse([s for s in r.env if s.upper().startswith("A=B=")], r.env)
        self.assertEqual(r.stdout, BAD_NAME)

    def test_test_mode_with_minus_e_writes_no_variable(self):
        r = self.r["test"]
        self.assertEqual(r.exit, 0)
        self.assertEqual((r.env_value("ROW"), r.env_value("COL")), ("43", "132"))

    def test_unlisted_diskette_is_named_by_its_size(self):
        if "drive" not in self.r:
            self.skipTest("mkfs.fat (dosfstools) is not installed")
        r = self.r["drive"]
        self.assertEqual(r.exit, 0)
        self.assertEqual(r.env_value("A"), "2863K")


if __name__ == "__main__":
    dosbox_x.main()
