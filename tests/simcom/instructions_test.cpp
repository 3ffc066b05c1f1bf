// What the real KESTRIX.COM spends on the simulated machine: the instructions
// it runs, their clocks on a 4.77 MHz 8088, its interrupt calls and port
// reads. The same on every host for the same binary, so held exactly: a
// change of speed shows in the next test run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/processor.h"
#include "simcom/differences.h"

namespace kestrix {

namespace {

constexpr char kRefresh[] =
    "the figures differ; if the change is meant, refresh them with tools/bench/figures.py";

struct Figures {
  const char* machine;  // from the library; "" for the built-in machine
  unsigned envBytes;    // the master environment block
  const char* tail;     // the command line
  uint64_t instructions;
  uint64_t clocks;     // the 8088 tables' clocks
  uint64_t busClocks;  // with the waits for the 8-bit bus and the prefetch queue
  uint64_t intCalls;
  uint64_t portReads;
};

// `kestrix-sim --com build/KESTRIX.COM --costs`, written by tools/bench/figures.py;
// doc/DEVELOP.md's Performance table shows some of them. `-V +ENV` makes five passes over
// ENV; 1,088 bytes is DOSBox's block, where +TENV is one more variable; a block of 32 KB is
// too large to copy; NP is the whole help; ibm-pc-cga is the XT's wait (tools/bench/xt_wait.py)
// and on ibm-xt-mda the Hercules test reads port 3BAh 32,768 times.
// clang-format off
const Figures kFigures[] = {
    // figures: begin
    {"",             160, "+E",                          4312,   60004,   79436, 14,     0},
    {"",             160, "VIDEO",                       6845,   95732,  126352, 14,     0},
    {"",             160, "VIDEO +SYS +CPU +VER +KBD",  11388,  158488,  208812, 14,     0},
    {"",             160, "-V +ENV",                     8323,  118893,  156165, 14,     0},
    {"",            1088, "+SYS",                        5178,   87072,  110464, 14,     0},
    {"",            1088, "+SYS +TENV",                  6353,  103303,  132087, 14,     0},
    {"",           32768, "+SYS",                        5402,  566475,  590639, 14,     0},
    {"",           32768, "+SYS +CPU",                   6805,  588400,  618352, 14,     0},
    {"",             160, "NP",                        284924, 4684110, 5970918, 24,     0},
    {"ibm-pc-cga",   160, "+E",                          4773,   64532,   86836, 13,     4},
    {"ibm-pc-cga",   160, "VIDEO +SYS +CPU +VER +KBD",  11853,  163274,  216574, 13,     4},
    {"ibm-xt-mda",   160, "VIDEO +SYS +CPU +VER +KBD", 142961, 1212177, 2052081, 13, 32773},
    // figures: end
};
// clang-format on

std::vector<std::string> words(const std::string& tail) {
  std::istringstream in(tail);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

TEST(Instructions, AsMeasured) {
  for (const Figures& c : kFigures) {
    const std::string tail = joinArgs(words(c.tail));
    SCOPED_TRACE(std::string(*c.machine ? c.machine : "built-in machine") + ", \"" + c.tail +
                 "\", block of " + std::to_string(c.envBytes) + " bytes");
    nlohmann::json desc = *c.machine ? loadMachine(c.machine) : defaultMachine();
    desc["environment"]["paras"] = (c.envBytes + 15) / 16;
    SimMachine m;
    buildMachine(m, desc);
    const SimRun r = runCom(m, comImage(), tail);
    ASSERT_TRUE(r.fault.empty()) << r.fault;
    EXPECT_EQ(r.costs.instructions, c.instructions) << "instructions: " << kRefresh;
    EXPECT_EQ(r.costs.clocks, c.clocks) << "clocks: " << kRefresh;
    EXPECT_EQ(r.costs.busClocks, c.busClocks) << "bus-aware clocks: " << kRefresh;
    EXPECT_EQ(r.costs.intCalls, c.intCalls) << "interrupt calls: " << kRefresh;
    EXPECT_EQ(r.costs.portReads, c.portReads) << "port reads: " << kRefresh;
  }
}

}  // namespace

}  // namespace kestrix
