// What the real KESTRIX.COM spends, counted in instructions on the simulated
// processor: the same on every host, so a measure of speed that every test
// run holds to bounds 10 % above the figures measured when they were set
// (scripts/bench.sh prints them).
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
};

// clang-format off
const Measured kMeasured[] = {
    {{"+E"},                                        160,     6399},
    {{"VIDEO"},                                     160,    11345},
    {{"VIDEO", "+SYS", "+CPU", "+VER", "+KBD"},     160,    20828},
    {{"-V", "+ENV"},                                160,    15915},  // five passes over ENV
    {{"+SYS"},                                     1088,     8816},  // DOSBox's block
    {{"+SYS", "+TENV"},                            1088,    11367},  // one more variable
    {{"+SYS"},                                    32768,    40517},  // too large to copy
    {{"+SYS", "+CPU"},                            32768,    42885},
    {{"NP"},                                        160,   359260},  // the whole help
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
  }
}

}  // namespace

}  // namespace kestrix
