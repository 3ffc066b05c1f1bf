"""FAT diskette images for the emulator tests, made by mkfs.fat (dosfstools)."""

import os
import shutil
import subprocess


def mkfs_fat():
    """The mkfs.fat program, or None when dosfstools is not installed."""
    for path in (shutil.which("mkfs.fat"), "/usr/sbin/mkfs.fat", "/sbin/mkfs.fat"):
        if path and os.path.isfile(path):
            return path
    return None


def fat_image(path, kb):
    """A FAT image of `kb` KB at `path`; a standard diskette size gives the
    diskette's geometry and media byte."""
    subprocess.run([mkfs_fat(), "-C", path, str(kb)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path
