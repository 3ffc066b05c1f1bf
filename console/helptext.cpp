#include "console/helptext.h"

#include <stddef.h>

namespace kestrix {

namespace {

constexpr unsigned kMinMatch = 3;  // the shortest match; length symbols are 128 and up
constexpr unsigned kMaxBits = 15;

}  // namespace

// Powers of two: a multiplication or division by one of them shifts by a
// variable count without a loop of single-bit shifts, which is all a 16-bit
// processor without a barrel shifter has.
constexpr uint16_t kPow2[16] = {1,   2,    4,    8,    16,   32,    64,    128,
                                256, 512, 1024, 2048, 4096, 8192, 16384, 32768};

HelpReader::HelpReader(char* text) : text_(text), byte_(kHelpBitsAt) {
  build(litCodes_, kHelpPacked);
  build(distCodes_, kHelpPacked + kHelpDistCodes);
}

// Every code of up to kBits bits fills the entries that begin with it.
template <unsigned Bits>
void HelpReader::build(Table<Bits>& t, const uint8_t* code) {
  __builtin_memset(t.length, 0, sizeof t.length);
  const uint8_t* symbol = code + kMaxBits;
  unsigned value = 0;
  for (unsigned len = 1; len <= Bits; ++len) {
    const unsigned span = kPow2[Bits - len];
    for (unsigned k = code[len - 1]; k > 0; --k, ++value) {
      __builtin_memset(t.symbol + value * span, *symbol++, span);
      __builtin_memset(t.length + value * span, static_cast<int>(len), span);
    }
    value <<= 1;
  }
}

// Two bytes from the one that holds the next bit: the packed text ends in
// two spare bytes for this look-ahead.
uint16_t HelpReader::peek() const {
  const uint8_t* p = kHelpPacked + byte_;
  return static_cast<uint16_t>((p[0] << 8 | p[1]) * kPow2[bit_]);
}

void HelpReader::drop(unsigned n) {
  const unsigned at = bit_ + n;
  byte_ = static_cast<uint16_t>(byte_ + (at >> 3));
  bit_ = static_cast<uint8_t>(at & 7);
}

unsigned HelpReader::take(unsigned n) {
  if (n == 0) return 0;
  const unsigned v = peek() / kPow2[16 - n];
  drop(n);
  return v;
}

// One symbol: looked up by the next kBits bits, or for a longer code read
// bit by bit as a canonical Huffman code.
template <unsigned Bits>
unsigned HelpReader::decode(const Table<Bits>& t, const uint8_t* code) {
  const unsigned i = peek() >> (16 - Bits);
  const unsigned len = t.length[i];
  if (len == 0) return decodeLong(code);
  drop(len);
  return t.symbol[i];
}

__attribute__((noinline)) unsigned HelpReader::decodeLong(const uint8_t* code) {
  const uint8_t* symbols = code + kMaxBits;
  unsigned value = 0, first = 0;
  for (unsigned len = 0; len < kMaxBits; ++len) {
    value |= take(1);
    const unsigned count = code[len];
    if (value - first < count) return symbols[value - first];
    symbols += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return '\n';  // not reached with the generated tables
}

// Unpacks symbols until at least `end` characters stand in the text.
void HelpReader::unpackTo(uint16_t end) {
  while (produced_ < end) {
    const unsigned s = decode(litCodes_, kHelpPacked);
    if (s < 128) {
      text_[produced_++] = static_cast<char>(s);
      continue;
    }
    unsigned n = s - 128 + kMinMatch;
    const unsigned k = decode(distCodes_, kHelpPacked + kHelpDistCodes);
    unsigned dist = kPow2[k];
    if (k > 8) dist += take(k - 8) << 8;
    dist += take(k > 8 ? 8 : k);
    char* to = text_ + produced_;
    const char* from = to - dist;
    produced_ = static_cast<uint16_t>(produced_ + n);
    if (dist >= n) {
      __builtin_memcpy(to, from, n);
    } else {
      for (; n > 0; --n) *to++ = *from++;  // the match repeats itself
    }
  }
}

int HelpReader::next(const char*& line) {
  if (line_ >= kHelpTextSize) return -1;
  // A line and its end take at most kHelpLineMax + 1 characters.
  const uint16_t want = static_cast<uint16_t>(line_ + kHelpLineMax + 1);
  unpackTo(want < kHelpTextSize ? want : kHelpTextSize);
  line = text_ + line_;
  const void* nl = __builtin_memchr(line, '\n', static_cast<size_t>(produced_ - line_));
  const char* end = nl != nullptr ? static_cast<const char*>(nl) : text_ + produced_;
  const uint16_t n = static_cast<uint16_t>(end - line);
  line_ = static_cast<uint16_t>(line_ + n + 1);
  return n;
}

}  // namespace kestrix
