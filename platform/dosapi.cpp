#include "platform/dosapi.h"

#include <stdint.h>

namespace kestrix {

void MSDOS(Platform& pc, Regs& r) { pc.intr(0x21, r); }

uint16_t dosWrite(Platform& pc, uint8_t handle, const char* p, uint16_t n, uint16_t& written) {
  Regs r;
  r.ah = 0x40;
  r.bx = handle;
  r.cx = n;
  pc.intrDsDx(0x21, r, p);
  if (r.flags & kCarryFlag) {
    written = 0;
    return r.ax;
  }
  written = r.ax;
  return 0;
}

uint16_t dosCheckHandle(Platform& pc, uint8_t handle) {
  Regs r;
  r.ax = 0x4400;  // IOCTL: get device information
  r.bx = handle;
  MSDOS(pc, r);
  return (r.flags & kCarryFlag) ? r.ax : 0;
}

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

}  // namespace kestrix
