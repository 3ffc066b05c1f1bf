// The environment module: locating the master environment (the resident
// command interpreter's environment block) and reading, setting, deleting
// and listing its variables.
#pragma once

#include <stdint.h>

#include "common/pstring.h"
#include "platform/runtime.h"

struct ENVREC {
  uint16_t ENVSEG = 0;  // 0: no block
  uint16_t ENVLEN = 0;  // size in bytes
  uint32_t ENVPTR = 0;  // never set or read
};

void CLEARENVREC(ENVREC& env);
void MASTERENV(Platform& pc, ENVREC& env);
uint16_t ENVFREE(Platform& pc, const ENVREC& env);
ST255 GETENVSTR(Platform& pc, const ENVREC& env, const ST255& SEARCH);
bool SETENVSTR(Platform& pc, const ENVREC& env, const ST255& SEARCH, const ST255& VALUE);
void DUMPENV(Platform& pc, const ENVREC& env, TextChannel& out);
