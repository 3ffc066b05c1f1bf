#include <cstdint>

#include "platform/sim/machine.h"

namespace kestrix {

namespace {

// Flag bits that every processor keeps as loaded and that the probe keeps
// (CF PF AF ZF SF DF OF: TF and IF are cleared before the load, as in the
// DOS build); bit 1 always reads 1.
constexpr uint16_t kPlainFlags = 0x0CD5;

}  // namespace

uint8_t SimPlatform::peekb(uint16_t seg, uint16_t ofs) {
  m_.costs.bytesRead += 1;
  return m_.byte(seg, ofs);
}
uint16_t SimPlatform::peekw(uint16_t seg, uint16_t ofs) {
  m_.costs.bytesRead += 2;
  return m_.word(seg, ofs);
}
void SimPlatform::pokeb(uint16_t seg, uint16_t ofs, uint8_t value) {
  m_.costs.bytesWritten += 1;
  m_.setByte(seg, ofs, value);
}

void SimPlatform::readBlock(uint16_t seg, uint16_t ofs, void* dst, uint16_t n) {
  m_.costs.bytesRead += n;
  auto* d = static_cast<uint8_t*>(dst);
  for (uint16_t i = 0; i < n; ++i) d[i] = m_.byte(seg, static_cast<uint16_t>(ofs + i));
}

void SimPlatform::writeBlock(uint16_t seg, uint16_t ofs, const void* src, uint16_t n) {
  m_.costs.bytesWritten += n;
  const auto* s = static_cast<const uint8_t*>(src);
  for (uint16_t i = 0; i < n; ++i) m_.setByte(seg, static_cast<uint16_t>(ofs + i), s[i]);
}

uint16_t SimPlatform::nonZeroEnd(uint16_t seg, uint16_t ofs, uint16_t n) {
  m_.costs.bytesRead += n;
  for (uint16_t i = n; i > 0; --i)
    if (m_.byte(seg, static_cast<uint16_t>(ofs + i - 1)) != 0)
      return static_cast<uint16_t>(ofs + i);
  return ofs;
}

uint8_t SimPlatform::inp(uint16_t port) {
  ++m_.costs.portReads;
  return m_.portIn(port);
}

uint16_t SimPlatform::inpWhile(uint16_t port, uint8_t mask, uint8_t value, uint16_t n) {
  uint16_t i = 0;
  while (i < n && (inp(port) & mask) == value) ++i;
  return i;
}

void SimPlatform::outp(uint16_t port, uint8_t value) { m_.portOut(port, value); }

void SimPlatform::intr(uint8_t vector, Regs& r) {
  ++m_.costs.intCalls;
  r.ds = m_.psp;  // a tiny-model program: DS is its PSP segment
  m_.callInt(vector, r);
}

// DX gets the pointer's low word, as on the real machine; the service reads
// the bytes through the pointer itself.
void SimPlatform::intrDsDx(uint8_t vector, Regs& r, const void* buffer) {
  ++m_.costs.intCalls;
  r.ds = m_.psp;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer));
  m_.callInt(vector, r, buffer);
}

// Bits 12-15 read 1 on the 8086 and 80186, 0 on the 80286 in real mode;
// the 80386 keeps bits 12-14 as loaded. Bit 15 is 0 from the 80286 on.
uint16_t SimPlatform::flagsProbe(uint16_t value) {
  const uint16_t plain = static_cast<uint16_t>((value & kPlainFlags) | 0x0002);
  switch (m_.cpuClass) {
    case 0:
    case 1: return static_cast<uint16_t>(plain | 0xF000);
    case 2: return plain;
    default: return static_cast<uint16_t>(plain | (value & 0x7000));
  }
}

// The 8086 shifts by the whole count; the 80186 and later use its low five
// bits only.
uint16_t SimPlatform::shiftProbe(uint16_t value, uint8_t count) {
  unsigned n = m_.cpuClass == 0 ? count : (count & 31u);
  return n >= 16 ? 0 : static_cast<uint16_t>(value << n);
}

uint16_t SimPlatform::pspSegment() { return m_.psp; }

void SimPlatform::terminate(uint8_t code) { throw SimExit{code}; }

}  // namespace kestrix
