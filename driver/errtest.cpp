#include "driver/errtest.h"

namespace kestrix {

uint16_t convertNumber(const char* text, unsigned n, int32_t& value) {
  const char* p = text;
  const char* const end = text + n;
  // The character at p, or 0 past the end (for the blanks, the sign and
  // the "$", none of which is 0).
  auto peek = [&p, end] { return p != end ? *p : '\0'; };
  while (peek() == ' ') ++p;
  // The sign as a mask: 0 for "+" or none, FFFFh for "-"; the value is the
  // magnitude times m:(m | 1), i.e. 1 or -1.
  uint16_t m = 0;
  const char sign = peek();
  if (sign == '+' || sign == '-') {
    if (sign == '-') m = 0xFFFF;
    ++p;
  }
  // Decimal, or hexadecimal after "$". A digit is taken only after a
  // magnitude below 10000000h, so that no step leaves 32 bits, and only if
  // the new magnitude's high word is at most `most`: within 7FFFFFFFh for
  // decimal, anything for hexadecimal.
  uint16_t base = 10;
  uint16_t most = 0x7FFF;
  if (peek() == '$') {
    base = 16;
    most = 0xFFFF;
    ++p;
  }
  bool seen = false;
  uint32_t v = 0;
  for (;; ++p) {
    if (p == end) {
      if (!seen) break;
      value = static_cast<int32_t>(v * ((static_cast<uint32_t>(m) << 16) | (m | 1u)));
      return 0;
    }
    if ((v >> 16) >= 0x1000u) break;
    uint32_t w = v * base;
    // The product is made here, before the digit is read: the digit then
    // need not be kept across the multiplication.
    __asm__("" : "+r"(w));
    // 0 to 9 for "0" to "9", 10 to 15 for "A" to "F" and "a" to "f", 16 or
    // more for anything else. Above "9", (c - 1) | 20h is 60h to 65h for
    // exactly those letters, above 65h for every other character from "A"
    // up, and below 56h for ":" to "@", where d wraps round as it does
    // below "0".
    const uint16_t c = static_cast<uint8_t>(*p);
    uint16_t d = c - '0';
    if (c > '9') d = ((c - 1) | 0x20) - 86;
    if (d >= base) break;
    // The digit added to the low word, its carry to the high word.
    const uint16_t lo = static_cast<uint16_t>(w) + d;
    const uint16_t hi = static_cast<uint16_t>(w >> 16) + (lo < d ? 1 : 0);
    if (hi > most) break;
    v = (static_cast<uint32_t>(hi) << 16) | lo;
    seen = true;
  }
  value = 0;
  return static_cast<uint16_t>(p - text + 1);
}

void GETERRLEVELPARAMS(ST80& commandStrg, uint16_t& errorLevel) {
  ST80& s = commandStrg;
  // The number's text starts at `start`: where the first slash stood, once
  // the slash and the blanks behind it are gone (never the last character),
  // or at the beginning.
  unsigned start = 0;
  while (start < s.len && s.s[start] != '/') ++start;
  if (start < s.len) {
    unsigned k = 1;
    while (start + k < s.len - 1u && s.s[start + k] == ' ') ++k;
    s.erase(start, k);
  } else {
    start = 0;
  }

  // Drop the character that stopped the conversion and read again; a
  // failure past the end leaves nothing to drop, and the value stays 0.
  for (;;) {
    int32_t value;
    const uint16_t result = convertNumber(s.s + start, s.len - start, value);
    errorLevel = static_cast<uint16_t>(value);
    if (result == 0 || start + result > s.len) return;
    s.erase(start + result - 1);
  }
}

}  // namespace kestrix
