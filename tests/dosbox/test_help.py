"""The help screen in DOSBox: printed with NP, and paged with real key
presses in a DOSBox window (Xvfb, xdotool, ImageMagick's import).

Screenshots of the pauses are kept in $KESTRIX_SHOTS_DIR (default: a
kestrix-shots folder in the temporary directory)."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox  # noqa: E402
import interactive  # noqa: E402

SHOTS = os.environ.get("KESTRIX_SHOTS_DIR") or os.path.join(tempfile.gettempdir(),
                                                            "kestrix-shots")


def help_lines():
    """The help text as written (help/helptext.txt); the program holds it packed."""
    with open(os.path.join(dosbox.REPO, "help", "helptext.txt"), encoding="ascii",
              newline="") as f:
        return f.read().split("\n")[:-1]


def status_bar(shot):
    """The status bar is the only bright white on the screen: one text row
    (DOSBox's start-up picture has white on many)."""
    return len(shot.white_rows()) == 1


def paged(n):
    """The first n help lines as standard output receives them."""
    return "".join(l + "\r\n" for l in help_lines()[:n]).encode("ascii")


def printed():
    """The whole help with form feeds before lines 55, 110, ... and at the end."""
    out = ""
    for i, l in enumerate(help_lines(), 1):
        out += ("\f" if i % 55 == 0 else "") + l + "\r\n"
    return (out + "\f").encode("ascii")


class PrintedHelp(unittest.TestCase):
    def test_np_to_file_whole_text_nothing_on_screen(self):
        r = dosbox.run(["NP"], screen=True)
        self.assertEqual(r.exit, 0)
        self.assertEqual(r.stdout, printed().decode("ascii"))
        self.assertEqual(r.screen.strip(), "", "nothing on the screen")


@unittest.skipIf(interactive.tools_missing(), "needs %s" % interactive.tools_missing())
class PagedHelp(unittest.TestCase):
    def test_redirected_output_pauses_on_screen_and_keys_work(self):
        with interactive.WindowedDosbox([], shots_dir=SHOTS) as box:
            # Nothing but the status bar is bright white.
            first = box.wait_for(status_bar, name="help-redirected-pause")
            box.key("Down")    # one line more, then paused again
            box.key("space")   # on to the next page mark
            again = box.wait_for(status_bar)
            self.assertEqual(again.count_white(), first.count_white())
            self.assertTrue(box.running(), "the pager waits")
            box.key("Escape")
            self.assertEqual(box.wait_exit(), 0)
            # 23 lines, one step, the next page to line 47; no form feed.
            self.assertEqual(box.read_file("OUT.TXT"), paged(47))

    def test_redirected_output_paged_to_the_end(self):
        pauses = len(help_lines()) // 24
        with interactive.WindowedDosbox([], shots_dir=SHOTS) as box:
            for _ in range(pauses):
                box.wait_for(status_bar)
                box.key("space")
            self.assertEqual(box.wait_exit(), 0)
            self.assertEqual(box.read_file("OUT.TXT"), paged(len(help_lines())) + b"\f")

    def test_on_screen_status_bar_row_is_removed(self):
        with interactive.WindowedDosbox([], stdout_to_file=False, shots_dir=SHOTS) as box:
            first = box.wait_for(status_bar, name="help-screen-pause1")
            box.key("space")
            second = box.wait_for(status_bar, name="help-screen-pause2")
            # One status bar on the screen: the earlier one's row was deleted.
            self.assertEqual(second.count_white(), first.count_white())
            box.key("Escape")
            self.assertEqual(box.wait_exit(), 0)


if __name__ == "__main__":
    dosbox.main()
