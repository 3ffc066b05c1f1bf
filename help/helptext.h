// The built-in help text and its reader. The text as written is
// help/helptext.txt; tools/helppack.cpp packs it at build time into
// <build>/generated/helptext_packed.cpp (LZ77 over a window of kHelpWindow
// characters, two canonical Huffman codes), and HelpReader unpacks it into
// a buffer as far as the lines asked for need.
#pragma once

#include <stdint.h>

namespace kestrix {

constexpr unsigned kHelpLineMax = 79;  // characters in a line, without its end
constexpr unsigned kHelpWindow = 8192;
constexpr unsigned kHelpTextMax = 20480;  // the most the unpacked text may hold
// The longest codes, of the literals and lengths and of the distances.
constexpr unsigned kHelpLitBits = 8;
constexpr unsigned kHelpDistBits = 8;

// The generated part.
extern const uint16_t kHelpTextSize;   // characters in the text, every line ended by CR LF
extern const uint8_t kHelpLitCode[];   // the literal/length code
extern const uint8_t kHelpDistCode[];  // the distance code
extern const uint8_t kHelpBits[];      // the coded text

// Unpacks the help text. Each code is 15 counts (codes of 1 to 15 bits)
// followed by its symbols in code order.
class HelpReader {
 public:
  // `text`: room for kHelpTextMax characters.
  explicit HelpReader(char* text);
  // The next line, without its end, at `line` (at most kHelpLineMax
  // characters): its length, or -1 after the last line. Its CR LF follows
  // it, and the next line follows that.
  int next(const char*& line);

 private:
  // A code's symbols, of up to `Bits` bits, and their lengths, looked up by
  // the next `Bits` bits of the text: one array, the lengths kSize bytes
  // behind the symbols, so that one pointer fills both.
  template <unsigned Bits>
  struct Table {
    static constexpr unsigned kSize = 1u << Bits;
    uint8_t entries[2 * kSize];
    uint8_t symbol(unsigned i) const { return entries[i]; }
    uint8_t length(unsigned i) const { return entries[kSize + i]; }
  };
  template <unsigned Bits>
  [[gnu::noinline]] static void build(Table<Bits>& t, const uint8_t* code);

  // `at`: the next bit of kHelpBits, counted in bits from bit 7 of its
  // first byte on. Kept in a local while unpacking.
  // The next 8 bits, the first most significant; out of line, called for
  // every code.
  [[gnu::noinline]] static unsigned peek(uint16_t at);
  static unsigned take(uint16_t& at, unsigned n);  // the next n bits (1 to 8), dropped
  template <unsigned Bits>
  static unsigned decode(uint16_t& at, const Table<Bits>& t);
  void unpackTo(const char* stop);

  char* to_;               // where the next unpacked character goes
  const char* line_;       // where the next line begins
  const char* const end_;  // the end of the whole text
  uint16_t at_ = 0;        // the next bit of kHelpBits
  Table<kHelpLitBits> litCodes_;
  Table<kHelpDistBits> distCodes_;
};

}  // namespace kestrix
