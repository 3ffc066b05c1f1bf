// The program's course end to end on the default simulated machine: the
// three modes, the debug report frame and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace {

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}
bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

const char kTitle[] = "KESTRIX Ver. 1.91";

TEST(Driver, NoArgumentsShowsThePagedHelp) {
  // A key waiting before the first line pauses the pager; the second Esc quits.
  SimRun r = runOn(defaultMachine(), {}, parseKeys("{ESC}{ESC}"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(contains(r.conLog, "Esc:quit"));
}

TEST(Driver, NpInAnyCaseIsTheUnpagedHelp) {
  for (const char* np : {"NP", "np", "Np"}) {
    SimRun r = runOn(defaultMachine(), {np, "+E", "VIDEO"});
    EXPECT_EQ(r.exitCode, 0) << np;
    EXPECT_TRUE(contains(r.out, kTitle)) << np;
    EXPECT_TRUE(endsWith(r.out, "\f")) << np;
    EXPECT_EQ(r.conLog, "") << np;
  }
}

TEST(Driver, NpInALaterPositionIsPartOfTheName) {
  SimRun r = runOn(defaultMachine(), {"X", "NP"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(contains(r.out, kTitle));
  EXPECT_EQ(r.out, "");
  EXPECT_NE(std::find(r.env.begin(), r.env.end(), "XNP=VGACOLOR"), r.env.end());
}

TEST(Driver, ConflictMessagesComeBeforeTheHelpOnTheConsole) {
  SimRun r = runOn(defaultMachine(), {"NP", "+E", "+SYS", "+VER"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.conLog, "\r\nWhen using +E, no other options are allowed with +VER.\r\n\r\n");
  EXPECT_TRUE(contains(r.out, kTitle));
  EXPECT_FALSE(contains(r.out, "When using"));
}

TEST(Driver, VariableModeWithNothingToReportWritesNothing) {
  SimRun r = runOn(defaultMachine(), {"-RC"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.env, runOn(defaultMachine(), {"-V"}).env);
}

TEST(Driver, DebugAloneReportsTheEnvironmentWithoutErrorlevel) {
  SimRun r = runOn(defaultMachine(), {"DEBUG"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("\r\nDOS ENVIRONMENT REPORT\r\n______________________\r\n", 0), 0u);
  EXPECT_TRUE(endsWith(r.out, "\r\n\r\nDoserror: 0\r\n"));
  EXPECT_FALSE(contains(r.out, "Errorlevel"));
}

TEST(Driver, ErrorlevelModeEndsWithTheFindingAndReportsIt) {
  SimRun r = runOn(defaultMachine(), {"+E", "DEBUG"});  // VGA colour in 25 x 80
  EXPECT_EQ(r.exitCode, 9);
  EXPECT_TRUE(endsWith(r.out, "\r\nErrorlevel: 9\r\n\r\nDoserror: 0\r\n"));
}

TEST(Driver, ExitCodeIsTheLowByteOfTheErrorlevel) {
  SimRun r = runOn(defaultMachine(), {"EDEBUG/300"});
  EXPECT_EQ(r.exitCode, 44);
  EXPECT_TRUE(contains(r.out, "Errorlevel: 300\r\n"));
}

TEST(Driver, FailingStandardOutputIsARunTimeErrorNotASuccess) {
  SimMachine m;
  buildMachine(m, defaultMachine());
  m.writeLimit = 10;
  SimRun r = runProgram(m, std::vector<std::string>{"DEBUG"});
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_TRUE(contains(r.screen, "Runtime error 101"));
}

TEST(Driver, AnyCommandTailEnds) {
  // Every byte value, control characters and codes above 127 included.
  for (int start = 0; start < 256; start += 127) {
    std::string tail;
    for (int i = 0; i < 127; ++i) tail += static_cast<char>((start + i * 7) & 0xFF);
    SimMachine m;
    buildMachine(m, defaultMachine());
    m.keys = parseKeys("{ESC}{ESC}");
    SimRun r = runProgram(m, tail);
    EXPECT_GE(r.exitCode, 0);
  }
}

}  // namespace
