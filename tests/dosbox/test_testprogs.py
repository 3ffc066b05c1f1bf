"""KESTRIX.COM as the child of the project's test programs, on the paths that
no emulator raises by itself:

- CRITERR.COM turns the child's disk calls for drive C into critical errors
  raised through the INT 24h handler installed at the time (KESTRIX's):
  with "fail" allowed the drive is "N/A"; with "fail" not allowed the handler
  answers abort and DOS ends the program; on DOS 3.00 (CRITERR fakes the
  version) it answers ignore and the call goes on. Nothing asks Abort, Retry,
  Fail, and INT 1Bh, 23h and 24h are as before.
- STANDIN.COM lays itself out as a primary command interpreter (its own
  environment block, its own parent, INT 2Eh into its PSP) and lists its
  block after KESTRIX ran: the variables land there, not in the shell's;
  also with its parent left to be the shell (the INT 2Eh route decides) and
  with INT 2Eh pointing elsewhere (the parent chain leads to it).

tests/dosbox_x/test_testprogs.py runs the same cases in DOSBox-X."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox  # noqa: E402


def report(fail=False, answer=3, raised=1, abort=False, exit_code=0):
    return "RAISED=%02X ANSWER=%02X HANDLER=CHILD ABORT=%s VECTORS=SAME EXIT=%04X\r\n" % (
        raised, answer, "Y" if abort else "N", exit_code)


# CRITERR mode, KESTRIX arguments: the variables written, the exit code, the
# raiser's report. "C" stands for drive C's own description, "_DOSVER" for
# the version DOS reports.
CRITERR_CASES = [
    # Fail allowed: function 36h fails, the drive is unusable.
    ("F", ["+DRVC", "+VER"], ["_DOSVER", "C=N/A"], 0, report(answer=3)),
    ("F", ["+E", "+DRVC"], [], 6, report(answer=3, exit_code=6)),
    # Fail not allowed, ignore allowed: ignore, the calls go on to DOS.
    ("I", ["+DRVC", "+VER"], ["_DOSVER", "C"], 0, report(answer=0, raised=2)),
    # Only retry allowed: abort, all DOS leaves; it ends KESTRIX before it
    # writes anything.
    ("N", ["+DRVC", "+VER"], [], 0, report(answer=2, abort=True)),
    # DOS 3.00: ignore, both calls go on to DOS and give the real answer.
    ("O", ["+DRVC", "+VER"], ["_DOSVER=3.0", "C"], 0, report(answer=0, raised=2)),
]

# STANDIN mode: its layout (see tools/testprogs/standin.S).
STANDIN_MODES = ("2", "T", "P")
STANDIN_BLOCK = ["COMSPEC=C:\\STANDIN.COM", "STANDIN=1"]


class TestPrograms(unittest.TestCase):
    emu = dosbox
    machine = "svga_s3"
    extra_criterr = []   # further (mode, args, variables, exit, report, run options)

    @classmethod
    def runs(cls, jobs):
        """{key: result} of the (key, run() options) jobs."""
        return {key: cls.emu.run(machine=cls.machine, **kw) for key, kw in jobs}

    @classmethod
    def prog(cls, name):
        path = os.path.join(os.path.dirname(dosbox.kestrix_com()), name)
        with open(path, "rb") as f:
            return {name: f.read()}

    @classmethod
    def setUpClass(cls):
        crit, stand = cls.prog("CRITERR.COM"), cls.prog("STANDIN.COM")
        jobs = [("base", dict(args=["-V"])), ("c", dict(args=["-V", "+DRVC", "+VER"]))]
        cases = [c + ({},) for c in CRITERR_CASES] + list(cls.extra_criterr)
        for i, (mode, args, _, _, _, opts) in enumerate(cases):
            jobs.append((("crit", i), dict(args=["C", mode] + args, command="CRITERR",
                                           files=crit, collect=["CRITERR.TXT"], screen=True,
                                           **opts)))
        for mode in STANDIN_MODES:
            for key, args in (("stand", [mode, "VID", "+TENV"]), ("stande", [mode, "+E"])):
                jobs.append(((key, mode), dict(args=args, command="STANDIN", files=stand,
                                               stdout_to_file=False,
                                               collect=["STANDIN.TXT"])))
        cls.cases = cases
        cls.r = cls.runs(jobs)
        cls.base = list(cls.r["base"].env)
        cls.c = cls.r["c"].env_value("C")
        cls.ver = cls.r["c"].env_value("_DOSVER")

    def test_critical_errors_through_kestrix_handler(self):
        for i, (mode, args, variables, code, rep, opts) in enumerate(self.cases):
            with self.subTest(mode=mode, args=args, **opts):
                r = self.r["crit", i]
                own = {"C": "C=" + self.c, "_DOSVER": "_DOSVER=" + self.ver}
                want = [own.get(v, v) for v in variables]
                self.assertEqual([e for e in r.env if e not in self.base], want)
                self.assertEqual(r.exit, code)
                self.assertEqual(r.files["CRITERR.TXT"].decode("ascii"), rep)
                # Nothing asked the user anything.
                self.assertEqual(r.screen.strip(), "")
                self.assertEqual(r.stdout, "")

    def test_variables_land_in_the_stand_in_interpreters_block(self):
        vid = self.r["base"].env  # the shell's block stays as it was
        for mode in STANDIN_MODES:
            with self.subTest(mode=mode):
                r = self.r["stand", mode]
                self.assertEqual(r.exit, 0)
                self.assertEqual(r.files["STANDIN.TXT"].decode("ascii").split("\r\n"),
                                 STANDIN_BLOCK + ["VID=VGACOLOR", "ROW=25", "COL=80", "TENV=256",
                                                  "END", ""])
                self.assertEqual(r.env, vid)
                e = self.r["stande", mode]
                self.assertEqual((e.exit, e.files["STANDIN.TXT"]),
                                 (9, "".join(s + "\r\n" for s in STANDIN_BLOCK + ["END"]).encode()))


if __name__ == "__main__":
    dosbox.main()
