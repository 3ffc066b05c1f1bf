// The built-in help text and its reader. The text as written is
// console/helptext.txt; tools/helppack.cpp packs it at build time into
// <build>/generated/helptext_packed.cpp (LZ77 over a window of kHelpWindow
// characters, two canonical Huffman codes), and HelpReader unpacks it line
// by line.
#pragma once

#include <stdint.h>

namespace kestrix {

constexpr unsigned kHelpLineMax = 79;  // characters in a line, without its end
constexpr unsigned kHelpWindow = 4096;

// The generated part.
extern const uint16_t kHelpTextSize;   // characters in the text, every line ended by '\n'
extern const uint16_t kHelpDistCodes;  // where in kHelpPacked the distance code starts
extern const uint16_t kHelpBitsAt;     // where the coded text starts
extern const uint8_t kHelpPacked[];    // literal/length code, distance code, coded text

// Unpacks the help text. Each code is 15 counts (codes of 1 to 15 bits)
// followed by its symbols in code order.
class HelpReader {
 public:
  // The next line, without its end, into `line` (room for kHelpLineMax
  // characters): its length, or -1 after the last line.
  int next(char* line);

 private:
  unsigned bit();             // the next bit
  unsigned bits(unsigned n);  // the next n bits, most significant first
  unsigned decode(const uint8_t* code);
  char get();

  uint16_t produced_ = 0;        // characters unpacked so far
  uint16_t byte_ = kHelpBitsAt;  // the byte of kHelpPacked that holds the next bit
  uint8_t mask_ = 0x80;          // that bit in it, from bit 7 down
  uint16_t left_ = 0;            // characters left to copy of the current match
  uint16_t dist_ = 0;            // its distance; 0 for a literal, stored in place beforehand
  char window_[kHelpWindow];     // the last characters, indexed by produced_
};

}  // namespace kestrix
