#include "driver/args.h"

#include "platform/pc.h"

namespace kestrix {

Args Args::fromPsp(Platform& pc) {
  uint16_t psp = pc.pspSegment();
  unsigned n = pc.peekb(psp, Psp::kTailLength);
  if (n > 127) n = 127;
  char buf[127];
  pc.readBlock(psp, Psp::kTail, buf, static_cast<uint16_t>(n));
  return fromTail(buf, n);
}

Args Args::fromTail(const char* p, unsigned n) {
  Args a;
  a.tail_.assign(p, n);
  return a;
}

unsigned Args::count() const {
  unsigned words = 0;
  for (unsigned i = 0; i < tail_.len; ++i)
    if (!isSeparator(tail_.s[i]) && (i == 0 || isSeparator(tail_.s[i - 1]))) ++words;
  return words;
}

bool Args::empty() const {
  for (unsigned i = 0; i < tail_.len; ++i)
    if (!isSeparator(tail_.s[i])) return false;
  return true;
}

bool Args::firstWordIs(const char* upper) const {
  unsigned i = 0;
  while (i < tail_.len && isSeparator(tail_.s[i])) ++i;
  for (; *upper != 0; ++upper, ++i) {
    if (i == tail_.len) return false;
    if (upcased(tail_.s[i]) != *upper) return false;
  }
  return i == tail_.len || isSeparator(tail_.s[i]);
}

ST127 Args::word(unsigned n) const {
  ST127 w;
  unsigned words = 0;
  for (unsigned i = 0; i < tail_.len; ++i) {
    if (isSeparator(tail_.s[i])) continue;
    if (i == 0 || isSeparator(tail_.s[i - 1])) ++words;
    if (words == n)
      w.append(tail_.s[i]);
    else if (words > n)
      break;
  }
  return w;
}

}  // namespace kestrix
