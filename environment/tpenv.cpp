#include "environment/tpenv.h"

// Placeholder until the environment module lands: no master environment.
void CLEARENVREC(ENVREC& env) { env = ENVREC{}; }
void MASTERENV(Platform&, ENVREC& env) { CLEARENVREC(env); }
uint16_t ENVFREE(Platform&, const ENVREC&) { return 0; }
ST255 GETENVSTR(Platform&, const ENVREC&, const ST255&) { return ST255(); }
bool SETENVSTR(Platform&, const ENVREC&, const ST255&, const ST255&) { return false; }
void DUMPENV(Platform&, const ENVREC&, TextChannel&) {}
