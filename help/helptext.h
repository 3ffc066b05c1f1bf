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
extern const uint16_t kHelpDistCodes;  // where in kHelpPacked the distance code starts
extern const uint16_t kHelpBitsAt;     // where the coded text starts
extern const uint8_t kHelpPacked[];    // literal/length code, distance code, coded text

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
  // the next `Bits` bits of the text.
  template <unsigned Bits>
  struct Table {
    uint8_t symbol[1u << Bits];
    uint8_t length[1u << Bits];
  };
  template <unsigned Bits>
  static void build(Table<Bits>& t, const uint8_t* code);

  // Where the next bit of the packed text stands: a byte, and a bit in it
  // from 0 (bit 7) to 7 (bit 0). Kept in locals while unpacking.
  struct Cursor {
    const uint8_t* byte;
    uint16_t bit;  // a word: byte variables cost more on this target
  };
  static uint16_t peek(Cursor c);  // the next 16 bits, the first most significant
  static void drop(Cursor& c, unsigned n);
  static unsigned take(Cursor& c, unsigned n);  // the next n bits (at most 8), dropped
  template <unsigned Bits>
  static unsigned decode(Cursor& c, const Table<Bits>& t);
  void unpackTo(uint16_t end);

  char* text_;
  uint16_t produced_ = 0;  // characters unpacked so far
  uint16_t line_ = 0;      // where the next line begins
  Cursor at_;              // the next bit of kHelpPacked
  Table<kHelpLitBits> litCodes_;
  Table<kHelpDistBits> distCodes_;
};

}  // namespace kestrix
