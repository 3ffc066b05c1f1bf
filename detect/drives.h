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

}  // namespace kestrix
