"""What the manual tells users about the master environment, in DOSBox-X:
the variables go into the primary command interpreter's block; a batch file
run by a secondary interpreter (COMMAND /C X.BAT) sees them only after that
interpreter has ended; a video variable named ENV is overwritten by the
free-space refresh, also in a later run in errorlevel mode.

DOSBox-X's shell (a built-in COMMAND.COM) has INT 2Eh in its own PSP
segment, with its PSP's environment word 0: its block is the one that
follows its PSP's memory block."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox_x  # noqa: E402

XBAT = b"@ECHO OFF\r\nKESTRIX V\r\nECHO [%V%]>IN.TXT\r\n"


class Environment(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.r = dosbox_x.run_all([
            ("base", dict(args=["-V"])),
            ("secondary", dict(args=["-V"], files={"X.BAT": XBAT},
                               pre=["COMMAND /C X.BAT", "ECHO [%V%]>AFTER.TXT"],
                               collect=["IN.TXT", "AFTER.TXT"])),
            ("env_video", dict(args=["ENV"])),
            ("env_free", dict(args=["-V", "+ENV"])),
            ("env_later", dict(args=["+E"], pre=["SET ENV=VGACOLOR"])),
        ])
        cls.base = list(cls.r["base"].env)

    def test_secondary_interpreter_sees_variables_after_it_ended(self):
        r = self.r["secondary"]
        self.assertEqual(r.files, {"IN.TXT": b"[]\r\n", "AFTER.TXT": b"[VGACOLOR]\r\n"})
        self.assertEqual([e for e in r.env if e not in self.base],
                         ["V=VGACOLOR", "ROW=25", "COL=80"])

    def test_video_variable_named_env_holds_the_free_space(self):
        free = self.r["env_free"].env_value("ENV")
        self.assertTrue(free.isdigit(), free)
        r = self.r["env_video"]
        # ENV was written first as the video variable, ROW and COL after it;
        # the refresh replaced it by the free space and moved it to the end.
        self.assertEqual([e.split("=")[0] for e in r.env if e not in self.base],
                         ["ROW", "COL", "ENV"])
        self.assertEqual(int(r.env_value("ENV")), int(free) - len("ROW=25 COL=80 "))
        later = self.r["env_later"]
        self.assertEqual(later.exit, 9)
        self.assertEqual(later.env_value("ENV"), free)


if __name__ == "__main__":
    dosbox_x.main()
