// The simulated machine itself: the builder's memory layout, its refusal of
// bad descriptions, the screen, the processor probes and the key scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {

namespace {

using nlohmann::json;

json machineWith(const json& patch) {
  json d = defaultMachine();
  d.merge_patch(patch);
  return d;
}

struct LayoutCase {
  const char* name;
  json patch;
  bool inPsp;
  bool int2eShell;
  std::vector<std::string> env;
};

class BuilderLayout : public testing::TestWithParam<LayoutCase> {};

// Walks the control block chain from the first block to 'Z' and checks the
// links between the interpreter, its environment and the program.
TEST_P(BuilderLayout, ChainAndLinksAreConsistent) {
  const LayoutCase& c = GetParam();
  SimMachine m;
  buildMachine(m, machineWith(c.patch));

  std::vector<uint16_t> blocks;  // segments of the blocks, in chain order
  uint16_t mcb = m.firstMcb;
  for (int n = 0; n < 32; ++n) {
    uint8_t sig = m.byte(mcb, 0);
    ASSERT_TRUE(sig == 'M' || sig == 'Z') << "bad signature at " << mcb;
    blocks.push_back(static_cast<uint16_t>(mcb + 1));
    if (sig == 'Z') break;
    mcb = static_cast<uint16_t>(mcb + 1 + m.word(mcb, 3));
  }
  ASSERT_EQ(m.byte(blocks.back() - 1, 0), 'Z');
  const uint16_t top = static_cast<uint16_t>(m.word(0x40, 0x13) * 64);
  EXPECT_EQ(blocks.back() + m.word(blocks.back() - 1, 3), top) << "last block ends at the top";

  auto owner = [&](uint16_t seg) { return m.word(seg - 1, 1); };
  auto has = [&](uint16_t seg) {
    return std::find(blocks.begin(), blocks.end(), seg) != blocks.end();
  };
  // The interpreter: its own block, its own parent.
  ASSERT_TRUE(has(m.shellPsp));
  EXPECT_EQ(owner(m.shellPsp), m.shellPsp);
  EXPECT_EQ(m.word(m.shellPsp, 0x16), m.shellPsp);
  EXPECT_EQ(m.word(m.shellPsp, 0x2C), c.inPsp ? m.shellEnvSeg : 0);
  // Its environment: the block directly after its own, owned by it.
  ASSERT_TRUE(has(m.shellEnvSeg));
  EXPECT_EQ(m.shellEnvSeg, m.shellPsp + m.word(m.shellPsp - 1, 3) + 1);
  EXPECT_EQ(owner(m.shellEnvSeg), m.shellPsp);
  EXPECT_EQ(m.word(m.shellEnvSeg - 1, 3), m.shellEnvParas);
  EXPECT_EQ(masterEnvironment(m), c.env);
  // The program: the last block, its parent the interpreter.
  EXPECT_EQ(blocks.back(), m.psp);
  EXPECT_EQ(owner(m.psp), m.psp);
  EXPECT_EQ(m.word(m.psp, 0x16), m.shellPsp);
  EXPECT_EQ(m.word(m.psp, 0x2C), m.programEnvSeg);
  EXPECT_TRUE(has(m.programEnvSeg));
  EXPECT_EQ(owner(m.programEnvSeg), m.psp);
  // INT 2Eh: at the interpreter's PSP segment or into the ROM.
  EXPECT_EQ(m.word(0, 0x2E * 4 + 2), c.int2eShell ? m.shellPsp : 0xF000);
}

const std::vector<std::string> kDefaultEnv = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS",
                                              "PROMPT=$P$G"};

INSTANTIATE_TEST_SUITE_P(
    Machines, BuilderLayout,
    testing::Values(
        LayoutCase{"Default", json::object(), true, true, kDefaultEnv},
        LayoutCase{"NoEnvInPsp", {{"environment", {{"in_psp", false}}}}, false, true, kDefaultEnv},
        LayoutCase{"BiosInt2e", {{"environment", {{"int2e", "bios"}}}}, true, false, kDefaultEnv},
        LayoutCase{"FullSmallBlock",
                   {{"environment", {{"paras", 1}, {"strings", {"A=12345678901"}}}},
                    {"system", {{"dos", "3.30"}}},
                    {"memory", {{"kb", 256}, {"first_mcb", "0x1000"}}}},
                   true,
                   true,
                   {"A=12345678901"}},
        LayoutCase{"EmptyEnv", {{"environment", {{"strings", json::array()}}}}, true, true, {}}),
    [](const auto& info) { return info.param.name; });

TEST(Builder, AnswersSystemServicesFromTheDescription) {
  SimMachine m;
  buildMachine(m, machineWith({{"system",
                                {{"model", "FCh"},
                                 {"config_table", {{"model", "F8h"}, {"submodel", 9}}},
                                 {"dos", "3.31"},
                                 {"keyboard_flags", 0x20}}}}));
  EXPECT_EQ(m.byte(0xF000, 0xFFFE), 0xFC);
  EXPECT_EQ(m.byte(0x40, 0x96), 0x20);
  SimPlatform pc(m);
  Regs r;
  r.ah = 0x30;
  pc.intr(0x21, r);
  EXPECT_EQ(r.al, 3);
  EXPECT_EQ(r.ah, 31);
  Regs t;
  t.ah = 0xC0;
  t.flags = kCarryFlag;
  pc.intr(0x15, t);
  EXPECT_EQ(t.flags & kCarryFlag, 0);
  EXPECT_EQ(m.byte(t.es, t.bx + 2), 0xF8);
  EXPECT_EQ(m.byte(t.es, t.bx + 3), 9);

  SimMachine old;
  buildMachine(old, machineWith({{"system", {{"config_table", nullptr}}}}));
  SimPlatform opc(old);
  Regs u;
  u.ah = 0xC0;
  u.flags = kCarryFlag;
  opc.intr(0x15, u);
  EXPECT_EQ(u.flags & kCarryFlag, kCarryFlag);
  EXPECT_EQ(u.ah, 0x86);
}

struct BadCase {
  json desc;  // merged into the default machine (a null removes a key)
  const char* message;
};

TEST(Builder, RefusesBadDescriptionsWithTheReason) {
  const BadCase cases[] = {
      {{{"colour", 1}}, "colour: unknown key"},
      {{{"comment", nullptr}}, "comment: required"},
      {{{"comment", 5}}, "comment: required"},
      {{{"system", {{"cpu", 4}}}}, "system.cpu: expected 0-3"},
      {{{"system", {{"cpu", "68000"}}}}, "system.cpu"},
      {{{"system", {{"model", 256}}}}, "system.model: out of range"},
      {{{"system", {{"model", "XYh"}}}}, "system.model: expected a number"},
      {{{"system", {{"dos", 5}}}}, "system.dos: expected \"major.minor\""},
      {{{"system", {{"dos", "5"}}}}, "system.dos"},
      {{{"system", {{"dos", "3.300"}}}}, "system.dos"},
      {{{"system", {{"config_table", {{"submodel", nullptr}}}}}},
       "needs \"model\" and \"submodel\""},
      {{{"system", {{"turbo", true}}}}, "system.turbo: unknown key"},
      {{{"memory", {{"kb", 1024}}}}, "memory.kb: out of range"},
      {{{"memory", {{"kb", 64}, {"first_mcb", "8000h"}}}}, "less than 64 KiB"},
      {{{"environment", {{"paras", 0}}}}, "environment.paras: out of range"},
      {{{"environment", {{"paras", 1}}}}, "the strings need 48 bytes"},
      {{{"environment", {{"strings", "PATH=C:\\"}}}}, "environment.strings: expected an array"},
      {{{"environment", {{"strings", {"A=1", ""}}}}}, "environment.strings[1]: an empty string"},
      {{{"environment", {{"in_psp", "yes"}}}}, "environment.in_psp: expected true or false"},
      {{{"environment", {{"int2e", "dos"}}}}, "environment.int2e: expected \"bios\" or \"shell\""},
  };
  for (const auto& c : cases) {
    SimMachine m;
    json d = defaultMachine();
    d.merge_patch(c.desc);  // a null removes the key
    try {
      buildMachine(m, d);
      ADD_FAILURE() << "accepted: " << c.desc.dump();
    } catch (const MachineError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.desc.dump() << " gave: " << e.what();
    }
  }
}

// Files: the error names the file, and a JSON error its line and column.
TEST(Builder, LoadMachineNamesTheFileAndTheProblem) {
  const std::string dir = testing::TempDir();
  struct {
    const char* file;
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {
      {"sim_bad_json.json",
       "{\n  \"comment\": \"x\",\n  \"system\": {\"cpu\" 3}\n}\n",
       {"sim_bad_json.json: bad JSON", "line 3"}},
      {"sim_bad_value.json",
       "// a comment\n{\"comment\": \"x\", \"system\": {\"cpu\": 9}}",
       {"sim_bad_value.json: system.cpu"}},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "/" + c.file;
    std::ofstream(path) << c.text;
    try {
      loadMachine(path);
      ADD_FAILURE() << c.file << " accepted";
    } catch (const MachineError& e) {
      for (const auto& p : c.parts)
        EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
    }
    std::remove(path.c_str());
  }
  EXPECT_THROW(loadMachine(dir + "/no_such_machine.json"), MachineError);
  try {
    loadMachine("no-such-machine");
    ADD_FAILURE();
  } catch (const MachineError& e) {
    EXPECT_NE(std::string(e.what()).find("no-such-machine: no such machine"), std::string::npos);
  }
  EXPECT_EQ(loadMachine("default"), defaultMachine()) << "library file and built-in agree";
}

class SimScreen : public testing::Test {
 protected:
  SimMachine m;
  SimPlatform pc{m};
  void write(const std::string& s) { pc.conWrite(s.data(), static_cast<uint16_t>(s.size())); }
};

TEST_F(SimScreen, ScrollsAtTheBottomInTheCurrentAttribute) {
  for (int i = 0; i < 25; ++i) write("line " + std::to_string(i) + "\r\n");
  pc.setConAttr(0x1E);
  write("last");
  EXPECT_EQ(m.curRow, 24);
  EXPECT_EQ(m.screen[0][5].ch, '1') << "line 0 scrolled off";
  EXPECT_EQ(m.screen[24][0].ch, 'l');
  EXPECT_EQ(m.screen[24][0].attr, 0x1E);
  EXPECT_EQ(m.screen[23][5].ch, '2');  // "line 24"
  // A full row wraps to the next one; BS steps back, CR returns.
  pc.conGoto(0, 10);
  write(std::string(80, 'x') + "ab\bc\rZ");
  EXPECT_EQ(m.screen[11][0].ch, 'Z');
  EXPECT_EQ(m.screen[11][1].ch, 'c');
  EXPECT_EQ(m.curCol, 1);
  EXPECT_EQ(m.conLog.substr(m.conLog.size() - 6), "ab\bc\rZ");
}

TEST_F(SimScreen, DeleteRowMovesTheRowsBelowUp) {
  for (int i = 0; i < 25; ++i) {
    pc.conGoto(0, static_cast<uint8_t>(i));
    write(std::string(1, static_cast<char>('A' + i)));
  }
  pc.conGoto(3, 2);
  pc.conDeleteRow();
  EXPECT_EQ(pc.conRow(), 2);
  EXPECT_EQ(m.screen[1][0].ch, 'B');
  EXPECT_EQ(m.screen[2][0].ch, 'D');
  EXPECT_EQ(m.screen[23][0].ch, 'Y');
  EXPECT_EQ(m.screen[24][0].ch, ' ');
  std::string text = m.screenText();
  EXPECT_EQ(text.substr(0, 6), "A\nB\nD\n");
  EXPECT_EQ(text.back(), 'Y') << "empty bottom rows are dropped";
}

// The probe sequence of the processor test, as each class answers it.
TEST(SimCpu, ProbesAnswerAsTheProcessorClassDoes) {
  struct {
    uint8_t cls;
    bool bit15AtZero;
    uint16_t shift33;
    uint16_t bits12to14;
  } cases[] = {{0, true, 0, 0x7000}, {1, true, 2, 0x7000}, {2, false, 2, 0}, {3, false, 2, 0x7000}};
  for (const auto& c : cases) {
    SimMachine m;
    m.cpuClass = c.cls;
    SimPlatform pc(m);
    EXPECT_EQ((pc.flagsProbe(0) & 0x8000) != 0, c.bit15AtZero) << int(c.cls);
    EXPECT_EQ(pc.shiftProbe(1, 33), c.shift33) << int(c.cls);
    EXPECT_EQ(pc.flagsProbe(0x7000) & 0x7000, c.bits12to14) << int(c.cls);
    EXPECT_EQ(pc.flagsProbe(0x0001) & 1, 1) << "the carry keeps what was loaded";
  }
}

TEST(SimDos, WriteLimitGivesShortCountsAndBadHandlesFail) {
  SimMachine m;
  m.writeLimit = 5;
  m.badHandles = {3};
  SimPlatform pc(m);
  uint16_t written = 0;
  EXPECT_EQ(pc.dosWrite(1, "abc", 3, written), 0);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(pc.dosWrite(1, "defg", 4, written), 0);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(pc.dosWrite(1, "h", 1, written), 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(m.stdoutText, "abcde");
  EXPECT_NE(pc.dosCheckHandle(3), 0);
  EXPECT_NE(pc.dosWrite(3, "x", 1, written), 0);
  EXPECT_EQ(pc.dosCheckHandle(1), 0);
}

TEST(SimKeys, ScriptIsReadInOrderAndRunsOut) {
  SimMachine m;
  m.keys = parseKeys("a{esc}{DOWN}{BREAK}{{}{}}{F10}");
  EXPECT_EQ(m.keys, (std::deque<int>{'a', 27, 0, 80, kKeyBreak, '{', '}', 0, 68}));
  SimPlatform pc(m);
  EXPECT_TRUE(pc.keyPressed());
  EXPECT_EQ(pc.readKey(), 'a');
  pc.flushKeys();
  EXPECT_FALSE(pc.keyPressed());
  EXPECT_THROW(pc.readKey(), SimKeysExhausted);
  EXPECT_THROW(parseKeys("{NOPE}"), std::invalid_argument);
  EXPECT_THROW(parseKeys("ab{ESC"), std::invalid_argument);
}

TEST(SimPsp, CommandTailIsCutAndEndsWithCr) {
  SimMachine m;
  buildMachine(m, defaultMachine());
  m.setCommandTail(" " + std::string(200, 'x'));
  EXPECT_EQ(m.byte(m.psp, 0x80), 126);
  EXPECT_EQ(m.byte(m.psp, 0xFF), 0x0D);
  m.setCommandTail("");
  EXPECT_EQ(m.byte(m.psp, 0x80), 0);
  EXPECT_EQ(m.byte(m.psp, 0x81), 0x0D);
}

}  // namespace

}  // namespace kestrix
