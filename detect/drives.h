// Drives A to D: diskette format, hard disk size, or no usable drive.
#pragma once

#include <stdint.h>

#include "common/findings.h"
#include "platform/platform.h"

namespace kestrix {

// For each drive asked for (DO_DRIVE[0] to DO_DRIVE[3]) writes its
// description into rep.DRVDESC and its code into `errLevel`: 1 to 4 for the
// 360 KB, 720 KB, 1.2 MB and 1.44 MB diskettes, 5 for a hard disk ("H" and
// its size in MB, rounded down to a multiple of 5), 6 for "N/A" (no such
// drive or no medium). A drive that is none of these is described by its
// size in kilobytes and "K" (2880K) and leaves the code as the previous
// drive set it. Clears all four descriptions first.
void GET_DRIVES(Platform& pc, const Options& o, Report& rep, uint16_t& errLevel);

// Total size in bytes of drive `drive` (1 = A, 2 = B, ...) from INT 21h
// function 36h: sectors per cluster x bytes per sector x total clusters, or
// -1 when DOS answers AX = FFFFh (no such drive, or it cannot be read). A
// product beyond the largest signed 32-bit value gives that largest value.
int32_t DISKSIZE(Platform& pc, uint8_t drive);

}  // namespace kestrix
