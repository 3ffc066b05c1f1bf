// The option parser: flags, leftover word and conflict messages for
// argument lists, and the splitting of the command tail into words.
#include "driver/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/args.h"
#include "platform/sim/machine.h"

namespace kestrix {

namespace {

std::string setFlags(const Options& o) {
  // clang-format off
  const std::pair<const char*, bool> flags[] = {
      {"DEBUG", o.DO_DEBUG},  {"EDEBUG", o.ERRLEVELDEBUG},
      {"VID", o.DO_VID},      {"SYS", o.DO_SYS},
      {"CPU", o.DO_CPU},      {"RC", o.DO_RC},
      {"E", o.DO_ERRLEVEL},   {"S", o.DO_SHORT},
      {"P", o.DO_PROMPT},     {"VER", o.DO_VER},
      {"SV", o.DO_SHORT_VER}, {"KBD", o.DO_KBD},
      {"ENV", o.DO_ENVSPACE}, {"TENV", o.DO_TOTAL_ENVSPACE},
      {"A", o.DO_DRIVE[0]},   {"B", o.DO_DRIVE[1]},
      {"C", o.DO_DRIVE[2]},   {"D", o.DO_DRIVE[3]}};
  // clang-format on
  std::string s;
  for (auto& [name, on] : flags) {
    if (!on) continue;
    if (!s.empty()) s += ' ';
    s += name;
  }
  return s;
}

struct ParseCase {
  std::vector<std::string> args;
  const char* flags;     // the flags left TRUE
  std::string leftover;  // COMMANDSTRG afterwards
  const char* message;   // conflict message on the console, "" for none
};

const char kSysMsg[] =
    "When using +E, video-adapter/row/col detection is not allowed with +SYS or +CPU.";
const std::string kLong74(74, 'A');

const ParseCase kParseCases[] = {
    {{"vid", "+sys"}, "VID SYS RC", "VID", ""},
    {{"VIDEO", "EXTRA"}, "VID RC", "VIDEOEXTRA", ""},
    {{"VID", "+X"}, "VID RC", "VID+X", ""},
    {{"+SYS+CPU"}, "VID RC", "+SYS+CPU", ""},
    {{"+SYS", "+SYS"}, "VID SYS RC", "+SYS", ""},
    {{"DEBUG", "DEBUG"}, "DEBUG VID RC", "DEBUG", ""},
    {{"VID", "+VER", "+V"}, "VID RC VER", "VID", ""},
    {{"X", "+V", "-V"}, "VID RC", "X", ""},
    {{"X", "+SYS", "-SYS"}, "VID RC", "X", ""},
    {{"X", "-RC", "+RC"}, "VID", "X", ""},
    {{"X", "-E", "+E"}, "VID RC", "X", ""},
    {{"X", "+S", "-S"}, "VID RC", "X", ""},
    {{"+RC"}, "RC", "", ""},
    {{"X", "-V", "+RC"}, "RC", "X", ""},
    {{"-RC"}, "", "", ""},
    {{"+SYS"}, "SYS", "", ""},
    {{"+P"}, "", "", ""},
    {{"X", "+P"}, "VID RC P", "X", ""},
    {{"NP", "X"}, "VID RC", "NPX", ""},
    {{"+e"}, "VID RC E", "", ""},
    {{"+E", "+SYS"}, "SYS E", "", ""},
    {{"+E", "+SYS", "+RC"}, "SYS E", "", kSysMsg},
    {{"+E", "+SYS", "+P"}, "SYS E", "", kSysMsg},
    {{"+E", "NAME", "+SYS"}, "SYS E", "NAME", kSysMsg},
    {{"+E", "+CPU", "NAME"}, "CPU E", "NAME", kSysMsg},
    {{"+E", "+SYS", "+CPU"}, "SYS CPU E", "", ""},
    // "-RC" wins over "+RC"; FORCED_RC does not bring DO_RC back.
    {{"+E", "+SYS", "+RC", "-RC"}, "SYS E", "", ""},
    {{"+E", "+VER", "+KBD"}, "E KBD", "", "When using +E, no other options are allowed with +KBD."},
    {{"+E", "+VER", "+SYS"}, "E VER", "", "When using +E, no other options are allowed with +VER."},
    {{"+E", "+DRVB", "+DRVA"}, "E A", "", "When using +E, no other options are allowed with +D."},
    {{"+E", "+DRVD", "+SYS"}, "E D", "", "When using +E, no other options are allowed with +D."},
    {{"+E", "+DRVC", "+DRVD"}, "E C", "", "When using +E, no other options are allowed with +D."},
    // Without +E the options do not exclude each other.
    {{"+DRVA", "+VER", "+KBD"}, "VER KBD A", "", ""},
    {{"+E", "+TENV"}, "E TENV", "", ""},
    {{"+E", "+TENV", "+ENV"},
     "E TENV",
     "",
     "When using +E, no other options are allowed with +TENV."},
    {{"+E", "+ENV", "EDEBUG/5"},
     "DEBUG EDEBUG E ENV",
     "/5",
     "When using +E, no other options are allowed with +ENV."},
    {{"EDEBUG/5"}, "DEBUG EDEBUG VID RC E", "/5", ""},
    {{"EDEBUG/5", "-E"}, "DEBUG EDEBUG VID RC", "/5", ""},
    {{"EDEBUG", "/5"}, "DEBUG EDEBUG VID RC E", "/5", ""},
    {{"XEDEBUG"}, "VID RC", "XEDEBUG", ""},
    // The command string keeps 80 characters: the last token has no blank
    // after it and stays in the name.
    {{kLong74, "+SYS"}, "VID RC", kLong74 + "+SYS", ""},
    {{kLong74, "+SV"}, "VID RC SV", kLong74, ""},
    {{kLong74, "+SYS", "+CPU"}, "VID RC", kLong74 + "+SYS", ""},
    // A token cut at the 80th character; what is left of it ("+S") is no
    // token either, having no blank after it.
    {{kLong74 + "BC", "+SYS"}, "VID RC", kLong74 + "BC+S", ""},
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, FlagsLeftoverAndMessages) {
  const ParseCase& c = GetParam();
  std::string tail;
  for (auto& a : c.args) tail += " " + a;
  Args args = Args::fromTail(tail.data(), static_cast<unsigned>(tail.size()));

  SimMachine m;
  SimPlatform pc(m);
  Console screen(pc);
  TextChannel con(screen);
  con.assignConsole();
  con.rewrite();
  Options o;
  o.DO_KBD = true;  // every flag is set afresh
  ST80 cs("garbage");
  CHECK(args, o, cs, con);

  EXPECT_EQ(setFlags(o), c.flags);
  EXPECT_EQ(std::string(cs.s, cs.len), c.leftover);
  std::string msg = *c.message ? "\r\n" + std::string(c.message) + "\r\n\r\n" : "";
  EXPECT_EQ(m.conLog, msg);
}

INSTANTIATE_TEST_SUITE_P(Check, ParseTest, ::testing::ValuesIn(kParseCases));

TEST(Args, SplitsAtEveryControlCharacterAndBlank) {
  const std::string tail = " \tvid\x01+sys\r\n \xE9t\xE9  x\x7F";
  Args a = Args::fromTail(tail.data(), static_cast<unsigned>(tail.size()));
  ASSERT_EQ(a.count(), 4u);
  const char* words[] = {"vid", "+sys", "\xE9t\xE9", "x\x7F"};
  for (unsigned i = 0; i < 4; ++i) {
    ST127 w = a.word(i + 1);
    EXPECT_EQ(std::string(w.s, w.len), words[i]);
  }
  EXPECT_EQ(a.word(5).len, 0);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(Args::fromTail("", 0).count(), 0u);
  EXPECT_TRUE(Args::fromTail("", 0).empty());
  EXPECT_TRUE(Args::fromTail(" \t\r\x01 ", 5).empty());
  EXPECT_FALSE(Args::fromTail(" \t x", 4).empty());
}

TEST(Args, FirstWordInAnyCase) {
  const struct {
    const char* tail;
    bool np;
  } kCases[] = {{"NP", true}, {" np", true}, {"\tNp\r", true}, {"nP +E", true}, {"NPX", false},
                {"N", false}, {"", false},   {"x NP", false},  {"N P", false}};
  for (const auto& c : kCases) {
    const Args a = Args::fromTail(c.tail, static_cast<unsigned>(std::string(c.tail).size()));
    EXPECT_EQ(a.firstWordIs("NP"), c.np) << c.tail;
  }
}

TEST(Args, TailLengthIsBoundedByThePsp) {
  SimMachine m;
  SimPlatform pc(m);
  m.psp = 0x2000;
  m.setByte(0x2000, 0x80, 0xFF);  // a length byte beyond the 127 the PSP holds
  for (unsigned i = 0; i < 127; ++i) m.setByte(0x2000, 0x81 + i, 'A');
  m.setByte(0x2000, 0x81 + 127, 'B');  // the first byte past the tail
  Args a = Args::fromPsp(pc);
  ASSERT_EQ(a.count(), 1u);
  EXPECT_EQ(a.word(1).len, 127);
}

}  // namespace

}  // namespace kestrix
