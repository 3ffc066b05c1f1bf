#include "platform/dosapi.h"

void MSDOS(Platform& pc, Regs& r) { pc.intr(0x21, r); }

int32_t DISKSIZE(Platform& pc, uint8_t drive) {
  Regs r;
  r.ah = 0x36;
  r.dl = drive;
  MSDOS(pc, r);
  if (r.ax == 0xFFFF) return -1;
  // Sectors per cluster x bytes per sector fits in 32 bits; the cluster
  // count may take the product past 2 GiB (64 KiB clusters), where a signed
  // size would turn negative: such a drive counts as 2 GiB less one byte.
  const uint32_t kMax = 0x7FFFFFFF;
  uint32_t cluster = uint32_t(r.ax) * r.cx;
  if (r.dx != 0 && cluster > kMax / r.dx) return int32_t(kMax);
  return int32_t(cluster * r.dx);
}
