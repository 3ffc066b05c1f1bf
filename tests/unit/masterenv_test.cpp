// The environment block operations on plain byte buffers, the listing, and
// locating the master environment in simulated memory.
#include "environment/masterenv.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace kestrix {

namespace {

using Bytes = std::vector<uint8_t>;

// A block of `len` bytes holding `strings`, each with its zero byte, then
// the closing zero byte (when `terminate`) and `fill` in the rest.
Bytes block(size_t len, const std::vector<std::string>& strings, bool terminate = true,
            uint8_t fill = 0) {
  Bytes b;
  for (const auto& s : strings) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  }
  if (terminate) b.push_back(0);
  if (b.size() > len) ADD_FAILURE() << "block too small for its strings";
  b.resize(len, fill);
  return b;
}

// Bytes exactly as given.
Bytes raw(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The strings up to the closing empty string (or the block's end).
std::vector<std::string> strings(const Bytes& b) {
  std::vector<std::string> out;
  std::string cur;
  for (uint8_t c : b) {
    if (c != 0) {
      cur += static_cast<char>(c);
      continue;
    }
    if (cur.empty()) return out;
    out.push_back(cur);
    cur.clear();
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

uint16_t freeOf(Bytes& b) {
  BufferBlock e(b.data(), static_cast<uint16_t>(b.size()));
  return blockops::blockFree(e);
}
uint16_t nextOf(Bytes& b) {
  BufferBlock e(b.data(), static_cast<uint16_t>(b.size()));
  return blockops::ENVNEXT(&e);
}
std::string get(Bytes& b, const std::string& name) {
  BufferBlock e(b.data(), static_cast<uint16_t>(b.size()));
  ST255 v = blockops::blockGet(e, ST255().assign(name.data(), unsigned(name.size())));
  return std::string(v.s, v.len);
}
bool set(Bytes& b, const std::string& name, const std::string& value) {
  BufferBlock e(b.data(), static_cast<uint16_t>(b.size()));
  return blockops::blockSet(e, ST255().assign(name.data(), unsigned(name.size())),
                            ST255().assign(value.data(), unsigned(value.size())));
}

// ---- walking and free space ----

struct SpaceCase {
  const char* what;
  Bytes b;
  uint16_t next, free;
};

TEST(TpenvBlock, NextAndFree) {
  const SpaceCase cases[] = {
      {"two strings", block(160, {"PATH=C:\\DOS", "ROW=25"}), 19, 140},
      {"empty block", block(160, {}), 0, 159},
      {"full: closing zero on the last byte", block(20, {std::string(18, 'A')}), 19, 0},
      {"one byte, empty", block(1, {}), 0, 0},
      {"no closing string, last string runs to the end", block(12, {"A=1"}, false, 'x'), 12, 0},
      {"no closing string, strings fill the block", block(8, {"A=1", "B=2"}, false), 8, 0},
      {"no bytes at all", Bytes{}, 0, 0},
  };
  for (const auto& c : cases) {
    Bytes b = c.b;
    EXPECT_EQ(nextOf(b), c.next) << c.what;
    EXPECT_EQ(freeOf(b), c.free) << c.what;
    EXPECT_EQ(b, c.b) << c.what;  // reading changes nothing
  }
  EXPECT_EQ(blockops::ENVNEXT(nullptr), 0);
}

// ---- searching and reading ----

TEST(TpenvBlock, SearchAndRead) {
  const std::string longValue(300, 'v');
  Bytes b = block(600, {"path=lower", "PATH=C:\\DOS", "ROW=25", "E=", "ROW=second",
                        "L=" + longValue, "X=a=b", "NOEQ", "NOEQ=found", "SH", "SHORTNAME=long"});
  struct {
    const char* name;
    const char* value;
  } const cases[] = {
      {"PATH", "C:\\DOS"},
      {"path", "C:\\DOS"},   // only the searched name is upper-cased: path=lower is skipped
      {"PAT", ""},           // a prefix is no match
      {"PATH=", "C:\\DOS"},  // a name given with its "="
      {"ROW", "25"},         // the first of two strings
      {"row", "25"},
      {"E", ""},  // an empty value
      {"NOSUCH", ""},
      {"", ""},
      {"X", "a=b"},  // the name ends at the first "="
      {"=", ""},
      // A string without "=", or shorter than the name: the mismatch falls
      // on its zero byte, and the search goes on with the very next string.
      {"NOEQ", "found"},
      {"SHORTNAME", "long"},
  };
  for (const auto& c : cases) EXPECT_EQ(get(b, c.name), c.value) << c.name;
  EXPECT_EQ(get(b, "L"), std::string(255, 'v'));  // a long value reads as its first 255

  BufferBlock e(b.data(), static_cast<uint16_t>(b.size()));
  ST255 name("row");
  EXPECT_EQ(blockops::SEARCHENV(e, name), 23);  // path=lower\0PATH=C:\DOS\0 before it
  EXPECT_TRUE(name.equals("ROW="));
  ST255 withEq("ROW=");
  blockops::SEARCHENV(e, withEq);
  EXPECT_TRUE(withEq.equals("ROW="));  // no second "="

  uint16_t ofs = 16;
  ST255 text;
  blockops::GETASCIIZ(e, ofs, text);
  EXPECT_TRUE(text.equals("C:\\DOS"));
  EXPECT_EQ(ofs, 22);
  blockops::SKIPASCIIZ(e, ofs);
  EXPECT_EQ(ofs, 22);  // already on a zero byte
}

TEST(TpenvBlock, NamesThatCannotStandInABlock) {
  Bytes b = block(600, {"A=1"});
  const Bytes before = b;
  const std::string name255(255, 'N');
  EXPECT_FALSE(set(b, name255, "1"));  // no room for its "="
  EXPECT_EQ(get(b, name255), "");
  EXPECT_TRUE(set(b, std::string(254, 'N') + "=", "1"));  // 255 with its "=": fine
  EXPECT_EQ(get(b, std::string(254, 'N')), "1");
  b = before;
  EXPECT_FALSE(set(b, std::string("A\0", 2), "1"));   // a zero byte in the name
  EXPECT_FALSE(set(b, "B", std::string("x\0y", 3)));  // a zero byte in the value
  EXPECT_FALSE(set(b, "A=B", "1"));                   // would store A=B=1, out of reach beside A=1
  EXPECT_FALSE(set(b, "=", "1"));                     // an empty name
  EXPECT_FALSE(set(b, "==", "1"));
  EXPECT_EQ(b, before);
}

// ---- setting, replacing, deleting ----

struct SetCase {
  const char* what;
  Bytes before;
  const char* name;
  std::string value;
  bool ok;
  std::vector<std::string> after;  // ignored when refused: the block must be unchanged
};

TEST(TpenvBlock, SetReplaceDelete) {
  // A 32-byte block with "AB=12" (6 bytes) and "C=3" (4 bytes): closing zero
  // at 10, so F = 21.
  const Bytes two = block(32, {"AB=12", "C=3"});
  const SetCase cases[] = {
      // A new text of F - 1 = 20 characters fits; F characters do not.
      {"new, F - 1",
       two,
       "N",
       std::string(18, 'v'),
       true,
       {"AB=12", "C=3", "N=" + std::string(18, 'v')}},
      {"new, F", two, "N", std::string(19, 'v'), false, {}},
      // A replacement may take F + OLDLEN = 26 characters, and moves to the end.
      {"replace, F + OLDLEN",
       two,
       "AB",
       std::string(23, 'r'),
       true,
       {"C=3", "AB=" + std::string(23, 'r')}},
      {"replace, F + OLDLEN + 1", two, "AB", std::string(24, 'r'), false, {}},
      {"replace, same length", two, "ab", "99", true, {"C=3", "AB=99"}},
      {"lower-case name, value kept", two, "row", "ab", true, {"AB=12", "C=3", "ROW=ab"}},
      {"name with its =", two, "C=", "4", true, {"AB=12", "C=4"}},
      {"delete the first", two, "AB", "", true, {"C=3"}},
      {"delete the last", two, "C", "", true, {"AB=12"}},
      {"delete an absent name", two, "Q", "", true, {"AB=12", "C=3"}},
      {"empty name", two, "", "1", false, {}},
      {"lower-case string is not found",
       block(32, {"path=a"}),
       "PATH",
       "b",
       true,
       {"path=a", "PATH=b"}},
      {"only the first of two is replaced",
       block(40, {"A=1", "B=2", "A=3"}),
       "A",
       "4",
       true,
       {"B=2", "A=3", "A=4"}},
      {"into an empty block", block(9, {}), "AB", "1234", true, {"AB=1234"}},
      // The strings behind a replaced one span several chunks of the move
      // and overlap their new place.
      {"replace the first, long strings behind it",
       block(300, {"A=1", "P=" + std::string(150, 'p'), "Q=" + std::string(80, 'q')}),
       "A",
       "22",
       true,
       {"P=" + std::string(150, 'p'), "Q=" + std::string(80, 'q'), "A=22"}},
      // Name and value are longer than one string of 255 together.
      {"a value of 255 characters",
       block(300, {"A=1"}),
       "LONG",
       std::string(255, 'v'),
       true,
       {"A=1", "LONG=" + std::string(255, 'v')}},
      {"delete in a full block", block(11, {"A=1", "BB=22"}), "A", "", true, {"BB=22"}},
      {"replace in a full block, not longer",
       block(11, {"A=1", "BB=22"}),
       "A",
       "9",
       true,
       {"BB=22", "A=9"}},
      {"replace in a full block, longer", block(11, {"A=1", "BB=22"}), "A", "99", false, {}},
      // No closing empty string inside the block: full, and left alone.
      {"no closing string: add", block(12, {"A=1"}, false, 'x'), "B", "1", false, {}},
      {"no closing string: replace shorter", block(9, {"A=12", "B=2"}, false), "A", "1", false, {}},
      {"no closing string: delete", block(9, {"A=12", "B=2"}, false), "A", "", false, {}},
      {"no closing string: name in the cut string",
       raw(std::string("A=12\0BB=2", 9)),
       "BB",
       "",
       false,
       {}},
  };
  for (const auto& c : cases) {
    Bytes b = c.before;
    EXPECT_EQ(set(b, c.name, c.value), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(b, c.before) << c.what;
      continue;
    }
    EXPECT_EQ(strings(b), c.after) << c.what;
    // Everything behind the last string is zero, and the closing zero fits.
    size_t used = 0;
    for (const auto& s : c.after) used += s.size() + 1;
    ASSERT_LT(used, b.size()) << c.what;
    for (size_t i = used; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << c.what << " at " << i;
  }
}

// One view over a run of operations, as the program's copy of the block
// is: a name whose first letter no string has is not looked for, and each
// new string's letter counts from its store on ('B' and 'R' share their low
// four bits, 'Q' shares none with a string).
TEST(TpenvBlock, OneViewThroughARunOfOperations) {
  Bytes b = block(48, {"PATH=x"});
  BufferBlock e(b.data(), static_cast<uint16_t>(b.size()));
  auto set = [&e](const char* name, const char* value) {
    return blockops::blockSet(e, ST255(name), ST255(value));
  };
  auto get = [&e](const char* name) {
    const ST255 v = blockops::blockGet(e, ST255(name));
    return std::string(v.s, v.len);
  };
  EXPECT_EQ(get("Q"), "");
  ASSERT_TRUE(set("ROW", "1"));
  ASSERT_TRUE(set("ROW", "2"));
  ASSERT_TRUE(set("BOW", "3"));
  EXPECT_EQ(strings(b), (std::vector<std::string>{"PATH=x", "ROW=2", "BOW=3"}));
  EXPECT_EQ(get("ROW"), "2");
  EXPECT_EQ(get("BOW"), "3");
  ASSERT_TRUE(set("PATH", ""));
  ASSERT_TRUE(set("ROW", "4"));
  EXPECT_EQ(get("PATH"), "");
  EXPECT_EQ(strings(b), (std::vector<std::string>{"BOW=3", "ROW=4"}));
  EXPECT_EQ(blockops::blockFree(e), 48 - 1 - 6 - 6);
}

TEST(TpenvBlock, FillsToTheLastByteAndNoFurther) {
  Bytes b = block(32, {"AB=12", "C=3"});
  ASSERT_TRUE(set(b, "N", std::string(18, 'v')));
  EXPECT_EQ(freeOf(b), 0);
  EXPECT_EQ(nextOf(b), 31);  // the closing zero on the last byte
  const Bytes full = b;
  EXPECT_FALSE(set(b, "D", "1"));
  EXPECT_EQ(b, full);
}

TEST(TpenvBlock, ClearsWhatLiesBehindTheLastString) {
  Bytes b = block(24, {"A=1"}, true, 'g');  // leftovers in the free space
  EXPECT_TRUE(set(b, "ABSENT", ""));
  EXPECT_EQ(b, block(24, {"A=1"}));
  b = block(24, {"A=1"}, true, 'g');
  EXPECT_FALSE(set(b, "B", std::string(30, 'v')));  // refused: nothing cleared
  EXPECT_EQ(b, block(24, {"A=1"}, true, 'g'));
}

TEST(TpenvBlock, UnterminatedBlockReadsWhatLiesInside) {
  Bytes b = raw(std::string("A=1\0PATH=C:", 11));  // no zero byte at the end
  EXPECT_EQ(get(b, "A"), "1");
  EXPECT_EQ(get(b, "PATH"), "C:");    // cut at the block's end
  EXPECT_EQ(get(b, "PATH=C:X"), "");  // a name running past the end is no match
  EXPECT_EQ(freeOf(b), 0);
}

// Copies between overlapping ranges in both directions, longer than the
// block's chunk and shifted by less than it.
TEST(TpenvBlock, MoveIsSafeForOverlappingRanges) {
  struct {
    uint16_t dst, src, n;
  } const cases[] = {{0, 3, 200}, {3, 0, 200}, {10, 150, 150}, {150, 10, 150}, {0, 0, 50}};
  for (const auto& c : cases) {
    Bytes b(300), want(300);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
    want = b;
    for (uint16_t i = 0; i < c.n; ++i) want[c.dst + i] = b[c.src + i];
    BufferBlock e(b.data(), static_cast<uint16_t>(b.size()));
    e.move(c.dst, c.src, c.n);
    EXPECT_EQ(b, want) << c.dst << " <- " << c.src << " x " << c.n;
  }
  // A range that does not lie inside the block copies nothing, not even
  // onto the byte after it.
  Bytes b(101, 1);
  b[99] = 2;
  const Bytes before = b;
  BufferBlock e(b.data(), 100);
  e.move(0, 50, 51);
  e.move(50, 0, 51);
  EXPECT_EQ(b, before);
}

// ---- the listing and the operations on a record ----

class TpenvMachine : public ::testing::Test {
 protected:
  static constexpr uint16_t kSeg = 0x2041;
  TpenvMachine() : pc(m), con(pc), out(con) {
    out.assignHandle(1);
    out.rewrite();
  }
  void put(const Bytes& b) {
    for (size_t i = 0; i < b.size(); ++i) m.setByte(kSeg, static_cast<uint16_t>(i), b[i]);
    env.ENVSEG = kSeg;
    env.ENVLEN = static_cast<uint16_t>(b.size());
  }
  SimMachine m;
  SimPlatform pc;
  Console con;
  TextChannel out;
  ENVREC env;
};

TEST_F(TpenvMachine, DumpListsStringsAndFreeCount) {
  put(block(160, {"PATH=C:\\DOS", "ROW=25"}));
  DUMPENV(pc, env, out);
  EXPECT_EQ(m.stdoutText, "\r\nPATH=C:\\DOS\r\nROW=25\r\nBytes free: 140\r\n");

  m.stdoutText.clear();
  std::string big(200, 'b');
  put(block(206, {"A=1", big}, false));  // the last string runs to the end
  DUMPENV(pc, env, out);
  EXPECT_EQ(m.stdoutText, "\r\nA=1\r\n" + big + "\r\nBytes free: 0\r\n");

  m.stdoutText.clear();
  CLEARENVREC(env);
  DUMPENV(pc, env, out);
  EXPECT_EQ(m.stdoutText, "");
}

// The first change clears the free space, stale bytes and all; the record
// remembers it, and later changes clear just what they give back.
TEST_F(TpenvMachine, FreeSpaceIsZeroAfterEveryChange) {
  put(block(96, {"PATH=C:\\DOS"}, true, 'x'));
  auto tail = [&] {
    std::string t;
    for (uint16_t i = 0; i < env.ENVLEN; ++i) t += char(m.byte(kSeg, i));
    return t.substr(t.find(std::string(2, '\0')) + 1);  // behind the closing zero byte
  };
  const std::pair<const char*, const char*> steps[] = {
      {"LONG", "a value of some length"}, {"B", "2"}, {"LONG", ""}, {"PATH", ""}, {"B", ""}};
  for (auto [name, value] : steps) {
    ASSERT_TRUE(SETENVSTR(pc, env, name, value)) << name;
    EXPECT_EQ(tail(), std::string(tail().size(), '\0')) << name << "=" << value;
  }
  const uint64_t written = m.costs.bytesWritten;
  ASSERT_TRUE(SETENVSTR(pc, env, "C", "3"));
  EXPECT_LE(m.costs.bytesWritten - written, 4u);  // "C=3": the free space is not cleared again
}

TEST_F(TpenvMachine, RecordOperationsStayInsideTheBlock) {
  m.setByte(kSeg - 1, 15, 0xEE);  // guard bytes around the block
  m.setByte(kSeg + 10, 0, 0xEE);
  put(block(160, {"PATH=C:\\DOS", "ROW=25"}, true, 'g'));
  EXPECT_EQ(ENVFREE(pc, env), 140);
  EXPECT_TRUE(SETENVSTR(pc, env, "col", "80"));
  EXPECT_EQ(ENVFREE(pc, env), 133);
  EXPECT_TRUE(GETENVSTR(pc, env, "COL").equals("80"));
  EXPECT_FALSE(SETENVSTR(pc, env, "X", ST255(std::string(133, 'x').c_str())));
  EXPECT_EQ(m.byte(kSeg - 1, 15), 0xEE);
  EXPECT_EQ(m.byte(kSeg + 10, 0), 0xEE);
  EXPECT_EQ(m.byte(kSeg, 159), 0);

  ENVREC none;  // ENVSEG 0: no block
  EXPECT_EQ(ENVFREE(pc, none), 0);
  EXPECT_TRUE(GETENVSTR(pc, none, "PATH").empty());
  EXPECT_FALSE(SETENVSTR(pc, none, "A", "1"));
}

// ---- locating the master environment ----

// Memory laid out by hand: a decoy interpreter that INT 2Eh may point at,
// the real one at the root of the program's parent chain, the program.
constexpr uint16_t kDecoy = 0x1000, kShell = 0x2000, kProgram = 0x3000;
constexpr uint16_t kOwnParas = 0x40;  // each interpreter's own block
constexpr uint16_t kDecoyEnvParas = 20, kShellEnvParas = 10;

enum class Fault {
  kNone,
  kMcbSignature,    // the block before the PSP is the last one (Z)
  kMcbOwner,        // ... or owned by another PSP
  kNoEnv,           // PSP:2C = 0: the next block is taken
  kNoEnvNextSig,    // ... and that block is the last one
  kNoEnvNextOwner,  // ... or owned by another PSP
  kEnvMcbUntested,  // the environment's own control block is not tested
  kTooBig,          // 2049 paragraphs: outside the model
  kLargest,         // 2048 paragraphs: 32768 bytes
};
enum class Chain { kDirect, kParentZero, kSteps32, kSteps33, kCycle };

void layInterpreter(SimMachine& m, uint16_t psp, uint16_t envParas, Fault f) {
  const uint16_t env = psp + kOwnParas + 1;
  m.setByte(psp - 1, 0, f == Fault::kMcbSignature ? 'Z' : 'M');
  m.setWord(psp - 1, 1, f == Fault::kMcbOwner ? 0x0008 : psp);
  m.setWord(psp - 1, 3, kOwnParas);
  m.setWord(psp, 0x16, psp);  // its own parent
  const bool noEnv = f == Fault::kNoEnv || f == Fault::kNoEnvNextSig || f == Fault::kNoEnvNextOwner;
  m.setWord(psp, 0x2C, noEnv ? 0 : env);
  m.setByte(env - 1, 0, f == Fault::kNoEnvNextSig || f == Fault::kEnvMcbUntested ? 'Z' : 'M');
  m.setWord(env - 1, 1, f == Fault::kNoEnvNextOwner || f == Fault::kEnvMcbUntested ? 0x0009 : psp);
  uint16_t paras = envParas;
  if (f == Fault::kTooBig) paras = 2049;
  if (f == Fault::kLargest) paras = 2048;
  m.setWord(env - 1, 3, paras);
}

void layChain(SimMachine& m, Chain c) {
  m.psp = kProgram;
  m.setWord(kProgram, 0x2C, 0x3100);
  auto link = [&](uint16_t from, uint16_t to) { m.setWord(from, 0x16, to); };
  switch (c) {
    case Chain::kDirect: link(kProgram, kShell); break;
    case Chain::kParentZero:
      link(kProgram, kShell);
      m.setWord(kShell, 0x16, 0);
      break;
    case Chain::kSteps32:
    case Chain::kSteps33: {
      // 31 or 32 PSPs between the program and the interpreter.
      unsigned between = c == Chain::kSteps32 ? 31 : 32;
      uint16_t prev = kProgram;
      for (unsigned i = 0; i < between; ++i) {
        uint16_t p = static_cast<uint16_t>(0x4000 + i * 0x10);
        link(prev, p);
        prev = p;
      }
      link(prev, kShell);
      break;
    }
    case Chain::kCycle:
      link(kProgram, 0x4000);
      link(0x4000, kProgram);
      break;
  }
}

enum class Found { kDecoy, kShell, kNothing };

struct LocateCase {
  const char* what;
  uint16_t int2e;  // segment of the INT 2Eh vector
  Fault decoy, shell;
  Chain chain;
  Found found;
  uint16_t len = 0;  // expected ENVLEN; 0: the interpreter's usual size
};

class TpenvLocate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(TpenvLocate, FindsTheRightBlock) {
  const LocateCase& c = GetParam();
  SimMachine m;
  layInterpreter(m, kDecoy, kDecoyEnvParas, c.decoy);
  layInterpreter(m, kShell, kShellEnvParas, c.shell);
  layChain(m, c.chain);
  m.setWord(0, 0x2E * 4, 0x0123);
  m.setWord(0, 0x2E * 4 + 2, c.int2e);
  SimPlatform pc(m);
  ENVREC env;
  env.ENVSEG = 0x1234;  // cleared first, whatever it held
  env.ENVLEN = 99;
  MASTERENV(pc, env);
  switch (c.found) {
    case Found::kNothing:
      EXPECT_EQ(env.ENVSEG, 0);
      EXPECT_EQ(env.ENVLEN, 0);
      break;
    case Found::kDecoy:
      EXPECT_EQ(env.ENVSEG, kDecoy + kOwnParas + 1);
      EXPECT_EQ(env.ENVLEN, c.len ? c.len : kDecoyEnvParas * 16);
      break;
    case Found::kShell:
      EXPECT_EQ(env.ENVSEG, kShell + kOwnParas + 1);
      EXPECT_EQ(env.ENVLEN, c.len ? c.len : kShellEnvParas * 16);
      break;
  }
}

// The decoy shows that INT 2Eh was followed, the shell that the parent
// chain was; a broken chain (Cycle) leaves INT 2Eh alone to find a block.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Routes, TpenvLocate,
    ::testing::Values(
        LocateCase{"int 2Eh", kDecoy, Fault::kNone, Fault::kNone, Chain::kCycle, Found::kDecoy, 320},
        LocateCase{"int 2Eh, 10 paragraphs", kShell, Fault::kNone, Fault::kNone, Chain::kCycle,
                   Found::kShell, 160},
        LocateCase{"int 2Eh, env block after own", kDecoy, Fault::kNoEnv, Fault::kNone, Chain::kCycle,
                   Found::kDecoy},
        LocateCase{"int 2Eh, env MCB untested", kDecoy, Fault::kEnvMcbUntested, Fault::kNone,
                   Chain::kCycle, Found::kDecoy},
        LocateCase{"int 2Eh, 2048 paragraphs", kDecoy, Fault::kLargest, Fault::kNone, Chain::kCycle,
                   Found::kDecoy, 32768},
        LocateCase{"int 2Eh fails: signature", kDecoy, Fault::kMcbSignature, Fault::kNone,
                   Chain::kCycle, Found::kNothing},
        LocateCase{"int 2Eh fails: owner", kDecoy, Fault::kMcbOwner, Fault::kNone, Chain::kCycle,
                   Found::kNothing},
        LocateCase{"int 2Eh fails: next signature", kDecoy, Fault::kNoEnvNextSig, Fault::kNone,
                   Chain::kCycle, Found::kNothing},
        LocateCase{"int 2Eh fails: next owner", kDecoy, Fault::kNoEnvNextOwner, Fault::kNone,
                   Chain::kCycle, Found::kNothing},
        LocateCase{"int 2Eh fails: too big", kDecoy, Fault::kTooBig, Fault::kNone, Chain::kCycle,
                   Found::kNothing},
        // INT 2Eh into the BIOS, as under DOSBox: the chain finds the shell.
        LocateCase{"bios vector, chain", 0xF000, Fault::kNone, Fault::kNone, Chain::kDirect,
                   Found::kShell},
        LocateCase{"signature, chain", kDecoy, Fault::kMcbSignature, Fault::kNone, Chain::kDirect,
                   Found::kShell},
        LocateCase{"owner, chain", kDecoy, Fault::kMcbOwner, Fault::kNone, Chain::kDirect,
                   Found::kShell},
        LocateCase{"next signature, chain", kDecoy, Fault::kNoEnvNextSig, Fault::kNone, Chain::kDirect,
                   Found::kShell},
        LocateCase{"next owner, chain", kDecoy, Fault::kNoEnvNextOwner, Fault::kNone, Chain::kDirect,
                   Found::kShell},
        LocateCase{"too big, chain", kDecoy, Fault::kTooBig, Fault::kNone, Chain::kDirect,
                   Found::kShell},
        LocateCase{"int 2Eh wins over the chain", kDecoy, Fault::kNone, Fault::kNone, Chain::kDirect,
                   Found::kDecoy},
        LocateCase{"chain: parent word 0", 0xF000, Fault::kNone, Fault::kNone, Chain::kParentZero,
                   Found::kShell},
        LocateCase{"chain: 32 steps", 0xF000, Fault::kNone, Fault::kNone, Chain::kSteps32,
                   Found::kShell},
        LocateCase{"chain: 33 steps", 0xF000, Fault::kNone, Fault::kNone, Chain::kSteps33,
                   Found::kNothing},
        LocateCase{"chain: cycle", 0xF000, Fault::kNone, Fault::kNone, Chain::kCycle, Found::kNothing},
        LocateCase{"chain: env block after own", 0xF000, Fault::kNone, Fault::kNoEnv, Chain::kDirect,
                   Found::kShell},
        LocateCase{"chain fails: signature", 0xF000, Fault::kNone, Fault::kMcbSignature,
                   Chain::kDirect, Found::kNothing},
        LocateCase{"chain fails: owner", 0xF000, Fault::kNone, Fault::kMcbOwner, Chain::kDirect,
                   Found::kNothing},
        LocateCase{"chain fails: next signature", 0xF000, Fault::kNone, Fault::kNoEnvNextSig,
                   Chain::kDirect, Found::kNothing},
        LocateCase{"chain fails: next owner", 0xF000, Fault::kNone, Fault::kNoEnvNextOwner,
                   Chain::kDirect, Found::kNothing},
        LocateCase{"both fail", kDecoy, Fault::kMcbOwner, Fault::kMcbSignature, Chain::kDirect,
                   Found::kNothing}),
    [](const ::testing::TestParamInfo<LocateCase>& i) {
      std::string n;
      for (const char* p = i.param.what; *p; ++p)
        n += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      // clang-format on
      return n;
    });

}  // namespace

}  // namespace kestrix
