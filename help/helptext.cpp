#include "help/helptext.h"

#include <stddef.h>

namespace kestrix {

namespace {

constexpr unsigned kMinMatch = 3;  // the shortest match; length symbols are 128 and up
constexpr unsigned kMaxBits = 15;  // the counts of a code in kHelpPacked

}  // namespace

// Powers of two: a multiplication or division by one of them shifts by a
// variable count without a loop of single-bit shifts, which is all a 16-bit
// processor without a barrel shifter has.
constexpr uint16_t kPow2[16] = {1,   2,   4,    8,    16,   32,   64,    128,
                                256, 512, 1024, 2048, 4096, 8192, 16384, 32768};

HelpReader::HelpReader(char* text) : text_(text) {
  build(litCodes_, kHelpLitCode);
  build(distCodes_, kHelpDistCode);
}

// Every code of up to `Bits` bits fills the entries that begin with it.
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

// Two bytes from the one that holds the next bit: the coded text ends in
// two spare bytes for this look-ahead.
inline uint16_t HelpReader::peek(uint16_t at) {
  const uint8_t* p = kHelpBits + (at >> 3);
  return static_cast<uint16_t>((p[0] << 8 | p[1]) * kPow2[at & 7]);
}

inline unsigned HelpReader::take(uint16_t& at, unsigned n) {
  const unsigned v = peek(at) / kPow2[16 - n];
  at = static_cast<uint16_t>(at + n);
  return v;
}

// One symbol, looked up by the next `Bits` bits.
template <unsigned Bits>
inline unsigned HelpReader::decode(uint16_t& at, const Table<Bits>& t) {
  const unsigned i = peek(at) >> (16 - Bits);
  at = static_cast<uint16_t>(at + t.length[i]);
  return t.symbol[i];
}

// Unpacks symbols until at least `end` characters stand in the text. The
// cursor and the end of the text stay in locals: a store into the text
// could otherwise be taken to change them.
void HelpReader::unpackTo(uint16_t end) {
  uint16_t at = at_;
  char* to = text_ + produced_;
  char* const stop = text_ + end;
  while (to < stop) {
    const unsigned s = decode(at, litCodes_);
    if (s < 128) {
      *to++ = static_cast<char>(s);
      continue;
    }
    unsigned n = s - 128 + kMinMatch;
    const unsigned k = decode(at, distCodes_);
    // k raw bits follow, at most 8 at a time: those above the last 8 first.
    unsigned raw = 0;
    for (unsigned m = k; m > 0;) {
      const unsigned bits = m > 8 ? m - 8 : m;
      raw = raw << 8 | take(at, bits);
      m -= bits;
    }
    const unsigned dist = kPow2[k] + raw;
    const char* from = to - dist;
    if (dist >= n) {
      __builtin_memcpy(to, from, n);
      to += n;
    } else {
      for (; n > 0; --n) *to++ = *from++;  // the match repeats itself
    }
  }
  at_ = at;
  produced_ = static_cast<uint16_t>(to - text_);
}

int HelpReader::next(const char*& line) {
  if (line_ >= kHelpTextSize) return -1;
  // A line and its end take at most kHelpLineMax + 2 characters.
  const uint16_t want = static_cast<uint16_t>(line_ + kHelpLineMax + 2);
  unpackTo(want < kHelpTextSize ? want : kHelpTextSize);
  line = text_ + line_;
  const void* lf = __builtin_memchr(line, '\n', static_cast<size_t>(produced_ - line_));
  const char* end = lf != nullptr ? static_cast<const char*>(lf) + 1 : text_ + produced_;
  line_ = static_cast<uint16_t>(end - text_);
  const uint16_t n = static_cast<uint16_t>(end - line);
  return n >= 2 ? n - 2 : 0;
}

}  // namespace kestrix
