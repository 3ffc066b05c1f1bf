#include "common/numtext.h"

namespace kestrix {

// The digits of a value that fits in 16 bits come from 16-bit divisions,
// one instruction each on this processor; only larger values take 32-bit ones.
unsigned formatUnsigned(uint32_t v, char* buf) {
  char rev[10];
  unsigned n = 0;
  for (; v > 0xFFFF; ++n) {
    const uint32_t q = v / 10;
    rev[n] = static_cast<char>('0' + (v - q * 10));
    v = q;
  }
  uint16_t w = static_cast<uint16_t>(v);
  do {
    const uint16_t q = static_cast<uint16_t>(w / 10);
    rev[n++] = static_cast<char>('0' + (w - q * 10));
    w = q;
  } while (w != 0);
  for (unsigned i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
  return n;
}

}  // namespace kestrix
