// What the real KESTRIX.COM spends, counted in instructions on the simulated
// processor and priced in clocks of the 8088: the same on every host, so a
// measure of speed that every test run holds to bounds 10 % above the
// figures measured when they were set (scripts/bench.sh prints them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/processor.h"
#include "simcom/differences.h"

namespace kestrix {

namespace {

struct Measured {
  std::vector<std::string> args;
  unsigned envBytes;  // the master environment block
  uint64_t instructions;
  uint64_t clocks;  // the 8088 tables' clocks
};

// clang-format off
const Measured kMeasured[] = {
    {{"+E"},                                        160,     6138,    87317},
    {{"VIDEO"},                                     160,    10317,   147004},
    {{"VIDEO", "+SYS", "+CPU", "+VER", "+KBD"},     160,    19352,   270435},
    {{"-V", "+ENV"},                                160,    14751,   212465},  // five passes over ENV
    {{"+SYS"},                                     1088,     7381,   121063},  // DOSBox's block
    {{"+SYS", "+TENV"},                            1088,     9849,   154645},  // one more variable
    {{"+SYS"},                                    32768,     7419,   596263},  // too large to copy
    {{"+SYS", "+CPU"},                            32768,     9585,   627487},
    {{"NP"},                                        160,   335176,  5711504},  // the whole help
};
// clang-format on

TEST(Instructions, WithinTheirBounds) {
  for (const Measured& c : kMeasured) {
    const std::string tail = joinArgs(c.args);
    SCOPED_TRACE(tail + ", block of " + std::to_string(c.envBytes) + " bytes");
    nlohmann::json desc = defaultMachine();
    desc["environment"]["paras"] = c.envBytes / 16;
    SimMachine m;
    buildMachine(m, desc);
    const SimRun r = runCom(m, comImage(), tail);
    EXPECT_TRUE(r.fault.empty()) << r.fault;
    EXPECT_LE(r.costs.instructions, c.instructions * 110 / 100);
    EXPECT_LE(r.costs.clocks, c.clocks * 110 / 100);
  }
}

}  // namespace

}  // namespace kestrix
