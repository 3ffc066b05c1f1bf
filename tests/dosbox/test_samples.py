"""The sample batch files of the package (samples/*.BAT), each run in an
emulator on a machine set up so that one branch must be taken; every branch
echoes its own line, which the test finds on the screen.

The emulator is a module of tools/emulators with the run() of dosbox.py:
$KESTRIX_EMULATOR names it (default "dosbox"), and CASES is the table the
same tests run for any of them:

    KESTRIX_EMULATOR=dosbox_x python3 tests/dosbox/test_samples.py
"""

import importlib
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tools", "emulators"))

EMULATOR = os.environ.get("KESTRIX_EMULATOR", "dosbox").replace("-", "_")
emulator = importlib.import_module(EMULATOR)
from images import fat_image, mkfs_fat  # noqa: E402


class Case:
    """One run of a sample: `sample` with `args` on `machine`, with a floppy
    image of `floppy` KB in A: (None: no drive A), the environment filled to
    `env_free` bytes free (None: as the shell starts), and `exit_code`
    standing in for KESTRIX.COM (a stub that only ends with that code: what
    KESTRIX ends with on a processor that DOSBox 0.74 does not offer).
    `expect` is the line the branch echoes."""

    def __init__(self, sample, expect, args=(), machine="svga_s3", floppy=None, env_free=None,
                 exit_code=None):
        self.sample, self.expect, self.args = sample, expect, list(args)
        self.machine, self.floppy, self.env_free = machine, floppy, env_free
        self.exit_code = exit_code

    def __repr__(self):
        setup = [self.machine] + ["%s=%s" % (k, v) for k, v in (
            ("floppy", self.floppy), ("env_free", self.env_free),
            ("exit_code", self.exit_code)) if v is not None]
        return " ".join([self.sample] + self.args + ["on"] + setup)


CASES = [
    # A display driver by the adapter's name.
    Case("VIDEODRV.BAT", "Video adapter HGCMONO: display driver HERC.DRV", machine="hercules"),
    Case("VIDEODRV.BAT", "Video adapter CGACOLOR: display driver CGA.DRV", machine="cga"),
    Case("VIDEODRV.BAT", "Video adapter EGACOLOR: display driver EGA.DRV", machine="ega"),
    Case("VIDEODRV.BAT", "Video adapter VGACOLOR: display driver VGA.DRV", machine="vgaonly"),
    # Enough environment space, too little, none; the figure is what is left
    # with ENV itself set (ENV=53 takes 7 of the 60 bytes).
    Case("ENVSPACE.BAT", "392 bytes of environment space free with ENV=392 set: going on.",
         env_free=400),
    Case("ENVSPACE.BAT", "Only 53 bytes of environment free with ENV=53 set; 100 are needed.",
         env_free=60),
    Case("ENVSPACE.BAT", "The environment space is full.", env_free=5),
    # A setting by the processor class.
    Case("CPUCLASS.BAT", "CPU class: 80386 or later; 32-bit setting."),
    Case("CPUCLASS.BAT", "CPU class: 80286; 16-bit setting.", exit_code=60),
    Case("CPUCLASS.BAT", "CPU class: 80186; 186 setting.", exit_code=30),
    Case("CPUCLASS.BAT", "CPU class: 8088 or 8086; 8086 setting.", exit_code=0),
    # A disk set by the size of the diskette in A:.
    Case("DISKSIZE.BAT", "Diskette in A: takes the set D360.", floppy=360),
    Case("DISKSIZE.BAT", "Diskette in A: takes the set D720.", floppy=720),
    Case("DISKSIZE.BAT", "Diskette in A: takes the set D1200.", floppy=1200),
    Case("DISKSIZE.BAT", "Diskette in A: takes the set D1440.", floppy=1440),
    Case("DISKSIZE.BAT", "No diskette in A:.  Put one in and run DISKSIZE again."),
    # The ladder detected, and tried out with EDEBUG/n on a machine it does
    # not describe.
    Case("TRYOUT.BAT", "EGA.", machine="ega"),
    Case("TRYOUT.BAT", "CGA with a single-colour monitor.", args=["26"]),
    Case("TRYOUT.BAT", "Hercules card.", args=["22"]),
    Case("TRYOUT.BAT", "MCGA.", args=["12"], machine="hercules"),
    Case("TRYOUT.BAT", "Monochrome display adapter.", args=["2"]),
    Case("TRYOUT.BAT", "Another display.", args=["13"]),
]

# Every line a sample can echo for a branch, so that a run that took two
# branches, or another one, is caught as well.
BRANCH_LINES = {c.expect for c in CASES}
# The lines a sample echoes besides its branch's; nothing else may show (a
# shell's message about a SET that failed, say).
OTHER_LINES = {"Enlarge it with SHELL=C:\\COMMAND.COM /E:1024 /P in CONFIG.SYS."}


def exit_stub(code):
    """A .COM that ends at once with `code` (mov ax, 4Cxxh; int 21h)."""
    return bytes([0xB8, code, 0x4C, 0xCD, 0x21])


def fill_lines(count):
    """SET lines that take `count` bytes of the environment (at least 5):
    each string "Fx=value" with its zero byte takes 4 bytes more than its
    value, of at most 100 characters."""
    lines = []
    while count > 0:
        take = min(count, 104)
        if 0 < count - take < 5:
            take = count - 5
        lines.append("SET F%s=%s" % (chr(ord("A") + len(lines)), "X" * (take - 4)))
        count -= take
    return lines


class Samples(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kestrix-samples-")
        cls.images = {}
        cls.base_free = None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def image(self, kb):
        if kb not in self.images:
            if mkfs_fat() is None:
                self.skipTest("mkfs.fat (dosfstools) is not installed")
            path = os.path.join(self.dir, "f%d.img" % kb)
            fat_image(path, kb)
            self.images[kb] = path
        return self.images[kb]

    def free_at_start(self):
        """Free bytes of the shell's environment before anything is set,
        measured after one SET of 5 bytes: a shell may rebuild the block on
        its first SET (DOSBox's drops what follows the strings)."""
        if self.base_free is None:
            r = emulator.run(["+ENV"], pre=fill_lines(5))
            env = int(r.env_value("ENV"))
            type(self).base_free = env + len("ENV=%d" % env) + 1 + 5
        return self.base_free

    def run_case(self, case):
        files = {case.sample: read(os.path.join(REPO, "samples", case.sample))}
        pre = []
        if case.env_free is not None:
            pre += fill_lines(self.free_at_start() - case.env_free)
        com = None
        if case.exit_code is not None:
            com = os.path.join(self.dir, "STUB%d.COM" % case.exit_code)
            with open(com, "wb") as f:
                f.write(exit_stub(case.exit_code))
        floppies = {"A": self.image(case.floppy)} if case.floppy else None
        pre += ["SCRNDUMP /C", " ".join(["CALL", case.sample] + case.args)]
        # The runner's own program run that follows, -RC alone, writes
        # nothing and creates no variable.
        return emulator.run(["-RC"], machine=case.machine, floppies=floppies, pre=pre,
                            files=files, com=com, screen=True, clear_screen=False)

    def test_each_sample_takes_its_branch(self):
        for case in CASES:
            with self.subTest(case=case):
                r = self.run_case(case)
                lines = [line.strip() for line in r.screen.split("\n")]
                taken = [line for line in lines if any(line.endswith(b) for b in BRANCH_LINES)]
                self.assertEqual(len(taken), 1, r.screen)
                self.assertTrue(taken[0].endswith(case.expect), r.screen)
                self.assertEqual([l for l in lines if l and l not in taken + list(OTHER_LINES)],
                                 [], r.screen)
                # The samples clean up the variables they use.
                for name in ("VIDEO", "DRIVER", "ENV", "DISKSET", "KXPAD1", "KXPAD2"):
                    self.assertIsNone(r.env_value(name), name)

    def test_samples_are_dos_text(self):
        names = sorted(os.listdir(os.path.join(REPO, "samples")))
        self.assertEqual({c.sample for c in CASES}, set(names))
        for name in names:
            with self.subTest(name=name):
                base, _, ext = name.partition(".")
                self.assertTrue(name.isupper() and 1 <= len(base) <= 8 and ext == "BAT")
                data = read(os.path.join(REPO, "samples", name))
                self.assertTrue(data.endswith(b"\r\n"))
                self.assertNotIn(b"\n", data.replace(b"\r\n", b""))
                self.assertTrue(all(32 <= c < 127 for c in data.replace(b"\r\n", b"")))


def read(path):
    with open(path, "rb") as f:
        return f.read()


if __name__ == "__main__":
    emulator.main()
