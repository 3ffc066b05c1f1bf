#include "detect/qwik.h"

// Placeholder until the detection lands: the mode's columns and 25 rows.
void QINIT(Platform& pc, Qwik& q) {
  Regs r;
  r.ah = 0x0F;
  pc.intr(0x10, r);
  q.CRTCOLS = r.ah;
  q.CRTROWS = 25;
  q.SYSTEMID = pc.peekb(0xF000, 0xFFFE);
  q.ACTIVEDISPDEV = (r.al & 0x7F) == 7 ? MDAMONO : CGACOLOR;
  q.FIRSTQINIT = false;
}

void QWIK_INIT(Platform& pc, Qwik& q) {
  q.SUBMODELID = 0;
  q.FIRSTQINIT = true;
  QINIT(pc, q);
}

void GETSUBMODELID(Platform&, Qwik&) {}
