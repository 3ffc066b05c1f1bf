// The detection report: the classification tables in their four branches,
// the monitor question, rows and columns, and how errLevel is composed.
#include "detect/report.h"

#include <gtest/gtest.h>

#include <string>

#include "detect/machineid.h"
#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {

namespace {

using nlohmann::json;

// ST20 carries its length in len, so the string is built from pointer and count; no terminating
// NUL is looked for.
std::string str(const ST20& s) { return std::string(s.s, s.len); }

// A machine from the library defaults with `patch` merged in, detected as
// the program does, with the run time started.
struct Report1 {
  // The order of these members matters: pc is built from m and rt from pc, and C++ initialises
  // members in the order they are declared.
  SimMachine m;
  SimPlatform pc{m};
  Runtime rt{pc};
  Qwik q;
  Options o;
  Report rep;
  uint16_t errLevel = 0;

  // The machine has to be complete before the runtime starts and initQwik and QINIT look at it.
  // The patch follows the JSON merge rules: objects merge key by key, a null removes a key, and an
  // array replaces the old one whole.
  explicit Report1(const json& patch = json::object()) {
    json d = defaultMachine();
    d.merge_patch(patch);
    buildMachine(m, d);
    rt.start();
    initQwik(pc, q);
    QINIT(pc, q);
  }
  // Kept apart from the constructor so that a test can overwrite the detected values in q, the
  // options, the keys or errLevel first. GET then works on what the test put there.
  void get() { GET(rt, q, o, rep, errLevel); }
};

// One row holds the detected values to force into Qwik and what GET must make of them: the long or
// the short name, and the bare class code as errLevel.
struct ClassCase {
  bool ps2, is3270;
  uint8_t active, code3270;
  uint16_t pcc;
  uint8_t herc;
  const char *longName, *shortName;
  uint16_t code;
};

// The rows show the order in which the tables are chosen: ps2 first, then is3270, then a nonzero
// pcc, and last the display code with the Hercules model. For example, active 01h with HGCMONO is
// 22 in the last branch, but with is3270 and code 01h the same pair gives 15. Codes 13 (NA) and 25
// (UNKNOWN) are shared between branches.
const ClassCase kClasses[] = {
    // Branch 1: the display combination code; Hercules never looked at.
    {true, false, 0x00, 0, 0, 0, "NODISPLAY", "NONE", 1},
    {true, false, 0x01, 0, 0, HGCPLUS, "MDAMONO", "MDA", 2},
    {true, false, 0x02, 0, 0, 0, "CGACOLOR", "CGA", 3},
    {true, false, 0x03, 0, 0, 0, "DCC3", "3", 4},
    {true, false, 0x04, 0, 0, 0, "EGACOLOR", "EGAC", 5},
    {true, false, 0x05, 0, 0, 0, "EGAMONO", "EGAM", 6},
    {true, false, 0x06, 0, 0, 0, "PGCCOLOR", "PGCC", 7},
    {true, false, 0x07, 0, 0, 0, "VGAMONO", "VGAM", 8},
    {true, false, 0x08, 0, 0, 0, "VGACOLOR", "VGAC", 9},
    {true, false, 0x09, 0, 0, 0, "DCC9-DCC10", "9-10", 10},
    {true, false, 0x0A, 0, 0, 0, "DCC9-DCC10", "9-10", 10},
    {true, false, 0x0B, 0, 0, 0, "MCGAMONO", "MCGM", 11},
    {true, false, 0x0C, 0, 0, 0, "MCGACOLOR", "MCGC", 12},
    {true, false, 0x0D, 0, 0, 0, "NA", "NA", 13},
    {true, false, 0x80, 0, 0, 0, "NA", "NA", 13},
    {true, false, 0xFE, 0, 0, 0, "NA", "NA", 13},
    {true, false, 0xFF, 0, 0, 0, "UNKNOWN", "UNKN", 25},
    // The display combination code wins over a 3270 table and a Convertible word.
    {true, true, 0x08, 0x03, 0x5140, 0, "VGACOLOR", "VGAC", 9},
    // Branch 2: the 3270 PC.
    {false, true, 0x02, 0x00, 0, 0, "5151-5272", "5151", 14},
    {false, true, 0x01, 0x01, 0, HGCMONO, "3295", "3295", 15},
    {false, true, 0x02, 0x02, 0, 0, "5151-5272", "5151", 14},
    {false, true, 0x02, 0x03, 0, 0, "5279", "5279", 16},
    {false, true, 0x02, 0x04, 0, 0, "5379-C01", "379C", 17},
    {false, true, 0x02, 0x05, 0, 0, "5379-M01", "379M", 18},
    {false, true, 0x02, 0x06, 0, 0, "NA", "NA", 13},  // unnamed 3270 codes
    {false, true, 0x02, 0x07, 0, 0, "NA", "NA", 13},
    {false, true, 0x02, 0xFE, 0, 0, "NA", "NA", 13},
    {false, true, 0x02, 0xFF, 0, 0, "UNKNOWN", "UNKN", 25},
    // Branch 3: the PC Convertible's alternate display.
    {false, false, 0x02, 0, 0x5140, 0, "LCD", "LCD", 19},
    {false, false, 0x02, 0, 0x5153, 0, "CGA-LCD", "CGAL", 20},
    {false, false, 0x01, 0, 0x5151, 0, "MONO-LCD", "MONL", 21},
    {false, false, 0x02, 0, 0x1234, 0, "NA", "NA", 13},  // a word it does not name
    // Branch 4: the display code refined by the Hercules model.
    {false, false, 0x01, 0, 0, NOHERC, "MDAMONO", "MDA", 2},
    {false, false, 0x01, 0, 0, HGCMONO, "HGCMONO", "HGCM", 22},
    {false, false, 0x01, 0, 0, HGCPLUS, "HGCPLUS", "HGCP", 23},
    {false, false, 0x01, 0, 0, HERCINCOLOR, "HERCINCOLOR", "HGCC", 24},
    {false, false, 0x02, 0, 0, HGCPLUS, "CGACOLOR", "CGA", 3},
    {false, false, 0x05, 0, 0, 0, "EGAMONO", "EGAM", 6},
    {false, false, 0xFF, 0, 0, 0, "UNKNOWN", "UNKN", 25},
    {false, false, 0x20, 0, 0, 0, "NA", "NA", 13},
};

TEST(GetVideo, ClassificationTables) {
  for (const auto& c : kClasses) {
    for (bool shortForm : {false, true}) {
      // A fresh machine for each form, so that nothing a previous GET left in the report or in
      // errLevel can carry over.
      Report1 r;
      r.q.HAVEPS2 = c.ps2;
      r.q.HAVE3270 = c.is3270;
      r.q.ACTIVEDISPDEV = c.active;
      r.q.ACTIVEDISPDEV3270 = c.code3270;
      r.q.ALTDISPDEVPCC = c.pcc;
      r.q.HERCMODEL = c.herc;
      r.o.DO_SHORT = shortForm;
      // With the rows and columns left out, errLevel is the class code alone and can be compared
      // with the table directly.
      r.o.DO_RC = false;
      r.get();
      const std::string what = std::string(c.longName) + (shortForm ? " short" : "");
      EXPECT_EQ(str(r.rep.VIDEOTYPE), shortForm ? c.shortName : c.longName) << what;
      EXPECT_EQ(r.errLevel, c.code) << what;
    }
  }
}

// The composition of errLevel on whole simulated machines.
struct LevelCase {
  const char* name;
  json machine;  // merged into the default machine
  Options o;
  const char* keys;
  uint16_t level;
};

// Starts from the default options with DO_ERRLEVEL on, then applies the two lists of member
// pointers. The off list comes last and so wins, even over DO_ERRLEVEL, which
// VerWithoutEDoesNothing needs.
Options opts(std::initializer_list<bool Options::*> on,
             std::initializer_list<bool Options::*> off = {}) {
  Options o;
  o.DO_ERRLEVEL = true;
  for (auto f : on) o.*f = true;
  for (auto f : off) o.*f = false;
  return o;
}

// The description holds the row count less one, as the BIOS does: 49 makes 50 rows.
const json kVga50 = {{"video", {{"ega_rows", 49}}}};
// The null takes the default display out of the merged description, and mode 1 makes the 40
// columns that add 30 to the level.
const json kCga40 = {{"video", {{"adapter", "cga"}, {"display", nullptr}, {"mode", 1}}}};
// This one machine has a distinct result for each question: 8 for the system, 60 added for the
// 80286, 33 for DOS 3.30 and 1 for the keyboard.
const json kPs2M50 = {{"system",
                       {{"model", "FCh"},
                        {"config_table", {{"model", "FCh"}, {"submodel", 4}}},
                        {"cpu", "80286"},
                        {"dos", "3.30"},
                        {"keyboard_flags", "00h"}}}};

// Some parts add and others replace. Video gives the class code, 25x40 adds 30, 50x40 adds 60, and
// the 80-column and 132-column screens here add nothing. The processor adds as well:
// CpuAddsToVideo is 3 + 30 + 90 = 123. System, DOS version and keyboard set the level afresh, so
// SysReplacesVideo is 8 and not 9 + 8, and with both DO_VER and DO_KBD the keyboard's 1 remains.
const LevelCase kLevels[] = {
    {"Vga25x80", json::object(), opts({}), "", 9},
    {"Vga50x80", kVga50, opts({}), "", 9},
    {"Vga50x40", {{"video", {{"ega_rows", 49}, {"columns", 40}}}}, opts({}), "", 9 + 60},
    {"Vga43x80", {{"video", {{"ega_rows", 42}}}}, opts({}), "", 9},
    {"Vga25x132", {{"video", {{"columns", 132}}}}, opts({}), "", 9},
    {"Cga25x40AnsweredS", kCga40, opts({&Options::DO_PROMPT}), "s", 26 + 30},
    {"Cga25x40AnsweredM", kCga40, opts({&Options::DO_PROMPT}), "M", 3 + 30},
    {"Cga25x40NoQuestion", kCga40, opts({}), "", 3 + 30},
    {"Cga25x40WithoutRc", kCga40, opts({}, {&Options::DO_RC}), "", 3},
    {"VideoOffStillAddsRc", kCga40, opts({}, {&Options::DO_VID}), "", 30},
    {"SysAndCpuOnPs2M50", kPs2M50,
     opts({&Options::DO_SYS, &Options::DO_CPU}, {&Options::DO_VID, &Options::DO_RC}), "", 8 + 60},
    {"SysReplacesVideo", kPs2M50, opts({&Options::DO_SYS}), "", 8},
    {"CpuAloneAdds", kPs2M50, opts({&Options::DO_CPU}, {&Options::DO_VID, &Options::DO_RC}), "",
     60},
    {"CpuAddsToVideo", kCga40, opts({&Options::DO_CPU}), "", 3 + 30 + 90},
    {"VerSets", kPs2M50, opts({&Options::DO_VER}, {&Options::DO_VID, &Options::DO_RC}), "", 33},
    {"VerWithoutEDoesNothing", kPs2M50, opts({&Options::DO_VER}, {&Options::DO_ERRLEVEL}), "", 9},
    {"KbdSets", kPs2M50, opts({&Options::DO_KBD}, {&Options::DO_VID, &Options::DO_RC}), "", 1},
    {"KbdAfterVerWins", kPs2M50, opts({&Options::DO_VER, &Options::DO_KBD}), "", 1},
    {"NothingAsked", json::object(), opts({}, {&Options::DO_VID, &Options::DO_RC}), "", 0},
};

class GetLevel : public testing::TestWithParam<LevelCase> {};

// The keys must be in place before get(), since the monitor question reads them inside GET. With
// an empty script, a question that should not be asked ends in SimKeysExhausted instead of passing
// unnoticed.
TEST_P(GetLevel, Composition) {
  const LevelCase& c = GetParam();
  Report1 r(c.machine);
  r.o = c.o;
  r.m.keys = parseKeys(c.keys);
  r.get();
  EXPECT_EQ(r.errLevel, c.level);
}

// The name becomes part of the test's name, so googletest needs it to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, GetLevel, testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetReport, StringsAreFilledWhateverTheOptions) {
  Report1 r(kPs2M50);
  r.o.DO_VID = false;
  r.o.DO_RC = false;
  // A value that GET would not produce here, so that the 0 expected below proves GET resets the
  // level itself and does not merely leave it alone.
  r.errLevel = 99;
  r.get();
  EXPECT_EQ(str(r.rep.VIDEOTYPE), "VGACOLOR");
  EXPECT_EQ(str(r.rep.ROWSTR), "25");
  EXPECT_EQ(str(r.rep.COLSTR), "80");
  EXPECT_EQ(str(r.rep.SYSTYPE), "PS2-M50");
  EXPECT_EQ(str(r.rep.CPUTYPE), "80286");
  EXPECT_EQ(str(r.rep.DOSVER), "3.30");
  EXPECT_EQ(str(r.rep.KBDTYPE), "83");
  EXPECT_EQ(r.errLevel, 0);
  EXPECT_EQ(r.q.SUBMODELID, 4);
  for (const auto& d : r.rep.DRVDESC) EXPECT_TRUE(d.empty()) << "drives not asked for";
}

// The monitor question: on standard output, keys from the keyboard.
const char kQuestion[] =
    "\r\n      (M)ULTI COLOR MONITOR\r\n      (S)INGLE COLOR MONITOR\r\n\r\n"
    "WHICH TYPE OF MONITOR DO YOU HAVE? >";

// keysLeft is the number of script entries still unread after the answer; it shows that reading
// stops at the first M or S.
struct AskCase {
  const char* name;
  const char* keys;
  bool shortForm;
  const char* answer;
  const char* type;
  uint16_t code;
  int keysLeft;
};

// In "xs" the x is passed over without a trace in the output, and the s is accepted and written as
// a capital. In "mS" the m already answers, so the S stays in the buffer and keysLeft is 1.
const AskCase kAsks[] = {
    {"XThenS", "xs", false, "S", "CGABW", 26, 0},
    {"ShortForm", "S", true, "S", "CGAB", 26, 0},
    {"LowerM", "mS", false, "M", "CGACOLOR", 3, 1},
    {"ShortM", "M", true, "M", "CGA", 3, 0},
};

class GetAsk : public testing::TestWithParam<AskCase> {};

TEST_P(GetAsk, ReadsUntilMOrS) {
  const AskCase& c = GetParam();
  Report1 r(kCga40);
  r.o.DO_PROMPT = true;
  r.o.DO_SHORT = c.shortForm;
  r.rt.output.assignHandle(1);  // as after REDIRECTION(TRUE)
  r.rt.output.rewrite();
  r.m.keys = parseKeys(c.keys);
  r.get();
  EXPECT_EQ(r.m.stdoutText, std::string(kQuestion) + c.answer + "\r\n\r\n");
  EXPECT_EQ(str(r.rep.VIDEOTYPE), c.type);
  // The 30 is the share of the 25x40 screen, since DO_RC is left at its default here.
  EXPECT_EQ(r.errLevel, c.code + 30);
  EXPECT_EQ(static_cast<int>(r.m.keys.size()), c.keysLeft);
  EXPECT_EQ(r.m.conLog, "") << "nothing echoed on the console";
}

INSTANTIATE_TEST_SUITE_P(Keys, GetAsk, testing::ValuesIn(kAsks),
                         [](const auto& info) { return std::string(info.param.name); });

// An extended key arrives as 0 followed by its scan code, so the reader has to drop the entry
// after a 0. Taking the 's' for an answer would give CGABW.
TEST(GetAskScanCode, ExtendedKeyWithAnswerLikeScanCode) {
  Report1 r(kCga40);
  r.o.DO_PROMPT = true;
  // Ctrl-Left (scan code 73h, an 's') and Right (4Dh, an 'M') are no answers.
  r.m.keys = {0, 's', 0, 'M', 'x', 'M'};
  r.get();
  EXPECT_EQ(str(r.rep.VIDEOTYPE), "CGACOLOR");
  // The type alone cannot tell the two M entries apart, as both would give CGACOLOR. Only the
  // empty queue shows that the last one, a real key, was the answer.
  EXPECT_TRUE(r.m.keys.empty());
}

// None of the five keys is an answer, so the question asks for a sixth. On the real machine that
// is an endless wait; here the empty script throws, which is how the test can see it.
TEST(GetAskNoTimeLimit, WaitsForMOrS) {
  Report1 r(kCga40);
  r.o.DO_PROMPT = true;
  r.m.keys = parseKeys("abc{ENTER}{ESC}");
  EXPECT_THROW(r.get(), SimKeysExhausted);
}

TEST(GetAskNotAsked, OnlyForCgaWithPrompt) {
  for (const json& machine : {json{{"video", {{"adapter", "vga"}}}},
                              json{{"video", {{"adapter", "mda"}, {"display", nullptr}}}}}) {
    Report1 r(machine);
    r.o.DO_PROMPT = true;
    // Standard output is connected although nothing is expected there, so that a question asked by
    // mistake would show up in stdoutText.
    r.rt.output.assignHandle(1);
    r.rt.output.rewrite();
    r.get();
    EXPECT_EQ(r.m.stdoutText, "");
    EXPECT_EQ(r.m.keyReads, 0);
  }
}

// Only the display combination code table asks, with or without the
// display combination function; a 3270 PC with display type 02h and a
// Convertible with an alternate display are named by their own tables.
TEST(GetAskBranches, OnlyTheDisplayCodeTableAsks) {
  struct {
    bool ps2, is3270;
    uint16_t pcc;
    bool asks;
    const char* type;
    uint16_t code;
  } const cases[] = {
      {true, false, 0, true, "CGABW", 26},
      {false, false, 0, true, "CGABW", 26},
      {false, true, 0, false, "5151-5272", 14},
      {false, false, 0x5140, false, "LCD", 19},
  };
  for (const auto& c : cases) {
    Report1 r;
    r.q.HAVEPS2 = c.ps2;
    r.q.HAVE3270 = c.is3270;
    // The display code is the same in each case, so the flags and the Convertible word alone
    // decide which table is used and whether it asks.
    r.q.ACTIVEDISPDEV = CGACOLOR;
    r.q.ACTIVEDISPDEV3270 = 0x02;
    r.q.ALTDISPDEVPCC = c.pcc;
    r.o.DO_PROMPT = true;
    r.o.DO_RC = false;
    r.rt.output.assignHandle(1);
    r.rt.output.rewrite();
    // Supplied in the silent cases too: there the key must stay unread, which keyReads confirms.
    r.m.keys = parseKeys("s");
    r.get();
    EXPECT_EQ(r.m.stdoutText.empty(), !c.asks) << c.type;
    EXPECT_EQ(r.m.keyReads, c.asks ? 1 : 0) << c.type;
    EXPECT_EQ(str(r.rep.VIDEOTYPE), c.type);
    EXPECT_EQ(r.errLevel, c.code) << c.type;
  }
}

// The x is passed over first, so the break arrives in the middle of the question. It leaves GET as
// a SimExit, and the s behind it is not taken as an answer.
TEST(GetAskBreak, CtrlBreakEndsTheRunWith255) {
  Report1 r(kCga40);
  r.o.DO_PROMPT = true;
  r.m.keys = parseKeys("x{BREAK}s");
  try {
    r.get();
    FAIL() << "the run went on";
  } catch (const SimExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_NE(r.m.conLog.find("^C\r\n"), std::string::npos);
  // GET fills ROWSTR only after the video type is settled, so an empty string shows that the exit
  // came straight out of the question.
  EXPECT_TRUE(r.rep.ROWSTR.empty()) << "nothing further of the run";
}

}  // namespace

}  // namespace kestrix
