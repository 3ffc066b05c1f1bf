#include "help/helptext.h"

#include <stddef.h>

namespace kestrix {

namespace {

constexpr unsigned kMinMatch = 3;  // the shortest match; length symbols are 128 and up
constexpr unsigned kMaxBits = 15;  // the counts of a code

}  // namespace

// Powers of two: a multiplication by one of them shifts by a variable count without a loop of
// single-bit shifts, which is all a 16-bit processor without a barrel shifter has.
constexpr uint16_t kPow2[16] = {1,   2,   4,    8,    16,   32,   64,    128,
                                256, 512, 1024, 2048, 4096, 8192, 16384, 32768};

HelpReader::HelpReader(char* text) : to_(text), line_(text), end_(text + kHelpTextSize) {
  build(litCodes_, kHelpLitCode);
  build(distCodes_, kHelpDistCode);
}

// The codes in code order fill the table from its start, each code of `len`
// bits the 2^(Bits - len) entries that begin with it. Entries that begin
// with no code stay unset: the coded text never looks them up.
template <unsigned Bits>
void HelpReader::build(Table<Bits>& t, const uint8_t* code) {
  uint8_t* entry = t.entries;
  const uint8_t* count = code;
  const uint8_t* symbol = code + kMaxBits;
  unsigned len = 1;
  for (unsigned span = 1u << (Bits - 1); span > 0; span >>= 1, ++len) {
    for (unsigned k = *count++; k > 0; --k) {
      __builtin_memset(entry, *symbol++, span);
      __builtin_memset(entry + Table<Bits>::kSize, static_cast<int>(len), span);
      entry += span;
    }
  }
}

// From the two bytes from the one that holds the next bit on, the first the
// more significant: the coded text ends in two spare bytes for this
// look-ahead. The 8086 loads a word from any address: one load, swapped.
unsigned HelpReader::peek(uint16_t at) {
  const uint8_t* p = kHelpBits + (at >> 3);
#ifdef KESTRIX_DOS
  const uint16_t w = __builtin_bswap16(*reinterpret_cast<const uint16_t*>(p));
#else
  const uint16_t w = static_cast<uint16_t>(p[0] << 8 | p[1]);
#endif
  return static_cast<uint16_t>(w * kPow2[at & 7]) >> 8;
}

inline unsigned HelpReader::take(uint16_t& at, unsigned n) {
  const unsigned v = peek(at) * kPow2[n] >> 8;
  at = static_cast<uint16_t>(at + n);
  return v;
}

// One symbol, looked up by the next 8 bits.
template <unsigned Bits>
inline unsigned HelpReader::decode(uint16_t& at, const Table<Bits>& t) {
  static_assert(Bits == 8, "codes of up to 8 bits");
  const unsigned i = peek(at);
  at = static_cast<uint16_t>(at + t.length(i));
  return t.symbol(i);
}

// Unpacks symbols until the text reaches at least `stop`. The cursor and
// the end of the text stay in locals: a store into the text could otherwise
// be taken to change them.
void HelpReader::unpackTo(const char* stop) {
  uint16_t at = at_;
  char* to = to_;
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
  to_ = to;
}

int HelpReader::next(const char*& line) {
  const char* const start = line_;
  if (start >= end_) return -1;
  // A line and its end take at most kHelpLineMax + 2 characters.
  const char* const want = start + kHelpLineMax + 2;
  unpackTo(want < end_ ? want : end_);
  const char* lf =
      static_cast<const char*>(__builtin_memchr(start, '\n', static_cast<size_t>(to_ - start)));
  line_ = lf + 1;
  line = start;
  return static_cast<int>(lf - 1 - start);
}

}  // namespace kestrix
