// The data the modules share: the option flags that steer a run and the
// report strings that the detection fills and the driver publishes. Every
// module may include this header; it includes nothing but the string type.
#pragma once

#include "common/pstring.h"

namespace kestrix {

// Set once by CHECK, read elsewhere.
struct Options {
  bool DO_DEBUG = false;  // the DEBUG option (the field's name keeps clear of a DEBUG macro)
  bool ERRLEVELDEBUG = false;
  bool DO_VID = true;
  bool DO_SYS = false;
  bool DO_CPU = false;
  bool DO_RC = true;
  bool DO_ERRLEVEL = false;
  bool DO_SHORT = false;
  bool DO_PROMPT = false;
  bool DO_VER = false;
  bool DO_SHORT_VER = false;
  bool DO_KBD = false;
  bool DO_ENVSPACE = false;
  bool DO_TOTAL_ENVSPACE = false;
  bool DO_DRIVE[4] = {};  // DO_DRIVEA to DO_DRIVED: drives A, B, C, D

  bool anyDrive() const {  // one OR of the four, no branches
    return (DO_DRIVE[0] | DO_DRIVE[1] | DO_DRIVE[2] | DO_DRIVE[3]) != 0;
  }
};

struct Report {
  ST20 VIDEOTYPE, ROWSTR, COLSTR, SYSTYPE, CPUTYPE, DOSVER, KBDTYPE;
  ST20 DRVDESC[4];  // drives A, B, C, D
  ST20 ENVSPACE, TOTALENVSPACE;
};

}  // namespace kestrix
