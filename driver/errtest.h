// The errorlevel test mode: the errorlevel given after a slash on the
// command line, with stray characters dropped.
#pragma once

#include <stdint.h>

#include "common/pstring.h"

void GETERRLEVELPARAMS(ST80& COMMANDSTRG, uint16_t& ERRORLEVEL);
