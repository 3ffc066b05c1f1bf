// Whole runs on the machine library: the variables of variable mode and the
// exit codes of errorlevel mode for video, rows and columns, system, CPU,
// DOS version and keyboard; the monitor question end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {

namespace {

using nlohmann::json;

struct LibraryCase {
  const char* machine;
  const char *video, *rows, *cols, *sys, *cpu, *ver, *kbd;
  int videoLevel;  // +E: video code + row and column add
  int sysCpuLevel, verLevel, kbdLevel;
};

const LibraryCase kLibrary[] = {
    {"ibm-pc-cga", "CGACOLOR", "25", "80", "PC", "8088_86", "3.30", "83", 3, 1, 33, 1},
    {"ibm-xt-mda", "MDAMONO", "25", "80", "XT", "8088_86", "3.20", "83", 2, 2, 32, 1},
    {"ibm-xt-mda-cga", "MDAMONO", "25", "80", "XT", "8088_86", "3.30", "83", 2, 2, 33, 1},
    {"ibm-xt-hgc", "HGCMONO", "25", "80", "XT", "8088_86", "3.30", "83", 22, 2, 33, 1},
    {"ibm-xt-hgcplus", "HGCPLUS", "25", "80", "XT", "8088_86", "3.30", "83", 23, 2, 33, 1},
    {"ibm-xt-incolor", "HERCINCOLOR", "25", "80", "XT", "8088_86", "3.30", "83", 24, 2, 33, 1},
    {"ibm-at-ega", "EGACOLOR", "25", "80", "AT-6M-85", "80286", "3.0", "83", 5, 65, 30, 1},
    {"ibm-at-ega-mono", "EGAMONO", "25", "80", "AT", "80286", "3.30", "83", 6, 66, 33, 1},
    {"ibm-xt-cga-ega-inactive", "CGACOLOR", "25", "80", "XT", "8088_86", "3.30", "83", 3, 2, 33, 1},
    {"ibm-pcjr", "CGACOLOR", "25", "40", "PC-JR", "8088_86", "2.10", "83", 33, 3, 21, 1},
    {"ibm-convertible-lcd", "CGACOLOR", "25", "80", "PC-CONV", "8088_86", "3.20", "83", 3, 13, 32,
     1},
    {"ibm-convertible-lcd-cga", "CGA-LCD", "25", "80", "PC-CONV", "8088_86", "3.20", "83", 20, 13,
     32, 1},
    {"ibm-convertible-lcd-mono", "MONO-LCD", "25", "80", "PC-CONV", "8088_86", "3.20", "83", 21, 13,
     32, 1},
    {"ibm-convertible-cga", "LCD", "25", "80", "PC-CONV", "8088_86", "3.20", "83", 19, 13, 32, 1},
    {"ibm-convertible-mono", "LCD", "25", "80", "PC-CONV", "8088_86", "3.20", "83", 19, 13, 32, 1},
    {"3270pc-5151", "5151-5272", "25", "80", "XT", "8088_86", "3.30", "83", 14, 2, 33, 1},
    {"3270pc-3295", "3295", "25", "80", "XT", "8088_86", "3.30", "83", 15, 2, 33, 1},
    {"3270pc-5272", "5151-5272", "25", "80", "XT", "8088_86", "3.30", "83", 14, 2, 33, 1},
    {"3270pc-5279", "5279", "25", "80", "XT", "8088_86", "3.30", "83", 16, 2, 33, 1},
    {"3270pc-5379-c01", "5379-C01", "25", "80", "XT", "8088_86", "3.30", "83", 17, 2, 33, 1},
    {"3270pc-5379-m01", "5379-M01", "25", "80", "XT", "8088_86", "3.30", "83", 18, 2, 33, 1},
    {"3270pc-no-control-program", "CGACOLOR", "25", "80", "XT", "8088_86", "3.30", "83", 3, 2, 33,
     1},
    {"at-3270-workstation", "NA", "25", "80", "AT", "80286", "3.30", "83", 13, 66, 33, 1},
    {"ps2-m25", "MCGACOLOR", "25", "80", "PS2-M25", "8088_86", "3.30", "ENH", 12, 12, 33, 3},
    {"ps2-m30", "MCGACOLOR", "25", "80", "PS2-M30", "8088_86", "3.30", "ENH", 12, 11, 33, 3},
    {"ps2-m30-mono", "MCGAMONO", "25", "80", "PS2-M30", "8088_86", "3.30", "ENH", 11, 11, 33, 3},
    {"ps2-m50", "VGACOLOR", "25", "80", "PS2-M50", "80286", "3.30", "ENH", 9, 68, 33, 3},
    {"ps2-m50-mono", "VGAMONO", "25", "80", "PS2-M50", "80286", "3.30", "ENH", 8, 68, 33, 3},
    {"ps2-m50-vga-50rows", "VGACOLOR", "50", "80", "PS2-M50", "80286", "5.0", "ENH", 9, 68, 50, 3},
    {"ps2-m60", "VGACOLOR", "25", "80", "PS2-M60", "80286", "4.0", "ENH", 9, 69, 40, 3},
    {"ps2-m70", "VGACOLOR", "25", "80", "PS2-M70-16M", "80386", "4.0", "ENH", 9, 104, 40, 3},
    {"ps2-m80", "VGACOLOR", "25", "80", "PS2-M80-16M", "80386", "3.30", "ENH", 9, 105, 33, 3},
    {"ps2-m80-20", "VGACOLOR", "25", "80", "248-1", "80386", "4.0", "ENH", 9, 107, 40, 3},
    {"vga-unknown-display", "UNKNOWN", "25", "80", "AT", "80386", "5.0", "ENH", 25, 96, 50, 3},
    {"at386-clone-enhanced", "VGACOLOR", "25", "80", "AT", "80386", "6.22", "ENH", 9, 96, 62, 3},
};

bool has(const std::vector<std::string>& env, const std::string& s) {
  return std::find(env.begin(), env.end(), s) != env.end();
}

class Library : public testing::TestWithParam<LibraryCase> {};

TEST_P(Library, VariablesAndErrorlevels) {
  const LibraryCase& c = GetParam();
  const json desc = loadMachine(c.machine);

  SimRun v = runOn(desc, {"VID", "+SYS", "+CPU", "+VER", "+KBD"});
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(v.out, "");
  for (const std::string& s :
       {std::string("VID=") + c.video, std::string("ROW=") + c.rows, std::string("COL=") + c.cols,
        std::string("SYS=") + c.sys, std::string("CPU=") + c.cpu, std::string("_DOSVER=") + c.ver,
        std::string("KBD=") + c.kbd})
    EXPECT_TRUE(has(v.env, s)) << s;

  EXPECT_EQ(runOn(desc, {"+E"}).exitCode, c.videoLevel);
  EXPECT_EQ(runOn(desc, {"+E", "+SYS", "+CPU"}).exitCode, c.sysCpuLevel);
  EXPECT_EQ(runOn(desc, {"+E", "+VER"}).exitCode, c.verLevel);
  EXPECT_EQ(runOn(desc, {"+E", "+KBD"}).exitCode, c.kbdLevel);
}

INSTANTIATE_TEST_SUITE_P(Machines, Library, testing::ValuesIn(kLibrary), [](const auto& info) {
  std::string n = info.param.machine;
  std::replace(n.begin(), n.end(), '-', '_');
  return n;
});

// Every file of the library is in the table above and names its machine.
TEST(LibraryFiles, AllCoveredAndDescribed) {
  for (const auto& f : std::filesystem::directory_iterator(KESTRIX_MACHINE_DIR)) {
    const std::string name = f.path().stem().string();
    if (name == "default") continue;
    const json d = loadMachine(name);
    EXPECT_GT(d["comment"].get<std::string>().size(), 20u) << name;
    EXPECT_TRUE(std::any_of(std::begin(kLibrary), std::end(kLibrary),
                            [&](const LibraryCase& c) { return name == c.machine; }))
        << name << " has no expected answers";
  }
}

// The BIOS answers of each file agree with the hardware it names: the 3270
// PC table's adapter byte with its display type (00h: the 5151/5272
// adapter; 02h: the same with the XGA; 01h, 03h to 05h: the 3295 and the
// G/GX adapters, 30h), and the EGA switch settings with the EGA's display
// and place (00h-05h: secondary, of which 04h and 05h on a monochrome
// display; 06h-0Bh: primary, of which 0Ah and 0Bh monochrome).
TEST(LibraryFiles, AdapterBytesAgreeWithTheirDisplays) {
  for (const auto& f : std::filesystem::directory_iterator(KESTRIX_MACHINE_DIR)) {
    const std::string name = f.path().stem().string();
    SimMachine m;
    buildMachine(m, loadMachine(name));

    Regs t;
    t.ax = 0x3000;
    m.callInt(0x10, t);
    if (t.cx != 0 || t.dx != 0) {
      const uint8_t type = m.byte(t.cx, static_cast<uint16_t>(t.dx + 2));
      const uint8_t adapter = m.byte(t.cx, static_cast<uint16_t>(t.dx + 4));
      const int expected = type == 0x00   ? 0x00
                           : type == 0x02 ? 0x04
                           : type <= 0x05 ? 0x30
                                          : adapter;  // 07h and FFh: no rule
      EXPECT_EQ(adapter, expected) << name;
    }

    Regs e;
    e.ah = 0x12;
    e.bl = 0x10;
    m.callInt(0x10, e);
    if (e.bl != 0x10) {
      const uint8_t sw = e.cl;
      const bool inactive = m.byte(0x40, 0x87) & 0x08;
      EXPECT_LE(sw, 0x0B) << name;
      EXPECT_EQ(sw <= 0x05, inactive) << name;
      EXPECT_EQ(sw == 0x04 || sw == 0x05 || sw == 0x0A || sw == 0x0B, e.bh == 1) << name;
    }
  }
}

TEST(DetectRun, ShortNames) {
  struct {
    const char* machine;
    const char* value;
  } const cases[] = {{"ibm-xt-incolor", "HGCC"},      {"ps2-m30-mono", "MCGM"},
                     {"3270pc-5379-c01", "379C"},     {"ibm-convertible-lcd-mono", "MONL"},
                     {"vga-unknown-display", "UNKN"}, {"at-3270-workstation", "NA"}};
  for (const auto& c : cases) {
    SimRun r = runOn(loadMachine(c.machine), {"V", "+S"});
    EXPECT_TRUE(has(r.env, std::string("V=") + c.value)) << c.machine;
  }
}

// The monitor question on standard output, answered from the keyboard.
TEST(DetectRun, MonitorQuestion) {
  const json pc = loadMachine("ibm-pc-cga");
  SimRun v = runOn(pc, {"VID", "+P"}, parseKeys("xs"));
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(v.out,
            "\r\n      (M)ULTI COLOR MONITOR\r\n      (S)INGLE COLOR MONITOR\r\n\r\n"
            "WHICH TYPE OF MONITOR DO YOU HAVE? >S\r\n\r\n");
  EXPECT_TRUE(has(v.env, "VID=CGABW"));

  EXPECT_EQ(runOn(pc, {"+E", "+P"}, parseKeys("{F1}m")).exitCode, 3);
  EXPECT_EQ(runOn(pc, {"+E", "+P"}, parseKeys("S")).exitCode, 26);
  EXPECT_EQ(runOn(loadMachine("ibm-pcjr"), {"+E", "+P"}, parseKeys("s")).exitCode, 56);
  // No answer, no end: the program still waits.
  EXPECT_TRUE(runOn(pc, {"+E", "+P"}, parseKeys("xyz")).keysExhausted);
}

TEST(DetectRun, CtrlBreakAtTheQuestion) {
  SimRun r = runOn(loadMachine("ibm-pc-cga"), {"VID", "+P"}, parseKeys("q{BREAK}"));
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.screen.find("^C"), std::string::npos);
  EXPECT_FALSE(std::any_of(r.env.begin(), r.env.end(),
                           [](const std::string& s) { return s.rfind("VID=", 0) == 0; }));
}

// The video mode the console start-up finds is switched to 3 before the
// detection: a VGA in mode 13h reports 25 rows of 80 columns.
TEST(DetectRun, GraphicsModeIsSwitchedToText) {
  json d = loadMachine("ps2-m50");
  d["video"]["mode"] = "13h";
  d["video"]["ega_rows"] = 42;
  SimRun r = runOn(d, {"VID"});
  EXPECT_TRUE(has(r.env, "ROW=25"));
  EXPECT_TRUE(has(r.env, "COL=80"));
}

}  // namespace

}  // namespace kestrix
