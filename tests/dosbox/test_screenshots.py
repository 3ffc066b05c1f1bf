"""scripts/screenshots.py, which makes the README's pictures, still runs: into
a temporary folder, with the KESTRIX.COM under test, it writes help.png and
run.png as PNG images of the DOSBox window (640 x 400), as the committed
doc/help.png and doc/run.png are. No pixels are compared."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tools", "emulators"))
import dosbox  # noqa: E402
import interactive  # noqa: E402

PICTURES = ("help.png", "run.png")
SIZE = (640, 400)


def png_size(path):
    """(width, height) from the IHDR chunk of a PNG file, or None when the
    file is no PNG."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


MISSING = interactive.tools_missing() + [t for t in ("convert",) if shutil.which(t) is None]


@unittest.skipIf(MISSING, "needs %s" % MISSING)
class Screenshots(unittest.TestCase):
    def test_script_writes_both_pictures(self):
        out = tempfile.mkdtemp(prefix="kestrix-pictures-")
        try:
            subprocess.run([sys.executable, os.path.join(REPO, "scripts", "screenshots.py"),
                            "--com", dosbox.kestrix_com(), "--out", out], check=True,
                           timeout=300, stdout=subprocess.DEVNULL)
            for name in PICTURES:
                for path in (os.path.join(out, name), os.path.join(REPO, "doc", name)):
                    with self.subTest(path=path):
                        self.assertEqual(png_size(path), SIZE)
                        # Not blank, and small enough for the repository.
                        self.assertTrue(1000 < os.path.getsize(path) < 64 * 1024)
        finally:
            shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    dosbox.main()
