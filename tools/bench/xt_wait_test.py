#!/usr/bin/env python3
"""Checks of the PC/XT wait's pieces: the load model against the figures it
was built to give, and the parser of kestrix-sim's costs line."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xt_load  # noqa: E402
import xt_wait  # noqa: E402

D, H = xt_load.DISKETTE, xt_load.HARD_DISK


class LoadModel(unittest.TestCase):
    def test_figures(self):
        # (what, value, expected, relative tolerance). The totals differ from
        # the flat-rate figures (2.46 s, 0.57 s, 1.7 s, 0.39 s) by the
        # requests' latency and the free head changes (see xt_load.py).
        cases = [
            ("diskette ms per KB in a track", xt_load.per_kb_in_track(D), 44.4, 0.01),
            ("diskette ms per KB with steps", xt_load.per_kb_whole_cylinders(D), 69.0, 0.02),
            ("diskette directory + FAT", xt_load.directory_ms(D), 240, 0.05),
            ("hard disk ms per KB in a track", xt_load.per_kb_in_track(H), 11.8, 0.01),
            ("hard disk directory + FAT", xt_load.directory_ms(H), 90, 0.05),
            ("32,768 bytes from the diskette", xt_load.load_ms(D, 32768), 2460, 0.06),
            ("32,768 bytes from the hard disk", xt_load.load_ms(H, 32768), 570, 0.12),
            ("20,480 bytes from the diskette", xt_load.load_ms(D, 20480), 1700, 0.03),
            ("20,480 bytes from the hard disk", xt_load.load_ms(H, 20480), 390, 0.08),
        ]
        for what, value, expected, tolerance in cases:
            with self.subTest(what):
                self.assertLess(abs(value / expected - 1), tolerance, "%s: %.1f" % (what, value))

    def test_a_sector_more_costs_a_request_at_a_track_end(self):
        # Within a track a sector more costs its passing; the first sector
        # of a new track a whole request, and at a cylinder change a step.
        for disk in xt_load.DISKS:
            spt, sector = disk.sectors, xt_load.SECTOR
            within = xt_load.load_ms(disk, 2 * sector) - xt_load.load_ms(disk, sector)
            self.assertAlmostEqual(within, disk.interleave / spt * xt_load.turn_ms(disk))
            next_track = (xt_load.load_ms(disk, (spt + 1) * sector) -
                          xt_load.load_ms(disk, spt * sector))
            self.assertAlmostEqual(next_track, xt_load.request_ms(disk, 1))
            cyl = disk.heads * spt
            next_cylinder = (xt_load.load_ms(disk, (cyl + 1) * sector) -
                             xt_load.load_ms(disk, cyl * sector))
            self.assertAlmostEqual(next_cylinder, xt_load.request_ms(disk, 1) + disk.step_ms)
            # A part sector is read whole.
            self.assertEqual(xt_load.load_ms(disk, sector + 1), xt_load.load_ms(disk, 2 * sector))


class CostsLine(unittest.TestCase):
    def test_both_forms(self):
        with_clocks = ("--- exit code 0 ---\n--- costs: 19352 instructions, 275715 clocks, "
                       "342533 bus-aware clocks on a 4.77 MHz 8088 (57.8 to 71.8 ms), "
                       "52 interrupt calls, 0 port reads ---\n")
        without = "--- costs: 7411 instructions, 13 interrupt calls, 4 port reads ---\n"
        self.assertEqual(xt_wait.parse_costs(with_clocks),
                         dict(instructions=19352, clocks=275715, bus=342533, ints=52, ports=0))
        self.assertEqual(xt_wait.parse_costs(without),
                         dict(instructions=7411, clocks=None, bus=None, ints=13, ports=4))
        self.assertIsNone(xt_wait.parse_costs("kestrix-sim: the key script has none left\n"))
        # The run's ms are the line's upper bound.
        self.assertAlmostEqual(xt_wait.run_ms(342533), 71.8, places=1)


if __name__ == "__main__":
    unittest.main()
