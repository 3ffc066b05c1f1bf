// Single routines of the core, called in KESTRIX.COM on the simulated
// processor and in the host build on the same random inputs: the number
// texts (32-bit arithmetic through the MSP430 helpers), memmove, the string
// type's erase (16-bit counts), the port loop of the machine (8086 assembly
// against the host's loop) and the translator's status routines. Their
// addresses come from the link map.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/numtext.h"
#include "common/pstring.h"
#include "platform/sim/builder.h"
#include "platform/sim/processor.h"
#include "simcom/differences.h"

namespace kestrix {

namespace {

// The routine's address in KESTRIX.COM: the map line that names it.
uint16_t addressOf(const std::string& demangled) {
  std::ifstream map(KESTRIX_COM_MAP);
  for (std::string line; std::getline(map, line);) {
    const size_t at = line.find(demangled);
    const size_t hex = line.find("0x");
    if (at != std::string::npos && hex != std::string::npos && hex < at)
      return static_cast<uint16_t>(std::stoul(line.substr(hex), nullptr, 16));
  }
  ADD_FAILURE() << demangled << " is not in " << KESTRIX_COM_MAP;
  return 0;
}

constexpr uint16_t kBuffer = 0xE800;  // above the program's data, below its stack

class Routines : public testing::Test {
 protected:
  void SetUp() override { buildMachine(m_, defaultMachine()); }

  // The routine entered as the core enters it: the arguments in AX, DX, CX
  // and SI, the caller's frame in BP; BP and DI come back as they went in.
  Regs call(uint16_t entry, Regs in) {
    in.bp = 0xE000;
    in.di = 0x5A5A;
    std::string fault;
    const Regs out = callCom(m_, comImage(), entry, in, fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(out.bp, in.bp);
    EXPECT_EQ(out.di, in.di);
    return out;
  }
  std::string bytes(uint16_t ofs, unsigned n) const {
    std::string s;
    for (unsigned i = 0; i < n; ++i) s += static_cast<char>(m_.byte(m_.psp, uint16_t(ofs + i)));
    return s;
  }

  SimMachine m_;
  std::mt19937 random_{16};
};

TEST_F(Routines, NumberTextsAsTheHostBuildWritesThem) {
  std::vector<uint32_t> values = {0,         1,          9,          10,          99,
                                  100,       65535,      65536,      99999,       100000,
                                  999999999, 1000000000, 2147483647, 2147483648u, 4294967295u};
  for (int i = 0; i < 1000; ++i) values.push_back(random_() >> (random_() % 32));
  const uint16_t at = addressOf("kestrix::formatUnsigned(");
  for (uint32_t v : values) {
    char host[12];
    const unsigned n = formatUnsigned(v, host);
    Regs in;
    in.ax = static_cast<uint16_t>(v);
    in.dx = static_cast<uint16_t>(v >> 16);
    in.cx = kBuffer;
    const Regs out = call(at, in);
    ASSERT_EQ(out.ax, n) << v;
    EXPECT_EQ(bytes(kBuffer, n), std::string(host, n)) << v;
  }
}

TEST_F(Routines, EraseAsTheHostBuildDoes) {
  const uint16_t at = addressOf("kestrix::PStr<80u>::erase(");
  for (int i = 0; i < 500; ++i) {
    ST80 host;
    for (unsigned k = random_() % 81; k > 0; --k)
      host.append(static_cast<char>('A' + random_() % 26));
    const unsigned pos = random_() % 90, count = random_() % 90;
    m_.setByte(m_.psp, kBuffer, host.len);
    for (unsigned k = 0; k < host.len; ++k)
      m_.setByte(m_.psp, uint16_t(kBuffer + 1 + k), static_cast<uint8_t>(host.s[k]));
    Regs in;
    in.ax = kBuffer;
    in.dx = static_cast<uint16_t>(pos);
    in.cx = static_cast<uint16_t>(count);
    call(at, in);
    host.erase(pos, count);
    const std::string text(host.s, host.len);
    ASSERT_EQ(m_.byte(m_.psp, kBuffer), host.len) << text << " " << pos << " " << count;
    EXPECT_EQ(bytes(kBuffer + 1, host.len), text) << pos << " " << count;
  }
}

// Copies within one buffer, overlapping either way, against the host's
// memmove; the bytes around the range stay.
TEST_F(Routines, MemmoveAsTheHostDoes) {
  const uint16_t at = addressOf("memmove");
  constexpr unsigned kSize = 96;
  for (int i = 0; i < 300; ++i) {
    uint8_t host[kSize];
    for (uint8_t& b : host) b = static_cast<uint8_t>(random_());
    for (unsigned k = 0; k < kSize; ++k) m_.setByte(m_.psp, uint16_t(kBuffer + k), host[k]);
    const unsigned n = random_() % 40, dst = 8 + random_() % 40, src = 8 + random_() % 40;
    std::memmove(host + dst, host + src, n);
    Regs in;
    in.ax = static_cast<uint16_t>(kBuffer + dst);
    in.dx = static_cast<uint16_t>(kBuffer + src);
    in.cx = static_cast<uint16_t>(n);
    const Regs out = call(at, in);
    EXPECT_EQ(out.ax, in.ax);
    ASSERT_EQ(bytes(kBuffer, kSize), std::string(reinterpret_cast<char*>(host), kSize))
        << n << " bytes from " << src << " to " << dst;
  }
}

// A word read at offset FFFFh takes its high byte from offset 0 of the
// same segment.
TEST_F(Routines, PeekwWrapsWithinItsSegment) {
  const uint16_t at = addressOf("kestrix::Platform::peekw(");
  constexpr uint16_t kSeg = 0x7000;
  const struct {
    uint16_t ofs, lowAt, highAt;
  } cases[] = {{0x1234, 0x1234, 0x1235}, {0xFFFF, 0xFFFF, 0x0000}};
  for (const auto& c : cases) {
    m_.setByte(kSeg, c.lowAt, 0x5A);
    m_.setByte(kSeg, c.highAt, 0xC3);
    Regs in;
    in.ax = kSeg;
    in.dx = c.ofs;
    EXPECT_EQ(call(at, in).ax, 0xC35A) << c.ofs;
  }
}

// Reads of a port whose bytes are given: the reads that matched, and the
// reads made, the first that did not match among them.
TEST_F(Routines, PortLoopAsTheHostBuildCounts) {
  const uint16_t at = addressOf("kestrix::Platform::inpWhile(");
  struct Case {
    uint16_t n;
    int mismatchAt;  // the read whose byte differs, -1: none
  };
  // clang-format off
  const Case cases[] = {{0, -1}, {1, -1}, {1, 0}, {5, -1}, {5, 0}, {5, 2}, {5, 4}, {5, 5},
                        {32768, -1}, {32768, 32767}};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " reads, mismatch at " + std::to_string(c.mismatchAt));
    uint16_t read = 0;  // reads made so far, of this build
    m_.ports[0x3BA].in = [&read, &c]() -> uint8_t {
      return read++ == c.mismatchAt ? 0x80 : 0x9F;  // masked with 70h: 00h, else 10h
    };
    SimPlatform pc(m_);
    const uint16_t host = pc.inpWhile(0x3BA, 0x70, 0x10, c.n);
    const uint16_t hostReads = read;
    read = 0;
    Regs in;
    in.ax = 0x3BA;
    in.dx = 0x70;
    in.cx = 0x10;
    in.si = c.n;
    EXPECT_EQ(call(at, in).ax, host);
    EXPECT_EQ(read, hostReads);
    EXPECT_EQ(host, c.mismatchAt >= 0 && c.mismatchAt < c.n ? c.mismatchAt : c.n);
  }
}

// The MSP430 status image that kx_sr_sub, kx_sr_add and kx_sr_logic build in
// BX (C, Z, N, V in bits 0, 1, 2, 8) for every combination of the 8086's CF,
// ZF, SF and OF: C is the inverse of CF, CF, or not ZF; V is OF, or 0 after
// a logic operation.
TEST_F(Routines, StatusImagesForEachMeaningOfTheCarry) {
  enum Carry { kNotBorrow, kCarry, kNotZero };
  struct Case {
    const char* routine;
    Carry c;
  };
  const Case kCases[] = {
      {"kx_sr_sub", kNotBorrow}, {"kx_sr_add", kCarry}, {"kx_sr_logic", kNotZero}};
  for (const Case& k : kCases) {
    const uint16_t at = addressOf(k.routine);
    for (unsigned bits = 0; bits < 16; ++bits) {
      const bool cf = bits & 1, zf = bits & 2, sf = bits & 4, of = bits & 8;
      const uint16_t flags =
          0x0202 | (cf ? 0x0001 : 0) | (zf ? 0x0040 : 0) | (sf ? 0x0080 : 0) | (of ? 0x0800 : 0);
      // mov $flags, %bx; push %bx; popf; call routine; ret
      const uint16_t rel = static_cast<uint16_t>(at - (kBuffer + 8));
      const uint8_t stub[] = {
          0xBB, static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8), 0x53, 0x9D,
          0xE8, static_cast<uint8_t>(rel),   static_cast<uint8_t>(rel >> 8),   0xC3};
      for (unsigned i = 0; i < sizeof stub; ++i) m_.setByte(m_.psp, uint16_t(kBuffer + i), stub[i]);
      const bool c = k.c == kNotBorrow ? !cf : k.c == kCarry ? cf : !zf;
      const bool v = k.c == kNotZero ? false : of;
      const uint16_t image = (c ? 1 : 0) | (zf ? 2 : 0) | (sf ? 4 : 0) | (v ? 0x100 : 0);
      EXPECT_EQ(call(kBuffer, Regs()).bx, image) << k.routine << " flags " << std::hex << flags;
    }
  }
}

}  // namespace

}  // namespace kestrix
