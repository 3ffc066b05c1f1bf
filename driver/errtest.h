// The errorlevel test mode: the errorlevel given after a slash on the
// command line, with stray characters dropped.
#pragma once

#include <stdint.h>

#include "common/pstring.h"

namespace kestrix {

// Reads the whole of text[0..n) as a signed 32-bit integer: leading blanks,
// an optional "+" or "-", then decimal digits or "$" and hexadecimal digits.
// A decimal digit that takes the magnitude past 2147483647, or a hexadecimal
// digit that needs a 33rd bit, cannot be used. Returns 0 and the value on
// success; otherwise `value` is 0 and the result is the position (from 1) of
// the first character that cannot be used, or n + 1 when the text ends
// before a digit.
uint16_t convertNumber(const char* text, unsigned n, int32_t& value);

// Takes the number that follows the first "/" in `commandStrg` (the whole
// string when there is none): the slash goes, and so does every character
// of the number's text that keeps it from being read, one at a time from
// the left; `errorLevel` gets the low 16 bits of what remains, or 0 when no
// number is left.
void GETERRLEVELPARAMS(ST80& commandStrg, uint16_t& errorLevel);

}  // namespace kestrix
