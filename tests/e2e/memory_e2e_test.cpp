// Whole runs in a block smaller than 64 KiB: below the least the program
// refuses with one line before it touches anything; from the least on it
// runs as in a whole segment, with the environment worked on where it
// stands when its copy no longer fits below the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/helptext.h"
#include "platform/memory.h"
#include "platform/sim/builder.h"
#include "platform/sim/harness.h"
#include "runtime/memory.h"

namespace kestrix {

namespace {

using Strings = std::vector<std::string>;

// The default machine with a program block of `paras` paragraphs (0: all
// memory) and a master environment block of `envParas`.
SimRun runIn(uint16_t paras, const Strings& args, unsigned envParas = 10) {
  nlohmann::json d = defaultMachine();
  if (paras != 0) d["memory"]["program_paras"] = paras;
  d["environment"]["paras"] = envParas;
  SimMachine m;
  buildMachine(m, d);
  m.keys = parseKeys("{ESC}");
  return runProgram(m, args);
}

const Strings kLines[] = {
    {"VIDEO", "+SYS", "+CPU", "+ENV", "+TENV"},
    {"NP"},
    {"+E", "+ENV", "DEBUG"},
    {},  // the paged help, left with Esc
};

TEST(MemoryE2e, BelowTheLeastOneLineAndExitCode8) {
  for (const Strings& args : kLines) {
    SCOPED_TRACE(joinArgs(args));
    const SimRun r = runIn(kLeastParas - 1, args);
    EXPECT_EQ(r.exitCode, 8);
    EXPECT_EQ(r.out, "");
    // On standard error, which DOS shows on the console.
    EXPECT_EQ(r.conLog, "\r\nRuntime error 8: not enough memory, KESTRIX needs 50 KB.\r\n");
    EXPECT_EQ(r.env, (Strings{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PROMPT=$P$G"}));
  }
}

// The same output, screen and environment as in a whole segment, in the
// least block, in blocks around the point where a 16 KB environment no
// longer fits the workspace, and in 60 KB.
TEST(MemoryE2e, FromTheLeastOnAsInAWholeSegment) {
  const uint16_t copyLimit = 0x0D40;  // (0D40h - 940h) paragraphs: 16 KB of workspace
  ASSERT_EQ(workspaceRoom(copyLimit, 0xFFFF), 0x4000);
  for (const Strings& args : kLines) {
    for (unsigned envParas : {10u, 0x400u}) {
      const SimRun whole = runIn(0, args, envParas);
      for (uint16_t paras : {kLeastParas, uint16_t(copyLimit - 1), copyLimit, uint16_t(0x0F00)}) {
        SCOPED_TRACE(joinArgs(args) + " in " + std::to_string(paras) + " paragraphs, environment " +
                     std::to_string(envParas));
        const SimRun r = runIn(paras, args, envParas);
        EXPECT_EQ(r.exitCode, whole.exitCode);
        EXPECT_EQ(r.out, whole.out);
        EXPECT_EQ(r.conLog, whole.conLog);
        EXPECT_EQ(r.env, whole.env);
      }
    }
  }
}

// Where the copy stops: a 16 KB environment is copied from 0D40h paragraphs
// on, and read where it stands below, a byte at a time.
TEST(MemoryE2e, TheEnvironmentCopyFollowsTheBlock) {
  const Strings args = {"+SYS", "+CPU"};
  const uint64_t copied = runIn(0x0D40, args, 0x400).costs.bytesRead;
  EXPECT_EQ(runIn(0, args, 0x400).costs.bytesRead, copied);
  EXPECT_GT(runIn(0x0D3F, args, 0x400).costs.bytesRead, copied);
}

// The least block holds the whole help text beside the stack.
TEST(MemoryE2e, TheLeastBlockHoldsTheHelp) {
  EXPECT_LE(kHelpTextSize, workspaceRoom(kLeastParas, 0xFFFF));
}

}  // namespace

}  // namespace kestrix
