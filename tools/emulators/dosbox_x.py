#!/usr/bin/env python3
"""Runs KESTRIX.COM inside DOSBox-X (the WebAssembly build of the npm package
`emulators`, under Node) and hands back what it did, like dosbox.run():

    r = run(["VIDEO", "+SYS"], machine="mcga", cputype="286", dosver="6.22")
    r.stdout, r.exit, r.env, r.screen, r.files   as in runner.Result
    r.console   everything the emulator's console stream carried
    r.attempts  sessions it took (more than 1 after emulator crashes)

Each run puts KESTRIX.COM, a batch file RUN.BAT and the helpers into the
emulator's working folder, mounted as C:. RUN.BAT ends by echoing a marker;
its appearance on the console stream ends the session (dosbox-x-node.js).

That build of DOSBox-X aborts now and then (an uncaught WebAssembly
RuntimeError while it closes a redirected file at the end of a program).
Such an abort says nothing about the program: the session is run again, up
to `retries` more times, and the count is kept in CRASHES. A run that
completes but gives a wrong value is never repeated. Whether a run aborts
follows the emulated speed: the whole help written to a file aborted in
every session at 20000 cycles and more, and in none at 3000 or 10000. So a
session run again without cycles of its caller's takes the next speed of
RETRY_CYCLES.

What this DOSBox-X answers (measured): it emulates the 8086, 80186 and
80286 processors (cputype); its COMMAND.COM is a built-in shell whose PSP
(072Fh) holds the INT 2Eh vector's segment, with 0 as its own parent and 0
as its environment word, so the environment is the block that follows the
shell's own; [dos] ver= sets the version DOS reports.
"""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading

import runner
from runner import HERE, REPO  # noqa: F401

NODE_SCRIPT = os.path.join(HERE, "dosbox-x-node.js")

# The speeds a session takes again after an emulator abort (see above).
RETRY_CYCLES = ("fixed 10000", "fixed 3000", "fixed 14000", "fixed 7000")

MACHINES = ("mda", "hercules", "cga", "cga_mono", "mcga", "ega", "vgaonly", "svga_s3", "pcjr",
            "tandy", "amstrad")
CPUS = ("8086", "8086_prefetch", "80186", "286", "386", "486")

MARKER_OUT = "KX-END-OF-RUN"
# Echoed as KX-END%KXE%-OF-RUN: the command line itself never shows the marker.
MARKER_CMD = "ECHO KX-END%KXE%-OF-RUN"

# Crash bookkeeping across the process: sessions started, sessions aborted.
SESSIONS = 0
CRASHES = 0
_count_lock = threading.Lock()


class DosboxXError(runner.EmulatorError):
    """DOSBox-X did not finish the batch file (timeout, repeated crashes,
    missing files)."""


class Result(runner.Result):
    def __init__(self):
        super().__init__()
        self.console = ""
        self.attempts = 0


def node_program():
    return os.environ.get("KESTRIX_NODE") or "node"


def package_dir():
    return os.path.join(REPO, "node_modules", "emulators")


def available():
    """None when Node, the emulators package and KESTRIX.COM are there, else why not."""
    if shutil.which(node_program()) is None:
        return "%s is not installed" % node_program()
    if not os.path.isfile(os.path.join(package_dir(), "dist", "wdosbox-x.wasm")):
        return "the npm package emulators is not installed (npm ci)"
    com = runner.kestrix_com()
    if not os.path.isfile(com):
        return "%s does not exist (build target kestrix_com)" % com
    return None


def testprog(name):
    """A test program built next to KESTRIX.COM (CRITERR.COM, STANDIN.COM)."""
    return runner.build_file(name)


def conf(machine, cputype, cycles, dosver, memsize, autoexec):
    return runner.conf(machine, cputype, cycles, autoexec, sdl=["[log]", "logfile="],
                       dosbox=["memsize=%d" % memsize, "startbanner=false"],
                       dos=["ver=%s" % dosver, "keyboardlayout=auto"])


def _session(job, timeout):
    """One emulator session: ("done" | "crash" | "timeout" | "error", answer)."""
    global SESSIONS, CRASHES
    with _count_lock:
        SESSIONS += 1
    jobfile = os.path.join(os.path.dirname(job["dir"]), "job.json")
    with open(jobfile, "w") as f:
        json.dump(job, f)
    try:
        p = subprocess.run([node_program(), NODE_SCRIPT, jobfile], capture_output=True,
                           timeout=timeout + 30, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return "timeout", {"console": "", "error": "node did not end"}
    try:
        answer = json.loads(p.stdout.decode("utf-8").strip().splitlines()[-1])
    except (ValueError, IndexError):
        return "error", {"console": "", "error": "node said: %s %s" % (
            p.stdout.decode("latin-1")[-2000:], p.stderr.decode("latin-1")[-2000:])}
    if answer["status"] == "crash":
        with _count_lock:
            CRASHES += 1
    return answer["status"], answer


def run(args, machine="svga_s3", floppies=None, pre=None, keys=None, screen=False, cycles=None,
        com=None, timeout=60, stdout_to_file=True, clear_screen=True, post=None, files=None,
        collect=None, cputype=None, redirect=None, stuff=None, dosver="6.22", memsize=16,
        retries=4, command="KESTRIX"):
    """Runs KESTRIX.COM with the argument words `args` in DOSBox-X.

    machine        DOSBox-X machine type (see MACHINES)
    cputype        8086, 8086_prefetch, 80186, 286, 386, 486 or auto; by default
                   $KESTRIX_CPUTYPE, else auto
    dosver         the DOS version reported ([dos] ver=), e.g. "3.30", "6.22", "7.10"
    floppies       {"A": image path, "B": ...}: the images are copied into the working
                   folder and mounted with imgmount -t floppy
    pre, post      DOS command lines run before the program / after the results are saved
    keys           steps for the key presses while the batch file runs: ("wait", text) waits
                   until the console stream shows text, ("sleep", seconds) pauses, and a
                   number presses that key (player key codes: letters by their upper-case
                   ASCII code, 256 Esc, 257 Enter, 32 Space; see KEY below)
    stuff          key codes (scan * 256 + character) put into the BIOS keyboard buffer
                   right before the program starts (as in dosbox.run)
    screen         dump the text screen after the run into .screen (clear_screen: blank it
                   and home the cursor right before the program)
    files          {"NAME.EXT": bytes} put on C: before the run
    collect        names of files on C: to read back after the run into .files
    command        the command line's first word (default KESTRIX); a test program that
                   runs KESTRIX itself goes here, with KESTRIX's arguments in args
    retries        how often a session that the emulator aborted is run again
    """
    work = tempfile.mkdtemp(prefix="kestrix-dosbox-x-")
    try:
        c = os.path.join(work, "c")
        os.mkdir(c)
        redirect = (redirect or "OUT.TXT") if stdout_to_file else None
        runner.fill_folder(c, com or runner.kestrix_com(), args, pre, post, redirect, screen,
                           clear_screen, stuff, command, files, [MARKER_CMD])
        autoexec = ["mount c .", "c:"]
        for drive, image in sorted((floppies or {}).items()):
            name = "DRIVE%s.IMG" % drive.upper()
            shutil.copy(image, os.path.join(c, name))
            autoexec.append("imgmount %s %s -t floppy" % (drive.lower(), name))
        autoexec.append("RUN.BAT")
        steps = []
        for k in keys or []:
            if isinstance(k, tuple) and k[0] == "wait":
                steps.append({"wait": k[1]})
            elif isinstance(k, tuple) and k[0] == "sleep":
                steps.append({"sleep": int(k[1] * 1000)})
            else:
                steps += [{"key": int(k)}, {"sleep": 300}]
        cputype = cputype or os.environ.get("KESTRIX_CPUTYPE", "auto")
        job = {"dir": c, "marker": MARKER_OUT, "collect": runner.wanted(redirect, screen, collect),
               "keys": steps, "timeout": int(timeout * 1000)}

        result = Result()
        for attempt in range(retries + 1):
            result.attempts = attempt + 1
            speed = cycles or (RETRY_CYCLES[(attempt - 1) % len(RETRY_CYCLES)] if attempt else None)
            job["conf"] = conf(machine, cputype, speed, dosver, memsize, autoexec)
            status, answer = _session(job, timeout)
            if status != "crash":
                break
        result.console = answer.get("console", "")
        if status == "crash":
            raise DosboxXError("the emulator crashed %d times in a row: %s" %
                               (result.attempts, answer.get("error", "")[:2000]))
        if status != "done":
            raise DosboxXError("the session ended with %s: %s\nconsole:\n%s" % (
                status, answer.get("error", "")[:2000], result.console[-3000:]))
        got = {k: base64.b64decode(v) for k, v in answer.get("files", {}).items()}
        return runner.decode(result, got.get, redirect, screen, collect)
    finally:
        runner.keep_or_remove(work)


# Player key codes for `keys`.
KEY = {"esc": 256, "enter": 257, "space": 32, "up": 265, "down": 264, "pgdn": 267, "pgup": 266,
       "home": 268, "end": 269}


def main():
    """Entry of a test file: skips (exit code 77) when Node, the package or
    KESTRIX.COM is missing, else runs the file's unittest cases and prints
    how many sessions the emulator aborted."""
    runner.main(available, lambda: "DOSBox-X sessions: %d, emulator crashes (run again): %d" %
                (SESSIONS, CRASHES))


def run_all(jobs, workers=None):
    """Runs the (key, kwargs) jobs side by side; returns {key: result}.
    Each session is one Node process of about 1.5 s; $KESTRIX_DOSBOX_X_JOBS
    sets how many run at once (default 4)."""
    return runner.run_all(run, jobs, workers or int(os.environ.get("KESTRIX_DOSBOX_X_JOBS") or 4))
