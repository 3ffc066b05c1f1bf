#!/usr/bin/env python3
"""Makes the README's pictures from DOSBox: screenshots of its window on a
private X server (Xvfb), the pixels as DOSBox drew them.

    scripts/screenshots.py                  build KESTRIX.COM, write doc/help.png and doc/run.png
    scripts/screenshots.py --out DIR        write them into DIR instead
    scripts/screenshots.py --com FILE       take that KESTRIX.COM, build nothing

help.png   KESTRIX without arguments: the help at its first pause
run.png    a detection run with the command echoed, then SET with the variables it wrote

The PNGs are written without time stamps (ImageMagick's -strip), so that a
run that sees the same screen writes the same file.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tools", "emulators"))

RUN_COMMAND = "KESTRIX VIDEO +SYS +CPU +VER +KBD +ENV"

# -- glue to the emulator runner (tools/emulators/interactive.py) ----------
# Only WindowedDosbox is used: its options, screenshot(name), wait_for() and
# its C: folder (work).


def help_shot(interactive, shots):
    """The help's first page: its status bar is then the only bright white
    on the screen."""
    with interactive.WindowedDosbox([], shots_dir=shots, stdout_to_file=False) as box:
        box.wait_for(lambda shot: len(shot.white_rows()) == 1, timeout=60, name="help")


def run_shot(interactive, shots):
    """The run and SET, echoed as typed, from a batch file of their own that
    writes READY.TXT and waits for a key (CHOICE) while the shot is taken;
    the session's own command line is then a remark."""
    shot_bat = "\r\n".join(["@SET BLASTER=", "@ECHO ON", RUN_COMMAND, "SET", "@ECHO OFF",
                             "ECHO READY>READY.TXT", "CHOICE /N /C:X > NUL", ""])
    with interactive.WindowedDosbox([], shots_dir=shots, pre=["CALL SHOT.BAT"],
                                    command="REM", files={"SHOT.BAT": shot_bat.encode("ascii")},
                                    stdout_to_file=False) as box:
        deadline = time.time() + 60
        while not any(n.upper() == "READY.TXT" for n in os.listdir(box.work)):
            if time.time() > deadline or not box.running():
                raise RuntimeError("the run in DOSBox did not finish")
            time.sleep(0.2)
        last = []

        def steady(shot):
            # The same picture twice in a row: DOSBox has drawn it all.
            same = last and last[0] == shot.pixels
            last[:] = [shot.pixels]
            return same

        box.wait_for(steady, timeout=30, name="run")

# -- end of the glue -------------------------------------------------------


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", default=os.path.join(REPO, "doc"), help="folder for the PNGs")
    ap.add_argument("--com", help="the KESTRIX.COM to show (default: build build/KESTRIX.COM)")
    a = ap.parse_args()

    if a.com is None:
        subprocess.run([os.path.join(REPO, "scripts", "build.sh"), "--target", "kestrix_com"],
                       check=True, stdout=subprocess.DEVNULL)
        a.com = os.path.join(REPO, "build", "KESTRIX.COM")
    os.environ["KESTRIX_COM"] = os.path.abspath(a.com)
    import interactive  # noqa: E402  (reads KESTRIX_COM when a session starts)

    missing = interactive.tools_missing() + [t for t in ("convert",) if shutil.which(t) is None]
    if missing:
        sys.exit("screenshots.py: needs %s (scripts/setup.sh installs them)" % ", ".join(missing))

    shots = tempfile.mkdtemp(prefix="kestrix-shots-")
    try:
        help_shot(interactive, shots)
        run_shot(interactive, shots)
        os.makedirs(a.out, exist_ok=True)
        for name in ("help", "run"):
            out = os.path.join(a.out, name + ".png")
            subprocess.run(["convert", os.path.join(shots, name + ".png"), "-strip", out],
                           check=True)
            print(out)
    finally:
        shutil.rmtree(shots, ignore_errors=True)


if __name__ == "__main__":
    main()
