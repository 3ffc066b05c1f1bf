// The program's course end to end on the default simulated machine: the
// three modes, the debug report frame and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {

namespace {

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}
bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

const char kTitle[] = "KESTRIX Ver. 1.91";

// The default machine with an ENV variable left by an earlier run.
nlohmann::json machineWithEnv() {
  nlohmann::json d = defaultMachine();
  d["environment"]["strings"] = {"COMSPEC=C:\\COMMAND.COM", "ENV=1"};
  return d;
}

TEST(Driver, NoArgumentsShowsThePagedHelp) {
  // A key waiting before the first line pauses the pager; the second Esc quits.
  SimRun r = runOn(defaultMachine(), {}, parseKeys("{ESC}{ESC}"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(contains(r.conLog, "Esc:quit"));
}

TEST(Driver, NpInAnyCaseIsTheUnpagedHelp) {
  // Help mode writes nothing into the environment, does not refresh ENV and
  // writes no debug report.
  for (const char* np : {"NP", "np", "Np"}) {
    SimRun r = runOn(machineWithEnv(), {np, "+E", "VIDEO", "DEBUG"});
    EXPECT_EQ(r.exitCode, 0) << np;
    EXPECT_TRUE(contains(r.out, kTitle)) << np;
    EXPECT_TRUE(endsWith(r.out, "\f")) << np;
    EXPECT_FALSE(contains(r.out, "DOS ENVIRONMENT REPORT")) << np;
    EXPECT_EQ(r.conLog, "") << np;
    EXPECT_EQ(r.env, (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "ENV=1"})) << np;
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

  // With standard output failing at its first byte, the message is on the
  // console before the run-time error that the first help line causes.
  SimMachine m;
  buildMachine(m, defaultMachine());
  m.writeLimit = 0;
  r = runProgram(m, std::vector<std::string>{"NP", "+E", "+SYS", "+VER"});
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_EQ(r.conLog.rfind("\r\nWhen using +E, no other options are allowed with +VER.\r\n\r\n"
                           "\r\nRuntime error 101",
                           0),
            0u);
}

TEST(Driver, VariableModeWithNothingToReportWritesNothing) {
  SimMachine m;
  buildMachine(m, defaultMachine());
  const std::vector<std::string> before = masterEnvironment(m);
  SimRun r = runProgram(m, std::vector<std::string>{"-RC"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.conLog, "");
  EXPECT_EQ(r.env, before);
}

TEST(Driver, LongVariableNameIsCutTo20) {
  SimRun r = runOn(defaultMachine(), {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
  EXPECT_EQ(r.exitCode, 0);
  const std::vector<std::string> added(r.env.end() - 3, r.env.end());
  EXPECT_EQ(added, (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST=VGACOLOR", "ROW=25", "COL=80"}));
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
  // Tails of the full 127 bytes: every byte value, control characters and
  // codes above 127 included, and options glued together by such bytes.
  std::vector<std::string> tails;
  for (int start = 0; start < 256; start += 127) {
    std::string tail;
    for (int i = 0; i < 127; ++i) tail += static_cast<char>((start + i * 7) & 0xFF);
    tails.push_back(tail);
  }
  const char* glue[] = {"\x01", "\x1F", "\xFF", "\x80", "\t", "=", "/"};
  const char* tokens[] = {"EDEBUG/", "+E", "DEBUG", "+SYS", "+ENV", "+DRVA", "+P", "NP", "\xE0"};
  for (unsigned g = 0; g < std::size(glue); ++g) {
    std::string tail;
    for (unsigned i = 0; tail.size() < 127; ++i)
      tail += tokens[(i + g) % std::size(tokens)] + std::string(glue[(i + g) % std::size(glue)]);
    tails.push_back(tail.substr(0, 127));
  }
  tails.push_back(std::string(127, ' '));
  tails.push_back(" EDEBUG/" + std::string(119, '9'));
  for (const std::string& tail : tails) {
    SimMachine m;
    buildMachine(m, defaultMachine());
    m.keys = parseKeys("{ESC}{ESC}");
    SimRun r = runProgram(m, tail);
    EXPECT_GE(r.exitCode, 0);
  }
}

}  // namespace

}  // namespace kestrix
