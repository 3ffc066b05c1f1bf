#include "driver/errtest.h"

namespace kestrix {

namespace {

// Value of a hexadecimal digit, or -1.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint16_t convertNumber(const char* text, unsigned n, int32_t& value) {
  value = 0;
  unsigned i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Decimal, or hexadecimal after "$": the magnitude is built unsigned, a
  // digit taken only after a magnitude of at most `most`, so that no step
  // can overflow; a decimal one must leave it within 7FFFFFFFh.
  unsigned base = 10;
  uint32_t most = 214748364u;
  if (i < n && text[i] == '$') {
    base = 16;
    most = 0x0FFFFFFFu;
    ++i;
  }
  uint32_t v = 0;
  const unsigned first = i;
  for (; i < n; ++i) {
    const int d = hexDigit(text[i]);
    if (d < 0 || static_cast<unsigned>(d) >= base || v > most) break;
    v = v * base + static_cast<uint32_t>(d);
    if (v > 0x7FFFFFFFu && base == 10) break;
  }
  if (i < n || i == first) return static_cast<uint16_t>(i + 1);
  if (negative) v = 0u - v;
  value = static_cast<int32_t>(v);
  return 0;
}

void GETERRLEVELPARAMS(ST80& commandStrg, uint16_t& errorLevel) {
  ST80& s = commandStrg;
  // The number's text starts at `start`: where the first slash stood, once
  // the slash and the blanks behind it are gone, or at the beginning.
  unsigned start = 0;
  if (const void* slash = __builtin_memchr(s.s, '/', s.len)) {
    start = static_cast<unsigned>(static_cast<const char*>(slash) - s.s);
    while (start + 1 < unsigned(s.len) - 1 && s[start + 1] == ' ') s.erase(start + 1);
    s.erase(start);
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
