// Drive detection: diskette ranges, hard disk sizes and missing drives, as
// the simulated DOS answers functions 36h and 1Ch; the disk answers' own
// description checks.
#include "detect/drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "detect/report.h"
#include "drive_cases.h"
#include "platform/sim/builder.h"
#include "platform/sim/harness.h"
#include "platform/sim/machine.h"
#include "runtime/dosapi.h"

namespace kestrix {

namespace {

using nlohmann::json;

std::string str(const ST20& s) { return std::string(s.s, s.len); }

int calls(const SimMachine& m, uint8_t ah) {
  int n = 0;
  for (const auto& c : m.intLog)
    if (c.vector == 0x21 && (c.ax >> 8) == ah) ++n;
  return n;
}

// Drive C alone asked for on `m`: its description and the errorlevel, which
// starts at 77 so that "left unchanged" shows.
std::pair<std::string, uint16_t> classifyC(SimMachine& m) {
  SimPlatform pc(m);
  Options o;
  o.DO_DRIVE[2] = true;
  Report rep;
  uint16_t errLevel = 77;
  GET_DRIVES(pc, o, rep, errLevel);
  return {str(rep.DRVDESC[2]), errLevel};
}

class DriveClass : public testing::TestWithParam<DriveCase> {};

TEST_P(DriveClass, DescriptionAndCode) {
  const DriveCase& c = GetParam();
  SimMachine m;
  installDisks(m, {{"drives", {{"C", c.drive()}}}});
  auto [desc, code] = classifyC(m);
  EXPECT_EQ(desc, c.desc);
  EXPECT_EQ(code, c.code);
  // The media byte is asked for only for a drive measured outside the
  // diskette ranges.
  const bool measuredOther = c.code == 0 || c.code == 5;
  EXPECT_EQ(calls(m, 0x1C), measuredOther ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Drives, DriveClass, testing::ValuesIn(kDriveCases));

TEST(DiskSize, ProductOrMinusOne) {
  SimMachine m;
  installDisks(m, {{"drives",
                    {{"A", driveOf(1457664, "F0")},
                     {"B", "no_medium"},
                     {"D",
                      {{"bytes_per_sector", 512},
                       {"sectors_per_cluster", 64},
                       {"clusters", 65535},
                       {"media", "F8"}}}}}});
  SimPlatform pc(m);
  EXPECT_EQ(DISKSIZE(pc, 1), 1457664);
  EXPECT_EQ(DISKSIZE(pc, 2), -1);
  EXPECT_EQ(DISKSIZE(pc, 3), -1);
  EXPECT_EQ(DISKSIZE(pc, 4), 2147450880);  // the largest that fits
  EXPECT_EQ(DISKSIZE(pc, 27), -1);
}

// A drive that function 36h measures but function 1Ch refuses (AL = FFh)
// leaves no media byte to read: whatever DS:BX points at is not taken for
// it, so the drive is no fixed disk.
TEST(Drives, RefusedMediaQueryIsNoFixedDisk) {
  SimMachine m;
  m.setByte(0x0050, 0x0010, 0xF8);
  m.onInt(0x21, 0x36, [](Regs& r) {
    r.ax = 8;  // 8 x 512 x 5000: about 20 MB
    r.cx = 512;
    r.dx = 5000;
  });
  m.onInt(0x21, 0x1C, [](Regs& r) {
    r.al = 0xFF;
    r.ds = 0x0050;
    r.bx = 0x0010;
  });
  auto [desc, code] = classifyC(m);
  EXPECT_EQ(desc, "20000K");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(calls(m, 0x1C), 1);
}

struct MultiCase {
  const char* name;
  bool a, b, c, d;
  json drives;
  const char* desc[4];
  uint16_t errlevel;
};

const MultiCase kMultiCases[] = {
    {"A and C",
     true,
     false,
     true,
     false,
     {{"A", driveOf(1457664, "F0")}, {"B", driveOf(362496, "FD")}, {"C", driveOf(21309440, "F8")}},
     {"35144", "", "H20", ""},
     5},
    // A measured drive that is none of the kinds keeps the code of the one before.
    {"C unclassified",
     true,
     false,
     true,
     false,
     {{"A", driveOf(1457664, "F0")}, {"C", driveOf(10 * 1024 * KB, "F0")}},
     {"35144", "", "10240K", ""},
     4},
    {"B and D",
     false,
     true,
     false,
     true,
     {{"D", driveOf(362496, "FD")}},
     {"", "N/A", "", "525360"},
     1},
};

TEST(Drives, EveryDriveAskedForIsDescribed) {
  for (const MultiCase& c : kMultiCases) {
    SCOPED_TRACE(c.name);
    SimMachine m;
    installDisks(m, {{"drives", c.drives}});
    SimPlatform pc(m);
    Options o;
    o.DO_DRIVE[0] = c.a;
    o.DO_DRIVE[1] = c.b;
    o.DO_DRIVE[2] = c.c;
    o.DO_DRIVE[3] = c.d;
    Report rep;
    for (ST20& d : rep.DRVDESC) d = "OLD";
    uint16_t errLevel = 99;
    GET_DRIVES(pc, o, rep, errLevel);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(str(rep.DRVDESC[i]), c.desc[i]) << char('A' + i);
    EXPECT_EQ(errLevel, c.errlevel);
    // Drives not asked for are not measured.
    EXPECT_EQ(calls(m, 0x36), int(c.a) + c.b + c.c + c.d);
  }
}

TEST(Drives, NoDriveAskedLeavesDescriptionsAlone) {
  SimMachine m;
  buildMachine(m, defaultMachine());
  SimPlatform pc(m);
  Runtime rt(pc);
  Qwik q;
  Options o;
  o.DO_VID = o.DO_RC = false;
  Report rep;
  for (ST20& d : rep.DRVDESC) d = "OLD";
  uint16_t errLevel = 0;
  GET(rt, q, o, rep, errLevel);
  for (const ST20& d : rep.DRVDESC) EXPECT_EQ(str(d), "OLD");
  EXPECT_EQ(calls(m, 0x36), 0);
}

// The media byte that DS:BX points at after function 1Ch, and the failure
// mark for a drive without one.
TEST(DiskAnswers, FunctionOneChPointsAtTheMediaByte) {
  SimMachine m;
  installDisks(m, {{"drives", {{"A", driveOf(1457664, "f0")}, {"C", driveOf(21309440, 248)}}}});
  SimPlatform pc(m);
  const std::pair<uint8_t, int> cases[] = {{1, 0xF0}, {3, 0xF8}, {0, 0xF8}, {2, -1}, {26, -1}};
  for (auto [dl, media] : cases) {
    Regs r;
    r.ah = 0x1C;
    r.dl = dl;
    dosCall(pc, r);
    if (media < 0) {
      EXPECT_EQ(r.al, 0xFF) << int(dl);
    } else {
      EXPECT_NE(r.al, 0xFF) << int(dl);
      EXPECT_EQ(m.byte(r.ds, r.bx), media) << int(dl);
    }
  }
}

TEST(DiskAnswers, BadDescriptionsAreRefused) {
  const json good = driveOf(362496, "FD");
  auto with = [&](const char* key, json v) {
    json d = good;
    d[key] = v;
    return d;
  };
  json bad[] = {
      json::array(),
      {{"a", good}},
      {{"AB", good}},
      {{"A", "missing"}},
      {{"A", 5}},
      {{"A", with("media", "F8F")}},
      {{"A", with("media", "G1")}},
      {{"A", with("media", 256)}},
      {{"A", with("media", "")}},
      {{"A", with("bytes_per_sector", 0)}},
      {{"A", with("sectors_per_cluster", 256)}},
      {{"A", with("clusters", 65536)}},
      {{"A", with("clusters", "12")}},
      {{"A", with("free_clusters", 99999)}},
      {{"A", with("heads", 2)}},
      {{"A", json{{"bytes_per_sector", 512}, {"clusters", 10}, {"media", "F8"}}}},
  };
  for (const json& d : bad) {
    SimMachine m;
    EXPECT_THROW(installDisks(m, {{"drives", d}}), MachineError) << d.dump();
  }
}

}  // namespace

}  // namespace kestrix
