"""The command line of tools/dosbox-run and tools/dosbox-x-run: the options
both take, the split between the tool's options and KESTRIX's arguments,
and the report of a run."""

import argparse
import sys

SWITCHES = {"--screen", "--no-redirect", "-h", "--help"}

ENVIRONMENT = ("The program is $KESTRIX_COM, or build/KESTRIX.COM of the repository; the "
               "screen-dump helper for --screen is $KESTRIX_SCRNDUMP, or SCRNDUMP.COM beside "
               "that KESTRIX.COM.")


def split_argv(argv):
    """The tool's own options come first; the first other word starts the
    program's arguments, so that KESTRIX options such as -RC need no "--"."""
    i = 0
    while i < len(argv) and argv[i] != "--" and argv[i].startswith("-") and (
            argv[i] in SWITCHES or argv[i].startswith("--")):
        i += 1 if argv[i] in SWITCHES or "=" in argv[i] else 2
    rest = argv[i:]
    if rest and rest[0] == "--":
        rest = rest[1:]
    return argv[:i] + ["--"] + rest


def parser(emulator, machines, keys_help, epilog=""):
    """The options of both tools; the caller adds its own."""
    p = argparse.ArgumentParser(description="Run KESTRIX.COM inside %s." % emulator,
                                epilog=(ENVIRONMENT + " " + epilog).strip())
    p.add_argument("--machine", default="svga_s3", help="machine type: " + ", ".join(machines))
    p.add_argument("--floppy", action="append", default=[], metavar="A=IMG",
                   help="mount a floppy image as drive A or B")
    p.add_argument("--pre", action="append", default=[], metavar="CMD",
                   help="DOS command line run before the program (repeatable)")
    p.add_argument("--post", action="append", default=[], metavar="CMD",
                   help="DOS command line run after the results are saved (repeatable)")
    p.add_argument("--screen", action="store_true", help="show the text screen after the run")
    p.add_argument("--keys", help=keys_help)
    p.add_argument("--stuff", help="key codes put into the BIOS keyboard buffer before the "
                   "run, comma separated, e.g. 0x011B,0x011B")
    p.add_argument("--no-redirect", action="store_true",
                   help="do not redirect standard output (it then shows on the screen)")
    p.add_argument("--cycles", help="%s cycles setting (default fixed 20000)" % emulator)
    p.add_argument("--timeout", type=float, default=60)
    return p


def parse(p):
    """The options, and run()'s keywords from those both tools take (keys
    are the caller's)."""
    p.add_argument("args", nargs="*", help="the program's arguments")
    o = p.parse_args(split_argv(sys.argv[1:]))
    floppies = {}
    for f in o.floppy:
        drive, sep, image = f.partition("=")
        if not sep or drive.upper() not in ("A", "B"):
            p.error("--floppy wants A=IMAGE or B=IMAGE")
        floppies[drive.upper()] = image
    kw = dict(machine=o.machine, floppies=floppies, pre=o.pre, post=o.post,
              stuff=[int(k, 0) for k in o.stuff.split(",")] if o.stuff else None,
              screen=o.screen, cycles=o.cycles, timeout=o.timeout,
              stdout_to_file=not o.no_redirect)
    return o, kw


def report(r):
    """Prints the sections of a run's Result."""
    if r.stdout is not None:
        print("=== standard output ===")
        sys.stdout.write(r.stdout.replace("\r\n", "\n"))
        if r.stdout and not r.stdout.endswith("\n"):
            print()
    print("=== exit code ===")
    print(r.exit)
    print("=== environment ===")
    for line in r.env:
        print(line)
    if r.screen is not None:
        print("=== screen ===")
        print(r.screen.rstrip("\n"))
