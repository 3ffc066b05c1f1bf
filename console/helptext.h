// The text of the built-in help: every line ends with '\n'. The pager
// (givemsg9.cpp) writes it line by line.
#pragma once

#include <stdint.h>

namespace kestrix {

extern const char kHelpText[];
extern const uint16_t kHelpTextSize;  // characters in kHelpText, without the final zero

}  // namespace kestrix
