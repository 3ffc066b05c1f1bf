// The program's arguments: the words of the command tail (PSP offset 80h),
// split at every character whose code is 32 or less. There is no quoting.
#pragma once

#include "common/pstring.h"
#include "platform/platform.h"

namespace kestrix {

class Args {
 public:
  // Reads the command tail of the program's PSP. A length byte above 127
  // is taken as 127, the most a PSP holds.
  static Args fromPsp(Platform& pc);
  // The same from a given tail text (for tests).
  static Args fromTail(const char* p, unsigned n);

  unsigned count() const;
  // Whether the tail holds no word: a scan that stops at the first one.
  bool empty() const;
  // Whether the first word is `upper` (upper case) in any case.
  bool firstWordIs(const char* upper) const;
  const ST127& tail() const { return tail_; }
  // Whether `c` parts two words: a blank or a control character.
  static bool isSeparator(char c) { return static_cast<uint8_t>(c) <= 32; }
  // The n-th word, counted from 1; empty when there is none.
  ST127 word(unsigned n) const;

 private:
  ST127 tail_;
};

}  // namespace kestrix
