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

    def test_a_call_the_machine_does_not_model(self):
        # A Convertible's model byte without its display service: both
        # builds ask for it and stop there.
        with tempfile.TemporaryDirectory() as d:
            machine = os.path.join(d, "conv.json")
            with open(machine, "w") as f:
                f.write('{"comment": "PC Convertible without INT 10h 15h",'
                        ' "system": {"model": "F9h"}, "video": {"adapter": "cga"}}')
            for build in ([], ["--com", COM]):
                with self.subTest(build=build):
                    self.assertEqual(
                        sim(*build, "--machine", machine, "VIDEO"),
                        (2, b"", b"kestrix-sim: INT 10h AX=1500h (BX=0000h):"
                                 b" the machine does not model it\n"))


if __name__ == "__main__":
    unittest.main()
