#include "platform/sim/builder.h"

// Placeholder until the disk answers land.
void installDisks(SimMachine&, const nlohmann::json&) {}
