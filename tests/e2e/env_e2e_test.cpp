// Whole runs that write into the master environment: the variables and their
// order, the messages when one does not fit, the ENV passes and refresh, a
// missing master environment, and the debug report's listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {

namespace {

using Strings = std::vector<std::string>;

const Strings kShellStrings = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PROMPT=$P$G"};

nlohmann::json machine(const Strings& strings, unsigned paras, const char* int2e = "shell",
                       bool inPsp = true) {
  nlohmann::json d = defaultMachine();
  d["environment"]["strings"] = strings;
  d["environment"]["paras"] = paras;
  d["environment"]["int2e"] = int2e;
  d["environment"]["in_psp"] = inPsp;
  return d;
}

// Free bytes of a block of `paras` paragraphs holding `env`.
int freeSpace(const Strings& env, unsigned paras) {
  int used = 1;
  for (const auto& s : env) used += int(s.size()) + 1;
  return int(paras) * 16 - used;
}

std::string noSpace(const std::string& what) {
  return "\r\nInsufficient environment space for " + what + "\r\n";
}

Strings names(const Strings& env) {
  Strings out;
  for (const auto& s : env) out.push_back(s.substr(0, s.find('=')));
  return out;
}

struct Layout {
  const char* int2e;
  bool inPsp;
};

class EnvWrite : public ::testing::TestWithParam<Layout> {};

// Found through INT 2Eh or, as under DOSBox, through the parent chain;
// named in the interpreter's PSP or directly behind its block. ENV, written
// once more at the end, stands last, behind the drive.
TEST_P(EnvWrite, AddsVariablesAndKeepsTheRest) {
  SimRun r = runOn(machine(kShellStrings, 32, GetParam().int2e, GetParam().inPsp),
                   {"VIDEO", "+SYS", "+ENV", "+TENV", "+DRVA"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(names(r.env), (Strings{"COMSPEC", "PATH", "PROMPT", "VIDEO", "ROW", "COL", "SYS",
                                   "TENV", "A", "ENV"}));
  EXPECT_EQ(Strings(r.env.begin(), r.env.begin() + 3), kShellStrings);
  EXPECT_EQ(r.env[3], "VIDEO=VGACOLOR");
  EXPECT_EQ(r.env[4], "ROW=25");
  EXPECT_EQ(r.env[5], "COL=80");
  EXPECT_EQ(r.env[7], "TENV=512");
  EXPECT_EQ(r.env[9], "ENV=" + std::to_string(freeSpace(r.env, 32)));  // with itself in place
}

INSTANTIATE_TEST_SUITE_P(Layouts, EnvWrite,
                         ::testing::Values(Layout{"shell", true}, Layout{"bios", true},
                                           Layout{"shell", false}, Layout{"bios", false}));

TEST(EnvE2e, VideoVariableRefusedWhileRowAndColFit) {
  // 32 bytes, 17 taken: 14 free, enough for ROW=25 and COL=80 but not for
  // the video variable.
  const Strings before = {"Z=" + std::string(14, 'z')};
  SimRun r = runOn(machine(before, 2), {"VIDEOVARIABLE"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, noSpace("video-type DOS variable."));
  EXPECT_EQ(r.env, (Strings{before[0], "ROW=25", "COL=80"}));
}

struct FullCase {
  std::vector<std::string> args;
  std::vector<std::string> messages;
};

class EnvFull : public ::testing::TestWithParam<FullCase> {};

// A full block: every row that is asked for gets its message, in the order
// of the rows, and the block keeps what it held.
TEST_P(EnvFull, EveryRowGetsItsMessage) {
  const Strings before = {"Z=" + std::string(12, 'z')};  // closing zero on the last byte
  SimRun r = runOn(machine(before, 1), GetParam().args);
  std::string want;
  for (const auto& m : GetParam().messages) want += noSpace(m);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.env, before);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EnvFull,
    ::testing::Values(
        FullCase{
            {"V", "+SYS", "+CPU", "+VER", "+KBD", "+TENV", "+ENV", "+DRVA", "+DRVB", "+DRVC",
             "+DRVD"},
            {"video-type DOS variable.", "row DOS variable.", "column DOS variable.",
             "system-type DOS variable.", "CPU-type DOS variable.", "DOS-version DOS variable.",
             "keyboard-type DOS variable.", "Total-environment-space DOS variable.",
             "Environment-space-free DOS variable.", "A-drive DOS variable.",
             "B-drive DOS variable.", "C-drive DOS variable.", "D-drive DOS variable."}},
        FullCase{{"-V", "+VER", "+SV"}, {"shortened DOS-version DOS variable."}}));

struct PassCase {
  unsigned used;  // bytes the other strings take in a 160-byte block
  int env, freeAfter;
};

class EnvPasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(EnvPasses, StoresTheFreeSpaceWithItselfInPlace) {
  const PassCase& c = GetParam();
  const Strings before = {"COMSPEC=C:\\COMMAND.COM", "PATH=" + std::string(c.used - 29, 'p')};
  SimRun r = runOn(machine(before, 10), {"-V", "+ENV"});
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(r.env.size(), 3u);
  EXPECT_EQ(r.env[2], "ENV=" + std::to_string(c.env));
  EXPECT_EQ(freeSpace(r.env, 10), c.freeAfter);
}

// 107 free: 107, 99, 100 and no value agrees with the space it leaves;
// 109 free: 109, 101, 101.
INSTANTIATE_TEST_SUITE_P(Digits, EnvPasses,
                         ::testing::Values(PassCase{52, 100, 99}, PassCase{50, 101, 101}));

// The drive's string, replaced after ENV by one of the same length, leaves
// the free space as ENV gave it; ENV is stored once more all the same and
// stands last.
TEST(EnvE2e, EnvIsStoredAgainBehindAStringOfTheSameLength) {
  SimRun r = runOn(machine({"PATH=C:\\DOS", "A=N/A"}, 10), {"-V", "+ENV", "+DRVA"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.env,
            (Strings{"PATH=C:\\DOS", "A=N/A", "ENV=" + std::to_string(freeSpace(r.env, 10))}));
}

TEST(EnvE2e, EarlierEnvIsRefreshedInEveryMode) {
  const Strings before = {"ENV=1", "PATH=C:\\DOS"};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"+E"}, {"VIDEO"}, {"-V", "+ENV", "+DRVA"}}) {
    SimRun r = runOn(machine(before, 10), args);
    ASSERT_FALSE(r.env.empty());
    EXPECT_EQ(r.env.back(), "ENV=" + std::to_string(freeSpace(r.env, 10))) << args[0];
    EXPECT_EQ(r.env[0], "PATH=C:\\DOS") << args[0];
  }
  // Errorlevel mode with +ENV: the free space, full in the report, its low
  // 8 bits as exit code.
  SimRun r = runOn(machine(kShellStrings, 32), {"+E", "+ENV", "DEBUG"});
  EXPECT_EQ(r.exitCode, 464 % 256);
  EXPECT_NE(r.out.find("Errorlevel: 464\r\n"), std::string::npos);
  EXPECT_EQ(r.env, kShellStrings);
}

TEST(EnvE2e, DebugReportListsTheEnvironment) {
  SimRun r = runOn(machine(kShellStrings, 32), {"DEBUG"});
  EXPECT_EQ(r.out,
            "\r\nDOS ENVIRONMENT REPORT\r\n______________________\r\n"
            "\r\nCOMSPEC=C:\\COMMAND.COM\r\nPATH=C:\\DOS\r\nPROMPT=$P$G\r\nBytes free: 464\r\n"
            "\r\nDoserror: 0\r\n");
  EXPECT_EQ(r.env, kShellStrings);
}

TEST(EnvE2e, NoMasterEnvironment) {
  struct {
    std::vector<std::string> args;
    std::string out;
    int exit;
  } const cases[] = {
      {{"VIDEO", "+ENV"}, "Can't find master environment.\r\n", 0},
      {{"+E", "+ENV"}, "", 0},
      {{"+E", "+TENV"}, "", 0},
      {{"VIDEO", "DEBUG"},
       "Can't find master environment.\r\n"
       "\r\nDOS ENVIRONMENT REPORT\r\n______________________\r\n\r\nDoserror: 0\r\n",
       0},
  };
  for (const auto& c : cases) {
    SimMachine m;
    buildMachine(m, machine(kShellStrings, 32, "bios"));
    m.setByte(m.shellPsp - 1, 0, 'Z');  // neither route accepts the interpreter
    const Strings envBefore = masterEnvironment(m);
    SimRun r = runProgram(m, c.args);
    EXPECT_EQ(r.exitCode, c.exit) << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.env, envBefore) << c.args[0];
  }
}

// A video variable name holding "=" is refused with a message; the rest of
// the run goes on.
TEST(EnvE2e, NameHoldingEqualsIsRefused) {
  const std::string msg = "\r\nName holding \"=\" not allowed for video-type DOS variable.\r\n";
  const Strings before = {"A=1", "ENV=0"};
  struct {
    Strings args;
    Strings after;  // the strings after the given ones
  } const cases[] = {
      {{"A=B", "-RC"}, {}},
      {{"=", "-RC"}, {}},
      {{"A=", "+SYS"}, {"ROW=25", "COL=80", "SYS=AT"}},
  };
  for (const auto& c : cases) {
    SimRun r = runOn(machine(before, 8), c.args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, msg) << c.args[0];
    Strings expected = {"A=1"};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    ASSERT_EQ(r.env.size(), expected.size() + 1) << c.args[0];
    EXPECT_EQ(Strings(r.env.begin(), r.env.end() - 1), expected) << c.args[0];
    EXPECT_EQ(r.env.back(), "ENV=" + std::to_string(freeSpace(r.env, 8)));  // still refreshed
  }
}

// The errorlevel test mode writes no variable, not even with -E; only an
// existing ENV is brought up to date.
TEST(EnvE2e, TestModeWithMinusEWritesNoVariable) {
  const Strings before = {"ROW=43", "COL=132", "5=five", "ENV=0"};
  SimRun r = runOn(machine(before, 8), {"EDEBUG/5", "-E"});
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.env.size(), before.size());
  EXPECT_EQ(Strings(r.env.begin(), r.env.end() - 1), Strings(before.begin(), before.end() - 1));
  EXPECT_EQ(r.env.back(), "ENV=" + std::to_string(freeSpace(r.env, 8)));
}

}  // namespace

}  // namespace kestrix
