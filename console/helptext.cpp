#include "console/helptext.h"

namespace {

constexpr unsigned kMinMatch = 3;  // the shortest match; length symbols are 128 and up
constexpr unsigned kMaxBits = 15;

}  // namespace

unsigned HelpReader::bit() {
  const unsigned b = (kHelpPacked[byte_] & mask_) != 0;
  mask_ >>= 1;
  if (mask_ == 0) {
    mask_ = 0x80;
    ++byte_;
  }
  return b;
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

char HelpReader::put(char c) {
  window_[produced_++ % kHelpWindow] = c;
  return c;
}

char HelpReader::get() {
  if (left_ == 0) {
    const unsigned s = decode(kHelpPacked);
    if (s < 128) return put(static_cast<char>(s));
    left_ = static_cast<uint16_t>(s - 128 + kMinMatch);
    unsigned k = decode(kHelpPacked + kHelpDistCodes);
    unsigned d = 1;
    while (k-- > 0) d = d << 1 | bit();
    dist_ = static_cast<uint16_t>(d);
  }
  --left_;
  return put(window_[(produced_ - dist_) % kHelpWindow]);
}

int HelpReader::next(char* line) {
  if (produced_ >= kHelpTextSize) return -1;
  int n = 0;
  for (char c; (c = get()) != '\n';)
    if (n < static_cast<int>(kHelpLineMax)) line[n++] = c;
  return n;
}
