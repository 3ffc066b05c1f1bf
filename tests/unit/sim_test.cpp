// The simulated machine itself: the builder's memory layout, its refusal of
// bad descriptions, the processor probes and the key scripts; the shared
// console, keyboard and DOS handles on its BIOS and DOS services.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "platform/pc.h"
#include "platform/sim/builder.h"
#include "platform/sim/harness.h"
#include "runtime/console.h"
#include "runtime/dosapi.h"

namespace kestrix {

namespace {

using nlohmann::json;

// A list such as the environment strings is replaced whole by the patch, not appended to, so a
// case gives its full list.
json machineWith(const json& patch) {
  json d = defaultMachine();
  d.merge_patch(patch);
  return d;
}

// inPsp says whether the interpreter's PSP names its environment, int2eShell whether the INT 2Eh
// vector leads to the interpreter, and env holds the strings the master environment must yield.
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
  // The bound ends the walk if a wrong size makes the chain run in a circle; the check for 'Z'
  // after the loop then fails.
  for (int n = 0; n < 32; ++n) {
    // A control block is one paragraph directly below the memory it describes: signature at 0,
    // owner at 1, size in paragraphs at 3. The next one therefore lies at mcb + 1 + size; a block
    // of 2 paragraphs with its control block at 1000h is followed by one at 1003h.
    uint8_t sig = m.byte(mcb, 0);
    ASSERT_TRUE(sig == 'M' || sig == 'Z') << "bad signature at " << mcb;
    blocks.push_back(static_cast<uint16_t>(mcb + 1));
    if (sig == 'Z') break;
    mcb = static_cast<uint16_t>(mcb + 1 + m.word(mcb, 3));
  }
  ASSERT_EQ(m.byte(blocks.back() - 1, 0), 'Z');
  // The BIOS keeps the memory size in KB at 0040:0013h, and one KB is 64 paragraphs: 256 KB puts
  // the top at segment 4000h.
  const uint16_t top = static_cast<uint16_t>(m.word(0x40, 0x13) * 64);
  EXPECT_EQ(blocks.back() + m.word(blocks.back() - 1, 3), top) << "last block ends at the top";

  // Takes the segment of the memory itself, as kept in blocks, and steps back one paragraph to its
  // control block.
  auto owner = [&](uint16_t seg) { return m.word(seg - 1, 1); };
  auto has = [&](uint16_t seg) {
    return std::find(blocks.begin(), blocks.end(), seg) != blocks.end();
  };
  // The interpreter: its own block, its own parent.
  ASSERT_TRUE(has(m.shellPsp));
  EXPECT_EQ(owner(m.shellPsp), m.shellPsp);
  EXPECT_EQ(m.word(m.shellPsp, 0x16), m.shellPsp);
  // With in_psp false the word at 2Ch is 0, yet the environment block still exists. The checks
  // below hold in that case as well, so masterEnvironment has to find the strings without this
  // word.
  EXPECT_EQ(m.word(m.shellPsp, 0x2C), c.inPsp ? m.shellEnvSeg : 0);
  // Its environment: the block directly after its own, owned by it.
  ASSERT_TRUE(has(m.shellEnvSeg));
  // The 1 added is the paragraph of the environment's own control block.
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

// FullSmallBlock packs a string into one paragraph: 13 characters, its NUL and the NUL that ends
// the list make 15 of the 16 bytes. EmptyEnv is the opposite end, a block with no strings at all.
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

// The model byte in the ROM (FCh) and the one in the configuration table (F8h) differ on purpose,
// so that an answer taken from the wrong place is noticed.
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
  // DOS returns the major version in AL and the minor in AH, the latter as a plain number: "3.31"
  // gives 31, not 3.
  EXPECT_EQ(r.al, 3);
  EXPECT_EQ(r.ah, 31);
  Regs t;
  t.ah = 0xC0;
  // Carry goes in set, so finding it clear afterwards proves that the service answered.
  t.flags = kCarryFlag;
  pc.intr(0x15, t);
  EXPECT_EQ(t.flags & kCarryFlag, 0);
  // ES:BX points to the table, which begins with a length word; the model is at offset 2 and the
  // submodel at 3.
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
  // AH went in as C0h, so 86h shows that the BIOS replied that it lacks the function, and did not
  // just leave the registers alone.
  EXPECT_EQ(u.ah, 0x86);
}

// The machine is strict: a call that it does not model fails, naming the
// vector and AX; one that the description leaves unanswered comes back with
// the registers as they went in.
TEST(SimStrict, UnmodelledCallsFailUnansweredOnesComeBackUnchanged) {
  const json cga = {{"video", {{"adapter", "cga"}, {"display", nullptr}}}};
  // The two forms of an entry: vector and AH cover every AL of that function, while vector and
  // full AX cover that one call. Hence 1680h is unanswered under "2F/16", but 4F01h still fails
  // beside "15/4F00".
  const json lacks = {{"system", {{"unanswered", {"2F/16", "15/4F00"}}}}};
  struct Case {
    const char* what;
    json patch;  // merged into the default machine
    uint8_t vector;
    uint16_t ax, bx;
    const char* fails;  // the call as the message names it, or nullptr: unanswered
  };
  const Case cases[] = {
      {"an unknown video function", json::object(), 0x10, 0x1B00, 0, "INT 10h AX=1B00h (BX=0000h)"},
      {"a display combination sub-function", json::object(), 0x10, 0x1A01, 0,
       "INT 10h AX=1A01h (BX=0000h)"},
      {"EGA information beyond BL=10h, 34h", json::object(), 0x10, 0x1200, 0x20,
       "INT 10h AX=1200h (BX=0020h)"},
      {"IOCTL beyond 4400h", json::object(), 0x21, 0x4401, 1, "INT 21h AX=4401h (BX=0001h)"},
      {"the multiplex interrupt", json::object(), 0x2F, 0x1600, 0, "INT 2Fh AX=1600h (BX=0000h)"},
      {"no display combination on a CGA", cga, 0x10, 0x1A00, 0, nullptr},
      {"no EGA BIOS on a CGA", cga, 0x10, 0x1200, 0x10, nullptr},
      {"no 3270 PC table", json::object(), 0x10, 0x3000, 0, nullptr},
      {"a function listed whole", lacks, 0x2F, 0x1680, 0, nullptr},
      {"one AX listed", lacks, 0x15, 0x4F00, 0, nullptr},
      {"another AX of that function", lacks, 0x15, 0x4F01, 0, "INT 15h AX=4F01h (BX=0000h)"},
  };
  for (const Case& c : cases) {
    SimMachine m;
    buildMachine(m, machineWith(c.patch));
    Regs r;
    r.ax = c.ax;
    r.bx = c.bx;
    // These registers get values of their own, and carry is set, so that a handler that clears or
    // overwrites one of them is caught by the comparison with the copy.
    r.cx = 0x1234;
    r.dx = 0x5678;
    r.es = 0x9ABC;
    r.flags = kCarryFlag;
    const Regs in = r;
    try {
      m.callInt(c.vector, r);
      // Reached only when the call did not throw, so a case that names a failure message fails
      // here.
      EXPECT_EQ(c.fails, nullptr) << c.what << ": answered";
      EXPECT_EQ(std::vector<uint16_t>({r.ax, r.bx, r.cx, r.dx, r.es, r.flags}),
                std::vector<uint16_t>({in.ax, in.bx, in.cx, in.dx, in.es, in.flags}))
          << c.what;
    } catch (const SimUnmodelled& e) {
      ASSERT_NE(c.fails, nullptr) << c.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()), c.fails + std::string(": the machine does not model it"))
          << c.what;
    }
  }
}

// Where nothing answers (no second controller, no monochrome status port) a
// port reads FFh and loses writes; any other port fails.
TEST(SimStrict, PortsWithNothingThereReadFFhOthersFail) {
  SimMachine m;
  buildMachine(m, defaultMachine());  // VGA colour: its controller at 3D4h
  // Each port is written before it is read: reading back FFh and not 0Fh shows that the write was
  // lost.
  for (uint16_t port : {0x3B4, 0x3B5, 0x3BA}) {
    EXPECT_NO_THROW(m.portOut(port, 0x0F)) << port;
    EXPECT_EQ(m.portIn(port), 0xFF) << port;
  }
  // Gives the message of the failure, or "none" when the access went through, so that a missing
  // exception shows up as a plain text mismatch.
  const auto failure = [](const std::function<void()>& access) {
    try {
      access();
    } catch (const SimUnmodelled& e) {
      return std::string(e.what());
    }
    return std::string("none");
  };
  EXPECT_EQ(failure([&] { m.portIn(0x378); }), "IN from port 378h: the machine does not model it");
  EXPECT_EQ(failure([&] { m.portOut(0x21, 0xFF); }),
            "OUT FFh to port 021h: the machine does not model it");
}

struct BadCase {
  json desc;  // merged into the default machine (a null removes a key)
  const char* message;
};

TEST(Builder, RefusesBadDescriptionsWithTheReason) {
  // The messages are matched as parts of the error text, so a row may give just the key where the
  // wording does not matter. The 48 bytes are those of the default strings: 22, 11 and 11
  // characters, a NUL after each, and one more to end the list.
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
      {{{"system", {{"unanswered", "2F/16"}}}}, "system.unanswered: expected an array"},
      {{{"system", {{"unanswered", {"2F16"}}}}}, "system.unanswered[0]: expected \"VV/AA\""},
      {{{"system", {{"unanswered", {"2F/16", "2F/1G"}}}}}, "system.unanswered[1]: expected"},
      {{{"system", {{"unanswered", {"2F/16", "10/1A00"}}}}},
       "system.unanswered[1]: a section of the description, or every PC, already models"},
      {{{"memory", {{"kb", 1024}}}}, "memory.kb: out of range"},
      {{{"memory", {{"kb", 64}, {"first_mcb", "8000h"}}}}, "leaving no block of 20h paragraphs"},
      {{{"memory", {{"kb", 128}, {"program_paras", "1F00h"}}}}, "no block of 1F00h paragraphs"},
      {{{"memory", {{"program_paras", "1Fh"}}}}, "memory.program_paras"},
      {{{"environment", {{"paras", 0}}}}, "environment.paras: out of range"},
      {{{"environment", {{"paras", 1}}}}, "the strings need 48 bytes"},
      {{{"environment", {{"strings", "PATH=C:\\"}}}}, "environment.strings: expected an array"},
      {{{"environment", {{"strings", {"A=1", ""}}}}}, "environment.strings[1]: an empty string"},
      {{{"environment", {{"in_psp", "yes"}}}}, "environment.in_psp: expected true or false"},
      {{{"environment", {{"int2e", "dos"}}}}, "environment.int2e: expected \"bios\" or \"shell\""},
  };
  // An accepted description or a wrong message is recorded without stopping the loop, so one run
  // reports every bad row. Each row gets its own machine, since a refused one may be half built.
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
    // The stream is a temporary, closed and flushed at the end of this statement; the file is
    // therefore complete before loadMachine opens it.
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
  // Guards against the two copies of the default description drifting apart: tests patch the
  // built-in one, while loading by name gives the library's.
  EXPECT_EQ(loadMachine("default"), defaultMachine()) << "library file and built-in agree";
}

// The shared console on screens of each size the BIOS data area gives.
struct ScreenCase {
  uint8_t columns, rowsLess1;  // 0040:004Ah and 0040:0084h
  int cols, rows;              // the screen they make
};

// clang-format off
const ScreenCase kScreens[] = {
    {40, 0,  40, 25},  // a CGA BIOS keeps no row count
    {80, 0,  80, 25},
    {0,  0,  80, 25},  // nothing set: 80 x 25
    {80, 24, 80, 25},
    {80, 42, 80, 43},  // EGA 8x8 font
    {80, 49, 80, 50},  // VGA 8x8 font
    {40, 49, 40, 50},
};
// clang-format on

class SharedConsole : public testing::TestWithParam<ScreenCase> {
 protected:
  // The members are built before this body runs, so the console already exists when the size bytes
  // are stored. It has to take the size when it is used, not when it is constructed.
  SharedConsole() {
    m.setByte(Bda::kSegment, Bda::kColumns, GetParam().columns);
    m.setByte(Bda::kSegment, Bda::kRowsLess1, GetParam().rowsLess1);
  }
  void write(const std::string& s) { con.write(s.data(), static_cast<uint16_t>(s.size())); }
  // Cuts the trailing blanks. On a blank row find_last_not_of returns npos, which plus 1 wraps to
  // 0, so the whole text is erased and the result is empty.
  std::string row(int r) {
    std::string t = m.rowText(r);
    return t.erase(t.find_last_not_of(' ') + 1);
  }
  SimMachine m;
  SimPlatform pc{m};
  Console con{pc};
};

TEST_P(SharedConsole, ScrollsAtTheBottomInTheCurrentAttribute) {
  const ScreenCase& c = GetParam();
  ASSERT_EQ(m.cols(), c.cols);
  ASSERT_EQ(m.rows(), c.rows);
  for (int i = 0; i < c.rows; ++i) {
    if (i == c.rows - 1) con.attr = 0x1E;  // the line end that scrolls
    write("line " + std::to_string(i) + "\r\n");
  }
  write("last");
  EXPECT_EQ(m.curRow, c.rows - 1);
  EXPECT_EQ(row(0), "line 1") << "line 0 scrolled off";
  EXPECT_EQ(row(c.rows - 2), "line " + std::to_string(c.rows - 1));
  EXPECT_EQ(row(c.rows - 1), "last");
  EXPECT_EQ(m.screen[c.rows - 1][0].attr, 0x1E);
  // "last" covers columns 0 to 3, so the attribute in column 4 can only come from the scroll.
  EXPECT_EQ(m.screen[c.rows - 1][4].attr, 0x1E) << "the new bottom row is blank in it";
  EXPECT_EQ(m.conLog.substr(0, 16), "line 0\r\nline 1\r\n");
}

// The full row moves the cursor to row 4 at once. There "ab" is written, BS steps back onto the b
// without erasing it, c replaces it, CR returns to column 0 and Z replaces the a: "Zc" with the
// cursor in column 1.
TEST_P(SharedConsole, FullRowWrapsBsStepsBackCrReturns) {
  const ScreenCase& c = GetParam();
  con.moveTo(0, 3);
  write(std::string(c.cols, 'x') + "ab\bc\rZ");
  EXPECT_EQ(row(3), std::string(c.cols, 'x'));
  EXPECT_EQ(row(4), "Zc");
  EXPECT_EQ(m.curCol, 1);
  EXPECT_EQ(con.row(), 4);
  // The log is running text, not the screen: the move down to row 3 appears as three line ends,
  // and BS and CR are kept as characters.
  EXPECT_EQ(m.conLog, "\r\n\r\n\r\n" + std::string(c.cols, 'x') + "ab\bc\rZ");
  // The bottom row wraps by scrolling.
  con.moveTo(0, static_cast<uint8_t>(c.rows - 1));
  write(std::string(c.cols, 'y') + "z");
  EXPECT_EQ(row(c.rows - 2), std::string(c.cols, 'y'));
  EXPECT_EQ(row(c.rows - 1), "z");
}

// Row i holds the character '!' + i, so each row can be recognised after the move. Deleting row 2,
// the '#', brings '$' up into it and leaves row 1 with its quote mark; on 25 rows the '9' of the
// last row ends on row 23.
TEST_P(SharedConsole, DeleteRowMovesTheRowsBelowUp) {
  const ScreenCase& c = GetParam();
  for (int i = 0; i < c.rows; ++i) {
    con.moveTo(0, static_cast<uint8_t>(i));
    write(std::string(1, static_cast<char>('!' + i)));
  }
  con.attr = 0x4E;
  // Column 3 lies beyond the single character of the row: the deletion takes the whole row
  // wherever the cursor stands in it.
  con.moveTo(3, 2);
  con.deleteRow();
  EXPECT_EQ(con.row(), 2);
  EXPECT_EQ(row(1), "\"");
  EXPECT_EQ(row(2), "$");
  EXPECT_EQ(row(c.rows - 2), std::string(1, static_cast<char>('!' + c.rows - 1)));
  EXPECT_EQ(row(c.rows - 1), "");
  EXPECT_EQ(m.screen[c.rows - 1][c.cols - 1].attr, 0x4E);
}

INSTANTIATE_TEST_SUITE_P(Screens, SharedConsole, testing::ValuesIn(kScreens));

TEST(SharedConsoleBell, BelBeepsThroughTheTeletypeAndIsNotShown) {
  SimMachine m;
  SimPlatform pc(m);
  Console con(pc);
  con.write("a\ab", 3);
  EXPECT_EQ(m.screenText(), "ab");
  EXPECT_EQ(m.curCol, 2);
  EXPECT_EQ(m.conLog, "a\ab");
  int bells = 0;
  // AX 0E07h is the teletype function 0Eh with BEL in AL.
  for (const auto& call : m.intLog) bells += call.vector == 0x10 && call.ax == 0x0E07;
  EXPECT_EQ(bells, 1);
}

// The probe sequence of the processor test, as each class answers it.
TEST(SimCpu, ProbesAnswerAsTheProcessorClassDoes) {
  // Together the answers separate the four classes. Bit 15 set after loading 0 means 8086 or
  // 80186, and the shift tells these apart: a count of 33 pushes the 1 out, or is masked to 1 and
  // gives 2. Of the other two, only the 80386 keeps bits 12 to 14 when 7000h is loaded.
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
    EXPECT_EQ(pc.flagsProbe(0x0301) & 0x0301, 1) << "the carry kept, TF and IF cleared";
  }
}

TEST(SimDos, WriteLimitGivesShortCountsAndBadHandlesFail) {
  SimMachine m;
  // The limit is a total for standard output, not per call: 3 bytes pass, then 2 of 4, then none,
  // while standard error is not counted. DOS reports no error for a short write, so a caller has
  // to compare the count.
  m.writeLimit = 5;
  m.badHandles = {3};
  SimPlatform pc(m);
  uint16_t written = 0;
  EXPECT_EQ(dosWrite(pc, 1, "abc", 3, written), 0);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(dosWrite(pc, 1, "defg", 4, written), 0);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(dosWrite(pc, 1, "h", 1, written), 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(dosWrite(pc, 2, "err", 3, written), 0);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(m.stdoutText, "abcde");
  EXPECT_EQ(m.stderrText, "err");
  // 6 is the DOS error for an invalid handle. Handle 5 below gives it too, without being listed in
  // badHandles.
  EXPECT_EQ(dosCheckHandle(pc, 3), 6);
  EXPECT_EQ(dosWrite(pc, 3, "x", 1, written), 6);
  EXPECT_EQ(dosCheckHandle(pc, 1), 0);
  EXPECT_EQ(dosCheckHandle(pc, 5), 6);
  // A call without the host build's buffer (from the processor) finds the
  // text at DS:DX in the machine's memory.
  m.setBytes(0x2000, 0x10, "mem");
  Regs r;
  r.ah = 0x40;
  r.bx = 2;
  r.cx = 3;
  r.ds = 0x2000;
  r.dx = 0x10;
  m.callInt(0x21, r);
  EXPECT_EQ(m.stderrText, "errmem");
}

// The shared keyboard on the BIOS key words of a script.
TEST(SharedKeyboard, ExtendedKeysGiveZeroThenScanCode) {
  // A key word holds the character in its low byte and the scan code in its high byte. 48E0h is
  // therefore read as 0 and then 48h, like any extended key, but 00E0h, with no scan code, is the
  // character E0h.
  struct Case {
    const char* what;
    std::deque<int> script;
    std::vector<int> reads;
  };
  // clang-format off
  const Case cases[] = {
      {"character",            {'a'},           {'a'}},
      {"extended key",         {0, 0x48},       {0, 0x48}},
      {"grey arrow, E0h",      {0x48E0},        {0, 0x48}},
      {"Alt+224 on keypad",    {0x00E0},        {0xE0}},
      {"Ctrl-Break, 0000h",    {SimMachine::kCtrlBreak},     {SimMachine::kCtrlBreak}},
      {"key after extended",   {0, 0x50, 'q'},  {0, 0x50, 'q'}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SimMachine m;
    SimPlatform pc(m);
    Keyboard kbd(pc);
    m.keys = c.script;
    std::vector<int> got;
    while (kbd.pressed()) got.push_back(kbd.read());
    EXPECT_EQ(got, c.reads) << c.what;
    EXPECT_THROW(kbd.read(), SimKeysExhausted) << c.what;
  }
}

TEST(SharedKeyboard, FlushEmptiesBufferAndPendingScanCode) {
  SimMachine m;
  SimPlatform pc(m);
  Keyboard kbd(pc);
  m.keys = {0, 0x3B, 'x', 'y'};
  // This read takes the 0 of an extended key and leaves its scan code 3Bh pending in the keyboard,
  // outside the machine's queue; flush has to drop it there too.
  EXPECT_EQ(kbd.read(), 0);
  kbd.flush();
  EXPECT_FALSE(kbd.pressed());
  EXPECT_TRUE(m.keys.empty());
  m.keys = {'z'};
  EXPECT_EQ(kbd.read(), 'z') << "no scan code left over";
}

// Names in braces are accepted in either case, and the braces themselves are written {{} and {}}.
// An extended key becomes two entries, such as 0 and 80 for {DOWN}. An unknown name or a brace
// left open is refused.
TEST(SimKeys, ScriptParses) {
  EXPECT_EQ(parseKeys("a{esc}{DOWN}{BREAK}{{}{}}{F10}"),
            (std::deque<int>{'a', 27, 0, 80, SimMachine::kCtrlBreak, '{', '}', 0, 68}));
  EXPECT_THROW(parseKeys("{NOPE}"), std::invalid_argument);
  EXPECT_THROW(parseKeys("ab{ESC"), std::invalid_argument);
}

// The tail has its length at 80h of the PSP and its text from 81h, and the PSP ends at FFh. The
// closing CR needs one byte, so 126 characters of the 201 fit: 81h + 126 = FFh, where the CR
// stands.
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
