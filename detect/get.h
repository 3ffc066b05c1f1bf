// The detection report: report strings and ERRLEVEL from what the display
// detection found and what the machine and drive probes find.
#pragma once

#include <stdint.h>

#include "detect/qwik.h"
#include "detect/report.h"
#include "driver/options.h"
#include "platform/runtime.h"

void GET(Runtime& rt, Qwik& q, const Options& o, Report& rep, uint16_t& ERRLEVEL);
