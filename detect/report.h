// The detection report: report strings and ERRLEVEL from what the display
// detection found and what the machine and drive probes find.
#pragma once

#include <stdint.h>

#include "common/findings.h"
#include "detect/display.h"
#include "runtime/runtime.h"

namespace kestrix {

// Fills the report strings of `rep` and composes ERRLEVEL: the video code
// (with the monitor question of +P on a CGA), rows and columns, system,
// CPU, DOS version, keyboard and, when asked for, the drives.
void GET(Runtime& rt, Qwik& q, const Options& o, Report& rep, uint16_t& errLevel);

}  // namespace kestrix
