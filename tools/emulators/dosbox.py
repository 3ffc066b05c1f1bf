#!/usr/bin/env python3
"""Runs KESTRIX.COM inside DOSBox and hands back what it did.

    r = run(["VIDEO", "+SYS"], machine="hercules")
    r.stdout   text the program wrote to standard output (redirected to a file)
    r.exit     exit code, read back through an IF ERRORLEVEL ladder
    r.env      the environment afterwards ("NAME=value" lines of SET)
    r.screen   the text screen after the run (with screen=True)

Each run gets a fresh directory mounted as C:, holding KESTRIX.COM, the batch
file RUN.BAT and the helpers (runner.py). DOSBox runs headless (SDL's dummy
drivers) with a generated configuration, or in a window on an X display when
keys are to be typed (xdotool); Session keeps such a window open for a test
to drive (interactive.py).

Keys without a display: `stuff` puts key codes into the BIOS keyboard buffer
right before the program starts. What DOSBox 0.74 does not do: it emulates no
processor older than the 80386; its keyboard BIOS neither calls INT 1Bh nor
stores key 0000h for Ctrl-Break (a stuffed 0000h stands in for it, but not at
the head of the buffer, which DOSBox drops before the program runs); its disks show no
"not ready" errors, so INT 24h is not reached; a redirection to a read-only
(CD-ROM) drive falls back to the screen. A full floppy image does make writes
to standard output fail.
"""

import os
import shutil
import subprocess
import tempfile
import time

import runner
from runner import HERE, REPO, Result, kestrix_com, screendump_com  # noqa: F401

MACHINES = ("hercules", "cga", "tandy", "pcjr", "ega", "vgaonly", "svga_s3", "svga_et3000",
            "svga_et4000", "svga_paradise", "vesa_nolfb", "vesa_oldvbe")
END = ("ECHO DONE>DONE.TXT", "EXIT")


class DosboxError(runner.EmulatorError):
    """DOSBox did not finish the batch file (timeout, crash, missing files)."""


def dosbox_program():
    return os.environ.get("KESTRIX_DOSBOX") or "dosbox"


def available():
    """None when DOSBox and the programs are there, else the reason why not."""
    if shutil.which(dosbox_program()) is None:
        return "%s is not installed" % dosbox_program()
    com = kestrix_com()
    if not os.path.isfile(com):
        return "%s does not exist (build target kestrix_com)" % com
    return None


class Session:
    """One DOSBox session running RUN.BAT: headless, or with `display` (an X
    display, or True for a private Xvfb) in a window that key() types into.
    The options are run()'s."""

    def __init__(self, args, machine="svga_s3", floppies=None, pre=None, screen=False,
                 cycles=None, com=None, stdout_to_file=True, clear_screen=True, post=None,
                 files=None, collect=None, display=None, cputype="auto", mounts=None,
                 redirect=None, stuff=None, command="KESTRIX"):
        self.redirect = (redirect or "OUT.TXT") if stdout_to_file else None
        self.screen, self.collect = screen, collect
        self.work = tempfile.mkdtemp(prefix="kestrix-dosbox-")
        self.read_file = runner.folder_reader(self.work)
        self.xvfb = self.proc = self.window = None
        try:
            runner.fill_folder(self.work, com or kestrix_com(), args, pre, post, self.redirect,
                               screen, clear_screen, stuff, command, files, END)
            autoexec = ["imgmount %s \"%s\" -t floppy" % (drive.lower(), os.path.abspath(image))
                        for drive, image in sorted((floppies or {}).items())]
            autoexec += list(mounts or [])
            autoexec += ["mount c \"%s\"" % self.work, "c:", "RUN.BAT", "exit"]
            self.conf = os.path.join(self.work, "dosbox.conf")
            with open(self.conf, "w") as f:
                f.write(runner.conf(machine, cputype, cycles, autoexec,
                                    sdl=["usescancodes=false"] if display else [],
                                    dosbox=["memsize=16"], dos=["keyboardlayout=none"]))
            self._start(display)
        except BaseException:
            self.close()
            raise
        self.started = time.time()

    def _start(self, display):
        env = dict(os.environ, HOME=self.work, SDL_AUDIODRIVER="dummy")

        def start():
            return subprocess.Popen([dosbox_program(), "-conf", self.conf, "-exit"],
                                    cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        if not display:
            env["SDL_VIDEODRIVER"] = "dummy"
            self.proc = start()
            return
        if shutil.which("xdotool") is None:
            raise DosboxError("typed keys need Xvfb and xdotool")
        if display is True:
            self.xvfb = runner.Xvfb()
            display = self.xvfb.display
        env["DISPLAY"] = display
        env.pop("SDL_VIDEODRIVER", None)
        self.window = runner.Window(display, "DOSBox")
        self.proc = self.window.open(start)

    def key(self, *names, pause=0.6):
        """Types X key names into the window (Escape, Down, a, shift+Tab)."""
        self.window.key(*names, pause=pause)

    def running(self):
        return self.proc.poll() is None

    def finish(self, timeout=60):
        """Waits for the end of the session; the Result of the run."""
        try:
            out, _ = self.proc.communicate(timeout=max(1, timeout - (time.time() - self.started)))
        except subprocess.TimeoutExpired:
            runner.stop(self.proc)
            out = self.proc.stdout.read()
            raise DosboxError("DOSBox did not finish within %s s; its output:\n%s" %
                              (timeout, out.decode("latin-1", "replace")))
        result = Result()
        result.elapsed = time.time() - self.started
        result.log = out.decode("latin-1", "replace")
        if self.read_file("DONE.TXT") is None:
            raise DosboxError("RUN.BAT did not complete; DOSBox said:\n" + result.log)
        return runner.decode(result, self.read_file, self.redirect, self.screen, self.collect)

    def close(self):
        if self.proc is not None:
            runner.stop(self.proc)
        if self.xvfb is not None:
            self.xvfb.close()
        runner.keep_or_remove(self.work)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def run(args, keys=None, timeout=60, display=None, **options):
    """Runs KESTRIX.COM with the argument words `args` in DOSBox.

    machine        DOSBox machine type (hercules, cga, tandy, pcjr, ega, vgaonly, svga_s3...)
    floppies       {"A": image path, "B": ...} mounted with imgmount -t floppy
    mounts         extra DOSBox mount lines run before C: is entered, e.g.
                   ["mount d /some/dir -t cdrom"]
    pre, post      DOS command lines run before the program / after the results are saved
    keys           keys typed while the program runs (xdotool names or pauses in seconds);
                   needs an X display: `display`, or a private Xvfb started here
    stuff          key codes (scan * 256 + character, e.g. 0x011B for Esc, 0x0000 as the
                   BIOS stores Ctrl-Break) put into the BIOS keyboard buffer right before
                   the program starts; headless, at most 15
    screen         dump the text screen after the run into .screen; with clear_screen the
                   screen is blanked and the cursor homed right before the program starts
    cycles         DOSBox cycles setting (default fixed 20000)
    com            the program to run (default: env KESTRIX_COM or <repo>/build/KESTRIX.COM)
    stdout_to_file False runs the program without redirection (.stdout is then None)
    redirect       where standard output goes instead of C:OUT.TXT (a DOS path such as
                   "A:OUT.TXT"; .stdout is then None)
    files          {"NAME.EXT": bytes} put on C: before the run
    collect        names of files on C: to read back after the run into .files
    command        the command line's first word (default KESTRIX): a test program that
                   runs KESTRIX itself, with KESTRIX's arguments in args
    """
    if keys and display is None:
        display = True
    with Session(args, display=display, **options) as s:
        for k in keys or []:
            if not s.running():
                break
            if isinstance(k, (int, float)):
                time.sleep(k)
            else:
                s.key(k, pause=0.15)
        return s.finish(timeout)


def run_all(jobs, workers=4):
    """Runs the (key, kwargs) jobs side by side; returns {key: result}."""
    return runner.run_all(run, jobs, workers)


def main():
    """Entry of a test file: skips (exit code 77) when DOSBox or KESTRIX.COM
    is missing, else runs the file's unittest cases."""
    runner.main(available)
