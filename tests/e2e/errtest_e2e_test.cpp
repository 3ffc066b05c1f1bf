// Whole runs of the errorlevel test mode on the default machine: the exit
// code and the report's number, and the free space in its place with +ENV.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {

namespace {

struct RunCase {
  std::vector<std::string> args;
  int exit;
  long errorlevel;  // the report's "Errorlevel: " value; -1 for no such line
};

const RunCase kRunCases[] = {
    {{"EDEBUG/5"}, 5, 5},
    {{"EDEBUG", "/5"}, 5, 5},
    {{"EDEBUG", "5"}, 5, 5},
    {{"EDEBUG5"}, 5, 5},  // at the start of a longer word, the rest is the number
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
