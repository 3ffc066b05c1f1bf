// Decimal text of unsigned numbers: no blanks, no leading zeros ("0" for
// zero).
#pragma once

#include "common/pstring.h"

namespace kestrix {

// Writes the digits of `v` into `buf` (at least 10 bytes) and returns the
// number of characters written.
unsigned formatUnsigned(uint32_t v, char* buf);

template <unsigned N>
void appendUnsigned(PStr<N>& s, uint32_t v) {
  char buf[12];
  s.append(buf, formatUnsigned(v, buf));
}
template <unsigned N>
void setUnsigned(PStr<N>& s, uint32_t v) {
  s.clear();
  appendUnsigned(s, v);
}

}  // namespace kestrix
