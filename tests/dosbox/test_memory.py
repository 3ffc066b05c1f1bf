"""KESTRIX.COM in a memory block of a given size. TIGHT.COM
(tools/testprogs/tight.S) lays out DOS's memory so that the block DOS gives
the program holds exactly that many paragraphs from its PSP, fills the
block above it with a pattern and runs it; its report says what the
program's PSP said its block was, how many paragraphs above it changed and
whether DOS's chain of memory control blocks is whole afterwards.

Below 0C80h paragraphs (50 KB) KESTRIX refuses at once: exit code 8 and
one line on standard error (the console), no variable and no output. From
0C80h on it runs as it does with all of memory (TIGHT 0, the control):
the same variables, the same whole help to a file, the same DEBUG report.
In every case nothing above its block changes and the chain stays whole.

The emulator is a module of tools/emulators: $KESTRIX_EMULATOR names it
(default "dosbox"); tests/dosbox_x/test_memory.py runs the same table in
DOSBox-X."""

import importlib
import os
import re
import sys
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import runner  # noqa: E402

EMULATOR = os.environ.get("KESTRIX_EMULATOR", "dosbox").replace("-", "_")
emulator = importlib.import_module(EMULATOR)

REFUSAL = "Runtime error 8: not enough memory, KESTRIX needs 50 KB."
WHOLE = 0  # TIGHT's control: all the memory DOS has free

VARS = ("VIDEO", "+SYS", "+CPU", "+ENV", "+TENV")
HELP = ("NP",)
DEBUG = ("+E", "+ENV", "DEBUG")

# Paragraphs of KESTRIX's block, its arguments.
CASES = [
    (0x0C7F, VARS), (0x0C7F, HELP),
    (0x0C80, VARS), (0x0C80, HELP), (0x0C80, DEBUG),
    (0x0F00, VARS), (0x0F00, HELP),
    (WHOLE, VARS), (WHOLE, HELP), (WHOLE, DEBUG),
]

REPORT = re.compile(r"EXIT=([0-9A-F]{4}) BLOCK=([0-9A-F]{4}) CHANGED=([0-9A-F]{4}) "
                    r"CHAIN=(OK|BROKEN)\r\n\Z")


class Memory(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(runner.build_file("TIGHT.COM"), "rb") as f:
            tight = {"TIGHT.COM": f.read()}
        cls.r = emulator.run_all([
            ((size, args), dict(args=["%04X" % size] + list(args), command="TIGHT", files=tight,
                                collect=["TIGHT.TXT"], screen=True))
            for size, args in CASES])

    def report(self, r):
        """The exit code, block size and changed paragraphs TIGHT reported,
        and whether the chain was whole."""
        text = (r.files["TIGHT.TXT"] or b"").decode("ascii")
        m = REPORT.match(text)
        self.assertIsNotNone(m, text)
        return int(m[1], 16), int(m[2], 16), int(m[3], 16), m[4] == "OK"

    def test_controls_run_with_more_than_64_kib(self):
        base = self.r[WHOLE, HELP].env
        for args in (VARS, HELP, DEBUG):
            with self.subTest(args=args):
                r = self.r[WHOLE, args]
                code, block, changed, whole = self.report(r)
                self.assertEqual((code, changed, whole), (r.exit, 0, True))
                self.assertGreater(block, 0x1000)
                self.assertEqual(r.screen.strip(), "")
        vars_ = [e.split("=")[0] for e in self.r[WHOLE, VARS].env if e not in base]
        self.assertEqual(vars_, ["VIDEO", "ROW", "COL", "SYS", "CPU", "TENV", "ENV"])
        self.assertGreater(len(self.r[WHOLE, HELP].stdout), 10000)
        self.assertIn("\r\nDOS ENVIRONMENT REPORT\r\n", self.r[WHOLE, DEBUG].stdout)

    def test_each_block_size(self):
        base = self.r[WHOLE, HELP].env
        for size, args in CASES:
            if size == WHOLE:
                continue
            with self.subTest(size="%04Xh" % size, args=args):
                r = self.r[size, args]
                code, block, changed, whole = self.report(r)
                # TIGHT gave it the block it was asked for; nothing above it
                # changed and DOS's chain is whole.
                want = dict(block="%04Xh" % size, changed=0, chain_whole=True, reported_exit=r.exit)
                if size < 0x0C80:
                    want.update(exit=8, output="", env=base, console=REFUSAL)
                else:
                    control = self.r[WHOLE, args]
                    want.update(exit=control.exit, output=brief(control.stdout), env=control.env,
                                console="")
                self.assertEqual(dict(block="%04Xh" % block, changed=changed, chain_whole=whole,
                                      reported_exit=code, exit=r.exit, output=brief(r.stdout),
                                      env=r.env, console=r.screen.strip()), want)


def brief(text):
    """Standard output, or for a long one its length, CRC and first line."""
    if text is None or len(text) < 500:
        return text
    return "%d characters, CRC %08X, first line %r" % (
        len(text), zlib.crc32(text.encode("cp437")), text.strip().split("\r\n")[0])

if __name__ == "__main__":
    emulator.main()
