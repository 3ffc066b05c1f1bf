"""What the emulator runners (dosbox.py, dosbox_x.py) share: the working
folder with KESTRIX.COM and its helpers, the batch file RUN.BAT that runs
the program and writes what it did into files, the decoding of those files
into a Result, the configuration lines both emulators take, a private X
server and the wait for a window on it, running sessions side by side, and
the entry of a test file.

RUN.BAT writes the exit code into EXIT.TXT through a ladder of IF ERRORLEVEL
lines (the shells have no %ERRORLEVEL%), the environment into ENV.TXT with
SET, standard output into OUT.TXT and, on request, the text screen into
SCREEN.TXT (SCRNDUMP.COM).
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))  # tools/emulators -> repository


class EmulatorError(RuntimeError):
    """The emulator did not finish the batch file (timeout, crash, missing files)."""


class Result:
    def __init__(self):
        self.stdout = None   # str (cp437 decoded, CR LF kept), None when not redirected
        self.exit = None     # int 0..255
        self.env = []        # ["NAME=value", ...] in the order SET lists them
        self.screen = None   # str: the screen rows joined by "\n", trailing blanks cut
        self.elapsed = 0.0   # seconds the emulator ran
        self.log = ""        # the emulator's own console output, for diagnosis
        self.files = {}      # name -> bytes of files read back (run(collect=...))

    def env_value(self, name):
        """The value of variable `name` after the run, or None."""
        prefix = name.upper() + "="
        for line in self.env:
            if line.upper().startswith(prefix):
                return line[len(prefix):]
        return None

    def __repr__(self):
        return "Result(exit=%r, stdout=%r, env=%r)" % (self.exit, self.stdout, self.env)


def kestrix_com():
    return os.environ.get("KESTRIX_COM") or os.path.join(REPO, "build", "KESTRIX.COM")


def build_file(name):
    """A program the build puts next to KESTRIX.COM (SCRNDUMP.COM, KEYS.COM,
    CRITERR.COM, ...)."""
    return os.path.join(os.path.dirname(kestrix_com()), name)


def screendump_com():
    """SCRNDUMP.COM: $KESTRIX_SCRNDUMP, or next to the default KESTRIX.COM."""
    return os.environ.get("KESTRIX_SCRNDUMP") or build_file("SCRNDUMP.COM")


# Configuration lines of both emulators: no sound, joystick, serial ports or
# network.
QUIET_DEVICES = [
    "[mixer]", "nosound=true",
    "[midi]", "mpu401=none", "mididevice=none",
    "[sblaster]", "sbtype=none",
    "[gus]", "gus=false",
    "[speaker]", "pcspeaker=false", "tandy=auto", "disney=false",
    "[joystick]", "joysticktype=none",
    "[serial]", "serial1=disabled", "serial2=disabled", "serial3=disabled", "serial4=disabled",
    "[ipx]", "ipx=false",
]


def conf(machine, cputype, cycles, autoexec, sdl=(), dosbox=(), dos=()):
    """A configuration: the shared sections with each emulator's own lines
    `sdl`, `dosbox` and `dos` added, then `autoexec`."""
    lines = (["[sdl]", "fullscreen=false", "output=surface", "autolock=false"] + list(sdl) +
             ["[dosbox]", "machine=%s" % machine] + list(dosbox) +
             ["[render]", "frameskip=0", "aspect=false", "scaler=none",
              "[cpu]", "core=normal", "cputype=%s" % cputype,
              "cycles=%s" % (cycles or "fixed 20000")] +
             QUIET_DEVICES +
             ["[dos]", "xms=true", "ems=true", "umb=true"] + list(dos) +
             ["[autoexec]"] + list(autoexec))
    return "\n".join(lines) + "\n"


def keystuff_com(codes):
    """A tiny .COM that puts the 16-bit key codes (scan code * 256 + character,
    as INT 16h returns them) into the BIOS keyboard buffer (INT 16h 05h)."""
    if len(codes) > 15:
        raise ValueError("the BIOS keyboard buffer holds 15 keys")
    prog = b""
    for c in codes:
        prog += bytes([0xB9, c & 0xFF, (c >> 8) & 0xFF, 0xB4, 0x05, 0xCD, 0x16])  # mov cx; int 16h
    return prog + bytes([0xB8, 0x00, 0x4C, 0xCD, 0x21])  # mov ax, 4C00h; int 21h


def batch(args, pre, post, redirect, screen, clear_screen, stuff, command, end):
    """RUN.BAT: the program, the exit-code ladder, SET, the screen dump and
    the lines `end`. Lines are CR LF terminated as DOS expects."""
    b = ["@ECHO OFF"]
    b += list(pre or [])
    if screen and clear_screen:
        b.append("SCRNDUMP /C")
    if stuff:
        b.append("KEYSTUFF")
    cmd = command + "".join(" " + a for a in args)
    b.append(cmd + (" > " + redirect if redirect else ""))
    # IF ERRORLEVEL n is true for every code >= n: the first hit from the
    # top is the exact code. (A redirection on a false IF line would still
    # create its file, so each code has its own label.)
    for n in range(255, -1, -1):
        b.append("IF ERRORLEVEL %d GOTO X%d" % (n, n))
    b.append("GOTO DONE")
    for n in range(255, -1, -1):
        b += [":X%d" % n, "ECHO %d>EXIT.TXT" % n, "GOTO DONE"]
    b.append(":DONE")
    b.append("SET > ENV.TXT")
    if screen:
        b.append("SCRNDUMP SCREEN.TXT")
    b += list(post or [])
    b += list(end)
    return "".join(line + "\r\n" for line in b)


def fill_folder(folder, com, args, pre, post, redirect, screen, clear_screen, stuff, command,
                files, end):
    """Puts KESTRIX.COM (`com`), the helpers the run needs, the `files` and
    RUN.BAT into `folder`."""
    if not os.path.isfile(com):
        raise EmulatorError("%s does not exist" % com)
    shutil.copy(com, os.path.join(folder, "KESTRIX.COM"))
    if screen:
        dump = screendump_com()
        if not os.path.isfile(dump):
            raise EmulatorError("%s does not exist (build target screendump)" % dump)
        shutil.copy(dump, os.path.join(folder, "SCRNDUMP.COM"))
    extra = dict(files or {})
    if stuff:
        extra["KEYSTUFF.COM"] = keystuff_com(stuff)
    extra["RUN.BAT"] = batch(args, pre, post, redirect, screen, clear_screen, stuff, command,
                             end).encode("cp437")
    for name, data in extra.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def wanted(redirect, screen, collect):
    """The names of the files RUN.BAT leaves that decode() reads."""
    return (["EXIT.TXT", "ENV.TXT"] + (["OUT.TXT"] if redirect == "OUT.TXT" else []) +
            (["SCREEN.TXT"] if screen else []) + list(collect or []))


def folder_reader(folder):
    """read(name) of the files in a host folder: bytes, or None. The
    emulators keep the case of names they create on the host as typed."""
    def read(name):
        for entry in os.listdir(folder):
            if entry.upper() == name.upper():
                with open(os.path.join(folder, entry), "rb") as f:
                    return f.read()
        return None
    return read


def exit_code(read):
    """The code RUN.BAT's ladder wrote into EXIT.TXT, or None."""
    code = read("EXIT.TXT")
    return int(code.decode("ascii").strip()) if code is not None else None


def decode(result, read, redirect, screen, collect):
    """Fills `result` from the files RUN.BAT wrote; `read(name)` gives a
    file's bytes or None."""
    result.exit = exit_code(read)
    if redirect == "OUT.TXT":
        data = read("OUT.TXT")
        result.stdout = data.decode("cp437") if data is not None else None
    data = read("ENV.TXT") or b""
    result.env = [line for line in data.decode("cp437").split("\r\n") if line]
    if screen:
        data = read("SCREEN.TXT")
        if data is None:
            raise EmulatorError("the screen dump is missing")
        rows = data.decode("cp437").split("\r\n")
        if rows and rows[-1] == "":
            rows.pop()
        result.screen = "\n".join(r.rstrip() for r in rows)
    for name in collect or []:
        result.files[name] = read(name)
    return result


def keep_or_remove(work):
    """The end of a run's folder: kept (and named) with $KESTRIX_DOSBOX_KEEP."""
    if os.environ.get("KESTRIX_DOSBOX_KEEP"):
        print("kept", work)
    else:
        shutil.rmtree(work, ignore_errors=True)


def stop(proc):
    """Ends `proc`, started with start_new_session, with all it started."""
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:  # it has just ended
            pass
    proc.wait()


class Xvfb:
    """A private X server: Xvfb picks a free display number itself
    (-displayfd) and writes it to a pipe, read here within `timeout` seconds.

    It never resets (-noreset). By default an X server resets whenever its
    last client leaves, and a client connecting in that moment is refused:
    DOSBox's SDL opens the display, closes it and at once opens it again, so
    with the window searches (short clients too) it now and then found no
    display and ended before its window showed, the more often the busier
    the host."""

    def __init__(self, screen="1024x768x24", timeout=15):
        if shutil.which("Xvfb") is None:
            raise EmulatorError("no Xvfb")
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", screen,
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(wfd,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        os.close(wfd)
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([rfd], [], [], left)[0]:
                    break
                chunk = os.read(rfd, 16)
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(rfd)
        if not number.strip().isdigit():
            self.close()
            raise EmulatorError("Xvfb did not start within %d s" % timeout)
        self.display = ":" + number.decode().strip()

    def close(self):
        stop(self.proc)


class Window:
    """A program's window on an X display, found by its title and typed into
    with xdotool. open() starts the program and waits for the window; a
    program that ends or shows none in time is started afresh, up to `tries`
    times in all."""

    def __init__(self, display, title):
        self.display, self.title, self.id = display, title, None

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display),
                           capture_output=True, text=True, timeout=20)
        if check and r.returncode != 0:
            raise EmulatorError("xdotool %s: %s" % (" ".join(args), r.stderr))
        return r.stdout

    def open(self, start, tries=3, timeout=60):
        """Runs start() (a Popen with start_new_session) until its window
        shows; returns the process."""
        for _ in range(tries):
            proc = start()
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and proc.poll() is None:
                found = self.xdotool("search", "--onlyvisible", "--name", self.title,
                                     check=False).split()
                if found:
                    self.id = found[0]
                    # No window manager: the pointer inside the window gives it the keys.
                    self.xdotool("mousemove", "--window", self.id, "100", "100")
                    self.xdotool("windowfocus", self.id, check=False)
                    return proc
                time.sleep(0.2)
            stop(proc)
        said = proc.stdout.read().decode("latin-1", "replace") if proc.stdout else ""
        raise EmulatorError("no %s window appeared on %s; the last try said:\n%s" %
                            (self.title, self.display, said))

    def key(self, *names, pause=0.6):
        """Presses each X key name in turn (Escape, Down, space, ctrl+Break)."""
        for name in names:
            self.xdotool("key", "--clearmodifiers", name)
            time.sleep(pause)


def run_all(run, jobs, workers=4):
    """Runs the (key, kwargs) jobs with run(**kwargs) side by side; returns
    {key: result}."""
    with ThreadPoolExecutor(max_workers=workers) as pool:
        futures = [(key, pool.submit(run, **kw)) for key, kw in jobs]
        return {key: f.result() for key, f in futures}


def main(available, report=None):
    """Entry of a test file: skips (exit code 77) when available() gives a
    reason, else runs the file's unittest cases; report() may then print a
    line about the sessions."""
    reason = available()
    if reason:
        print("SKIP: " + reason)
        sys.exit(77)
    prog = unittest.main(module="__main__", verbosity=2, exit=False)
    if report:
        print(report())
    sys.exit(0 if prog.result.wasSuccessful() else 1)
