"""DOSBox in a real window on a private X server, driven by key presses.

Xvfb provides the display, DOSBox runs with SDL on it (not the dummy video
driver), xdotool types into its window and ImageMagick's `import` takes
screenshots. Used for the interactive paths that a headless run cannot
reach: the help pager's pauses and keys.

    with WindowedDosbox(["KESTRIX > OUT.TXT"]) as box:
        box.wait_for(lambda shot: len(shot.white_rows()) == 1)
        box.key("Escape")
        code = box.wait_exit()
        text = box.read_file("OUT.TXT")
"""

import os
import shutil
import subprocess
import tempfile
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


class WindowedDosbox:
    """Runs `commands` in DOSBox on drive C (a fresh folder holding
    KESTRIX.COM); afterwards the exit code of the last command is in
    EXIT.TXT, read by wait_exit()."""

    def __init__(self, commands, machine="svga_s3", shots_dir=None):
        self.commands = list(commands)
        self.machine = machine
        self.shots_dir = shots_dir
        self.dir = None
        self.xvfb = None
        self.dosbox = None
        self.display = None
        self.window = None

    # -- life cycle ----------------------------------------------------------

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="kestrix-win-")
        self.cdrive = os.path.join(self.dir, "c")
        os.mkdir(self.cdrive)
        shutil.copy(dosbox.kestrix_com(), os.path.join(self.cdrive, "KESTRIX.COM"))
        self._write_batch()
        try:
            self._start_x()
            self._start_dosbox()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        proc = self.dosbox
        if proc is not None and proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if self.xvfb is not None:
            self.xvfb.close()
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def _write_batch(self):
        # The exit code by a ladder of IF ERRORLEVEL lines (DOSBox has no
        # %ERRORLEVEL%): each true line sets EL, the last one wins. (A
        # redirection on a false IF would still empty its file in DOSBox.)
        lines = ["@ECHO OFF", "CLS"] + self.commands
        lines += ["IF ERRORLEVEL %d SET EL=%d" % (n, n) for n in range(256)]
        lines += ["ECHO %EL%>EXIT.TXT"]
        with open(os.path.join(self.cdrive, "RUN.BAT"), "w", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")
        conf = "\n".join([
            "[sdl]", "fullscreen=false", "output=surface", "autolock=false",
            "[dosbox]", "machine=" + self.machine,
            "[cpu]", "cycles=max",
            "[mixer]", "nosound=true",
            "[speaker]", "pcspeaker=false",
            "[autoexec]", "mount c \"%s\"" % self.cdrive, "c:", "CALL RUN.BAT", "exit", ""])
        self.conf = os.path.join(self.dir, "dosbox.conf")
        with open(self.conf, "w") as f:
            f.write(conf)

    def _start_x(self):
        self.xvfb = dosbox.Xvfb("1024x768x24")
        self.display = self.xvfb.display

    def _env(self):
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        return env

    def _start_dosbox(self):
        # On a loaded machine the window can take long to appear, and DOSBox
        # now and then fails to open it at all: it is started afresh then.
        for _ in range(3):
            self.dosbox = subprocess.Popen(
                ["dosbox", "-conf", self.conf, "-noconsole"], cwd=self.dir, env=self._env(),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.time() + 60
            while time.time() < deadline and self.dosbox.poll() is None:
                out = self._xdotool("search", "--onlyvisible", "--name", "DOSBox", check=False)
                if out.strip():
                    self.window = out.split()[0]
                    break
                time.sleep(0.2)
            if self.window:
                break
            if self.dosbox.poll() is None:
                self.dosbox.kill()
            self.dosbox.wait()
        else:
            raise RuntimeError("no DOSBox window appeared")
        # No window manager: the pointer inside the window gives it the keys.
        self._xdotool("mousemove", "--window", self.window, "100", "100")
        self._xdotool("windowfocus", self.window, check=False)

    def _xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool"] + list(args), env=self._env(), capture_output=True,
                           text=True, timeout=20)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(args), r.stderr))
        return r.stdout

    # -- driving -------------------------------------------------------------

    def key(self, *names, pause=0.6):
        """Presses each X key name in turn (Escape, Down, space, ctrl+Break)."""
        for name in names:
            self._xdotool("key", "--clearmodifiers", name)
            time.sleep(pause)

    def screenshot(self, name=None):
        """The window as it looks now; with `name`, also saved as a PNG in
        shots_dir for a person to look at."""
        ppm = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"],
                             env=self._env(), capture_output=True, timeout=20,
                             check=True).stdout
        if name and self.shots_dir:
            os.makedirs(self.shots_dir, exist_ok=True)
            subprocess.run(["import", "-window", self.window,
                            "png:" + os.path.join(self.shots_dir, name + ".png")],
                           env=self._env(), timeout=20, check=True)
        return Screenshot(ppm)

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

    def running(self):
        return self.dosbox.poll() is None

    def wait_exit(self, timeout=20.0):
        """Waits for DOSBox to end; returns the exit code of the last
        command, or None when none was recorded."""
        self.dosbox.wait(timeout=timeout)
        path = os.path.join(self.cdrive, "EXIT.TXT")
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return int(f.read().strip())

    def read_file(self, name):
        """A file from drive C, as bytes."""
        with open(os.path.join(self.cdrive, name), "rb") as f:
            return f.read()
