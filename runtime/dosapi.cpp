/*
 * Issues INT 21h calls and turns the carry flag into a result, AX as the error code or 0.
 */
#include "runtime/dosapi.h"

#include <stdint.h>

namespace kestrix {

void dosCall(Platform& pc, Regs& r) { pc.intr(0x21, r); }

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
  // Fewer than n bytes can still return 0, so callers compare `written` with n.
  written = r.ax;
  return 0;
}

uint16_t dosCheckHandle(Platform& pc, uint8_t handle) {
  Regs r;
  r.ax = 0x4400;  // IOCTL: get device information
  r.bx = handle;
  dosCall(pc, r);
  return (r.flags & kCarryFlag) ? r.ax : 0;
}

}  // namespace kestrix
