"""DOSBox in a real window on a private X server, driven by key presses.

Xvfb provides the display, DOSBox runs with SDL on it (not the dummy video
driver), xdotool types into its window and ImageMagick's `import` takes
screenshots. Used for the interactive paths that a headless run cannot
reach: the help pager's pauses and keys.

    with WindowedDosbox([]) as box:          # KESTRIX > OUT.TXT
        box.wait_for(lambda shot: len(shot.white_rows()) == 1)
        box.key("Escape")
        code = box.wait_exit()
        text = box.read_file("OUT.TXT")

The session is dosbox.Session's (the same RUN.BAT, configuration and
window); this adds the screenshots.
"""

import os
import shutil
import subprocess
import time

import dosbox


def tools_missing():
    """Names of the programs this module needs that are not installed."""
    return [t for t in ("Xvfb", "xdotool", "import", "dosbox") if shutil.which(t) is None]


class Screenshot:
    """A screenshot as RGB pixels (read from a binary PPM)."""

    def __init__(self, ppm):
        # P6 header: magic, width, height, maxval, each followed by white space.
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos)
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = ppm[pos + 1:pos + 1 + 3 * self.width * self.height]

    def _white(self, i):
        p = self.pixels
        return p[i] > 0xF0 and p[i + 1] > 0xF0 and p[i + 2] > 0xF0

    def count_white(self):
        """Pixels in bright white (attribute 0Fh text); grey text is not counted."""
        return sum(1 for i in range(0, len(self.pixels), 3) if self._white(i))

    def white_rows(self, rows=25):
        """The text rows (0-based, of `rows` on the window) holding bright white."""
        found, stride = set(), 3 * self.width
        for i in range(0, len(self.pixels), 3):
            if self._white(i):
                found.add((i // stride) * rows // self.height)
        return sorted(found)


class WindowedDosbox(dosbox.Session):
    """KESTRIX with the argument words `args` (and dosbox.run()'s options) in
    a DOSBox window on a private X server, the screen cleared first;
    screenshots named in wait_for() are kept as PNG files in shots_dir."""

    def __init__(self, args, shots_dir=None, pre=(), **options):
        self.shots_dir = shots_dir
        super().__init__(args, display=True, pre=["CLS"] + list(pre), **options)

    def _import(self, *args):
        return subprocess.run(["import", "-window", self.window.id] + list(args),
                              env=dict(os.environ, DISPLAY=self.window.display),
                              capture_output=True, timeout=20, check=True).stdout

    def screenshot(self, name=None):
        """The window as it looks now; with `name`, also saved as a PNG in
        shots_dir for a person to look at."""
        shot = Screenshot(self._import("-depth", "8", "ppm:-"))
        if name and self.shots_dir:
            os.makedirs(self.shots_dir, exist_ok=True)
            self._import("png:" + os.path.join(self.shots_dir, name + ".png"))
        return shot

    def wait_for(self, predicate, timeout=20.0, name=None):
        """Screenshots until `predicate(shot)` holds; returns that shot."""
        deadline = time.time() + timeout
        while True:
            shot = self.screenshot()
            if predicate(shot):
                if name:
                    self.screenshot(name)
                return shot
            if time.time() > deadline:
                if name:
                    self.screenshot(name + "-timeout")
                raise TimeoutError("screen condition not met within %.0f s" % timeout)
            time.sleep(0.3)

    def wait_exit(self, timeout=20.0):
        """Waits for DOSBox to end; the program's exit code."""
        self.started = time.time()
        return self.finish(timeout).exit
