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
  int16_t slashPos = 0;
  for (unsigned i = 0; i < s.len && slashPos == 0; ++i)
    if (s[i] == '/') slashPos = static_cast<int16_t>(i + 1);

  // The number's text starts at 0-based `start`: after the slash, once the
  // slash is gone, or at the beginning.
  unsigned start = 0;
  if (slashPos > 0) {
    start = unsigned(slashPos) - 1;
    while (start + 1 < unsigned(s.len) - 1 && s[start + 1] == ' ') s.erase(start + 1);
    s.erase(start);
  }

  int32_t value;
  int16_t result = static_cast<int16_t>(convertNumber(s.s + start, s.len - start, value));
  errorLevel = static_cast<uint16_t>(value);
  // Drop the character that stopped the conversion and read again; a
  // failure past the end leaves nothing to drop, and the value stays 0.
  while (result > 0 && start + unsigned(result) <= s.len) {
    s.erase(start + unsigned(result) - 1);
    result = static_cast<int16_t>(convertNumber(s.s + start, s.len - start, value));
    errorLevel = static_cast<uint16_t>(value);
  }
}

}  // namespace kestrix
