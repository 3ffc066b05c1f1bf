#!/usr/bin/env python3
"""Modelled load time of a .COM file on a 4.77 MHz PC/XT, from a 360 KB
diskette and from an XT hard disk.

    tools/bench/xt_load.py FILE|BYTES...

DOS reads a .COM whole before it runs it. The model:
- DOS reads one directory sector and one FAT sector, then the file
  (contiguous, from the first sector of a track on the cylinder after the
  directory's) with one device request, which the BIOS splits into one
  INT 13h call per track; DMA moves the data.
- Every INT 13h call costs 3 ms of DOS and BIOS work, then half a turn of
  average rotational latency, then the time its sectors take to pass under
  the head: n sectors at interleave k on a track of s sectors take
  ((n - 1) * k + 1) / s turns.
- Head movements: before the directory read, none on the diskette (its head
  is on the directory's cylinder) and an average seek on the hard disk; then
  one cylinder to the file, and one at each cylinder change within it. A
  change of head is free.
- 360 KB diskette: 300 rpm, 2 heads, 9 sectors of 512 bytes a track, 1:1,
  a cylinder step 8 ms + settle 15 ms.
- ST-225 on the XT controller: 3600 rpm, 4 heads, 17 sectors a track,
  interleave 6, average seek 65 ms, track to track 20 ms.
Left out: a diskette motor that is off (+0.5 s), a load buffer that
straddles a 64 KB DMA page (the BIOS then moves a sector through its own
buffer: +0.2 to 0.4 s on the diskette), DOS's own EXEC work (the PSP, the
memory block), a fragmented file.

This charges every request, the last part of a track included, its full
latency and DOS time, and a hard disk's change of head no seek; a flat rate
per KB (69 and 15 ms) gives 2.46 and 0.57 s for 32,768 bytes where this
gives 2.59 and 0.51 s.
"""

import argparse
import os
import sys
from collections import namedtuple

SECTOR = 512
REQUEST_MS = 3.0  # DOS and BIOS between two INT 13h calls

# to_directory_ms: head movement before the directory read; step_ms: one
# cylinder on (to the file, and at each cylinder change within it).
Disk = namedtuple("Disk", "name rpm heads sectors interleave to_directory_ms step_ms")

DISKETTE = Disk("360 KB diskette", 300, 2, 9, 1, 0.0, 8.0 + 15.0)
HARD_DISK = Disk("ST-225 hard disk", 3600, 4, 17, 6, 65.0, 20.0)
DISKS = (DISKETTE, HARD_DISK)

# One line for the benchmark's output.
SUMMARY = ("load model (tools/bench/xt_load.py): contiguous file, 1 directory + 1 FAT sector, "
           "one INT 13h per track at 3 ms + half a turn + its sectors (DMA); diskette 300 rpm, "
           "9 sectors 1:1, 23 ms a cylinder step; ST-225 3600 rpm, 17 sectors, interleave 6, "
           "65 ms seek to the directory, 20 ms a cylinder; left out: motor spin-up (+0.5 s), "
           "DMA page straddle, DOS's EXEC work, fragmentation")


def turn_ms(disk):
    return 60000.0 / disk.rpm


def request_ms(disk, n):
    """One INT 13h call reading n sectors of a track, without head movement."""
    passing = ((n - 1) * disk.interleave + 1) / disk.sectors
    return REQUEST_MS + turn_ms(disk) / 2 + passing * turn_ms(disk)


def directory_ms(disk):
    """The directory sector and the FAT sector, one request each."""
    return disk.to_directory_ms + 2 * request_ms(disk, 1)


def file_ms(disk, size):
    """The file's sectors, one request a track, from a cylinder's first track."""
    left = -(-size // SECTOR)
    total = disk.step_ms  # to the file's cylinder
    track = 0
    while left > 0:
        if track > 0 and track % disk.heads == 0:
            total += disk.step_ms
        n = min(left, disk.sectors)
        total += request_ms(disk, n)
        left -= n
        track += 1
    return total


def load_ms(disk, size):
    """Milliseconds from DOS's first disk request to the file in memory."""
    return directory_ms(disk) + file_ms(disk, size)


def per_kb_in_track(disk):
    """What a KB more costs inside a track: two sectors passing."""
    return 2 * disk.interleave / disk.sectors * turn_ms(disk)


def per_kb_whole_cylinders(disk):
    """Mean cost of a KB over whole cylinders, requests and steps included."""
    cylinder = disk.heads * request_ms(disk, disk.sectors) + disk.step_ms
    return cylinder / (disk.heads * disk.sectors * SECTOR / 1024.0)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("files", nargs="+", metavar="FILE|BYTES")
    a = p.parse_args()
    for disk in DISKS:
        print("%-18s %5.1f ms per KB inside a track, %5.1f over whole cylinders; directory + "
              "FAT %5.1f ms" % (disk.name, per_kb_in_track(disk), per_kb_whole_cylinders(disk),
                               directory_ms(disk)))
    for f in a.files:
        size = int(f) if f.isdigit() else os.path.getsize(f)
        print("%-18s %6d bytes: " % (os.path.basename(f), size) +
              ", ".join("%.0f ms from the %s" % (load_ms(d, size), d.name) for d in DISKS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
