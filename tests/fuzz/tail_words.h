// Command tails for the fuzz targets: raw bytes, or words the option
// parser knows and some it does not, so that a fuzzer reaches the option
// rules and not only stray bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace kestrix {

inline const char* const kWords[] = {
    "EDEBUG", "DEBUG",    "-V",    "+V",    "+E",    "-E",    "+S",    "-S",       "+SYS",
    "-SYS",   "+P",       "-P",    "+CPU",  "-CPU",  "+RC",   "-RC",   "+VER",     "-VER",
    "+SV",    "-SV",      "+KBD",  "-KBD",  "+TENV", "-TENV", "+ENV",  "-ENV",     "+DRVA",
    "-DRVA",  "+DRVB",    "-DRVB", "+DRVC", "-DRVC", "+DRVD", "-DRVD", "edebug/5", "np",
    "VIDEO",  "+sys+cpu", "/",     "$1F",   "X"};

// Raw bytes when the first byte is odd; otherwise every byte picks a word
// (high bit: glued to the previous one without a blank).
inline std::string tailFrom(const uint8_t* data, size_t size) {
  if (size > 0 && (data[0] & 1)) return std::string(reinterpret_cast<const char*>(data), size);
  std::string t;
  for (size_t i = 1; i < size && t.size() < 127; ++i) {
    if (!(data[i] & 0x80)) t += ' ';
    t += kWords[(data[i] & 0x7F) % (sizeof kWords / sizeof kWords[0])];
  }
  return t.substr(0, 127);
}

}  // namespace kestrix
