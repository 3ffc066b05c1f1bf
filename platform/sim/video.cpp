#include "platform/sim/builder.h"

// Placeholder until the video answers land: mode 3, 80 columns, page 0.
void installVideo(SimMachine& m, const nlohmann::json&) {
  m.onInt(0x10, 0x0F, [](Regs& r) {
    r.al = 3;
    r.ah = 80;
    r.bh = 0;
  });
}
