#include "driver/errtest.h"

// Placeholder until the test mode lands.
void GETERRLEVELPARAMS(ST80&, uint16_t& ERRORLEVEL) { ERRORLEVEL = 0; }
