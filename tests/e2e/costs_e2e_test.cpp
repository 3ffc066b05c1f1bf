// What whole runs cost on the simulated machine: far-memory bytes, interrupt
// calls and port reads, the same on every host. How they grow with the
// block and the variables written, so that a change that walks the
// environment block more often, or clears it on every write again, shows;
// and whole runs' figures, held exactly.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "environment/envcopy.h"
#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {
namespace {

SimMachine::Costs costsOf(unsigned envBytes, const std::vector<std::string>& args) {
  nlohmann::json desc = defaultMachine();
  desc["environment"]["paras"] = envBytes / 16;
  return runOn(desc, args).costs;
}

// A block that fits the program's copy is read once, as far as its strings
// go, and its free space scanned once, by the first change; a further
// variable costs only the bytes it writes. A larger block is worked on where
// it stands: one more variable walks the strings in use, not the whole block.
// Only the first change of a run clears the free space, once.
TEST(Costs, AVariableWriteGrowsWithTheBytesInUseOnly) {
  // The zero byte behind the string is zero already, since the first clear.
  const uint64_t cpuString = sizeof "CPU=80386" - 1;
  const uint64_t detection = 5;  // what +CPU itself reads, outside the block
  uint64_t readOfOneKb = 0;
  for (unsigned size : {160u, 1024u, 4096u, 32768u}) {
    SCOPED_TRACE(size);
    const auto one = costsOf(size, {"+SYS"});
    const auto two = costsOf(size, {"+SYS", "+CPU"});
    EXPECT_EQ(two.bytesWritten - one.bytesWritten, cpuString);
    EXPECT_LE(one.bytesWritten, size + 16);  // the free space cleared once, no more
    if (size <= EnvCopy::kCapacity) {
      EXPECT_EQ(two.bytesRead - one.bytesRead, detection);
      if (size == 1024) readOfOneKb = one.bytesRead;
      if (size == 4096) {
        EXPECT_EQ(one.bytesRead - readOfOneKb, 4096u - 1024u);  // the longer scan
      }
    } else {
      // The default block holds three strings of some 40 bytes in all.
      EXPECT_LE(two.bytesRead - one.bytesRead, detection + 400u);
    }
  }
}

constexpr char kRefresh[] =
    "the figures differ; if the change is meant, refresh them with tools/bench/figures.py";

struct Figures {
  const char* machine;  // from the library; "" for the built-in machine
  unsigned envBytes;    // the master environment block
  const char* tail;     // the command line
  uint64_t bytesRead;
  uint64_t bytesWritten;
  uint64_t intCalls;
  uint64_t portReads;
};

// `kestrix-sim --costs`, written by tools/bench/figures.py; on ibm-xt-hgc the Hercules test
// reads its port.
// clang-format off
const Figures kFigures[] = {
    // figures: begin
    {"",             160, "+E",                          150,   0, 12,  0},
    {"",             160, "VIDEO",                       185,  93, 12,  0},
    {"",             160, "VIDEO +SYS +CPU +VER +KBD",   205, 126, 12,  0},
    {"",            1024, "VIDEO +SYS +CPU +VER +KBD",  1069, 126, 12,  0},
    {"",             160, "-V +ENV",                     187,  88, 12,  0},
    {"",             160, "+SYS",                        184,  81, 12,  0},
    {"",             160, "+SYS +CPU",                   189,  90, 12,  0},
    {"",            1024, "+SYS",                       1048,  81, 12,  0},
    {"",            1024, "+SYS +CPU",                  1053,  90, 12,  0},
    {"",            4096, "+SYS",                       4120,  81, 12,  0},
    {"",            4096, "+SYS +CPU",                  4125,  90, 12,  0},
    {"",           32768, "+SYS",                      32867,   6, 12,  0},
    {"",           32768, "+SYS +CPU",                 33000,  15, 12,  0},
    {"",             160, "NP",                           10,   0, 22,  0},
    {"ibm-xt-hgc",   160, "+E",                          155,   0, 11, 66},
    // figures: end
};
// clang-format on

TEST(Costs, WholeRunsAsMeasured) {
  for (const Figures& c : kFigures) {
    std::istringstream in(c.tail);
    std::vector<std::string> args;
    for (std::string s; in >> s;) args.push_back(s);
    SCOPED_TRACE(std::string(*c.machine ? c.machine : "built-in machine") + ", \"" + c.tail +
                 "\", block of " + std::to_string(c.envBytes) + " bytes");
    nlohmann::json desc = *c.machine ? loadMachine(c.machine) : defaultMachine();
    desc["environment"]["paras"] = (c.envBytes + 15) / 16;
    const SimMachine::Costs k = runOn(desc, args).costs;
    EXPECT_EQ(k.bytesRead, c.bytesRead) << "bytes read: " << kRefresh;
    EXPECT_EQ(k.bytesWritten, c.bytesWritten) << "bytes written: " << kRefresh;
    EXPECT_EQ(k.intCalls, c.intCalls) << "interrupt calls: " << kRefresh;
    EXPECT_EQ(k.portReads, c.portReads) << "port reads: " << kRefresh;
  }
  EXPECT_EQ(costsOf(1024, {"+E"}).bytesWritten, 0u);  // nothing to publish
}

}  // namespace
}  // namespace kestrix
