// The errorlevel test mode's number repair on any text: it always ends, and
// leaves exactly the characters that a one-pass reading keeps, with their
// value as the errorlevel. The oracle reads the text once, from the left,
// dropping each character that cannot extend what it has kept so far.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "driver/errtest.h"

namespace kestrix {

namespace {

struct Reading {
  std::string kept;
  bool complete = false;      // at least one digit
  int64_t value = 0;          // signed, valid when complete
  unsigned firstDropped = 0;  // 1-based position of the first dropped character, 0 for none
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Reading readOnce(const std::string& t) {
  enum class State { kBlanks, kSign, kDollar, kDec, kHex } state = State::kBlanks;
  Reading r;
  bool negative = false;
  int64_t mag = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    const bool digit = c >= '0' && c <= '9';
    bool keep = false;
    switch (state) {
      case State::kBlanks:
        if (c == ' ') {
          keep = true;
          break;
        }
        if (c == '+' || c == '-') {
          negative = c == '-';
          state = State::kSign;
          keep = true;
          break;
        }
        [[fallthrough]];
      case State::kSign:
        if (c == '$') {
          state = State::kDollar;
          keep = true;
        } else if (digit) {
          state = State::kDec;
          mag = c - '0';
          keep = true;
        }
        break;
      case State::kDollar:
        if (hexValue(c) >= 0) {
          state = State::kHex;
          mag = hexValue(c);
          keep = true;
        }
        break;
      case State::kDec:
        if (digit && mag * 10 + (c - '0') <= INT32_MAX) {
          mag = mag * 10 + (c - '0');
          keep = true;
        }
        break;
      case State::kHex:
        if (hexValue(c) >= 0 && mag * 16 + hexValue(c) <= int64_t(UINT32_MAX)) {
          mag = mag * 16 + hexValue(c);
          keep = true;
        }
        break;
    }
    if (keep)
      r.kept += c;
    else if (r.firstDropped == 0)
      r.firstDropped = unsigned(i + 1);
  }
  r.complete = state == State::kDec || state == State::kHex;
  if (r.complete) {
    int64_t v = mag;
    if (state == State::kHex && v > INT32_MAX) v -= int64_t(1) << 32;  // two's complement
    r.value = negative ? -v : v;
  }
  return r;
}

void check(bool ok) {
  if (!ok) std::abort();
}

// Bytes F8h to FFh stand for numbers at the 32-bit limits and the signs
// around them, which plain mutation seldom builds; every other byte stands
// for itself. The text is cut to 80 characters, as the command string is.
std::string expand(const uint8_t* data, size_t size) {
  static const char* const kTokens[8] = {"2147483647", "214748364", "4294967295", "$FFFFFFF",
                                         "$7FFFFFF",   "00000000",  "-",          "/ "};
  std::string t;
  for (size_t i = 0; i < size && t.size() < 80; ++i) {
    if (data[i] >= 0xF8)
      t += kTokens[data[i] - 0xF8];
    else
      t += char(data[i]);
  }
  return t.substr(0, 80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = expand(data, size);

  // The conversion alone: its value, or where the one-pass reading first
  // drops a character, or one past the end when no digit came.
  {
    const Reading r = readOnce(text);
    int32_t v = 1;
    const uint16_t code = convertNumber(text.data(), unsigned(text.size()), v);
    if (r.firstDropped != 0) {
      check(code == r.firstDropped && v == 0);
    } else if (!r.complete) {
      check(code == text.size() + 1 && v == 0);
    } else {
      check(code == 0 && int64_t(v) == int64_t(int32_t(uint32_t(r.value))));
    }
  }

  // The whole test mode: the slash, the blanks after it (never the last
  // character), then the repair of the number's text.
  std::string s = text;
  size_t start = 0;
  const size_t slash = s.find('/');
  if (slash != std::string::npos) {
    while (slash + 1 < s.size() - 1 && s[slash + 1] == ' ') s.erase(slash + 1, 1);
    s.erase(slash, 1);
    start = slash;
  }
  const Reading r = readOnce(s.substr(start));
  const std::string expected = s.substr(0, start) + r.kept;
  const uint16_t errorlevel = r.complete ? uint16_t(uint64_t(r.value) & 0xFFFF) : 0;

  ST80 cmd;
  cmd.assign(text.data(), unsigned(text.size()));
  uint16_t e = 0xBEEF;
  GETERRLEVELPARAMS(cmd, e);
  check(e == errorlevel);
  check(std::string(cmd.s, cmd.len) == expected);
  return 0;
}

}  // namespace kestrix
