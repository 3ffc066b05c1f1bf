// The errorlevel test mode: the number conversion, the repair of the
// number's text, and whole runs with EDEBUG.
#include "driver/errtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrix {

namespace {

TEST(ConvertNumber, ValueOrFailurePosition) {
  struct Case {
    const char* text;
    int32_t value;
    uint16_t code;
  };
  const Case cases[] = {
      {"5", 5, 0},
      {"   42", 42, 0},
      {"+7", 7, 0},
      {"-1", -1, 0},
      {"007", 7, 0},
      {"$1F", 31, 0},
      {"$1f", 31, 0},
      {"-$1F", -31, 0},
      {" +$a", 10, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483647", -2147483647, 0},
      {"$7FFFFFFF", 2147483647, 0},
      {"$FFFFFFFF", -1, 0},
      {"$80000000", INT32_MIN, 0},
      {"$0000000012", 18, 0},  // leading zeros need no bits
      // Failures: the position of the first character that cannot be used.
      {"5X", 0, 2},
      {"X5", 0, 1},
      {"5 ", 0, 2},
      {" X", 0, 2},
      {"+-5", 0, 2},
      {"- 5", 0, 2},
      {"$G", 0, 2},
      {"1$", 0, 2},
      {"1A", 0, 2},
      {"5.0", 0, 2},
      {"2147483648", 0, 10},
      {"-2147483648", 0, 11},  // the magnitude is held to 2147483647
      {"99999999999", 0, 10},
      {"$100000000", 0, 10},  // a 33rd bit
      // Text that ends before a digit: the position just past it.
      {"", 0, 1},
      {"   ", 0, 4},
      {"-", 0, 2},
      {"+", 0, 2},
      {"$", 0, 2},
      {" -$", 0, 4},
  };
  for (const Case& c : cases) {
    int32_t v = 12345;
    const std::string t = c.text;
    const uint16_t code = convertNumber(t.data(), unsigned(t.size()), v);
    EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(GetErrlevelParams, RepairsTheNumberAfterTheSlash) {
  struct Case {
    const char* in;
    uint16_t errorlevel;
    const char* out;  // COMMANDSTRG afterwards
  };
  const Case cases[] = {
      {"/5", 5, "5"},
      {"5", 5, "5"},
      {"/300", 300, "300"},
      {"/-1", 65535, "-1"},
      {"/$1F", 31, "$1F"},
      {"/70000", 4464, "70000"},
      {"/5X", 5, "5"},
      {"/X5", 5, "5"},
      {"/5X5", 55, "55"},
      {"/-5X", 65531, "-5"},
      {"/+$X1Y", 1, "+$1"},
      {"VID/7", 7, "VID7"},  // the name before the slash takes no part
      {"A/B/5", 5, "A5"},    // only the first slash is the slash
      {"5/", 0, "5"},        // nothing after the slash
      {"/  5", 5, "5"},      // blanks after the slash go
      {"/ ", 0, " "},        // ... but never the last character
      {"/5 5", 55, "55"},
      // The digit that takes the value past 32 bits is dropped, later ones too
      // unless they fit.
      {"/2147483648", 52428, "214748364"},
      {"/21474836487", 65535, "2147483647"},
      {"/12345678901234", 722, "1234567890"},
      {"/-2147483648", 13108, "-214748364"},
      {"/$123456789", 0x5678, "$12345678"},
      // Nothing usable left: the loop ends with 0.
      {"", 0, ""},
      {"/", 0, ""},
      {"/X", 0, ""},
      {"/-", 0, "-"},
      {"/$", 0, "$"},
      {"/X-Y$Z", 0, "-$"},
  };
  for (const Case& c : cases) {
    ST80 s(c.in);
    uint16_t e = 999;
    GETERRLEVELPARAMS(s, e);
    EXPECT_EQ(e, c.errorlevel) << '"' << c.in << '"';
    EXPECT_EQ(std::string(s.s, s.len), c.out) << '"' << c.in << '"';
  }
}

TEST(GetErrlevelParams, FullStringOfJunkEnds) {
  ST80 s;
  s.append('/');
  while (s.len < 80) s.append('X');
  uint16_t e = 1;
  GETERRLEVELPARAMS(s, e);
  EXPECT_EQ(e, 0);
  EXPECT_TRUE(s.empty());
}

}  // namespace

}  // namespace kestrix
