// The errorlevel test mode: the number conversion, the repair of the
// number's text, and whole runs with EDEBUG.
#include "driver/errtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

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
    const uint16_t code = CONVERTNUMBER(t.data(), unsigned(t.size()), v);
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

// Whole runs of the test mode on the default machine.
struct RunCase {
  std::vector<std::string> args;
  int exit;
  long errorlevel;  // the report's "Errorlevel: " value; -1 for no such line
};

const RunCase kRunCases[] = {
    {{"EDEBUG/5"}, 5, 5},
    {{"EDEBUG", "/5"}, 5, 5},
    {{"EDEBUG", "5"}, 5, 5},
    {{"edebug/300"}, 44, 300},
    {{"EDEBUG/-1"}, 255, 65535},
    {{"EDEBUG/$1F"}, 31, 31},
    {{"EDEBUG/70000"}, 112, 4464},
    {{"EDEBUG/5X"}, 5, 5},
    {{"EDEBUG/X5"}, 5, 5},
    {{"EDEBUG/5X5"}, 55, 55},
    {{"VID", "EDEBUG/7"}, 7, 7},
    {{"EDEBUG"}, 0, 0},
    {{"EDEBUG/"}, 0, 0},
    {{"EDEBUG/X"}, 0, 0},
    {{"EDEBUG/-"}, 0, 0},
    {{"EDEBUG/$"}, 0, 0},
    {{"EDEBUG/99999999999"}, 255, 51711},
    {{"EDEBUG/5", "-E"}, 0, -1},
};

TEST(ErrorlevelTestRun, ExitCodeAndReport) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    SimRun r = runOn(defaultMachine(), c.args);
    EXPECT_EQ(r.exitCode, c.exit);
    const std::string tail = "\r\nDoserror: 0\r\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    if (c.errorlevel < 0) {
      EXPECT_EQ(r.out.find("Errorlevel: "), std::string::npos);
    } else {
      const std::string line = "\r\nErrorlevel: " + std::to_string(c.errorlevel) + "\r\n" + tail;
      EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }
  }
}

// With +ENV the free environment space replaces the number, and the parser
// names +ENV in its conflict message (the leftover /5 counts as a name).
TEST(ErrorlevelTestRun, FreeEnvironmentSpaceReplacesTheNumber) {
  SimMachine m;
  buildMachine(m, defaultMachine());
  SimRun r = runProgram(m, std::vector<std::string>{"EDEBUG/5", "+ENV"});
  unsigned used = 1;  // the final zero byte
  for (const std::string& s : r.env) used += unsigned(s.size()) + 1;
  const unsigned free = m.shellEnvParas * 16u - used;
  EXPECT_EQ(r.exitCode, int(free % 256));
  EXPECT_NE(r.out.find("\r\nErrorlevel: " + std::to_string(free) + "\r\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.screen.find("When using +E, no other options are allowed with +ENV."),
            std::string::npos)
      << r.screen;
}

}  // namespace

}  // namespace kestrix
