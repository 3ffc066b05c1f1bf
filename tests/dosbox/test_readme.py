"""The batch examples of README.md, run in DOSBox.

Every ```bat block of the README is preceded by one or more lines

    <!-- run: machine=TYPE [floppy=KB] [env_free=BYTES] expect="LINE" [expect="LINE"] -->

each a run of the block on that machine type, with a diskette image of KB
kilobytes in A: (none: no drive A) and the environment filled to BYTES free
(none: as the shell starts). The block runs as a batch file of its own
behind @ECHO OFF; the lines it leaves on the screen must be the expect lines,
in that order and nothing else. So the README and this test cannot drift.
"""

import os
import re
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tools", "emulators"))
import dosbox  # noqa: E402
from images import fat_image, mkfs_fat  # noqa: E402
import test_samples  # noqa: E402  (the environment filler of the sample tests)

README = os.path.join(REPO, "README.md")


class Run:
    def __init__(self, block, line, machine="svga_s3", floppy=None, env_free=None, expect=()):
        self.block, self.line, self.machine = block, line, machine
        self.floppy = int(floppy) if floppy else None
        self.env_free = int(env_free) if env_free else None
        self.expect = list(expect)

    def __repr__(self):
        return "README.md:%d on %s" % (self.line, self.machine)


# -- glue: the README's run comments and blocks ---------------------------

RUN_LINE = re.compile(r"^<!-- run: (.*) -->$")
FIELD = re.compile(r'(\w+)=(?:"([^"]*)"|(\S+))')


def readme_runs(text):
    """(runs, blocks): every run comment with the ```bat block that follows
    it, and every ```bat block (to check that none goes untested)."""
    lines = text.split("\n")
    runs, blocks, pending = [], [], []
    i = 0
    while i < len(lines):
        m = RUN_LINE.match(lines[i])
        if m:
            fields = {"expect": []}
            for key, quoted, bare in FIELD.findall(m.group(1)):
                value = quoted if bare == "" else bare
                if key == "expect":
                    fields["expect"].append(value)
                else:
                    fields[key] = value
            pending.append((i + 1, fields))
        elif lines[i].strip() == "```bat":
            end = lines.index("```", i + 1)
            block = lines[i + 1:end]
            blocks.append((i + 1, block))
            runs += [Run(block, n, **f) for n, f in pending]
            pending = []
            i = end
        elif lines[i].strip():
            if pending:
                raise ValueError("README.md:%d: a run comment not right before ```bat" %
                                 pending[0][0])
        i += 1
    return runs, blocks


# -- the tests -------------------------------------------------------------

class ReadmeExamples(unittest.TestCase):
    base_free = None  # for test_samples.Samples.free_at_start

    @classmethod
    def setUpClass(cls):
        with open(README, encoding="utf-8") as f:
            cls.runs, cls.blocks = readme_runs(f.read())
        cls.dir = tempfile.mkdtemp(prefix="kestrix-readme-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_every_example_has_a_run(self):
        self.assertTrue(self.blocks)
        for line, block in self.blocks:
            with self.subTest(line=line):
                self.assertTrue(any(r.block is block for r in self.runs), block)
                # Plain DOS text, as a batch file takes it.
                self.assertTrue(all(0 < len(l) < 128 and l.isascii() for l in block), block)

    def test_each_example_echoes_its_lines(self):
        for run in self.runs:
            with self.subTest(run=run):
                self.assertTrue(run.expect, "no expect line")
                pre = []
                if run.env_free is not None:
                    free = test_samples.Samples.free_at_start(self)
                    pre += test_samples.fill_lines(free - run.env_free)
                floppies = None
                if run.floppy:
                    if mkfs_fat() is None:
                        self.skipTest("mkfs.fat (dosfstools) is not installed")
                    image = os.path.join(self.dir, "f%d.img" % run.floppy)
                    if not os.path.exists(image):
                        fat_image(image, run.floppy)
                    floppies = {"A": image}
                bat = "".join(l + "\r\n" for l in ["@ECHO OFF"] + run.block).encode("ascii")
                pre += ["SCRNDUMP /C", "CALL EXAMPLE.BAT"]
                # The example is the run: the runner's own command line is a
                # remark.
                r = dosbox.run([], machine=run.machine, floppies=floppies, pre=pre,
                               files={"EXAMPLE.BAT": bat}, screen=True, clear_screen=False,
                               command="REM")
                shown = [l.strip() for l in r.screen.split("\n") if l.strip()]
                self.assertEqual(shown, run.expect, r.screen)


if __name__ == "__main__":
    dosbox.main()
