#!/usr/bin/env python3
"""Runs KESTRIX.COM inside DOSBox and hands back what it did.

    r = run(["VIDEO", "+SYS"], machine="hercules")
    r.stdout   text the program wrote to standard output (redirected to a file)
    r.exit     exit code, read back through an IF ERRORLEVEL ladder
    r.env      the environment afterwards ("NAME=value" lines of SET)
    r.screen   the text screen after the run (with screen=True)

Each run gets a fresh directory mounted as C:, holding KESTRIX.COM, a batch
file RUN.BAT that runs the program and collects the results into files, and
the screen-dump helper SCRNDUMP.COM. DOSBox runs headless (SDL's dummy
drivers) with a generated configuration, or on an X display when keys are to
be typed (xdotool).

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
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))  # tools/emulators -> repository

MACHINES = ("hercules", "cga", "tandy", "pcjr", "ega", "vgaonly", "svga_s3", "svga_et3000",
            "svga_et4000", "svga_paradise", "vesa_nolfb", "vesa_oldvbe")


class DosboxError(RuntimeError):
    """DOSBox did not finish the batch file (timeout, crash, missing files)."""


class Result:
    def __init__(self):
        self.stdout = None   # str (cp437 decoded, CR LF kept), None when not redirected
        self.exit = None     # int 0..255
        self.env = []        # ["NAME=value", ...] in the order SET lists them
        self.screen = None   # str: the screen rows joined by "\n", trailing blanks cut
        self.elapsed = 0.0   # seconds DOSBox ran
        self.log = ""        # DOSBox's own console output, for diagnosis
        self.files = {}      # name -> bytes of files read back (see run(collect=...))

    def env_value(self, name):
        """The value of variable `name` after the run, or None."""
        prefix = name.upper() + "="
        for line in self.env:
            if line.upper().startswith(prefix):
                return line[len(prefix):]
        return None

    def __repr__(self):
        return "Result(exit=%r, stdout=%r, env=%r)" % (self.exit, self.stdout, self.env)


def dosbox_program():
    return os.environ.get("KESTRIX_DOSBOX") or "dosbox"


def kestrix_com():
    return os.environ.get("KESTRIX_COM") or os.path.join(REPO, "build", "KESTRIX.COM")


def screendump_com():
    """SCRNDUMP.COM: $KESTRIX_SCRNDUMP, or next to the default KESTRIX.COM."""
    return os.environ.get("KESTRIX_SCRNDUMP") or os.path.join(os.path.dirname(kestrix_com()),
                                                               "SCRNDUMP.COM")


def available():
    """None when DOSBox and the programs are there, else the reason why not."""
    if shutil.which(dosbox_program()) is None:
        return "%s is not installed" % dosbox_program()
    com = kestrix_com()
    if not os.path.isfile(com):
        return "%s does not exist (build target kestrix_com)" % com
    return None


# Configuration lines shared by both emulators: no sound, no joystick, no
# serial ports.
QUIET_DEVICES = [
    "[mixer]", "nosound=true",
    "[midi]", "mpu401=none", "mididevice=none",
    "[sblaster]", "sbtype=none",
    "[gus]", "gus=false",
    "[speaker]", "pcspeaker=false", "tandy=auto", "disney=false",
    "[joystick]", "joysticktype=none",
    "[serial]", "serial1=disabled", "serial2=disabled", "serial3=disabled", "serial4=disabled",
]


def _conf(machine, cycles, cputype, autoexec, interactive):
    lines = [
        "[sdl]", "fullscreen=false", "output=surface", "autolock=false",
        "usescancodes=false" if interactive else "",
        "[dosbox]", "machine=%s" % machine, "memsize=16",
        "[render]", "frameskip=0", "aspect=false", "scaler=none",
        "[cpu]", "core=normal", "cputype=%s" % cputype, "cycles=%s" % (cycles or "fixed 20000"),
    ] + QUIET_DEVICES + [
        "[dos]", "xms=true", "ems=true", "umb=true", "keyboardlayout=none",
        "[ipx]", "ipx=false",
        "[autoexec]",
    ]
    return "\n".join([line for line in lines if line] + autoexec) + "\n"


def keystuff_com(codes):
    """A tiny .COM that puts the 16-bit key codes (scan code * 256 + character,
    as INT 16h returns them) into the BIOS keyboard buffer (INT 16h 05h)."""
    if len(codes) > 15:
        raise ValueError("the BIOS keyboard buffer holds 15 keys")
    prog = b""
    for c in codes:
        prog += bytes([0xB9, c & 0xFF, (c >> 8) & 0xFF, 0xB4, 0x05, 0xCD, 0x16])  # mov cx; int 16h
    return prog + bytes([0xB8, 0x00, 0x4C, 0xCD, 0x21])  # mov ax, 4C00h; int 21h


def batch(args, pre, post, redirect, screen, clear_screen, stuff, command="KESTRIX",
          end=("ECHO DONE>DONE.TXT", "EXIT")):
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
    # top is the exact code.
    for n in range(255, -1, -1):
        b.append("IF ERRORLEVEL %d GOTO X%d" % (n, n))
    b.append("GOTO DONE")
    for n in range(255, -1, -1):
        b.append(":X%d" % n)
        b.append("ECHO %d>EXIT.TXT" % n)
        b.append("GOTO DONE")
    b.append(":DONE")
    b.append("SET > ENV.TXT")
    if screen:
        b.append("SCRNDUMP SCREEN.TXT")
    b += list(post or [])
    b += list(end)
    return "".join(line + "\r\n" for line in b)


def _send_keys(display, keys, proc, env):
    """Types `keys` into the DOSBox window on `display`: each item is an
    xdotool key name ("Escape", "Down", "a", "shift+Tab") or a number of
    seconds to wait."""
    xenv = dict(env, DISPLAY=display)
    window = None
    deadline = time.time() + 60
    while window is None and time.time() < deadline and proc.poll() is None:
        out = subprocess.run(["xdotool", "search", "--class", "dosbox"], env=xenv,
                             capture_output=True, text=True).stdout.split()
        window = out[0] if out else None
        if window is None:
            time.sleep(0.2)
    if window is None:
        raise DosboxError("no DOSBox window appeared on %s" % display)
    for k in keys:
        if proc.poll() is not None:
            break
        if isinstance(k, (int, float)):
            time.sleep(k)
            continue
        subprocess.run(["xdotool", "key", "--window", window, k], env=xenv,
                       capture_output=True)
        time.sleep(0.15)


class Xvfb:
    """A private X server: Xvfb picks a free display number itself
    (-displayfd) and writes it to a pipe, read here within `timeout` seconds."""

    def __init__(self, screen="800x600x24", timeout=15):
        if shutil.which("Xvfb") is None:
            raise DosboxError("no Xvfb")
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", screen,
                                      "-nolisten", "tcp"], pass_fds=(wfd,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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
            raise DosboxError("Xvfb did not start within %d s" % timeout)
        self.display = ":" + number.decode().strip()

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def run(*args, **kw):
    """run_once() with its options; a windowed session whose window never
    appeared (on a busy host DOSBox now and then fails to open it, and then
    runs nothing) is started afresh, up to three times in all."""
    for attempt in range(3):
        try:
            return run_once(*args, **kw)
        except DosboxError as e:
            if "no DOSBox window appeared" not in str(e) or attempt == 2:
                raise


def run_once(args, machine="svga_s3", floppies=None, pre=None, keys=None, screen=False,
             cycles=None, com=None, timeout=60, stdout_to_file=True, clear_screen=True, post=None,
             files=None, collect=None, display=None, cputype="auto", mounts=None, redirect=None,
             stuff=None, command="KESTRIX"):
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
    com = com or kestrix_com()
    if not os.path.isfile(com):
        raise DosboxError("%s does not exist" % com)
    interactive = bool(keys) or display is not None
    work = tempfile.mkdtemp(prefix="kestrix-dosbox-")
    xvfb = None
    try:
        shutil.copy(com, os.path.join(work, "KESTRIX.COM"))
        if screen:
            dump = screendump_com()
            if not os.path.isfile(dump):
                raise DosboxError("%s does not exist (build target screendump)" % dump)
            shutil.copy(dump, os.path.join(work, "SCRNDUMP.COM"))
        if stuff:
            with open(os.path.join(work, "KEYSTUFF.COM"), "wb") as f:
                f.write(keystuff_com(stuff))
        for name, data in (files or {}).items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        with open(os.path.join(work, "RUN.BAT"), "w", newline="") as f:
            redirect = (redirect or "OUT.TXT") if stdout_to_file else None
            f.write(batch(args, pre, post, redirect, screen, clear_screen, stuff, command))

        autoexec = []
        for drive, image in sorted((floppies or {}).items()):
            autoexec.append("imgmount %s \"%s\" -t floppy" % (drive.lower(),
                                                             os.path.abspath(image)))
        autoexec += list(mounts or [])
        autoexec += ["mount c \"%s\"" % work, "c:", "RUN.BAT", "exit"]
        with open(os.path.join(work, "dosbox.conf"), "w") as f:
            f.write(_conf(machine, cycles, cputype, autoexec, interactive))

        env = dict(os.environ, HOME=work, SDL_AUDIODRIVER="dummy")
        if interactive:
            if display is None:
                if shutil.which("xdotool") is None:
                    raise DosboxError("typed keys need Xvfb and xdotool")
                xvfb = Xvfb()
                display = xvfb.display
            env["DISPLAY"] = display
            env.pop("SDL_VIDEODRIVER", None)
        else:
            env["SDL_VIDEODRIVER"] = "dummy"

        result = Result()
        start = time.time()
        proc = subprocess.Popen([dosbox_program(), "-conf", os.path.join(work, "dosbox.conf"),
                                 "-exit"],
                                cwd=work, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            if keys:
                _send_keys(display, keys, proc, env)
            out, _ = proc.communicate(timeout=max(1, timeout - (time.time() - start)))
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            out, _ = proc.communicate()
            raise DosboxError("DOSBox did not finish within %s s; its output:\n%s" %
                              (timeout, out.decode("latin-1", "replace")))
        except BaseException:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:  # DOSBox has already ended
                pass
            proc.wait()
            raise
        result.elapsed = time.time() - start
        result.log = out.decode("latin-1", "replace")

        def read(name):
            # DOSBox keeps the case of names it creates on the host as typed.
            for entry in os.listdir(work):
                if entry.upper() == name.upper():
                    with open(os.path.join(work, entry), "rb") as f:
                        return f.read()
            return None

        if read("DONE.TXT") is None:
            raise DosboxError("RUN.BAT did not complete; DOSBox said:\n" + result.log)
        code = read("EXIT.TXT")
        result.exit = int(code.decode("ascii").strip()) if code is not None else None
        if redirect == "OUT.TXT":
            data = read("OUT.TXT")
            result.stdout = data.decode("cp437") if data is not None else None
        data = read("ENV.TXT") or b""
        result.env = [line for line in data.decode("cp437").split("\r\n") if line]
        if screen:
            data = read("SCREEN.TXT")
            if data is None:
                raise DosboxError("the screen dump is missing")
            rows = data.decode("cp437").split("\r\n")
            if rows and rows[-1] == "":
                rows.pop()
            result.screen = "\n".join(r.rstrip() for r in rows)
        for name in collect or []:
            result.files[name] = read(name)
        return result
    finally:
        if xvfb is not None:
            xvfb.close()
        if os.environ.get("KESTRIX_DOSBOX_KEEP"):
            print("kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


def main():
    """Entry of a test file: skips (exit code 77) when DOSBox or KESTRIX.COM
    is missing, else runs the file's unittest cases."""
    reason = available()
    if reason:
        print("SKIP: " + reason)
        sys.exit(77)
    unittest.main(module="__main__", verbosity=2)
