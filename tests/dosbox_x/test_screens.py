"""KESTRIX.COM in DOSBox-X on screens other than 25 rows of 80 columns: 40
columns (video modes 0 and 1), 43 rows (EGA, 8x8 font) and 50 rows (VGA,
8x8 font): the variables, ROW and COL, the +E code and the help pager, the
pager stopped with Esc at its first pause (keys pressed into the emulator)."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox  # noqa: E402
import dosbox_x  # noqa: E402

# Tiny programs run before KESTRIX: video modes 0 and 1 (40 x 25) and the
# 8x8 font (INT 10h 1112h: 43 rows on an EGA, 50 on a VGA).
MODE0 = bytes([0xB8, 0x00, 0x00, 0xCD, 0x10, 0xC3])
MODE1 = bytes([0xB8, 0x01, 0x00, 0xCD, 0x10, 0xC3])
FONT8 = bytes([0xB8, 0x12, 0x11, 0xB3, 0x00, 0xCD, 0x10, 0xC3])
TOOLS = {"MODE0.COM": MODE0, "MODE1.COM": MODE1, "FONT8.COM": FONT8}

# name: machine, programs run before, video, rows, columns, +E code
SCREENS = {
    "mode0": ("vgaonly", ["MODE0"], "VGACOLOR", 25, 40, 9 + 30),
    "mode1": ("vgaonly", ["MODE1"], "VGACOLOR", 25, 40, 9 + 30),
    "cga40": ("cga", ["MODE1"], "CGACOLOR", 25, 40, 3 + 30),
    "ega43": ("ega", ["FONT8"], "EGACOLOR", 43, 80, 5),
    "vga50": ("vgaonly", ["FONT8"], "VGACOLOR", 50, 80, 9),
    "vga50x40": ("vgaonly", ["MODE1", "FONT8"], "VGACOLOR", 50, 40, 9 + 60),
}

STATUS_BAR_PARTS = ("\u2591", "Arrows", "step", "Esc:quit", "pause/cont")


def help_lines():
    """The help text as written (help/helptext.txt)."""
    with open(os.path.join(dosbox.REPO, "help", "helptext.txt"), encoding="ascii") as f:
        return f.read().split("\n")[:-1]


def first_page(cols):
    """The lines before the first pause: on 25 rows, what fits beside the
    command line and the status bar (74 characters, two rows at 40 columns),
    counted in screen rows (a line of n characters takes n // cols + 1)."""
    rows, page = 1, []
    for line in help_lines():
        need = len(line) // cols + 1
        if rows + need > 25 - -(-74 // cols):
            break
        page.append(line)
        rows += need
    return page


ESC = dosbox_x.KEY["esc"]


def at_pause(cols):
    """Esc once the first page is out: the console stream carries whole
    lines, so the page's last line is the cue that the pager has stopped."""
    return [("wait", first_page(cols)[-1]), ("sleep", 1.0), ESC]


def pager_jobs(name, machine, pre, keys):
    """The pager on screen and with standard output redirected, Esc at the
    first pause."""
    return [((name, "pager"), dict(args=[], machine=machine, files=TOOLS, pre=pre, screen=True,
                                   stdout_to_file=False, keys=keys)),
            ((name, "pager_redirected"), dict(args=[], machine=machine, files=TOOLS, pre=pre,
                                              screen=True, keys=keys))]


class Screens(unittest.TestCase):
    keys = None    # the keys of the pager cases; None: at_pause(columns)
    pager = True   # the pager cases can run

    @classmethod
    def runs(cls, jobs):
        return dosbox_x.run_all(jobs)

    @classmethod
    def setUpClass(cls):
        jobs = [("base", dict(args=["-V"]))]
        for name, (machine, pre, _, _, cols, _) in SCREENS.items():
            jobs += [((name, "vars"), dict(args=["V"], machine=machine, files=TOOLS, pre=pre)),
                     ((name, "code"), dict(args=["+E"], machine=machine, files=TOOLS, pre=pre))]
            if cls.pager:
                jobs += pager_jobs(name, machine, pre, cls.keys or at_pause(cols))
        cls.r = cls.runs(jobs)
        cls.base = list(cls.r["base"].env)

    def test_variables_and_errorlevel(self):
        for name, (_, _, video, rows, cols, code) in SCREENS.items():
            with self.subTest(screen=name):
                r = self.r[name, "vars"]
                self.assertEqual([e for e in r.env if e not in self.base],
                                 ["V=" + video, "ROW=%d" % rows, "COL=%d" % cols])
                self.assertEqual(self.r[name, "code"].exit, code)

    def check_pager(self, name):
        if not self.pager:
            self.skipTest("the pager cases cannot run here")
        rows, cols = SCREENS[name][3], SCREENS[name][4]
        page = first_page(cols)
        r = self.r[name, "pager"]
        self.assertEqual(r.exit, 0)
        screen = r.screen.split("\n")
        self.assertEqual(len(screen), rows)
        for part in STATUS_BAR_PARTS:
            self.assertNotIn(part, r.screen, "a piece of the status bar stayed")
        # Nothing went by unseen: the title is still on the screen.
        self.assertIn(page[1].strip(), r.screen)
        # Redirected: the first page into the file, nothing of the help on the screen.
        red = self.r[name, "pager_redirected"]
        self.assertEqual(red.exit, 0)
        self.assertEqual(red.stdout, "".join(l + "\r\n" for l in page))
        for part in STATUS_BAR_PARTS:
            self.assertNotIn(part, red.screen)
        return screen

    def test_pager_on_tall_screens(self):
        for name in ("ega43", "vga50"):
            with self.subTest(screen=name):
                screen = self.check_pager(name)
                # The first page from the top, the rest blank.
                self.assertEqual(screen[:23], [l.rstrip() for l in first_page(80)])
                self.assertEqual("".join(screen[23:]).strip(), "")

    # The 74-character status bar takes two rows of a 40-column screen, and
    # long lines wrap: the page is counted in rows, the bar leaves no trace.
    def test_pager_on_forty_columns(self):
        for name in ("mode0", "mode1", "cga40", "vga50x40"):
            with self.subTest(screen=name):
                self.check_pager(name)


if __name__ == "__main__":
    dosbox_x.main()
