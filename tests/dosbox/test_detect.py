"""Detection in DOSBox: video adapter, rows and columns, system, CPU, DOS
version and keyboard on every DOSBox machine type that answers differently,
in variable mode and with +E; rows and columns after a font or mode change;
the monitor question with keys in the BIOS buffer; the lasting EGA bit.

What DOSBox 0.74 answers (measured): model byte FCh (tandy FFh, pcjr FDh);
INT 15h C0h gives a table with that model byte and submodel 00h (0Ah on
tandy and pcjr, which are not asked); a 386-class processor; DOS 5.0; the
keyboard byte 0040:0096 is 10h (enhanced) on every machine type; the
display combination function only on vgaonly and svga_s3; an EGA BIOS on
ega, vgaonly and svga_s3; on hercules the status port's bit 7 changes and
bits 6 to 4 always read 111b, which is the plain Hercules card.

Run with --timing to measure how long runs take on hercules against vgaonly
at some cycle settings instead of testing."""

import os
import sys
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox  # noqa: E402

# machine: video (long, short), video code, SYS, system code
MACHINES = {
    "hercules": ("HGCMONO", "HGCM", 22, "AT-6M-85", 5),
    "cga": ("CGACOLOR", "CGA", 3, "AT-6M-85", 5),
    "tandy": ("CGACOLOR", "CGA", 3, "PC", 1),
    "pcjr": ("CGACOLOR", "CGA", 3, "PC-JR", 3),
    "ega": ("EGACOLOR", "EGAC", 5, "AT-6M-85", 5),
    "vgaonly": ("VGACOLOR", "VGAC", 9, "AT-6M-85", 5),
    "svga_s3": ("VGACOLOR", "VGAC", 9, "AT-6M-85", 5),
}
CPU, CPU_ADD = "80386", 90
DOS, DOS_CODE = "5.0", 50
KBD, KBD_CODE = "ENH", 3

# Tiny programs run before KESTRIX: the 8x8 font (INT 10h 1112h: 43 rows on
# an EGA, 50 on a VGA) and mode 1 (40 columns).
FONT8 = bytes([0xB8, 0x12, 0x11, 0xB3, 0x00, 0xCD, 0x10, 0xC3])
MODE1 = bytes([0xB8, 0x01, 0x00, 0xCD, 0x10, 0xC3])
# Exits with bit 0 of 0040:0087.
EGABIT = bytes([0xB8, 0x40, 0x00, 0x8E, 0xC0, 0x26, 0xA0, 0x87, 0x00, 0x24, 0x01, 0xB4, 0x4C,
                0xCD, 0x21])
TOOLS = {"FONT8.COM": FONT8, "MODE1.COM": MODE1, "EGABIT.COM": EGABIT}

QUESTION = ("\r\n      (M)ULTI COLOR MONITOR\r\n      (S)INGLE COLOR MONITOR\r\n\r\n"
            "WHICH TYPE OF MONITOR DO YOU HAVE? >")


def runs(jobs):
    """Runs the (key, kwargs) jobs side by side; returns {key: result}."""
    with ThreadPoolExecutor(max_workers=4) as pool:
        futures = {key: pool.submit(dosbox.run, **kw) for key, kw in jobs}
        return {key: f.result() for key, f in futures.items()}


class Detect(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        jobs = []
        for m in MACHINES:
            jobs += [
                ((m, "vars"), dict(args=["VID", "+SYS", "+CPU", "+VER", "+KBD"], machine=m)),
                ((m, "short"), dict(args=["VID", "+S"], machine=m)),
                ((m, "video"), dict(args=["+E"], machine=m)),
                ((m, "syscpu"), dict(args=["+E", "+SYS", "+CPU"], machine=m)),
                ((m, "sys"), dict(args=["+E", "+SYS"], machine=m)),
                ((m, "ver"), dict(args=["+E", "+VER"], machine=m)),
                ((m, "kbd"), dict(args=["+E", "+KBD"], machine=m)),
                ((m, "font8"), dict(args=["VID"], machine=m, files=TOOLS, pre=["FONT8"])),
                ((m, "font8e"), dict(args=["+E"], machine=m, files=TOOLS, pre=["FONT8"])),
                ((m, "mode1e"), dict(args=["+E"], machine=m, files=TOOLS, pre=["MODE1"])),
                ((m, "bothe"), dict(args=["+E"], machine=m, files=TOOLS,
                                    pre=["MODE1", "FONT8"])),
            ]
        cls.r = runs(jobs)

    def test_variable_mode(self):
        for m, (video, short, _, sys_name, _) in MACHINES.items():
            with self.subTest(machine=m):
                r = self.r[m, "vars"]
                self.assertEqual(r.stdout, "")
                self.assertEqual(r.exit, 0)
                got = {k: r.env_value(k) for k in ("VID", "ROW", "COL", "SYS", "CPU", "_DOSVER",
                                                   "KBD")}
                self.assertEqual(got, {"VID": video, "ROW": "25", "COL": "80", "SYS": sys_name,
                                       "CPU": CPU, "_DOSVER": DOS, "KBD": KBD})
                self.assertEqual(self.r[m, "short"].env_value("VID"), short)

    def test_errorlevel_mode(self):
        for m, (_, _, code, _, sys_code) in MACHINES.items():
            with self.subTest(machine=m):
                self.assertEqual(self.r[m, "video"].exit, code)
                self.assertEqual(self.r[m, "syscpu"].exit, sys_code + CPU_ADD)
                self.assertEqual(self.r[m, "sys"].exit, sys_code)
                self.assertEqual(self.r[m, "ver"].exit, DOS_CODE)
                self.assertEqual(self.r[m, "kbd"].exit, KBD_CODE)
                for key in ("video", "syscpu", "ver", "kbd"):
                    self.assertEqual(self.r[m, key].env_value("VID"), None)

    def test_rows_and_columns(self):
        # The 8x8 font gives 43 rows on an EGA and 50 on a VGA; a CGA's BIOS
        # ignores it, and the Hercules BIOS keeps mode 7 when asked for mode 1.
        rows = {"ega": 43, "vgaonly": 50, "svga_s3": 50}
        for m, (_, _, code, _, _) in MACHINES.items():
            with self.subTest(machine=m):
                n = rows.get(m, 25)
                self.assertEqual(self.r[m, "font8"].env_value("ROW"), str(n))
                self.assertEqual(self.r[m, "font8"].env_value("COL"), "80")
                self.assertEqual(self.r[m, "font8e"].exit, code)  # not 25 rows, but 80 columns
                forty = m != "hercules"
                self.assertEqual(self.r[m, "mode1e"].exit, code + (30 if forty else 0))
                both = 60 if forty and n != 25 else (30 if forty else 0)
                self.assertEqual(self.r[m, "bothe"].exit, code + both)

    def test_monitor_question(self):
        keys = [0x2D78, 0x3B00, 0x1F73]  # x, F1, s
        got = runs([((m, p), dict(args=a, machine=m, stuff=keys))
                    for m in ("cga", "tandy", "pcjr", "vgaonly")
                    for p, a in (("var", ["V", "+P"]), ("err", ["+E", "+P", "+S"]))])
        for m in ("cga", "tandy", "pcjr"):
            with self.subTest(machine=m):
                self.assertEqual(got[m, "var"].stdout, QUESTION + "S\r\n\r\n")
                self.assertEqual(got[m, "var"].env_value("V"), "CGABW")
                self.assertEqual(got[m, "err"].exit, 26)
        # No CGA, no question; the keys stay in the buffer.
        self.assertEqual(got["vgaonly", "var"].stdout, "")
        self.assertEqual(got["vgaonly", "err"].exit, 9)

    def test_ctrl_break_at_the_question(self):
        r = dosbox.run(["V", "+P"], machine="cga", stuff=[0x2D78, 0x0000], screen=True)
        self.assertEqual(r.exit, 255)
        self.assertIn("^C", r.screen)
        self.assertEqual(r.env_value("V"), None)

    def test_ega_cursor_emulation_bit_stays(self):
        # Bit 0 of 0040:0087 is cleared for 25 rows and set otherwise, and
        # stays so after the program.
        # (A redirection on an IF line creates the file even when the test fails.)
        post = ["EGABIT", "IF ERRORLEVEL 1 GOTO BIT1", "ECHO 0>BIT.TXT", "GOTO BITX", ":BIT1",
                "ECHO 1>BIT.TXT", ":BITX"]
        got = runs([((pre, m), dict(args=["-V"], machine=m, files=TOOLS, pre=pre, post=post,
                                    collect=["BIT.TXT"]))
                    for m in ("ega",) for pre in ((), ("FONT8",))])
        self.assertEqual(got[(), "ega"].files["BIT.TXT"].strip(), b"0")
        self.assertEqual(got[("FONT8",), "ega"].files["BIT.TXT"].strip(), b"1")


# Sets the BIOS mode byte to 7: on the cga machine the program then meets a
# monochrome display whose status port never changes, the Hercules test's
# longest stage-1 case (32769 reads).
MODE7 = bytes([0xB8, 0x40, 0x00, 0x8E, 0xC0, 0x26, 0xC6, 0x06, 0x49, 0x00, 0x07, 0xC3])


def timing():
    """Seconds per run of KESTRIX.COM (a batch of 10 runs less one run, over
    9) on hercules and vgaonly, and on cga posing as an MDA."""
    n = 10
    cases = (("hercules", "hercules", []), ("vgaonly", "vgaonly", []),
             ("mda, no Hercules", "cga", ["MODE7"]))
    for cycles in ("fixed 3000", "fixed 20000", "auto", "max"):
        for name, m, pre in cases:
            kw = dict(machine=m, cycles=cycles, files={"MODE7.COM": MODE7}, timeout=600)
            one = min(dosbox.run(["-V"], pre=pre, **kw).elapsed for _ in range(2))
            batch = min(dosbox.run(["-V"], pre=pre + ["KESTRIX -V"] * (n - 1), **kw).elapsed
                        for _ in range(2))
            print("cycles=%-12s %-17s %.3f s per run (%d runs: %.2f s, one: %.2f s)" %
                  (cycles, name, (batch - one) / (n - 1), n, batch, one))
            sys.stdout.flush()


if __name__ == "__main__":
    if "--timing" in sys.argv:
        reason = dosbox.available()
        if reason:
            sys.exit("cannot measure: " + reason)
        timing()
    else:
        dosbox.main()
