// Drives A to D: diskette format, hard disk size, or no usable drive.
#pragma once

#include <stdint.h>

#include "detect/report.h"
#include "driver/options.h"
#include "platform/platform.h"

void GET_DRIVES(Platform& pc, const Options& o, Report& rep, uint16_t& ERRLEVEL);
