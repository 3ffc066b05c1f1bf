// Machine identification: the model table with its two-number form, the
// CPU names and adds, the DOS version text and code, the keyboard byte.
#include "detect/machineid.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/builder.h"

namespace kestrix {

namespace {

using nlohmann::json;

// A machine built from a "system" section, detected as the program does.
struct Ident {
  // Members are initialised in declaration order, and each one below is built from those above it:
  // pc needs m, and c needs pc, q, o, rep and errLevel. Keep c last. The tests read rep and
  // errLevel here after the call, so c has to refer to these very objects.
  SimMachine m;
  SimPlatform pc{m};
  Qwik q;
  Options o;
  Report rep;
  // A start other than 0 tells adding from replacing: CPUID 2 must give 7 + 60 = 67, while an AT
  // keyboard must give plain 2.
  uint16_t errLevel = 7;  // what the earlier steps left
  GetContext c{pc, q, o, rep, errLevel};

  // The section must be a JSON object, if only an empty one, because value() throws on a null
  // json. Tests set q and o after construction, so their values replace whatever initQwik stored.
  explicit Ident(const json& system) {
    json video = {{"mode", 3}};
    if (system.value("model", "") == "F9h") video["convertible"] = json::object();  // asked there
    buildMachine(m, json{{"comment", "test"}, {"system", system}, {"video", video}});
    initQwik(pc, q);
  }
};

struct SystemCase {
  const char* model;
  json table;  // null: the BIOS has no configuration table
  const char* name;
  uint16_t code;
};

json table(const char* model, int sub) { return {{"model", model}, {"submodel", sub}}; }

// A pair not in the list is named by its two bytes in decimal, so FCh with submodel 81h gives
// 252-129. Models without such a list, like 9Ah, give one number even when a table is present. All
// of these share code 17. FCh without a table reads like submodel 0.
const SystemCase kSystems[] = {
    {"FFh", nullptr, "PC", 1},
    {"FEh", nullptr, "XT", 2},
    {"FDh", nullptr, "PC-JR", 3},
    // PC, XT and PCjr are never asked: a table there changes nothing.
    {"FEh", table("FCh", 4), "XT", 2},
    {"FCh", nullptr, "AT-6M-85", 5},
    {"FCh", table("FCh", 0), "AT-6M-85", 5},
    {"FCh", table("FCh", 1), "AT", 6},
    {"FCh", table("FCh", 2), "XT-286", 7},
    {"FCh", table("FCh", 3), "252-3", 17},
    {"FCh", table("FCh", 4), "PS2-M50", 8},
    {"FCh", table("FCh", 5), "PS2-M60", 9},
    {"FCh", table("FCh", 0x81), "252-129", 17},
    {"FBh", table("FBh", 7), "XT-256-640", 10},
    {"FAh", table("FAh", 0), "PS2-M30", 11},
    {"FAh", table("FAh", 1), "PS2-M25", 12},
    {"FAh", table("FAh", 2), "250-2", 17},
    {"F9h", table("F9h", 3), "PC-CONV", 13},
    {"F8h", table("F8h", 9), "PS2-M70-16M", 14},
    {"F8h", table("F8h", 0), "PS2-M80-16M", 15},
    {"F8h", table("F8h", 4), "PS2-M80-20M", 16},
    {"F8h", table("F8h", 1), "248-1", 17},  // unlisted F8h submodel: two numbers too
    {"F8h", table("F8h", 0x1B), "248-27", 17},
    {"F7h", nullptr, "247", 17},
    {"00h", nullptr, "0", 17},
    {"9Ah", table("9Ah", 5), "154", 17},
    // The table's model byte replaces the ROM's.
    {"FCh", table("F8h", 0), "PS2-M80-16M", 15},
};

TEST(SystemVar, ModelTable) {
  for (const auto& c : kSystems) {
    json system = {{"model", c.model}};
    // The key is left out rather than set to null, so the machine has no table at all.
    if (!c.table.is_null()) system["config_table"] = c.table;
    // The name is expected with the switch on or off; only the code depends on it. A fresh Ident
    // each time puts errLevel back to 7.
    for (bool doSys : {false, true}) {
      Ident id(system);
      id.o.DO_SYS = doSys;
      GET_SYSTEM_VAR(id.c);
      EXPECT_TRUE(id.rep.SYSTYPE.equals(c.name))
          << c.model << " " << c.table << " gave "
          << std::string(id.rep.SYSTYPE.s, id.rep.SYSTYPE.len);
      EXPECT_EQ(id.errLevel, doSys ? c.code : 7) << c.model << " " << c.table;
    }
  }
}

TEST(CpuVar, NamesAndAdds) {
  struct {
    uint8_t cpuid;
    const char* name;
    // Added to the level already there, not stored over it. A CPUID beyond 3 is named by its
    // number and adds 120.
    uint16_t add;
  } const cases[] = {{0, "8088_86", 0}, {1, "80186", 30}, {2, "80286", 60},
                     {3, "80386", 90},  {7, "7", 120},    {200, "200", 120}};
  for (const auto& c : cases) {
    for (bool doCpu : {false, true}) {
      Ident id(json::object());
      id.q.CPUID = c.cpuid;
      id.o.DO_CPU = doCpu;
      GET_CPU_VAR(id.c);
      EXPECT_TRUE(id.rep.CPUTYPE.equals(c.name)) << int(c.cpuid);
      EXPECT_EQ(id.errLevel, doCpu ? 7 + c.add : 7) << int(c.cpuid);
    }
  }
}

// The code is major * 10 + minor / 10 in whole numbers: 3.31 gives 30 + 3 = 33, 3.5 gives 30 + 0 =
// 30, and 255.255 gives 2550 + 25 = 2575.
TEST(DosVer, MinorAsItsNumberAndCodeOnlyWithEAndVer) {
  struct {
    const char* dos;
    const char* text;
    uint16_t code;
  } const cases[] = {{"3.30", "3.30", 33},  {"4.0", "4.0", 40},          {"2.11", "2.11", 21},
                     {"6.22", "6.22", 62},  {"3.5", "3.5", 30},          {"3.31", "3.31", 33},
                     {"10.0", "10.0", 100}, {"255.255", "255.255", 2575}};
  for (const auto& c : cases) {
    // Bit 0 drives DO_ERRLEVEL and bit 1 DO_VER, so the four passes cover each combination and
    // just flags 3 may change errLevel.
    for (int flags = 0; flags < 4; ++flags) {
      Ident id(json{{"dos", c.dos}});
      id.o.DO_ERRLEVEL = flags & 1;
      id.o.DO_VER = flags & 2;
      GET_DOS_VER(id.c);
      EXPECT_TRUE(id.rep.DOSVER.equals(c.text)) << c.dos;
      EXPECT_EQ(id.errLevel, flags == 3 ? c.code : 7) << c.dos << " flags " << flags;
    }
  }
}

// Bit 10h decides first: with it set the answer is ENH whatever else is set, as in 30h and FFh.
// Without it, 00h means 83 and the other values tried, 20h and 01h, mean AT.
TEST(KbdType, FromTheBiosFlagsByte) {
  struct {
    const char* flags;
    const char* name;
    uint16_t code;
  } const cases[] = {{"00h", "83", 1},  {"20h", "AT", 2},  {"01h", "AT", 2},
                     {"10h", "ENH", 3}, {"30h", "ENH", 3}, {"FFh", "ENH", 3}};
  for (const auto& c : cases) {
    for (bool doKbd : {false, true}) {
      Ident id(json{{"keyboard_flags", c.flags}});
      id.o.DO_KBD = doKbd;
      GET_KBD_TYPE(id.c);
      EXPECT_TRUE(id.rep.KBDTYPE.equals(c.name)) << c.flags;
      EXPECT_EQ(id.errLevel, doKbd ? c.code : 7) << c.flags;
    }
  }
}

}  // namespace

}  // namespace kestrix
