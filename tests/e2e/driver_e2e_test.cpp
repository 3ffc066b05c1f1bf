// The program's course end to end on the default simulated machine: the
// three modes, the debug report frame and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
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
const char kBadName[] = "Name holding \"=\" not allowed for video-type DOS variable.";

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

// 127 bytes from `first` on, each 7 more than the one before (modulo 256):
// every byte value, control characters and codes above 127 included.
std::string everySeventhByte(int first) {
  std::string tail;
  for (int i = 0; i < 127; ++i) tail += static_cast<char>((first + i * 7) & 0xFF);
  return tail;
}

// Options glued together by control characters, codes above 127 and
// punctuation, 127 bytes; `shift` turns both lists, so that each tail glues
// other pairs.
std::string gluedOptions(unsigned shift) {
  const char* glue[] = {"\x01", "\x1F", "\xFF", "\x80", "\t", "=", "/"};
  const char* tokens[] = {"EDEBUG/", "+E", "DEBUG", "+SYS", "+ENV", "+DRVA", "+P", "NP", "\xE0"};
  std::string tail;
  for (unsigned i = 0; tail.size() < 127; ++i)
    tail +=
        tokens[(i + shift) % std::size(tokens)] + std::string(glue[(i + shift) % std::size(glue)]);
  return tail.substr(0, 127);
}

// Hostile command tails of the full 127 bytes (DOS keeps 126), each with the
// plain arguments whose run it must equal (exit code, standard output,
// console text, environment) and a line that run shows. Control characters
// part words, whatever else stands in a word is taken as it is, and an
// option counts only as a whole word.
TEST(Driver, HostileTailsRunAsTheirPlainArguments) {
  const char kEnvMessage[] = "When using +E, no other options are allowed with +ENV.";
  const std::vector<std::string> kEnvReport = {"EDEBUG", "+ENV", "+SYS"};  // 464 bytes free
  const struct {
    const char* what;
    std::string tail;
    std::vector<std::string> plain;
    int exitCode;
    const char* shows;  // on standard output or the console, or a variable
  } cases[] = {
      // The words of every byte above 32, upper case, make one name of 20.
      {"bytes from 00h",
       everySeventhByte(0),
       {"#*18?FMT[BIPW~\x85\x8C\x93\x9A\xA1\xA8"},
       0,
       "\xA1\xA8=VGACOLOR"},
      {"bytes from 7Fh",
       everySeventhByte(127),
       {"\x7F\x86\x8D\x94\x9B\xA2\xA9\xB0\xB7\xBE\xC5\xCC\xD3\xDA\xE1\xE8\xEF\xF6\xFD'"},
       0,
       "\xFD'=VGACOLOR"},
      {"bytes from FEh", everySeventhByte(254), {"A=B"}, 0, kBadName},
      // The errorlevel test mode's debug report; where +ENV stands as a whole
      // word, the free bytes are the errorlevel and the parser's message
      // names +ENV.
      {"glued from EDEBUG/ 01h", gluedOptions(0), {"EDEBUG/0"}, 0, "\r\nErrorlevel: 0\r\n"},
      {"glued from +E 1Fh", gluedOptions(1), {"EDEBUG/0"}, 0, "\r\nErrorlevel: 0\r\n"},
      {"glued from DEBUG FFh", gluedOptions(2), {"EDEBUG/0"}, 0, "\r\nErrorlevel: 0\r\n"},
      {"glued from +SYS 80h", gluedOptions(3), {"EDEBUG/0"}, 0, "\r\nErrorlevel: 0\r\n"},
      {"glued from +ENV tab", gluedOptions(4), kEnvReport, 464 & 0xFF, kEnvMessage},
      {"glued from +DRVA =", gluedOptions(5), {"EDEBUG/0"}, 0, "\r\nErrorlevel: 0\r\n"},
      {"glued from +P /", gluedOptions(6), kEnvReport, 464 & 0xFF, kEnvMessage},
      {"blanks alone", std::string(127, ' '), {}, 0, "Esc:quit"},
      {"119 digits",
       " EDEBUG/" + std::string(119, '9'),
       {"EDEBUG/51711"},
       51711 & 0xFF,
       "\r\nErrorlevel: 51711\r\n"},
  };
  const std::deque<int> keys = parseKeys("{ESC}{ESC}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimMachine m;
    buildMachine(m, defaultMachine());
    m.keys = keys;
    const SimRun r = runProgram(m, c.tail);
    const SimRun plain = runOn(defaultMachine(), c.plain, keys);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(plain.exitCode, c.exitCode);
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.conLog, plain.conLog);
    EXPECT_EQ(r.env, plain.env);
    std::string shown = r.out + r.conLog;
    for (const std::string& s : r.env) shown += s + "\n";
    EXPECT_TRUE(contains(shown, c.shows)) << c.shows;
  }
}

}  // namespace

}  // namespace kestrix
