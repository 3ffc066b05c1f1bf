// The report strings that the detection fills and the driver publishes.
#pragma once

#include "common/pstring.h"

struct Report {
  ST20 VIDEOTYPE, ROWSTR, COLSTR, SYSTYPE, CPUTYPE, DOSVER, KBDTYPE;
  ST20 DRVDESC[4];  // drives A, B, C, D
  ST20 ENVSPACE, TOTALENVSPACE;
};
