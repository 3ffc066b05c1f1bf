// Free and total environment space as report strings and errorlevels, and
// the measure-and-store passes that make ENV state its own free space.
#include "environment/envspace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace kestrix {

namespace {

class EnvSpace : public ::testing::Test {
 protected:
  static constexpr uint16_t kSeg = 0x2041;
  EnvSpace() : pc(m) {}

  // A block of `len` bytes whose strings take `used` bytes, zero bytes
  // included: "X=" and filler in strings of at most 100 bytes.
  void lay(uint16_t len, unsigned used) {
    unsigned ofs = 0, n = 0;
    while (used > 0) {
      unsigned take = used < 100 ? used : 100;
      ASSERT_GE(take, 3u);
      std::string s = std::string(1, char('A' + n++)) + "=" + std::string(take - 3, 'f');
      m.setBytes(kSeg, static_cast<uint16_t>(ofs), s + std::string(1, '\0'));
      ofs += take;
      used -= take;
    }
    for (unsigned i = ofs; i < len; ++i) m.setByte(kSeg, static_cast<uint16_t>(i), 0);
    env.ENVSEG = kSeg;
    env.ENVLEN = len;
  }

  SimMachine m;
  SimPlatform pc;
  ENVREC env;
  Options o;
  ST20 text;
  uint16_t errlevel = 7;
};

TEST_F(EnvSpace, FreeAndTotal) {
  lay(160, 19);  // strings end at offset 19
  GET_ENV_SPACE(pc, env, o, text, errlevel);
  EXPECT_TRUE(text.equals("140"));
  EXPECT_EQ(errlevel, 7);  // variable mode: not touched

  o.DO_ERRLEVEL = true;  // errorlevel mode without +ENV: still not touched
  GET_ENV_SPACE(pc, env, o, text, errlevel);
  EXPECT_EQ(errlevel, 7);

  o.DO_ENVSPACE = true;
  GET_ENV_SPACE(pc, env, o, text, errlevel);
  EXPECT_EQ(errlevel, 140);

  GET_TOTAL_ENV_SPACE(env, text, errlevel);  // the later one decides
  EXPECT_TRUE(text.equals("160"));
  EXPECT_EQ(errlevel, 160);

  lay(256, 19);
  GET_TOTAL_ENV_SPACE(env, text, errlevel);
  EXPECT_TRUE(text.equals("256"));
  EXPECT_EQ(errlevel, 256);

  lay(32768, 19);
  GET_ENV_SPACE(pc, env, o, text, errlevel);
  EXPECT_TRUE(text.equals("32748"));
  GET_TOTAL_ENV_SPACE(env, text, errlevel);
  EXPECT_TRUE(text.equals("32768"));

  lay(160, 159);  // full: closing zero on the last byte
  GET_ENV_SPACE(pc, env, o, text, errlevel);
  EXPECT_TRUE(text.equals("0"));
  EXPECT_EQ(errlevel, 0);
}

TEST_F(EnvSpace, NoMasterEnvironment) {
  o.DO_ERRLEVEL = o.DO_ENVSPACE = true;
  text = "junk";
  GET_ENV_SPACE(pc, env, o, text, errlevel);
  EXPECT_TRUE(text.equals("0"));
  EXPECT_EQ(errlevel, 0);
  errlevel = 7;
  text = "junk";
  GET_TOTAL_ENV_SPACE(env, text, errlevel);
  EXPECT_TRUE(text.equals("0"));
  EXPECT_EQ(errlevel, 0);
}

// Three passes from a 160-byte block without ENV: the values stored, and
// the free space left behind the last one.
struct PassCase {
  unsigned used;
  std::vector<std::string> stored;
  uint16_t freeAfter;
};

class EnvSpacePasses : public EnvSpace, public ::testing::WithParamInterface<PassCase> {};

TEST_P(EnvSpacePasses, ConvergeOrDifferByOne) {
  const PassCase& c = GetParam();
  lay(160, c.used);
  std::vector<std::string> stored;
  for (int pass = 0; pass < 3; ++pass) {
    GET_ENV_SPACE(pc, env, o, text, errlevel);
    EXPECT_TRUE(SETENVSTR(pc, env, "ENV", text));
    stored.emplace_back(text.s, text.len);
  }
  EXPECT_EQ(stored, c.stored);
  EXPECT_EQ(ENVFREE(pc, env), c.freeAfter);
  EXPECT_TRUE(GETENVSTR(pc, env, "ENV") == ST255(stored.back().c_str()));
}

INSTANTIATE_TEST_SUITE_P(Passes, EnvSpacePasses,
                         ::testing::Values(PassCase{52, {"107", "99", "100"}, 99},
                                           PassCase{50, {"109", "101", "101"}, 101}));

}  // namespace

}  // namespace kestrix
