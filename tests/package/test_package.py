"""The DOS package written by scripts/package.py: its layout, its bytes from
one run to the next, the program in it, the manual's text rules, the LSM
description, and the source zip, which must hold the tree and, unpacked,
write the same package again.

    KESTRIX_COM=build/KESTRIX.COM python3 tests/package/test_package.py
"""

import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PACKAGE_PY = os.path.join(REPO, "scripts", "package.py")
COM = os.environ.get("KESTRIX_COM") or os.path.join(REPO, "build", "KESTRIX.COM")

LSM_FIELDS = ("Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Copying-policy")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def version():
    return read(os.path.join(REPO, "VERSION")).decode("ascii").strip()


def make_package(tree, out_dir, env=None, options=()):
    """Runs package.py of `tree`; the bytes of the zip it wrote."""
    out = os.path.join(out_dir, "KESTRIX.ZIP")
    subprocess.run([sys.executable, os.path.join(tree, "scripts", "package.py"), "--com", COM,
                    "--out", out, "--out", os.path.join(out_dir, "KESTRIX-X.ZIP")] + list(options),
                   check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, **(env or {})))
    data = read(out)
    assert read(os.path.join(out_dir, "KESTRIX-X.ZIP")) == data
    return data


def tracked_files():
    out = subprocess.run(["git", "-C", REPO, "ls-files", "-z"], check=True,
                         capture_output=True).stdout.decode()
    return sorted(p for p in out.split("\0") if p and os.path.isfile(os.path.join(REPO, p)))


def is_git_tree():
    return subprocess.run(["git", "-C", REPO, "rev-parse"], capture_output=True).returncode == 0


def dos_text_faults(data, width=79):
    """What keeps `data` from being DOS text: bare LF or CR, characters
    outside printable ASCII, lines longer than `width`."""
    faults = []
    if not data.endswith(b"\r\n"):
        faults.append("no CR LF at the end")
    for n, line in enumerate(data.split(b"\r\n")[:-1], 1):
        if b"\n" in line or b"\r" in line:
            faults.append("line %d: a bare LF or CR" % n)
        if any(not 32 <= c < 127 for c in line.replace(b"\r", b"").replace(b"\n", b"")):
            faults.append("line %d: a character outside printable ASCII" % n)
        if len(line) > width:
            faults.append("line %d: %d characters" % (n, len(line)))
    return faults


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kestrix-package-")
        os.mkdir(os.path.join(cls.dir, "one"))
        os.mkdir(os.path.join(cls.dir, "two"))
        cls.data = make_package(REPO, os.path.join(cls.dir, "one"))
        cls.again = make_package(REPO, os.path.join(cls.dir, "two"))
        cls.zip = zipfile.ZipFile(io.BytesIO(cls.data))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_two_runs_give_the_same_bytes(self):
        self.assertEqual(self.data, self.again)

    def test_layout(self):
        samples = sorted("DOC/KESTRIX/SAMPLES/" + n for n in os.listdir(os.path.join(REPO,
                                                                                  "samples")))
        self.assertEqual(self.zip.namelist(),
                         ["APPINFO/KESTRIX.LSM", "BIN/KESTRIX.COM", "DOC/KESTRIX/KESTRIX.TXT",
                          "DOC/KESTRIX/LICENSE.TXT"] + samples + ["SOURCE/KESTRIX/SOURCES.ZIP"])
        for name in self.zip.namelist():
            with self.subTest(name=name):
                base = name.rsplit("/", 1)[1]
                self.assertRegex(base, r"^[A-Z0-9_-]{1,8}\.[A-Z]{1,3}$")  # 8.3 for DOS
                info = self.zip.getinfo(name)
                self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
                self.assertEqual(info.external_attr >> 16, 0o100644)

    def test_entries_are_the_built_files(self):
        self.assertEqual(self.zip.read("BIN/KESTRIX.COM"), read(COM))
        self.assertEqual(self.zip.read("DOC/KESTRIX/KESTRIX.TXT"),
                         read(os.path.join(REPO, "doc", "KESTRIX.TXT")))
        for n in os.listdir(os.path.join(REPO, "samples")):
            self.assertEqual(self.zip.read("DOC/KESTRIX/SAMPLES/" + n),
                             read(os.path.join(REPO, "samples", n)))
        licence = read(os.path.join(REPO, "LICENSE"))
        self.assertTrue(licence.startswith(b"MIT License\n"))
        self.assertEqual(self.zip.read("DOC/KESTRIX/LICENSE.TXT"), licence.replace(b"\n", b"\r\n"))

    def test_text_files_are_dos_text(self):
        for name in self.zip.namelist():
            if name.endswith((".TXT", ".LSM", ".BAT")):
                with self.subTest(name=name):
                    self.assertEqual(dos_text_faults(self.zip.read(name)), [])

    def lsm_fields(self, data):
        """{field: [its values, in order]} of an LSM, after checking its frame."""
        text = data.decode("ascii").split("\r\n")
        self.assertEqual(text[0], "Begin3")
        self.assertEqual(text[-2:], ["End", ""])
        fields = {}
        for line in text[1:-2]:
            if not line[:1].isspace():
                key, sep, value = line.partition(":")
                self.assertTrue(sep, line)
                fields.setdefault(key, []).append(value.strip())
        return fields

    def test_lsm_names_the_sites_given_and_no_other(self):
        fields = self.lsm_fields(self.zip.read("APPINFO/KESTRIX.LSM"))
        self.assertNotIn("Primary-site", fields)
        self.assertNotIn("Alternate-site", fields)
        self.assertEqual(fields["Copying-policy"], ["MIT License (DOC/KESTRIX/LICENSE.TXT)"])
        out = os.path.join(self.dir, "sites")
        os.mkdir(out)
        data = make_package(REPO, out, options=["--site", "ibiblio.org /pub/dos/kestrix",
                                                "--site", "example.org /dos"])
        lsm = zipfile.ZipFile(io.BytesIO(data)).read("APPINFO/KESTRIX.LSM")
        fields = self.lsm_fields(lsm)
        name = "KESTRIX-%s.ZIP" % version()
        self.assertEqual(fields["Primary-site"], ["ibiblio.org /pub/dos/kestrix " + name])
        self.assertEqual(fields["Alternate-site"], ["example.org /dos " + name])

    def test_lsm(self):
        # The last value of each field.
        lsm = self.lsm_fields(self.zip.read("APPINFO/KESTRIX.LSM"))
        fields = {key: values[-1] for key, values in lsm.items()}
        for key in LSM_FIELDS:
            with self.subTest(field=key):
                self.assertTrue(fields.get(key), key)
        self.assertEqual(fields["Title"], "KESTRIX")
        self.assertEqual(fields["Version"], version())
        self.assertRegex(fields["Entered-date"], r"^\d{4}-\d\d-\d\d$")

    def test_one_version_everywhere(self):
        # The help's title line and the manual's carry the version of VERSION.
        help_text = read(os.path.join(REPO, "help", "helptext.txt")).decode()
        self.assertIn("KESTRIX Ver. %s\n" % version(), help_text)
        manual = self.zip.read("DOC/KESTRIX/KESTRIX.TXT").decode("ascii")
        self.assertIn("KESTRIX Version %s\r\n" % version(), manual.split("\r\n\r\n")[0] + "\r\n")

    def test_manual_names_every_option_and_message(self):
        manual = self.zip.read("DOC/KESTRIX/KESTRIX.TXT").decode("ascii")
        flat = " ".join(manual.split())
        check = read(os.path.join(REPO, "driver", "check.cpp")).decode()
        driver = read(os.path.join(REPO, "driver", "kestrix.cpp")).decode()
        options = re.findall(r'\{"([-+][A-Z]+|E?DEBUG)"', check)
        options += [sign + "DRV" + drive for sign in "+-" for drive in "ABCD"]
        self.assertGreater(len(options), 30)
        for option in options + ["NP"]:
            with self.subTest(option=option):
                self.assertRegex(manual, r"(?<![\w+-])%s(?!\w)" % re.escape(option))
        messages = re.findall(r'"(Can\'t[^"]*)"', driver)
        # An errorlevel rule's message follows "When using +E, "; one that
        # starts with "+" follows "no other options are allowed with " too.
        rules = re.findall(r'kDriveMsg\[\] = "([^"]*)"|'
                           r'\{Chain::\w+,\s*Chain::\w+,\s*"([^"]*)"\}', check)
        for rule in ("".join(r) for r in rules):
            others = "no other options are allowed with " if rule[0] == "+" else ""
            messages.append("When using +E, " + others + rule)
        # A variable that does not fit: setVar names it ("row": "row DOS variable.").
        names = re.findall(r'setVar\([^;]*, "([^"]*)"\);', driver)
        names += re.findall(r'char what\[\] = "([^"]*)";', driver)
        messages += ["Insufficient environment space for %s DOS variable." % n for n in names]
        messages += [m.replace('\\"', '"') for m in
                     re.findall(r'kBadName\[\] = "((?:[^"\\]|\\.)*)"', driver)]
        memory = read(os.path.join(REPO, "runtime", "memory.cpp")).decode()
        messages += re.findall(r'kLine\[\] = "\\r\\n([^"\\]*)\\r\\n"', memory)
        self.assertGreater(len(messages), 16)
        for message in messages:
            for drive in "ABCD":
                with self.subTest(message=message, drive=drive):
                    self.assertIn(message.replace("?", drive), flat)
        for sample in os.listdir(os.path.join(REPO, "samples")):
            self.assertIn(sample, manual)

    def test_times_are_one_fixed_time(self):
        times = {self.zip.getinfo(n).date_time for n in self.zip.namelist()}
        self.assertEqual(len(times), 1)


@unittest.skipUnless(is_git_tree(), "not a git checkout")
class Sources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kestrix-sources-")
        os.mkdir(os.path.join(cls.dir, "one"))
        cls.data = make_package(REPO, os.path.join(cls.dir, "one"))
        outer = zipfile.ZipFile(io.BytesIO(cls.data))
        cls.sources = zipfile.ZipFile(io.BytesIO(outer.read("SOURCE/KESTRIX/SOURCES.ZIP")))
        cls.prefix = "kestrix-%s/" % version()
        cls.time = outer.getinfo("BIN/KESTRIX.COM").date_time

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_holds_the_tracked_files(self):
        names = self.sources.namelist()
        self.assertEqual(names, [self.prefix + p for p in tracked_files()])
        for p in ("CMakeLists.txt", "VERSION", "scripts/package.sh", "doc/KESTRIX.TXT"):
            self.assertEqual(self.sources.read(self.prefix + p), read(os.path.join(REPO, p)))
        mode = self.sources.getinfo(self.prefix + "scripts/package.sh").external_attr >> 16
        self.assertEqual(mode, 0o100755)

    def test_unpacked_tree_writes_the_same_package(self):
        # Outside git, package.py walks the tree and takes its time from
        # SOURCE_DATE_EPOCH: with the commit time it must give the same bytes.
        tree = os.path.join(self.dir, "tree")
        for info in self.sources.infolist():
            path = self.sources.extract(info, tree)
            os.chmod(path, (info.external_attr >> 16) & 0o777)
        root = os.path.join(tree, self.prefix.rstrip("/"))
        epoch = subprocess.run(["git", "-C", REPO, "log", "-1", "--format=%ct"], check=True,
                               capture_output=True, text=True).stdout.strip()
        if "SOURCE_DATE_EPOCH" in os.environ:
            epoch = os.environ["SOURCE_DATE_EPOCH"]
        out = os.path.join(self.dir, "again")
        os.mkdir(out)
        self.assertEqual(make_package(root, out, {"SOURCE_DATE_EPOCH": epoch}), self.data)


if __name__ == "__main__":
    if not os.path.isfile(COM):
        print("SKIP: %s does not exist (build target kestrix_com)" % COM)
        sys.exit(77)
    unittest.main(verbosity=2)
