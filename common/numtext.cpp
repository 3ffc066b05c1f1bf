#include "common/numtext.h"

namespace kestrix {

unsigned formatUnsigned(uint32_t v, char* buf) {
  char rev[10];
  unsigned n = 0;
  do {
    rev[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (unsigned i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
  return n;
}

unsigned formatSigned(int32_t v, char* buf) {
  if (v >= 0) return formatUnsigned(static_cast<uint32_t>(v), buf);
  buf[0] = '-';
  // Negate in unsigned arithmetic so that INT32_MIN stays defined.
  return 1 + formatUnsigned(0u - static_cast<uint32_t>(v), buf + 1);
}

}  // namespace kestrix
