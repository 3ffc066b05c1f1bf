#!/usr/bin/env python3
"""KESTRIX.COM on DOSBox: start-up, exit codes, standard output against the
console, keyboard and Ctrl-Break, run-time errors, interrupt vectors."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "emulators"))
import dosbox  # noqa: E402
import runner  # noqa: E402

CONFLICT_VER = "When using +E, no other options are allowed with +VER."


def memdump_com(name, seg, ofs, count):
    """A tiny .COM that writes `count` bytes from seg:ofs into the file `name`."""
    name = name.encode("ascii") + b"\0"
    code = bytes([
        0xBA, 0x1E, 0x01,                   # mov dx, name (at 011Eh)
        0x31, 0xC9,                         # xor cx, cx
        0xB4, 0x3C,                         # mov ah, 3Ch: create
        0xCD, 0x21,                         # int 21h
        0x93,                               # xchg bx, ax: the handle
        0xB8, seg & 0xFF, seg >> 8,         # mov ax, seg
        0x8E, 0xD8,                         # mov ds, ax
        0xBA, ofs & 0xFF, ofs >> 8,         # mov dx, ofs
        0xB9, count & 0xFF, count >> 8,     # mov cx, count
        0xB4, 0x40,                         # mov ah, 40h: write
        0xCD, 0x21,                         # int 21h
        0xB8, 0x00, 0x4C,                   # mov ax, 4C00h
        0xCD, 0x21,                         # int 21h
    ])
    assert len(code) == 0x1E
    return code + name


def vecdump_com(name):
    """The interrupt vectors 1Bh to 24h (40 bytes from 0000:006Ch) into `name`."""
    return memdump_com(name, 0x0000, 0x006C, 40)


def setmode_com(mode):
    """A tiny .COM that sets video mode `mode` (INT 10h function 00h)."""
    return bytes([0xB8, mode, 0x00, 0xCD, 0x10, 0xB8, 0x00, 0x4C, 0xCD, 0x21])


# BRKTSR.COM: stays resident on the timer tick (INT 1Ch) and, 18 ticks
# (about a second) later, does what a BIOS does for Ctrl-Break: INT 1Bh. It
# then stores the key "x" so that a waiting key read returns.
#   jmp install / old1c dd 0 / count dw 18
#   handler: pushf; call far [cs:old1c]; cmp word [cs:count],0; je done
#            dec word [cs:count]; jnz done; push ax; push cx; int 1Bh
#            mov ah,5; mov cx,2D78h; int 16h; pop cx; pop ax; done: iret
#   install: get/set vector 1Ch; keep 13h paragraphs resident (INT 21h 31h)
BREAK_TSR = bytes.fromhex(
    "eb290000000012009c2eff1e02012e833e06010074142eff0e0601750d5051cd1b"
    "b405b9782dcd165958cfb81c35cd21891e02018c060401b81c25ba0801cd21ba13"
    "00b80031cd21")


def full_floppy(directory):
    """A 360K FAT floppy image with no free cluster left."""
    image = os.path.join(directory, "full.img")
    subprocess.run(["mkfs.fat", "-C", image, "360"], check=True, capture_output=True)
    listing = subprocess.run(["mdir", "-i", image, "::"], check=True, capture_output=True,
                             text=True).stdout
    free_line = [l for l in listing.splitlines() if "bytes free" in l][0]
    free = int("".join(c for c in free_line if c.isdigit()))
    filler = os.path.join(directory, "fill.bin")
    with open(filler, "wb") as f:
        f.write(b"\0" * free)
    subprocess.run(["mcopy", "-i", image, filler, "::FILL.BIN"], check=True,
                   capture_output=True)
    return image


class Foundation(unittest.TestCase):
    def test_exit_codes_come_back_through_the_ladder(self):
        # The errorlevel test mode sets any code; the exit code is its low 8 bits.
        for number, code in (("0", 0), ("1", 1), ("5", 5), ("128", 128), ("254", 254),
                             ("300", 44), ("-1", 255)):
            with self.subTest(number=number):
                self.assertEqual(dosbox.run(["EDEBUG/" + number]).exit, code)

    def test_unpaged_help_goes_to_standard_output(self):
        r = dosbox.run(["NP"], screen=True)
        self.assertEqual(r.exit, 0)
        self.assertTrue(r.stdout.startswith("\r\n"), r.stdout[:80])
        self.assertIn("KESTRIX Ver.", r.stdout)
        self.assertIn("\f", r.stdout)
        self.assertEqual(r.screen.strip(), "")  # nothing of it on the console

    def test_conflict_messages_go_to_the_console_only(self):
        # With +VER the version alone is reported: DOSBox 0.74 says DOS 5.0, code 50.
        for args, code in ((["+E", "+SYS", "+VER"], 50), (["NP", "+E", "+SYS", "+VER"], 0)):
            with self.subTest(args=args):
                r = dosbox.run(args, screen=True)
                self.assertIn(CONFLICT_VER, r.screen)
                self.assertNotIn(CONFLICT_VER, r.stdout)
                self.assertEqual(r.exit, code)

    def test_console_runs_on_every_machine_type(self):
        # BIOS text output in mode 7 (B000h) and on the colour machines.
        for machine in ("hercules", "cga", "tandy", "pcjr", "ega", "vgaonly", "svga_s3"):
            with self.subTest(machine=machine):
                r = dosbox.run(["+E", "+SYS", "+VER"], machine=machine, screen=True)
                self.assertIn(CONFLICT_VER, r.screen)
                self.assertEqual(r.stdout, "")

    def test_graphics_mode_becomes_text_mode_3_at_start_up(self):
        # The video mode (0040:0049) after the run: a graphics mode is switched
        # to mode 3 before the conflict message is written; text mode 1 stays.
        files = {"MODE1.COM": setmode_com(1), "MODE4.COM": setmode_com(4),
                 "MODE13.COM": setmode_com(0x13),
                 "MODEDUMP.COM": memdump_com("MODE.BIN", 0x40, 0x49, 1)}
        for machine, pre, mode in (("cga", "MODE4", 3), ("svga_s3", "MODE13", 3),
                                   ("svga_s3", "MODE1", 1)):
            with self.subTest(machine=machine, pre=pre):
                r = dosbox.run(["+E", "+SYS", "+VER"], machine=machine, pre=[pre],
                               post=["MODEDUMP"], files=files, collect=["MODE.BIN"],
                               screen=True)
                self.assertEqual(r.files["MODE.BIN"], bytes([mode]))
                self.assertIn(CONFLICT_VER, r.screen.replace("\n", ""))  # 40 columns wrap

    def test_console_scrolls_at_the_bottom(self):
        pre = ["ECHO line %d" % n for n in range(1, 31)]
        r = dosbox.run(["+E", "+SYS", "+VER"], pre=pre, screen=True, clear_screen=False)
        rows = r.screen.split("\n")
        self.assertEqual(len(rows), 25)
        # The message stands after an empty line and is followed by one; the
        # cursor is left on the bottom row.
        self.assertEqual(rows[-4:], ["", CONFLICT_VER, "", ""])
        self.assertEqual(rows[:21], ["line %d" % n for n in range(10, 31)])

    def test_keys_stop_the_pager_and_escape_ends_it(self):
        # The first key stops the scrolling, Esc then ends the help with 0;
        # the status bar row is deleted again.
        r = dosbox.run([], stuff=[0x011B, 0x011B], screen=True, timeout=20)
        self.assertEqual(r.exit, 0)
        self.assertEqual(r.screen.strip(), "")

    def test_ctrl_break_at_a_key_read_ends_with_255(self):
        # The BIOS stores Ctrl-Break as key 0000h. (DOSBox 0.74 neither calls
        # INT 1Bh nor stores 0000h for Ctrl-Break itself, and it drops
        # a 0000h key at the head of the buffer: hence a normal key first.)
        r = dosbox.run([], stuff=[0x011B, 0x0000], screen=True, timeout=20)
        self.assertEqual(r.exit, 255)
        self.assertTrue(r.screen.rstrip().endswith("^C"), r.screen)

    def test_ctrl_break_during_a_key_wait_ends_with_255(self):
        # INT 1Bh while the pager waits for a key at its first line: the key
        # that ends the wait ("x", which would go on with the help) does not
        # count, so not one help line is written.
        r = dosbox.run([], pre=["BRKTSR"], files={"BRKTSR.COM": BREAK_TSR}, stuff=[0x011B],
                       screen=True, timeout=20)
        self.assertEqual(r.exit, 255)
        self.assertEqual(r.stdout, "")
        self.assertTrue(r.screen.rstrip().endswith("^C"), r.screen)

    def test_failing_standard_output_is_a_runtime_error(self):
        work = tempfile.mkdtemp(prefix="kestrix-full-")
        try:
            image = full_floppy(work)
            r = dosbox.run(["NP"], floppies={"A": image}, redirect="A:\\OUT.TXT", screen=True)
            self.assertEqual(r.exit, 101)
            self.assertIn("Runtime error 101", r.screen)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_ctrl_c_is_an_ordinary_key_and_the_break_vectors_come_back(self):
        # Ctrl-C is key 2E03h, character 03h: only Ctrl-Break (key 0000h) ends a
        # key read with ^C and 255, and DOSBox's DOS does not look for Ctrl-C
        # itself, so INT 23h is not called. KEYS.COM hands out the keys; the
        # vectors 1Bh to 24h are the same before and after the run.
        files = {"KEYS.COM": read(runner.build_file("KEYS.COM")),
                 "VECA.COM": vecdump_com("VEC1.BIN"), "VECB.COM": vecdump_com("VEC2.BIN")}
        question = ("\r\n      (M)ULTI COLOR MONITOR\r\n      (S)INGLE COLOR MONITOR\r\n\r\n"
                    "WHICH TYPE OF MONITOR DO YOU HAVE? >S\r\n\r\n")
        cases = (
            # Ctrl-C stops the scrolling at the first line; Esc then ends the help.
            ("help, Ctrl-C stops", [], "cga", "2E03 011B", "", None),
            # At the pause Ctrl-C goes on like any key: the first (empty)
            # line is out when Esc stops and ends the help.
            ("help, Ctrl-C at the pause", [], "cga", "011B 2E03 011B 011B", "\r\n", None),
            # The monitor question passes over it and takes the S.
            ("monitor question", ["V", "+P"], "cga", "2E03 1F73", question, "CGABW"),
        )
        for name, args, machine, keys, stdout, v in cases:
            with self.subTest(case=name):
                r = dosbox.run(args, machine=machine, pre=["KEYS " + keys, "VECA"],
                               post=["VECB"], files=files, collect=["VEC1.BIN", "VEC2.BIN"],
                               screen=True, timeout=20)
                self.assertEqual((r.exit, r.stdout, r.env_value("V")), (0, stdout, v))
                self.assertNotIn("^C", r.screen)
                self.assertEqual(len(r.files["VEC1.BIN"]), 40)
                self.assertEqual(r.files["VEC1.BIN"], r.files["VEC2.BIN"])

    def test_interrupt_vectors_are_restored_on_every_way_out(self):
        files = {"VECA.COM": vecdump_com("VEC1.BIN"), "VECB.COM": vecdump_com("VEC2.BIN")}
        work = tempfile.mkdtemp(prefix="kestrix-full-")
        try:
            image = full_floppy(work)
            cases = (
                ("normal end", dict(args=["+E"])),
                ("Ctrl-Break", dict(args=[], stuff=[0x011B, 0x0000])),
                ("Esc in the pager", dict(args=[], stuff=[0x011B, 0x011B])),
                ("run-time error", dict(args=["NP"], floppies={"A": image},
                                        redirect="A:\\OUT.TXT")),
            )
            for name, kw in cases:
                with self.subTest(way=name):
                    r = dosbox.run(pre=["VECA"], post=["VECB"], files=files,
                                   collect=["VEC1.BIN", "VEC2.BIN"], **kw)
                    self.assertEqual(len(r.files["VEC1.BIN"]), 40)
                    self.assertEqual(r.files["VEC1.BIN"], r.files["VEC2.BIN"])
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_runs_on_each_emulated_processor(self):
        # DOSBox emulates nothing older than an 80386 (DOSBox-X does: its
        # tests run the older ones). 386_prefetch emulates the prefetch
        # queue, which the patched INT instruction must survive.
        for cputype in ("386", "386_prefetch", "486_slow", "pentium_slow"):
            with self.subTest(cputype=cputype):
                r = dosbox.run(["+E"], cputype=cputype, screen=True)
                self.assertEqual(r.exit, 9)  # svga_s3: VGA with a colour monitor
                self.assertEqual(r.screen.strip(), "")

    def test_variables_reach_the_master_environment(self):
        r = dosbox.run(["VIDEO"], pre=["SET FOO=BAR"])
        self.assertEqual(r.exit, 0)
        self.assertEqual(r.env_value("FOO"), "BAR")
        self.assertEqual(r.env_value("VIDEO"), "VGACOLOR")
        self.assertEqual(r.env_value("ROW"), "25")
        self.assertEqual(r.env_value("COL"), "80")

    def test_long_tail_with_codes_above_127(self):
        # A tail of over 90 bytes, a tab among the blanks: the command string
        # keeps 80 characters, so the "+E" at the end is lost; the name is the
        # first 20 bytes of the leftover word, the codes above 127 unchanged.
        r = dosbox.run(["\u00e9" * 30, "\t+SYS", "x" * 50, "+E"])
        self.assertEqual(r.exit, 0)
        self.assertEqual(r.env_value("SYS"), "AT-6M-85")
        self.assertEqual(r.env_value("ROW"), "25")
        names = [line.split("=")[0] for line in r.env if line.endswith("=VGACOLOR")]
        self.assertEqual(len(names), 1, r.env)
        self.assertEqual(len(names[0]), 20)
        self.assertTrue(all(ord(c) > 127 for c in names[0]), names[0])

    @unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"),
                         "typed keys need Xvfb and xdotool")
    def test_typed_keys_reach_the_program(self):
        r = dosbox.run([], keys=[2, "Escape", "Escape"], screen=True)
        self.assertEqual(r.exit, 0)


def read(path):
    with open(path, "rb") as f:
        return f.read()


if __name__ == "__main__":
    dosbox.main()
