// What whole runs cost on the simulated machine: far-memory bytes, interrupt
// calls and port reads, the same on every host. Bounds, not exact figures,
// so that a change that walks the environment block more often, or clears
// it on every write again, shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {
namespace {

SimMachine::Costs costsOf(unsigned envBytes, const std::vector<std::string>& args) {
  nlohmann::json desc = defaultMachine();
  desc["environment"]["paras"] = envBytes / 16;
  return runOn(desc, args).costs;
}

uint64_t farBytes(const SimMachine::Costs& c) { return c.bytesRead + c.bytesWritten; }

// One more variable costs the same in a block of any size: a walk over the
// strings in use, not over the whole block. Only the first change of a run
// clears the free space, once.
TEST(Costs, AVariableWriteGrowsWithTheBytesInUseOnly) {
  uint64_t oneMore = 0;
  for (unsigned size : {160u, 1024u, 4096u, 32768u}) {
    SCOPED_TRACE(size);
    const auto one = costsOf(size, {"+SYS"});
    const auto two = costsOf(size, {"+SYS", "+CPU"});
    const uint64_t extra = farBytes(two) - farBytes(one);
    if (oneMore == 0) oneMore = extra;
    EXPECT_EQ(extra, oneMore);
    EXPECT_LE(one.bytesWritten, size + 16);  // the free space cleared once, no more
  }
  // The default block holds three strings of some 40 bytes in all.
  EXPECT_LE(oneMore, 400u);
}

TEST(Costs, WholeRunsStayWithinBounds) {
  const auto all = costsOf(1024, {"VIDEO", "+SYS", "+CPU", "+VER", "+KBD"});
  EXPECT_LE(all.bytesRead, 2500u);
  EXPECT_LE(all.bytesWritten, 1100u);
  EXPECT_LE(all.intCalls, 20u);
  EXPECT_EQ(costsOf(1024, {"+E"}).bytesWritten, 0u);  // nothing to publish
}

}  // namespace
}  // namespace kestrix
