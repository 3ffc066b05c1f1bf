"""Detection in DOSBox-X on every machine type and processor it emulates:
the variables and +E codes of each, the four processor classes, every
machine type on an 8086 as on a 386 apart from CPU, the whole help on an
8086 as on a 386, the monitor question on the single-colour CGA answered
with key presses (also on an 8086), and the DOS versions 3.30, 6.22 and
7.10.

What this DOSBox-X answers (measured with a probe program): model byte FCh
with an INT 15h C0h table FCh/00h, except mcga (FAh/00h, a PS/2 Model 30),
pcjr (FDh), tandy (FFh) and amstrad (FFh at F000:FFFE, although its C0h
table says FCh: a model byte above FCh is not asked for the table). The
display combination function answers on mcga (0Ch, MCGA with colour
display), vgaonly and svga_s3 (08h). cga_mono's BIOS is a plain colour CGA;
only the monitor question can tell the single-colour display. mda and
hercules are both mode 7; only on hercules does the status port's bit 7
change. The keyboard byte 0040:0096 is 10h (enhanced) everywhere. A 486
counts as an 80386, the highest class that is told apart."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox_x  # noqa: E402

# machine: video (long, short), video code, SYS, system code
MACHINES = {
    "mda": ("MDAMONO", "MDA", 2, "AT-6M-85", 5),
    "hercules": ("HGCMONO", "HGCM", 22, "AT-6M-85", 5),
    "cga": ("CGACOLOR", "CGA", 3, "AT-6M-85", 5),
    "cga_mono": ("CGACOLOR", "CGA", 3, "AT-6M-85", 5),
    "mcga": ("MCGACOLOR", "MCGC", 12, "PS2-M30", 11),
    "ega": ("EGACOLOR", "EGAC", 5, "AT-6M-85", 5),
    "vgaonly": ("VGACOLOR", "VGAC", 9, "AT-6M-85", 5),
    "svga_s3": ("VGACOLOR", "VGAC", 9, "AT-6M-85", 5),
    "pcjr": ("CGACOLOR", "CGA", 3, "PC-JR", 3),
    "tandy": ("CGACOLOR", "CGA", 3, "PC", 1),
    "amstrad": ("CGACOLOR", "CGA", 3, "PC", 1),
}
assert set(MACHINES) == set(dosbox_x.MACHINES)

# cputype: CPU variable and +CPU add.
CPUS = {"8086": ("8088_86", 0), "8086_prefetch": ("8088_86", 0), "80186": ("80186", 30),
        "286": ("80286", 60), "386": ("80386", 90), "486": ("80386", 90)}
assert set(CPUS) == set(dosbox_x.CPUS)

DOS_VERSIONS = {"3.30": ("3.30", 33), "6.22": ("6.22", 62), "7.10": ("7.10", 71)}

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
                ((m, "kbd"), dict(args=["+E", "+KBD"], machine=m)),
            ]
            # The same on an 8086, and on the 386 it is compared with.
            for c in ("8086", "386"):
                jobs += [
                    ((m, c, "vars"), dict(args=["VID", "+SYS", "+CPU", "+VER", "+KBD"], machine=m,
                                          cputype=c)),
                    ((m, c, "video"), dict(args=["+E"], machine=m, cputype=c)),
                    ((m, c, "syscpu"), dict(args=["+E", "+SYS", "+CPU"], machine=m, cputype=c)),
                ]
        for c in CPUS:
            jobs += [((c, "vars"), dict(args=["V", "+CPU"], machine="vgaonly", cputype=c,
                                        screen=True)),
                     ((c, "code"), dict(args=["+E", "+CPU"], machine="vgaonly", cputype=c))]
        for c in ("8086", "386"):
            jobs.append(((c, "np"), dict(args=["NP"], cputype=c)))
        for v in DOS_VERSIONS:
            jobs += [((v, "vars"), dict(args=["-V", "+VER"], dosver=v)),
                     ((v, "sv"), dict(args=["-V", "+VER", "+SV"], dosver=v)),
                     ((v, "code"), dict(args=["+E", "+VER"], dosver=v))]
        cls.r = dosbox_x.run_all(jobs)
        cls.base = list(cls.r["base"].env)

    def test_machine_types_variables(self):
        for m, (video, short, _, sys_name, _) in MACHINES.items():
            with self.subTest(machine=m):
                r = self.r[m, "vars"]
                self.assertEqual((r.exit, r.stdout), (0, ""))
                self.assertEqual(own(r.env, self.base), [
                    "VID=" + video, "ROW=25", "COL=80", "SYS=" + sys_name, "CPU=80386",
                    "_DOSVER=6.22", "KBD=ENH"])
                self.assertEqual(own(self.r[m, "short"].env, self.base),
                                 ["VID=" + short, "ROW=25", "COL=80"])

    def test_machine_types_errorlevels(self):
        for m, (_, _, code, _, sys_code) in MACHINES.items():
            with self.subTest(machine=m):
                self.assertEqual(self.r[m, "video"].exit, code)
                self.assertEqual(self.r[m, "syscpu"].exit, sys_code + 90)
                self.assertEqual(self.r[m, "kbd"].exit, 3)
                for key in ("video", "syscpu", "kbd"):
                    self.assertEqual(self.r[m, key].env, self.base)
                    self.assertEqual(self.r[m, key].stdout, "")

    def test_processor_types(self):
        for c, (name, code) in CPUS.items():
            with self.subTest(cputype=c):
                r = self.r[c, "vars"]
                self.assertEqual(r.exit, 0)
                self.assertEqual(own(r.env, self.base),
                                 ["V=VGACOLOR", "ROW=25", "COL=80", "CPU=" + name])
                self.assertEqual(self.r[c, "code"].exit, code)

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

    def test_the_whole_help_on_an_8086_as_on_a_386(self):
        old, new = self.r["8086", "np"], self.r["386", "np"]
        self.assertEqual(old.exit, 0)
        self.assertGreater(len(old.stdout), 10000)
        self.assertEqual(old.stdout, new.stdout)

    def test_dos_versions(self):
        for v, (text, code) in DOS_VERSIONS.items():
            with self.subTest(dosver=v):
                self.assertEqual(own(self.r[v, "vars"].env, self.base), ["_DOSVER=" + text])
                self.assertEqual(own(self.r[v, "sv"].env, self.base), ["VER=" + text])
                self.assertEqual(self.r[v, "code"].exit, code)

    def test_monitor_question_answered_with_keys(self):
        # x is ignored without echo; S or M answers. The question goes to the
        # redirection target, and the program waits for the key all the same.
        # The console stream carries whole lines: the last one shown before the
        # prompt is the second choice.
        wait = [("wait", "(S)INGLE COLOR MONITOR"), ("sleep", 0.5)]
        X, S, M = ord("X"), ord("S"), ord("M")
        got = dosbox_x.run_all([
            ("s", dict(args=["V", "+P"], machine="cga_mono", keys=wait + [X, S])),
            ("m", dict(args=["V", "+P", "+S"], machine="cga_mono", keys=wait + [M])),
            ("e", dict(args=["+E", "+P"], machine="cga_mono", keys=wait + [X, S])),
            ("e86", dict(args=["+E", "+P"], machine="cga_mono", cputype="8086",
                         keys=wait + [X, S])),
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


if __name__ == "__main__":
    dosbox_x.main()
