#include "console/helptext.h"

namespace kestrix {

namespace {

constexpr unsigned kMinMatch = 3;  // the shortest match; length symbols are 128 and up
constexpr unsigned kMaxBits = 15;

}  // namespace

// A mask that walks down the byte, so that no bit needs a shift by a
// variable count (a loop on a 16-bit processor without a barrel shifter).
unsigned HelpReader::bit() {
  const unsigned b = (kHelpPacked[byte_] & mask_) != 0;
  mask_ = static_cast<uint8_t>(mask_ >> 1);
  if (mask_ == 0) {
    mask_ = 0x80;
    ++byte_;
  }
  return b;
}

unsigned HelpReader::bits(unsigned n) {
  unsigned v = 0;
  for (; n > 0; --n) v = v << 1 | bit();
  return v;
}

// One symbol of a canonical Huffman code, read bit by bit.
unsigned HelpReader::decode(const uint8_t* code) {
  const uint8_t* symbols = code + kMaxBits;
  unsigned value = 0, first = 0;
  for (unsigned len = 0; len < kMaxBits; ++len) {
    value |= bit();
    const unsigned count = code[len];
    if (value - first < count) return symbols[value - first];
    symbols += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return '\n';  // not reached with the generated tables
}

char HelpReader::get() {
  if (left_ == 0) {
    const unsigned s = decode(kHelpPacked);
    left_ = 1;
    dist_ = 0;
    if (s < 128) {
      window_[produced_ % kHelpWindow] = static_cast<char>(s);
    } else {
      left_ = static_cast<uint16_t>(s - 128 + kMinMatch);
      const unsigned k = decode(kHelpPacked + kHelpDistCodes);
      dist_ = static_cast<uint16_t>((1u << k) + bits(k));
    }
  }
  --left_;
  const char c = window_[(produced_ - dist_) % kHelpWindow];
  window_[produced_++ % kHelpWindow] = c;
  return c;
}

int HelpReader::next(char* line) {
  if (produced_ >= kHelpTextSize) return -1;
  int n = 0;
  for (char c; (c = get()) != '\n';)
    if (n < static_cast<int>(kHelpLineMax)) line[n++] = c;
  return n;
}

}  // namespace kestrix
