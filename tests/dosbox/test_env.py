"""The master environment in DOSBox: variables written into the shell's
environment, what SET shows afterwards, ENV with itself in place, a nearly
full and a full environment, and the debug report's listing.

DOSBox's shell environment has a fixed size; the tests measure it with a
DEBUG run and fill it with SET lines run before the program."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox  # noqa: E402


def text(out):
    if isinstance(out, bytes):
        out = out.decode("latin-1")
    return out.replace("\r\n", "\n")


def report(out):
    """The strings the debug report lists, and its free count."""
    m = re.search(r"DOS ENVIRONMENT REPORT\n_{22}\n\n(.*?)Bytes free: (\d+)\n", text(out), re.S)
    if not m:
        raise AssertionError("no environment listing in %r" % text(out))
    return m.group(1).split("\n")[:-1], int(m.group(2))


def used(strings):
    return sum(len(s) + 1 for s in strings)


def filler(nbytes):
    """SET lines whose strings take exactly `nbytes` bytes of the block."""
    names = ["F" + c for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"]
    sizes = []
    while nbytes > 0:
        take = min(nbytes, 100)
        if 0 < nbytes - take < 6:  # keep the last string long enough for a value
            take -= 6
        sizes.append(take)
        nbytes -= take
    strings = ["%s=%s" % (names[i], "x" * (size - 4)) for i, size in enumerate(sizes)]
    return strings, ["SET " + s for s in strings]


def no_space(what):
    return "\nInsufficient environment space for %s\n" % what


class MasterEnvironment(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = staticmethod(dosbox.run)
        r = dosbox.run(["DEBUG"])
        cls.base = list(r.env)
        cls.listed, cls.free = report(r.stdout)
        cls.total = cls.free + used(cls.base) + 1

    def test_debug_report_lists_what_set_shows(self):
        self.assertEqual(self.listed, self.base)
        r = self.run_(["VIDEO", "+SYS", "DEBUG"])
        listed, free = report(r.stdout)
        self.assertEqual(listed, list(r.env))
        self.assertEqual(free, self.total - used(r.env) - 1)

    def test_new_variables_and_earlier_ones_unchanged(self):
        r = self.run_(["VIDEO", "+SYS", "+ENV", "+TENV"])
        self.assertEqual(r.exit, 0)
        self.assertEqual(text(r.stdout), "")
        env = list(r.env)
        self.assertEqual(env[:len(self.base)], self.base)
        added = env[len(self.base):]
        self.assertEqual([s.split("=")[0] for s in added],
                         ["VIDEO", "ROW", "COL", "SYS", "TENV", "ENV"])
        self.assertEqual(added[1:3], ["ROW=25", "COL=80"])
        self.assertEqual(added[4], "TENV=%d" % self.total)
        # ENV states the free space with itself in place.
        self.assertEqual(added[5], "ENV=%d" % (self.total - used(env) - 1))

    def test_nearly_full_refuses_video_variable_and_loses_nothing(self):
        # 14 bytes left: room for ROW=25 and COL=80, not for the video variable.
        strings, pre = filler(self.free - 14)
        r = self.run_(["VIDEOVARIABLE"], pre=pre)
        self.assertEqual(r.exit, 0)
        self.assertEqual(text(r.stdout), no_space("video-type DOS variable."))
        self.assertEqual(list(r.env), self.base + strings + ["ROW=25", "COL=80"])

    def test_all_but_full_gives_every_message_and_loses_nothing(self):
        # DOSBox's SET leaves at least 4 bytes free; none of the rows fits in them.
        strings, pre = filler(self.free - 4)
        r = self.run_(["V", "+TENV", "+ENV", "+DRVA", "DEBUG"], pre=pre)
        self.assertEqual(r.exit, 0)
        self.assertTrue(text(r.stdout).startswith("".join(no_space(w) for w in [
            "video-type DOS variable.", "row DOS variable.", "column DOS variable.",
            "Total-environment-space DOS variable.", "Environment-space-free DOS variable.",
            "A-drive DOS variable."]) + "\nDOS ENVIRONMENT REPORT\n"), text(r.stdout))
        self.assertEqual(list(r.env), self.base + strings)
        self.assertEqual(report(r.stdout), (self.base + strings, 4))

    def test_errorlevel_is_the_free_space(self):
        r = self.run_(["+E", "+ENV"])
        self.assertEqual(r.exit, self.free % 256)
        self.assertEqual(list(r.env), self.base)


class Refusals(unittest.TestCase):
    def test_name_holding_equals_is_refused(self):
        r = dosbox.run(["A=B", "-RC"], pre=["SET A=1"])
        self.assertEqual(r.exit, 0)
        self.assertEqual(r.env_value("A"), "1")
        self.assertFalse([s for s in r.env if s.upper().startswith("A=B=")], r.env)
        self.assertIn('\nName holding "=" not allowed for video-type DOS variable.\n',
                      text(r.stdout))

    def test_test_mode_with_minus_e_writes_no_variable(self):
        r = dosbox.run(["EDEBUG/5", "-E"], pre=["SET ROW=43", "SET COL=132"])
        self.assertEqual(r.exit, 0)
        self.assertEqual((r.env_value("ROW"), r.env_value("COL")), ("43", "132"))


if __name__ == "__main__":
    dosbox.main()
