// The option flags that steer a run; set once by CHECK, read elsewhere.
#pragma once

struct Options {
  bool DEBUG = false;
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
  bool DO_DRIVEA = false;
  bool DO_DRIVEB = false;
  bool DO_DRIVEC = false;
  bool DO_DRIVED = false;
};
