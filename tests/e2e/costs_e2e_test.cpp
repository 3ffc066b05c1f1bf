// What whole runs cost on the simulated machine: far-memory bytes, interrupt
// calls and port reads, the same on every host. Bounds, not exact figures,
// so that a change that walks the environment block more often, or clears
// it on every write again, shows.
#include <gtest/gtest.h>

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

// Bounds 10 % above the figures measured when they were set (1,071 bytes
// read, 126 written); the interrupt calls exactly.
TEST(Costs, WholeRunsStayWithinBounds) {
  const auto all = costsOf(1024, {"VIDEO", "+SYS", "+CPU", "+VER", "+KBD"});
  EXPECT_LE(all.bytesRead, 1178u);
  EXPECT_LE(all.bytesWritten, 139u);
  EXPECT_EQ(all.intCalls, 12u);
  EXPECT_EQ(costsOf(1024, {"+E"}).bytesWritten, 0u);  // nothing to publish
}

}  // namespace
}  // namespace kestrix
