#include "detect/drives.h"

// Placeholder until drive detection lands.
void GET_DRIVES(Platform&, const Options&, Report&, uint16_t&) {}
