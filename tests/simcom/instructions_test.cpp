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
    {"",             160, "+E",                          4339,   60550,   80198, 14,     0},
    {"",             160, "VIDEO",                       6736,   94808,  124852, 14,     0},
    {"",             160, "VIDEO +SYS +CPU +VER +KBD",  11147,  156052,  205064, 14,     0},
    {"",             160, "-V +ENV",                     8247,  118347,  155227, 14,     0},
    {"",            1088, "+SYS",                        5135,   86904,  110088, 14,     0},
    {"",            1088, "+SYS +TENV",                  6277,  102757,  131149, 14,     0},
    {"",           32768, "+SYS",                        5428,  567019,  591391, 14,     0},
    {"",           32768, "+SYS +CPU",                   6831,  588944,  619104, 14,     0},
    {"",             160, "NP",                        284950, 4684654, 5971670, 24,     0},
    {"ibm-pc-cga",   160, "+E",                          4802,   65082,   87594, 13,     4},
    {"ibm-pc-cga",   160, "VIDEO +SYS +CPU +VER +KBD",  11614,  160842,  212822, 13,     4},
    {"ibm-xt-mda",   160, "VIDEO +SYS +CPU +VER +KBD", 142722, 1209745, 2048329, 13, 32773},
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
