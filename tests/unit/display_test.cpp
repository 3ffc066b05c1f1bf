// Display detection on simulated video hardware: the precedence of the
// tests, the Hercules stages, the controller probe, the values left for
// the report and the BIOS settings it changes.
#include "detect/display.h"

#include <gtest/gtest.h>

#include <map>

#include "detect/machineid.h"
#include "platform/sim/builder.h"

namespace kestrix {

namespace {

using nlohmann::json;

// A bare machine with only the video answers and the model byte, and
// counters on the ports the detection touches.
struct Rig {
  // pc is built on m, so m has to come first.
  SimMachine m;
  SimPlatform pc{m};
  // A port that was not touched has no entry; indexing the map then yields zero, which the tests
  // read as "no access".
  std::map<uint16_t, int> reads, writes;

  // The video hardware is installed before the ports are wrapped, because the wrappers pass each
  // access on to the handlers they find at that moment. They also capture this, so a Rig has to
  // stay where it was built and must not be copied.
  Rig(const json& video, uint8_t model) {
    installVideo(m, json{{"video", video}});
    m.setByte(0xF000, 0xFFFE, model);
    // These are the index and data ports of the monochrome (3B4h, 3B5h) and colour (3D4h, 3D5h)
    // controllers, and the monochrome status port 3BAh.
    for (uint16_t port : {0x3B4, 0x3B5, 0x3D4, 0x3D5, 0x3BA}) {
      // The old handlers are copied out because the next statement replaces the map entry. A port
      // without hardware gets empty handlers: it reads as FFh and ignores writes, but is still
      // counted.
      SimMachine::Port inner = m.ports.count(port) ? m.ports[port] : SimMachine::Port{};
      m.ports[port] = SimMachine::Port{[this, port, inner] {
                                         ++reads[port];
                                         return inner.in ? inner.in() : uint8_t{0xFF};
                                       },
                                       [this, port, inner](uint8_t v) {
                                         ++writes[port];
                                         if (inner.out) inner.out(v);
                                       }};
    }
  }
  // Compares the whole of AX. A negative bl accepts any BL; otherwise the low byte of BX must
  // match too, since INT 10h function 12h chooses its subfunction there.
  bool called(uint16_t ax, int bl = -1) const {
    for (const auto& c : m.intLog)
      if (c.vector == 0x10 && c.ax == ax && (bl < 0 || (c.bx & 0xFF) == bl)) return true;
    return false;
  }
  // Compares AH alone, for questions about a function whatever its subfunction.
  bool asked(uint8_t ah) const {
    for (const auto& c : m.intLog)
      if (c.vector == 0x10 && (c.ax >> 8) == ah) return true;
    return false;
  }
  // Both detection runs as the program makes them.
  Qwik detect() {
    Qwik q;
    // This call already includes the first detection run; QINIT below is the second. The port
    // counters and the interrupt log cover both, so an expected "not asked" has to hold for both
    // runs.
    initQwik(pc, q);
    QINIT(pc, q);
    return q;
  }
};

struct Expect {
  bool ps2 = false, is3270 = false;
  // active has no default, unlike its neighbours: a case that left it out would expect code 0.
  uint8_t active, alt = NODISPLAY, herc = NOHERC, rows = 25;
  // The first three flags say whether a test is expected to run at all. They have no default
  // either, and count as false if left out.
  bool egaQuery, probe, hercTest, emulation = false;
};

struct QinitCase {
  // Becomes part of the test's name, so it must be unique in the table and consist of characters
  // that GoogleTest accepts in names.
  const char* name;
  json video;
  uint8_t model;
  Expect e;
};

// A status port whose retrace bit stands still, with all three identification bits set.
const json kNoRetrace = {{"retrace", "none"}, {"id", 7}};
// Describes a status port by its retrace changes and its three identification bits. Each pair in
// changes gives a read number and the id that holds from that read on, in ascending order. Reads
// count from 0, and read 0 is the one taken before stage 1: {12, 5} keeps the first id for reads 0
// to 11 and gives 5 from read 12.
json herc(const json& retrace, int id, const json& changes = json::array()) {
  return {{"retrace", retrace}, {"id", id}, {"id_changes", changes}};
}
json mono(const json& status) { return {{"mode", 7}, {"mda_status", status}}; }

// Several cases describe more hardware than the detection should look at, to pin down the order of
// the tests. ConvertibleLcdActive, for instance, also has display code 8 and a status port that
// would pass for a Hercules card, yet expects plain MDAMONO and no Hercules test. In the boundary
// cases the changes start at read 32759 and follow on each read, so the tenth falls on 32759 + 9 =
// 32768, the last read of stage 1; starting at 32760 misses it by one.
const QinitCase kCases[] = {
    {"MdaAlone",
     mono(kNoRetrace),
     0xFE,
     {.active = MDAMONO, .egaQuery = true, .probe = true, .hercTest = true}},
    {"MdaWithCgaBeside",
     {{"mode", 7}, {"mda_status", kNoRetrace}, {"other_crtc", {{"keeps", true}}}},
     0xFE,
     {.active = MDAMONO, .alt = CGACOLOR, .egaQuery = true, .probe = true, .hercTest = true}},
    {"CgaWithMdaBeside",
     {{"mode", 3}, {"other_crtc", {{"keeps", true}}}},
     0xFF,
     {.active = CGACOLOR, .alt = MDAMONO, .egaQuery = true, .probe = true, .hercTest = true}},
    {"ControllerThatForgets",
     {{"mode", 3}, {"other_crtc", {{"keeps", false}}}},
     0xFF,
     {.active = CGACOLOR, .egaQuery = true, .probe = true, .hercTest = false}},
    {"Pcjr",
     {{"mode", 3}},
     0xFD,
     {.active = CGACOLOR, .egaQuery = true, .probe = true, .hercTest = false}},
    {"VgaColourWithMdaAlternate",
     {{"adapter", "vga"},
      {"ega_rows", 49},
      {"dcc", {{"active", 8}, {"alternate", 1}}},
      {"mda_status", herc({{"period", 3}}, 0)}},
     0xFC,
     {.ps2 = true,
      .active = VGACOLOR,
      .alt = MDAMONO,
      .rows = 50,
      .egaQuery = false,
      .probe = false,
      .hercTest = false,
      .emulation = true}},
    {"McgaReservedCodeTen",
     {{"adapter", "mcga"}, {"dcc", {{"active", 10}}}},
     0xFA,
     {.ps2 = true,
      .active = DCC10,
      .rows = 25,
      .egaQuery = false,
      .probe = false,
      .hercTest = false,
      .emulation = true}},
    {"UnknownActiveCodeRunsTheOldTests",
     {{"adapter", "vga"}, {"ega_rows", 42}, {"dcc", {{"active", 255}}}},
     0xFC,
     {.ps2 = true,
      .active = UNKNOWNDISPLAY,
      .rows = 25,
      .egaQuery = true,
      .probe = true,
      .hercTest = false}},
    {"DccBelowSevenKeepsItsCodes",
     {{"mode", 7},
      {"dcc", {{"active", 1}, {"alternate", 4}}},
      {"mda_status", herc({{"period", 2}}, 0)}},
     0xFC,
     {.ps2 = true,
      .active = MDAMONO,
      .alt = EGACOLOR,
      .herc = HGCMONO,
      .egaQuery = true,
      .probe = false,
      .hercTest = true}},
    {"EgaColour",
     {{"adapter", "ega"}},
     0xFC,
     {.active = EGACOLOR, .rows = 25, .egaQuery = true, .probe = true, .hercTest = false}},
    {"EgaMono43Rows",
     {{"adapter", "ega"}, {"display", "mono"}, {"ega_rows", 42}},
     0xFC,
     {.active = EGAMONO, .rows = 43, .egaQuery = true, .probe = true, .hercTest = false}},
    {"EgaInactiveBesideCga",
     {{"mode", 3},
      {"ega", {{"mono", true}}},
      {"ega_info", "6Ah"},
      {"other_crtc", {{"keeps", true}}}},
     0xFE,
     {.active = CGACOLOR, .alt = EGAMONO, .egaQuery = true, .probe = false, .hercTest = false}},
    // The alternate is CGACOLOR for an odd active code, MDAMONO for an even
    // one: beside an EGA on a monochrome display (5) it is the colour card.
    {"EgaMonoWithCgaBeside",
     {{"adapter", "ega"}, {"display", "mono"}, {"other_crtc", {{"keeps", true}}}},
     0xFC,
     {.active = EGAMONO, .alt = CGACOLOR, .egaQuery = true, .probe = true, .hercTest = false}},
    // Bit 7 of the mode that INT 10h 0Fh returns is not part of the mode.
    {"ModeBitSevenIgnored",
     {{"mode", "87h"}},
     0xFE,
     {.active = MDAMONO, .egaQuery = true, .probe = true, .hercTest = true}},
    {"ConvertibleLcdActive",
     {{"mode", 7},
      {"convertible", {{"active", "5140h"}, {"alternate", "5153h"}}},
      {"mda_status", herc({{"period", 2}}, 0)},
      {"dcc", {{"active", 8}}}},
     0xF9,
     {.active = MDAMONO, .egaQuery = false, .probe = false, .hercTest = false}},
    {"ConvertibleExternalColourActive",
     {{"mode", 3}, {"convertible", {{"active", "5153h"}, {"alternate", "5140h"}}}},
     0xF9,
     {.active = CGACOLOR, .egaQuery = false, .probe = false, .hercTest = false}},
    {"Pc3270Mono",
     {{"mode", 7}, {"table_3270", {{"display", 0}}}, {"dcc", {{"active", 8}}}},
     0xFE,
     {.is3270 = true, .active = MDAMONO, .egaQuery = false, .probe = false, .hercTest = false}},
    {"Pc3270Colour",
     {{"mode", 3}, {"table_3270", {{"display", 3}}}},
     0xFE,
     {.is3270 = true, .active = CGACOLOR, .egaQuery = false, .probe = false, .hercTest = false}},
    {"Pc3270WithoutControlProgramFallsThrough",
     {{"adapter", "vga"}, {"table_3270", {{"display", "FFh"}}}},
     0xFE,
     {.ps2 = true,
      .active = VGACOLOR,
      .egaQuery = false,
      .probe = false,
      .hercTest = false,
      .emulation = true}},
    // The Hercules stages.
    {"TenRetraceChangesFindACard",
     mono(herc({{"every", 3276}, {"count", 10}}, 0)),
     0xFE,
     {.active = MDAMONO, .herc = HGCMONO, .egaQuery = true, .probe = true, .hercTest = true}},
    {"NineRetraceChangesDoNot",
     mono(herc({{"every", 3276}, {"count", 9}}, 0)),
     0xFE,
     {.active = MDAMONO, .egaQuery = true, .probe = true, .hercTest = true}},
    // The tenth change on the last of the 32768 reads, and one read later.
    {"TenthChangeOnTheLastRead",
     mono(herc({{"first", 32759}, {"every", 1}, {"count", 10}}, 0)),
     0xFE,
     {.active = MDAMONO, .herc = HGCMONO, .egaQuery = true, .probe = true, .hercTest = true}},
    {"TenthChangeOneReadTooLate",
     mono(herc({{"first", 32760}, {"every", 1}, {"count", 10}}, 0)),
     0xFE,
     {.active = MDAMONO, .egaQuery = true, .probe = true, .hercTest = true}},
    {"Plus",
     mono(herc({{"every", 1}, {"count", 10}}, 1)),
     0xFE,
     {.active = MDAMONO, .herc = HGCPLUS, .egaQuery = true, .probe = true, .hercTest = true}},
    // Stage 2 starts at read 11: one glitch in its last read makes a plain card.
    {"PlusBitsOnAllButOneRead",
     mono(herc({{"every", 1}, {"count", 10}}, 1, {{32778, 0}, {32779, 1}})),
     0xFE,
     {.active = MDAMONO, .herc = HGCMONO, .egaQuery = true, .probe = true, .hercTest = true}},
    {"InColor",
     mono(herc({{"period", 7}}, 5)),
     0xFE,
     {.active = MDAMONO, .herc = HERCINCOLOR, .egaQuery = true, .probe = true, .hercTest = true}},
    // 000b on the first read of stage 2, 101b on every read of stage 3.
    {"InColorBitsInTheLastStageOnly",
     mono(herc({{"every", 1}, {"count", 10}}, 0, {{12, 5}})),
     0xFE,
     {.active = MDAMONO, .herc = HERCINCOLOR, .egaQuery = true, .probe = true, .hercTest = true}},
    {"InColorBitsLostOnTheLastRead",
     mono(herc({{"every", 1}, {"count", 10}}, 0, {{12, 5}, {12 + 32767, 0}})),
     0xFE,
     {.active = MDAMONO, .herc = HGCMONO, .egaQuery = true, .probe = true, .hercTest = true}},
    {"HerculesAsAlternateOfCga",
     {{"mode", 3}, {"other_crtc", {{"keeps", true}}}, {"mda_status", herc({{"period", 5}}, 1)}},
     0xFF,
     {.active = CGACOLOR,
      .alt = MDAMONO,
      .herc = HGCPLUS,
      .egaQuery = true,
      .probe = true,
      .hercTest = true}},
};

class Qinit : public testing::TestWithParam<QinitCase> {};

TEST_P(Qinit, FindsTheDisplays) {
  const QinitCase& c = GetParam();
  // Each case gets its own machine, because detection changes BIOS data and the counters add up.
  Rig rig(c.video, c.model);
  Qwik q = rig.detect();
  const Expect& e = c.e;
  EXPECT_EQ(q.HAVEPS2, e.ps2);
  EXPECT_EQ(q.HAVE3270, e.is3270);
  EXPECT_EQ(q.ACTIVEDISPDEV, e.active);
  EXPECT_EQ(q.ALTDISPDEV, e.alt);
  EXPECT_EQ(q.HERCMODEL, e.herc);
  EXPECT_EQ(q.CRTROWS, e.rows);
  EXPECT_EQ(q.SYSTEMID, c.model);
  // INT 10h function 12h with BL = 10h asks for EGA information. Comparing with the expected flag
  // catches a query that should not be made as well as a missing one.
  EXPECT_EQ(rig.called(0x1200, 0x10), e.egaQuery) << "EGA query";
  // The probe goes to the controller that is not active, which may be either one, so the writes to
  // both index ports are added.
  EXPECT_EQ(rig.writes[0x3B4] + rig.writes[0x3D4] > 0, e.probe) << "controller probe";
  EXPECT_EQ(rig.reads[0x3BA] > 0, e.hercTest) << "Hercules test";
  // The same function with BL = 34h switches cursor emulation; the cases expect it where the
  // display code itself settled the adapter.
  EXPECT_EQ(rig.called(0x1200, 0x34), e.emulation) << "cursor emulation";
  EXPECT_FALSE(q.FIRSTQINIT);
}

// The generator puts the case's name in place of a running number, so a failure names the machine.
INSTANTIATE_TEST_SUITE_P(Machines, Qinit, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The second run keeps the first run's Hercules finding and does not look
// at the status port again.
TEST(QinitAgain, KeepsTheHerculesModelAndSkipsTheTest) {
  // The longest test: the tenth change on the last read of stage 1, the
  // stage-2 bits lost on its last read, InColor bits throughout stage 3.
  Rig rig(mono(herc({{"first", 32759}, {"every", 1}, {"count", 10}}, 1, {{65536, 5}})), 0xFE);
  // The two runs are made separately here, not through detect(), so that the state between them
  // can be examined.
  Qwik q;
  initQwik(rig.pc, q);
  ASSERT_EQ(q.HERCMODEL, HERCINCOLOR);
  const int readsAfterFirst = rig.reads[0x3BA];
  // One read before stage 1, then three stages of 32768 reads each, since none of them ends early:
  // 98305 in all.
  EXPECT_EQ(readsAfterFirst, 1 + 3 * 32768);
  // The card is gone by the second run: the finding still stands.
  rig.m.ports.erase(0x3BA);
  QINIT(rig.pc, q);
  EXPECT_EQ(q.HERCMODEL, HERCINCOLOR);
  EXPECT_EQ(rig.reads[0x3BA], readsAfterFirst);
}

// The probe writes v+1 to the cursor register, reads it back and restores v.
TEST(AltCrtc, RegisterHoldingFFhIsRestored) {
  // FFh is the value where v+1 wraps to 00h, so a probe calculating in more than eight bits would
  // compare the wrong number.
  Rig rig({{"mode", 7}, {"other_crtc", {{"keeps", true}, {"cursor_low", "FFh"}}}}, 0xFE);
  std::vector<uint8_t> dataWrites;
  auto& data = rig.m.ports[0x3D5];
  // A copy is needed because data.out is replaced next. The recorder calls it, so the simulated
  // register still receives the value and the Rig still counts the write.
  auto inner = data.out;
  data.out = [&, inner](uint8_t v) {
    dataWrites.push_back(v);
    inner(v);
  };
  Qwik q = rig.detect();
  EXPECT_EQ(q.ALTDISPDEV, CGACOLOR);
  // Each run writes 00h as the test value and then FFh to restore the register, which makes four
  // writes.
  EXPECT_EQ(dataWrites, (std::vector<uint8_t>{0x00, 0xFF, 0x00, 0xFF}));  // both runs
  // Register 0Fh is the low byte of the cursor address. It is selected and read directly here to
  // show what the hardware holds after detection.
  rig.m.ports[0x3D4].out(0x0F);
  EXPECT_EQ(rig.m.ports[0x3D5].in(), 0xFF);
}

// A controller base other than 3B4h or 3D4h is not probed: XOR 60h of an
// arbitrary word could name any port.
TEST(AltCrtc, UnusualBaseIsNotProbed) {
  // XOR 60h would turn these bases into 60h, 3A4h and 3D0h. The ports watched below are those
  // three, each with the data port that follows it.
  for (const char* base : {"0h", "3C4h", "3B0h"}) {
    Rig rig({{"mode", 3}, {"crtc_base", base}}, 0xFF);
    std::vector<uint16_t> written;
    for (uint16_t p : {0x3A4, 0x3A5, 0x60, 0x61, 0x3D0, 0x3D1})
      rig.m.ports[p] = SimMachine::Port{[&written, p] {
                                          // A read is recorded as well as a write, because reading
                                          // an unknown port can also change a device.
                                          written.push_back(p);
                                          return uint8_t{0};
                                        },
                                        [&written, p](uint8_t) { written.push_back(p); }};
    Qwik q = rig.detect();
    EXPECT_EQ(q.ALTDISPDEV, NODISPLAY) << base;
    EXPECT_TRUE(written.empty()) << base;
    // The usual index ports must stay untouched too: an unusual base is no reason to fall back on
    // one of them.
    EXPECT_EQ(rig.writes[0x3B4] + rig.writes[0x3D4], 0) << base;
  }
}

// Rows and the lasting write of bit 0 of EGAINFO.
struct ScreenCase {
  const char* name;
  json video;
  uint8_t rows, cols;
  // The byte at 40:87h after both detection runs.
  uint8_t egaInfoAfter;
};

// ega_rows is the number of the last row, so 42 means 43 rows. Bit 0 follows the row count on an
// EGA: 61h becomes 60h at 25 rows, while 43 rows end with the bit set. In CgaIgnoresEgaRows both
// settings are present but the active display is a CGA, so 25 rows are reported and 01h is left
// alone.
const ScreenCase kScreens[] = {
    {"Mda", {{"mode", 7}}, 25, 80, 0x00},
    {"Cga40", {{"mode", 1}}, 25, 40, 0x00},
    {"Ega25ClearsBitZero", {{"adapter", "ega"}, {"ega_info", "61h"}}, 25, 80, 0x60},
    {"Ega43SetsBitZero", {{"adapter", "ega"}, {"ega_rows", 42}}, 43, 80, 0x61},
    {"EgaMono43", {{"adapter", "ega"}, {"display", "mono"}, {"ega_rows", 42}}, 43, 80, 0x63},
    // Cursor emulation asked of the VGA BIOS clears the bit there.
    {"Vga50", {{"adapter", "vga"}, {"ega_rows", 49}, {"ega_info", "61h"}}, 50, 80, 0x60},
    {"CgaIgnoresEgaRows", {{"mode", 3}, {"ega_rows", 42}, {"ega_info", "01h"}}, 25, 80, 0x01},
};

class QinitScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(QinitScreen, RowsAndEgaInfo) {
  const ScreenCase& c = GetParam();
  Rig rig(c.video, 0xFC);
  Qwik q = rig.detect();
  EXPECT_EQ(q.CRTROWS, c.rows);
  EXPECT_EQ(q.CRTCOLS, c.cols);
  EXPECT_EQ(rig.m.byte(0x40, 0x87), c.egaInfoAfter);
}

INSTANTIATE_TEST_SUITE_P(Modes, QinitScreen, testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QinitState, KeepsValuesOnlySomePathsWrite) {
  // ACTIVEDISPDEV3270 is written when a table exists, even one of FFh;
  // ALTDISPDEVPCC only on a Convertible.
  Rig rig({{"adapter", "vga"},
           {"ega", {{"switches", 6}}},
           {"dcc", {{"active", 255}}},
           {"table_3270", {{"display", "FFh"}}}},
          0xFC);
  // The table's FFh is recorded but not taken as a 3270, so detection goes on to the later tests.
  Qwik q = rig.detect();
  EXPECT_EQ(q.ACTIVEDISPDEV3270, 0xFF);
  EXPECT_FALSE(q.HAVE3270);
  // This machine is no Convertible, so the field still has its initial zero.
  EXPECT_EQ(q.ALTDISPDEVPCC, 0);

  Rig conv({{"mode", 3}, {"convertible", {{"alternate", "5151h"}}}}, 0xF9);
  Qwik p = conv.detect();
  EXPECT_EQ(p.ALTDISPDEVPCC, 0x5151);
  EXPECT_EQ(p.ACTIVEDISPDEV3270, 0);
  // On a Convertible its own display service settles the matter: the 3270 table (30h), the display
  // codes (1Ah) and the EGA information (12h) are not asked for.
  EXPECT_FALSE(conv.asked(0x30) || conv.asked(0x1A) || conv.asked(0x12));
}

TEST(Cpuid, ClassFromTheProbes) {
  for (uint8_t cls = 0; cls <= 3; ++cls) {
    Rig rig({{"mode", 3}}, 0xFF);
    rig.m.cpuClass = cls;
    Qwik q;
    // A value left over from before, to show that initQwik clears the field itself.
    q.SUBMODELID = 9;
    initQwik(rig.pc, q);
    EXPECT_EQ(q.CPUID, cls);
    EXPECT_EQ(q.SUBMODELID, 0);
  }
}

struct SubmodelCase {
  // The model byte in ROM, which decides whether the BIOS is asked at all.
  uint8_t romModel;
  bool service;  // INT 15h C0h answers with a table
  // What SYSTEMID and SUBMODELID should hold afterwards. A successful answer replaces the ROM's
  // model byte too.
  uint8_t model, submodel;
  bool asks;
};

TEST(Getsubmodelid, AsksOnlyBelowFDhAndOnlyTakesASuccessfulAnswer) {
  // With FCh in ROM and the service present, the table gives model F8h and submodel 9, and both
  // are taken. Without the service FCh and 0 remain. F9h shows that other models below FDh are
  // asked as well.
  const SubmodelCase cases[] = {
      {0xFF, true, 0xFF, 0, false}, {0xFE, true, 0xFE, 0, false}, {0xFD, true, 0xFD, 0, false},
      {0xFC, false, 0xFC, 0, true}, {0xFC, true, 0xF8, 9, true},  {0xF9, true, 0xF8, 9, true},
  };
  for (const auto& c : cases) {
    json video = {{"mode", 3}};
    // Detection runs before the submodel query and relies on this service when the model byte is
    // F9h.
    if (c.romModel == 0xF9) video["convertible"] = json::object();  // its display service
    Rig rig(video, c.romModel);
    // The table starts with its length as a word, 0008h, followed by model F8h and submodel 09h.
    // The explicit size of 5 is needed because the bytes include zeros, which would end a plain C
    // string.
    rig.m.setBytes(0xF000, 0xE6F5, std::string("\x08\x00\xF8\x09\x00", 5));
    bool carryIn = false;
    rig.m.onInt(0x15, 0xC0, [&](Regs& r) {
      // The flags on entry are noted because a BIOS that returns without touching them must count
      // as a failure; that works if the caller sets carry first.
      carryIn = r.flags & kCarryFlag;
      if (!c.service) {
        r.ah = 0x86;  // carry stays set
        return;
      }
      r.es = 0xF000;
      r.bx = 0xE6F5;
      r.flags &= ~kCarryFlag;
    });
    Qwik q = rig.detect();
    // Detection has logged its own interrupts; once they are removed, any entry comes from
    // GETSUBMODELID.
    rig.m.intLog.clear();
    GETSUBMODELID(rig.pc, q);
    const bool asked = !rig.m.intLog.empty();
    EXPECT_EQ(asked, c.asks) << int(c.romModel);
    EXPECT_TRUE(!asked || carryIn) << "carry set before the call";
    EXPECT_EQ(q.SYSTEMID, c.model) << int(c.romModel);
    EXPECT_EQ(q.SUBMODELID, c.submodel) << int(c.romModel);
  }
}

}  // namespace

namespace {

// A video section that cannot be meant is refused, naming the key.
TEST(VideoDescription, RefusesWhatItCannotUse) {
  // Besides unknown keys and values out of range, the list has settings that are wrong only in
  // combination, such as a CGA on a monochrome display, and read numbers that go backwards (5,
  // then 4).
  const std::pair<json, const char*> bad[] = {
      {{{"modes", 3}}, "video.modes"},
      {{{"mode", "13"}}, "video.mode"},
      {{{"mode", 256}}, "video.mode"},
      {{{"adapter", "vgx"}}, "video.adapter"},
      {{{"adapter", "cga"}, {"display", "mono"}}, "video.display"},
      {{{"dcc", {{"alternate", 1}}}}, "video.dcc"},
      {{{"ega", {{"mono", 1}}}}, "video.ega.mono"},
      {{{"ega", {{"memory", 4}}}}, "video.ega.memory"},
      {{{"other_crtc", {{"keep", true}}}}, "video.other_crtc.keep"},
      {{{"mda_status", {{"retrace", {{"every", 3}}}}}}, "video.mda_status.retrace"},
      {{{"mda_status", {{"retrace", "often"}}}}, "video.mda_status.retrace"},
      {{{"mda_status", {{"id", 8}}}}, "video.mda_status.id"},
      {{{"mda_status", {{"id_changes", {{5, 1}, {4, 0}}}}}}, "video.mda_status.id_changes"},
      {{{"table_3270", {{"adapter", 0}}}}, "video.table_3270"},
  };
  for (const auto& [video, path] : bad) {
    SimMachine m;
    try {
      installVideo(m, json{{"video", video}});
      // Reached only when installVideo did not throw. An exception of another type is not caught
      // here and fails the test as well.
      ADD_FAILURE() << "accepted " << video;
    } catch (const MachineError& e) {
      // Searching backwards from position 0 can match only at the start, so the result is 0
      // exactly when the message begins with the key's path.
      EXPECT_EQ(std::string(e.what()).rfind(path, 0), 0u) << e.what();
    }
  }
}

}  // namespace

}  // namespace kestrix
