"""kestrix-sim --com against kestrix-sim: the same bytes on standard output
and standard error and the same exit code, on machines of every processor
class; the tool's own failures with exit code 2."""
import os
import subprocess
import tempfile
import unittest

SIM = os.environ["KESTRIX_SIM"]
COM = os.environ["KESTRIX_COM"]


def sim(*args):
    p = subprocess.run([SIM, *args], capture_output=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


class SameOutput(unittest.TestCase):
    def test_both_builds_print_the_same(self):
        cases = [
            ["--machine", "default", "--", "VIDEO", "+SYS", "+CPU", "+VER", "+KBD", "DEBUG"],
            ["--machine", "ps2-m70", "--keys", "{PGDN}{PGUP}{ESC}{ESC}"],
            ["--machine", "vga-unknown-display", "NP"],
            ["--machine", "at386-clone-enhanced", "--env-size", "32768", "--",
             "+DRVA", "+DRVB", "+DRVC", "+ENV", "+TENV"],
            ["--machine", "ps2-m80-20", "--", "+E", "+SYS", "+CPU", "DEBUG"],
            ["--machine", "ibm-xt-hgc", "--", "VIDEO", "+SYS", "+CPU"],
            ["--machine", "ibm-pc-cga", "--keys", "xs", "--", "V", "+P", "+CPU"],
            ["--machine", "ibm-at-ega", "--", "+E", "+SYS", "+CPU"],
        ]
        for case in cases:
            with self.subTest(case=" ".join(case)):
                self.assertEqual(sim("--com", COM, *case), sim(*case))


class ToolFailures(unittest.TestCase):
    def test_no_such_file(self):
        rc, out, err = sim("--com", "/nonexistent/X.COM", "VIDEO")
        self.assertEqual((rc, out), (2, b""))
        self.assertEqual(err, b"kestrix-sim: /nonexistent/X.COM: cannot open the file\n")

    def test_a_program_that_runs_wild(self):
        with tempfile.TemporaryDirectory() as d:
            loop = os.path.join(d, "LOOP.COM")
            with open(loop, "wb") as f:
                f.write(b"\xEB\xFE")  # jmp $
            rc, _, err = sim("--com", loop)
        self.assertEqual(rc, 2)
        self.assertTrue(err.endswith(b"ran wild: no end after 50000000 instructions\n"), err)


if __name__ == "__main__":
    unittest.main()
