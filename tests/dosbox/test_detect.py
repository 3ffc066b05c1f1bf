"""Detection in an emulator: video adapter, rows and columns, system, CPU,
DOS version and keyboard on every machine type that answers differently, in
variable mode and with +E. DOSBox 0.74 adds rows and columns after a font or
mode change, the monitor question with keys in the BIOS buffer and the
lasting EGA bit; DOSBox-X the four processor classes, every machine type on
an 8086 as on a 386 apart from CPU, the whole help on both, the monitor
question on the single-colour CGA answered with key presses (also on an
8086), and the DOS versions 3.30, 6.22 and 7.10.

The emulator is a module of tools/emulators: $KESTRIX_EMULATOR names it
(default "dosbox"); the tables mark what only one of them has.

What DOSBox 0.74 answers (measured): model byte FCh (tandy FFh, pcjr FDh);
INT 15h C0h gives a table with that model byte and submodel 00h (0Ah on
tandy and pcjr, which are not asked); a 386-class processor; DOS 5.0; the
keyboard byte 0040:0096 is 10h (enhanced) on every machine type; the
display combination function only on vgaonly and svga_s3; an EGA BIOS on
ega, vgaonly and svga_s3; on hercules the status port's bit 7 changes and
bits 6 to 4 always read 111b, which is the plain Hercules card.

What DOSBox-X answers (measured with a probe program): model byte FCh
with an INT 15h C0h table FCh/00h, except mcga (FAh/00h, a PS/2 Model 30),
pcjr (FDh), tandy (FFh) and amstrad (FFh at F000:FFFE, although its C0h
table says FCh: a model byte above FCh is not asked for the table). The
display combination function answers on mcga (0Ch, MCGA with colour
display), vgaonly and svga_s3 (08h). cga_mono's BIOS is a plain colour CGA;
only the monitor question can tell the single-colour display. mda and
hercules are both mode 7; only on hercules does the status port's bit 7
change. The keyboard byte 0040:0096 is 10h (enhanced) everywhere. A 486
counts as an 80386, the highest class that is told apart.

Run with --timing to measure how long runs take in DOSBox on hercules
against vgaonly at some cycle settings instead of testing."""

import importlib
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox  # noqa: E402
import dosbox_x  # noqa: E402

EMULATOR = os.environ.get("KESTRIX_EMULATOR", "dosbox").replace("-", "_")
emulator = importlib.import_module(EMULATOR)
DOSBOX, X = "dosbox", "dosbox_x"
BOTH = {DOSBOX, X}


def only(*emulators):
    return unittest.skipUnless(EMULATOR in emulators, "not in %s" % EMULATOR)


# machine: video (long, short), video code, SYS, system code, the emulators that have it
ALL_MACHINES = {
    "mda": ("MDAMONO", "MDA", 2, "AT-6M-85", 5, {X}),
    "hercules": ("HGCMONO", "HGCM", 22, "AT-6M-85", 5, BOTH),
    "cga": ("CGACOLOR", "CGA", 3, "AT-6M-85", 5, BOTH),
    "cga_mono": ("CGACOLOR", "CGA", 3, "AT-6M-85", 5, {X}),
    "mcga": ("MCGACOLOR", "MCGC", 12, "PS2-M30", 11, {X}),
    "ega": ("EGACOLOR", "EGAC", 5, "AT-6M-85", 5, BOTH),
    "vgaonly": ("VGACOLOR", "VGAC", 9, "AT-6M-85", 5, BOTH),
    "svga_s3": ("VGACOLOR", "VGAC", 9, "AT-6M-85", 5, BOTH),
    "pcjr": ("CGACOLOR", "CGA", 3, "PC-JR", 3, BOTH),
    "tandy": ("CGACOLOR", "CGA", 3, "PC", 1, BOTH),
    "amstrad": ("CGACOLOR", "CGA", 3, "PC", 1, {X}),
}
assert {m for m, v in ALL_MACHINES.items() if X in v[5]} == set(dosbox_x.MACHINES)
assert {m for m, v in ALL_MACHINES.items() if DOSBOX in v[5]} <= set(dosbox.MACHINES)
MACHINES = {m: v[:5] for m, v in ALL_MACHINES.items() if EMULATOR in v[5]}

# What the default processor and DOS give: CPU, +CPU add, DOS version, +VER code.
CPU, CPU_ADD, DOS, DOS_CODE = {DOSBOX: ("80386", 90, "5.0", 50),
                               X: ("80386", 90, "6.22", 62)}[EMULATOR]
KBD, KBD_CODE = "ENH", 3

# DOSBox-X's cputype: CPU variable and +CPU add.
CPUS = {"8086": ("8088_86", 0), "8086_prefetch": ("8088_86", 0), "80186": ("80186", 30),
        "286": ("80286", 60), "386": ("80386", 90), "486": ("80386", 90)}
assert set(CPUS) == set(dosbox_x.CPUS)

DOS_VERSIONS = {"3.30": ("3.30", 33), "6.22": ("6.22", 62), "7.10": ("7.10", 71)}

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


def own(env, base):
    """The variables a run added to the shell's environment."""
    return [e for e in env if e not in base]


class Detect(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        jobs = [("base", dict(args=["-V"]))]
        for m in MACHINES:
            jobs += [
                ((m, "vars"), dict(args=["VID", "+SYS", "+CPU", "+VER", "+KBD"], machine=m)),
                ((m, "short"), dict(args=["VID", "+S"], machine=m)),
                ((m, "video"), dict(args=["+E"], machine=m)),
                ((m, "syscpu"), dict(args=["+E", "+SYS", "+CPU"], machine=m)),
                ((m, "sys"), dict(args=["+E", "+SYS"], machine=m)),
                ((m, "ver"), dict(args=["+E", "+VER"], machine=m)),
                ((m, "kbd"), dict(args=["+E", "+KBD"], machine=m)),
            ]
            if EMULATOR == DOSBOX:
                jobs += [
                    ((m, "font8"), dict(args=["VID"], machine=m, files=TOOLS, pre=["FONT8"])),
                    ((m, "font8e"), dict(args=["+E"], machine=m, files=TOOLS, pre=["FONT8"])),
                    ((m, "mode1e"), dict(args=["+E"], machine=m, files=TOOLS, pre=["MODE1"])),
                    ((m, "bothe"), dict(args=["+E"], machine=m, files=TOOLS,
                                        pre=["MODE1", "FONT8"])),
                ]
            if EMULATOR == X:
                # The same on an 8086, and on the 386 it is compared with.
                for c in ("8086", "386"):
                    jobs += [
                        ((m, c, "vars"), dict(args=["VID", "+SYS", "+CPU", "+VER", "+KBD"],
                                              machine=m, cputype=c)),
                        ((m, c, "video"), dict(args=["+E"], machine=m, cputype=c)),
                        ((m, c, "syscpu"), dict(args=["+E", "+SYS", "+CPU"], machine=m,
                                                cputype=c)),
                    ]
        if EMULATOR == X:
            for c in CPUS:
                jobs += [((c, "vars"), dict(args=["V", "+CPU"], machine="vgaonly", cputype=c,
                                            screen=True)),
                         ((c, "code"), dict(args=["+E", "+CPU"], machine="vgaonly", cputype=c))]
            # The whole help written to a redirected file: at the default
            # speed that session ends in an abort of this emulator nearly every
            # time; the runner takes other speeds for the sessions it runs again.
            for c in ("8086", "386"):
                jobs.append(((c, "np"), dict(args=["NP"], cputype=c, retries=8)))
            for v in DOS_VERSIONS:
                jobs += [((v, "vars"), dict(args=["-V", "+VER"], dosver=v)),
                         ((v, "sv"), dict(args=["-V", "+VER", "+SV"], dosver=v)),
                         ((v, "code"), dict(args=["+E", "+VER"], dosver=v))]
        cls.r = emulator.run_all(jobs)
        cls.base = list(cls.r["base"].env)

    def test_machine_types_variables(self):
        for m, (video, short, _, sys_name, _) in MACHINES.items():
            with self.subTest(machine=m):
                r = self.r[m, "vars"]
                self.assertEqual((r.exit, r.stdout), (0, ""))
                self.assertEqual(own(r.env, self.base), [
                    "VID=" + video, "ROW=25", "COL=80", "SYS=" + sys_name, "CPU=" + CPU,
                    "_DOSVER=" + DOS, "KBD=" + KBD])
                self.assertEqual(own(self.r[m, "short"].env, self.base),
                                 ["VID=" + short, "ROW=25", "COL=80"])

    def test_machine_types_errorlevels(self):
        for m, (_, _, code, _, sys_code) in MACHINES.items():
            with self.subTest(machine=m):
                self.assertEqual(self.r[m, "video"].exit, code)
                self.assertEqual(self.r[m, "syscpu"].exit, sys_code + CPU_ADD)
                self.assertEqual(self.r[m, "sys"].exit, sys_code)
                self.assertEqual(self.r[m, "ver"].exit, DOS_CODE)
                self.assertEqual(self.r[m, "kbd"].exit, KBD_CODE)
                for key in ("video", "syscpu", "sys", "ver", "kbd"):
                    self.assertEqual(self.r[m, key].env, self.base)
                    self.assertEqual(self.r[m, key].stdout, "")

    @only(DOSBOX)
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

    @only(X)
    def test_processor_types(self):
        for c, (name, code) in CPUS.items():
            with self.subTest(cputype=c):
                r = self.r[c, "vars"]
                self.assertEqual(r.exit, 0)
                self.assertEqual(own(r.env, self.base),
                                 ["V=VGACOLOR", "ROW=25", "COL=80", "CPU=" + name])
                self.assertEqual(self.r[c, "code"].exit, code)

    @only(X)
    def test_every_machine_type_on_an_8086_as_on_a_386(self):
        for m, (video, _, code, sys_name, sys_code) in MACHINES.items():
            with self.subTest(machine=m):
                old, new = self.r[m, "8086", "vars"], self.r[m, "386", "vars"]
                self.assertEqual((old.exit, old.stdout), (0, ""))
                self.assertEqual(own(old.env, self.base), [
                    "VID=" + video, "ROW=25", "COL=80", "SYS=" + sys_name, "CPU=8088_86",
                    "_DOSVER=6.22", "KBD=ENH"])
                self.assertEqual([e for e in own(old.env, self.base) if not e.startswith("CPU=")],
                                 [e for e in own(new.env, self.base) if not e.startswith("CPU=")])
                self.assertEqual(self.r[m, "8086", "video"].exit, code)
                self.assertEqual(self.r[m, "386", "video"].exit, code)
                self.assertEqual(self.r[m, "8086", "syscpu"].exit, sys_code)
                self.assertEqual(self.r[m, "386", "syscpu"].exit, sys_code + 90)

    @only(X)
    def test_the_whole_help_on_an_8086_as_on_a_386(self):
        old, new = self.r["8086", "np"], self.r["386", "np"]
        self.assertEqual(old.exit, 0)
        self.assertGreater(len(old.stdout), 10000)
        self.assertEqual(old.stdout, new.stdout)

    @only(X)
    def test_dos_versions(self):
        for v, (text, code) in DOS_VERSIONS.items():
            with self.subTest(dosver=v):
                self.assertEqual(own(self.r[v, "vars"].env, self.base), ["_DOSVER=" + text])
                self.assertEqual(own(self.r[v, "sv"].env, self.base), ["VER=" + text])
                self.assertEqual(self.r[v, "code"].exit, code)

    @only(DOSBOX)
    def test_monitor_question_with_keys_in_the_buffer(self):
        keys = [0x2D78, 0x3B00, 0x1F73]  # x, F1, s
        got = emulator.run_all([((m, p), dict(args=a, machine=m, stuff=keys))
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

    @only(X)
    def test_monitor_question_answered_with_keys(self):
        # x is ignored without echo; S or M answers. The question goes to the
        # redirection target, and the program waits for the key all the same.
        # The console stream carries whole lines: the last one shown before the
        # prompt is the second choice.
        wait = [("wait", "(S)INGLE COLOR MONITOR"), ("sleep", 0.5)]
        X_, S, M = ord("X"), ord("S"), ord("M")
        got = emulator.run_all([
            ("s", dict(args=["V", "+P"], machine="cga_mono", keys=wait + [X_, S])),
            ("m", dict(args=["V", "+P", "+S"], machine="cga_mono", keys=wait + [M])),
            ("e", dict(args=["+E", "+P"], machine="cga_mono", keys=wait + [X_, S])),
            ("e86", dict(args=["+E", "+P"], machine="cga_mono", cputype="8086",
                         keys=wait + [X_, S])),
            ("vga", dict(args=["V", "+P"], machine="vgaonly")),
            ("screen", dict(args=["V", "+P"], machine="cga_mono", keys=wait + [S],
                            stdout_to_file=False, screen=True)),
        ])
        self.assertEqual(got["s"].stdout, QUESTION + "S\r\n\r\n")
        self.assertEqual(own(got["s"].env, self.base), ["V=CGABW", "ROW=25", "COL=80"])
        self.assertEqual(got["m"].stdout, QUESTION + "M\r\n\r\n")
        self.assertEqual(own(got["m"].env, self.base), ["V=CGA", "ROW=25", "COL=80"])
        self.assertEqual((got["e"].exit, got["e"].env), (26, self.base))
        self.assertEqual((got["e86"].exit, got["e86"].env), (26, self.base))
        self.assertIn("WHICH TYPE OF MONITOR DO YOU HAVE? >S\n", got["screen"].screen + "\n")
        # No CGA, no question.
        self.assertEqual((got["vga"].stdout, got["vga"].env_value("V")), ("", "VGACOLOR"))

    @only(DOSBOX)
    def test_ctrl_break_at_the_question(self):
        r = emulator.run(["V", "+P"], machine="cga", stuff=[0x2D78, 0x0000], screen=True)
        self.assertEqual(r.exit, 255)
        self.assertIn("^C", r.screen)
        self.assertEqual(r.env_value("V"), None)

    @only(DOSBOX)
    def test_ega_cursor_emulation_bit_stays(self):
        # Bit 0 of 0040:0087 is cleared for 25 rows and set otherwise, and
        # stays so after the program.
        # (A redirection on an IF line creates the file even when the test fails.)
        post = ["EGABIT", "IF ERRORLEVEL 1 GOTO BIT1", "ECHO 0>BIT.TXT", "GOTO BITX", ":BIT1",
                "ECHO 1>BIT.TXT", ":BITX"]
        got = emulator.run_all([(pre, dict(args=["-V"], machine="ega", files=TOOLS, pre=pre,
                                           post=post, collect=["BIT.TXT"]))
                                for pre in ((), ("FONT8",))])
        self.assertEqual(got[()].files["BIT.TXT"].strip(), b"0")
        self.assertEqual(got[("FONT8",)].files["BIT.TXT"].strip(), b"1")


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
        emulator.main()
