#!/usr/bin/env python3
"""Writes the DOS package of KESTRIX: a zip in the layout that the FreeDOS
package tools (FDINST, FDNPKG) install.

  scripts/package.py --com build/KESTRIX.COM --out build/KESTRIX.ZIP [--out ...]
                     [--site "HOST /DIR"]...

  APPINFO/KESTRIX.LSM         the LSM description, from doc/KESTRIX.LSM
  BIN/KESTRIX.COM             the program
  DOC/KESTRIX/KESTRIX.TXT     the manual
  DOC/KESTRIX/LICENSE.TXT     the licence, LICENSE
  DOC/KESTRIX/SAMPLES/*.BAT   the sample batch files
  SOURCE/KESTRIX/SOURCES.ZIP  the source tree

The same inputs give the same bytes: every entry carries one fixed time (the
time of the commit, or $SOURCE_DATE_EPOCH), fixed permissions and a fixed
place in the order, and both zips are compressed at one fixed level. The
source zip holds the files git tracks, as they stand in the working tree
(all files but build/ and .git when the tree is no git checkout), under
the folder kestrix-VERSION/.

The LSM names the sites the package is published on, given with --site:
the first as Primary-site, the others as Alternate-site. Without --site
it names none.
"""

import argparse
import io
import os
import subprocess
import sys
import time
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAME = "KESTRIX"
LEVEL = 9


def version():
    with open(os.path.join(REPO, "VERSION"), encoding="ascii") as f:
        v = f.read().strip()
    if not v or any(c.isspace() for c in v):
        sys.exit("package: VERSION holds no single word")
    return v


def git(*args):
    return subprocess.run(["git", "-C", REPO] + list(args), check=True, capture_output=True,
                          text=True).stdout


def is_git_tree():
    try:
        return git("rev-parse", "--show-toplevel").strip() == os.path.realpath(REPO)
    except (OSError, subprocess.CalledProcessError):
        return False


def epoch():
    """The time stamped on every entry: $SOURCE_DATE_EPOCH, else the commit
    time, else the time of the VERSION file."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    if is_git_tree():
        return int(git("log", "-1", "--format=%ct").strip())
    return int(os.stat(os.path.join(REPO, "VERSION")).st_mtime)


def zip_time(seconds):
    # Zip times have two-second steps and begin in 1980.
    t = time.gmtime(max(seconds, 315532800))
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec & ~1)


def source_files():
    """(path relative to the tree, executable?) of the sources, sorted."""
    if is_git_tree():
        files = []
        for line in git("ls-files", "-s", "-z").split("\0"):
            if not line:
                continue
            meta, path = line.split("\t", 1)
            mode = meta.split()[0]
            if mode == "160000" or not os.path.isfile(os.path.join(REPO, path)):
                continue  # submodules, files deleted in the working tree
            files.append((path, mode == "100755"))
        return sorted(files)
    files = []
    for top, dirs, names in os.walk(REPO):
        rel_top = os.path.relpath(top, REPO)
        dirs[:] = [d for d in dirs if d != ".git" and not (rel_top == "." and d == "build")]
        for n in names:
            full = os.path.join(top, n)
            rel = os.path.normpath(os.path.join(rel_top, n)).replace(os.sep, "/")
            files.append((rel, os.access(full, os.X_OK)))
    return sorted(files)


def add(zf, name, data, when, executable=False):
    info = zipfile.ZipInfo(name, date_time=when)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3  # Unix, so that the permissions below count
    info.external_attr = ((0o100755 if executable else 0o100644) << 16)
    zf.writestr(info, data, compresslevel=LEVEL)


def build_zip(entries, when):
    """The bytes of a zip of entries (name, bytes, executable), in their order."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as zf:
        for name, data, executable in entries:
            add(zf, name, data, when, executable)
    return buf.getvalue()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def dos_text(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def lsm(ver, seconds, sites):
    text = read(os.path.join(REPO, "doc", "KESTRIX.LSM")).decode("ascii")
    text = text.replace("@VERSION@", ver)
    lines = ""
    for i, site in enumerate(sites):
        host, _, folder = site.strip().partition(" ")
        if not host or not folder.strip().startswith("/") or " " in folder.strip():
            sys.exit("package: a site is a host and a folder, as \"ibiblio.org /pub/dos\"")
        lines += "%-16s%s %s %s-%s.ZIP\n" % ("Primary-site:" if i == 0 else "Alternate-site:",
                                            host, folder.strip(), NAME, ver)
    text = text.replace("@SITES@", lines)
    text = text.replace("@DATE@", time.strftime("%Y-%m-%d", time.gmtime(seconds)))
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("ascii")


def main():
    p = argparse.ArgumentParser(description="Write the DOS package of KESTRIX.")
    p.add_argument("--com", required=True, help="the built KESTRIX.COM")
    p.add_argument("--out", action="append", required=True,
                   help="zip to write (repeatable: the same bytes under each name)")
    p.add_argument("--site", action="append", default=[],
                   help='a site the package is published on, "HOST /DIR" (repeatable)')
    o = p.parse_args()

    ver = version()
    seconds = epoch()
    when = zip_time(seconds)
    prefix = "kestrix-%s/" % ver

    sources = build_zip([(prefix + rel, read(os.path.join(REPO, rel)), x)
                         for rel, x in source_files()], when)

    samples = sorted(n for n in os.listdir(os.path.join(REPO, "samples"))
                     if n.upper().endswith(".BAT"))
    entries = [
        ("APPINFO/%s.LSM" % NAME, lsm(ver, seconds, o.site), False),
        ("BIN/%s.COM" % NAME, read(o.com), False),
        ("DOC/%s/%s.TXT" % (NAME, NAME), read(os.path.join(REPO, "doc", "KESTRIX.TXT")), False),
        ("DOC/%s/LICENSE.TXT" % NAME, dos_text(read(os.path.join(REPO, "LICENSE"))), False),
    ]
    entries += [("DOC/%s/SAMPLES/%s" % (NAME, n.upper()),
                 read(os.path.join(REPO, "samples", n)), False) for n in samples]
    entries.append(("SOURCE/%s/SOURCES.ZIP" % NAME, sources, False))

    data = build_zip(entries, when)
    for out in o.out:
        with open(out + ".tmp", "wb") as f:
            f.write(data)
        os.replace(out + ".tmp", out)
        print("package: %s (%d bytes)" % (out, os.path.getsize(out)))


if __name__ == "__main__":
    main()
