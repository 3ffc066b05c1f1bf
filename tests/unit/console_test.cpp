// Console utilities and the run time's text channels.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/machine.h"
#include "runtime/runtime.h"

namespace kestrix {

namespace {

std::string str(const ST255& s) { return std::string(s.s, s.len); }

TEST(Caps, OnlyLettersAToZChange) {
  // The last pair holds the neighbours of the letter ranges: '{' follows 'z', '`' precedes 'a' and
  // '@' precedes 'A'. A bound that is off by one shows up here.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"np", "NP"},
      {"+sys-cpu/5$1f", "+SYS-CPU/5$1F"},
      {"\xE9t\xE9 z{`@", "\xE9T\xE9 Z{`@"},
  };
  for (auto& [in, out] : cases) {
    ST255 s;
    s.assign(in.data(), static_cast<unsigned>(in.size()));
    EXPECT_EQ(str(CAPS(s)), out);
  }
  // 255 is the greatest count a byte can hold, so a loop counting in eight bits must still come to
  // an end.
  std::string full(255, 'q');
  ST255 s;
  s.assign(full.data(), 255);
  EXPECT_EQ(str(CAPS(s)), std::string(255, 'Q'));
}

TEST(Color, ForegroundThenBackground) {
  struct Case {
    uint8_t before;
    int16_t fg, bg;
    uint8_t after;
  };
  // In the last case 1Fh gives 0Fh plus blink (80h), and 102h is cut to 02h, which gives 20h;
  // together they make AFh.
  const Case cases[] = {
      {0x9E, 15, 0, 0x0F},        // blink cleared, background replaced
      {0x0F, 7, 0, 0x07},         // light grey on black
      {0x07, 16, 0, 0x80},        // above 15: low four bits with blink
      {0x07, 7, 9, 0x17},         // background uses its low three bits
      {0x47, 0x1F, 0x102, 0xAF},  // only the low bytes count
  };
  for (const Case& c : cases) {
    SimMachine m;
    SimPlatform pc(m);
    Console con(pc);
    con.attr = c.before;
    COLOR(con, c.fg, c.bg);
    EXPECT_EQ(con.attr, c.after) << int(c.fg) << "," << int(c.bg);
  }
}

class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() : pc(m), rt(pc) {
    // Mode 3 is a text mode, so start() has nothing to switch. The start-up test below installs
    // its own answer.
    m.onInt(0x10, 0x0F, [](Regs& r) {
      r.al = 3;
      r.ah = 80;
    });
  }
  // Runs `body` and returns the exit code it ended with, or -1.
  template <typename F>
  int exitCodeOf(F body) {
    try {
      body();
    } catch (const SimExit& e) {
      return e.code;
    }
    return -1;
  }
  // The order matters: pc is built on m, and rt on pc.
  SimMachine m;
  SimPlatform pc;
  Runtime rt;
};

TEST_F(ChannelTest, OrdinaryOutputFollowsRedirectionConsoleTextStaysOnScreen) {
  rt.start();
  rt.output.write("before ");
  REDIRECTION(rt, true);
  TextChannel con(rt.console);
  con.assignConsole();
  con.rewrite();
  rt.output.writeln("to the file");
  con.write("on the screen");
  REDIRECTION(rt, false);
  EXPECT_EQ(m.stdoutText, "to the file\r\n");
  EXPECT_EQ(m.conLog, "before on the screen");
}

TEST_F(ChannelTest, DosHandleGetsWholeLinesAndPromptsBeforeAKeyRead) {
  rt.start();
  REDIRECTION(rt, true);
  rt.output.write("PART ");
  rt.output.writeUnsigned(1);
  // Text for a DOS handle is held back until the line ends, so neither piece has arrived yet.
  EXPECT_EQ(m.stdoutText, "");
  rt.output.writeln();
  EXPECT_EQ(m.stdoutText, "PART 1\r\n");
  rt.output.write("WHICH? >");
  m.keys = {'s'};
  // The key read sends the unfinished line first; otherwise the user would be waiting at a
  // question that is not yet visible.
  rt.readKey();
  EXPECT_EQ(m.stdoutText, "PART 1\r\nWHICH? >");
  // Neither a line end nor a key read follows the form feed, so it is the closing that must write
  // it out.
  rt.output.write("\f");
  REDIRECTION(rt, false);
  EXPECT_EQ(m.stdoutText, "PART 1\r\nWHICH? >\f");
}

TEST_F(ChannelTest, FailedWriteEndsWithRunTimeError101) {
  rt.start();
  REDIRECTION(rt, true);
  m.writeLimit = 5;  // the disk is full after five bytes
  EXPECT_EQ(exitCodeOf([&] { rt.output.writeln("more than five"); }), 101);
  // The message reaches the screen although the output channel is still redirected.
  EXPECT_NE(m.screenText().find("Runtime error 101"), std::string::npos);
  EXPECT_EQ(m.stdoutText, "more ");
}

TEST_F(ChannelTest, ClosingTwiceIsError103) {
  rt.start();
  REDIRECTION(rt, true);
  REDIRECTION(rt, false);
  // The channel is already closed here, and it stays closed for the write that follows.
  EXPECT_EQ(exitCodeOf([&] { REDIRECTION(rt, false); }), 103);
  EXPECT_EQ(exitCodeOf([&] { rt.output.write("x"); }), 103);
}

TEST_F(ChannelTest, HandleThatIsNotOpenFailsAtOpen) {
  rt.start();
  // Handle 1 is DOS standard output. Error 6, invalid handle, must come from the opening itself,
  // before any text is written.
  m.badHandles.push_back(1);
  EXPECT_EQ(exitCodeOf([&] { REDIRECTION(rt, true); }), 6);
}

TEST_F(ChannelTest, CtrlBreakAtKeyReadEndsWith255) {
  rt.start();
  m.keys = {'a', SimMachine::kCtrlBreak, 'b'};
  EXPECT_EQ(rt.readKey(), 'a');
  EXPECT_EQ(exitCodeOf([&] { rt.readKey(); }), 255);
  // The break also throws away the 'b' that was waiting behind it.
  EXPECT_TRUE(m.keys.empty());
  EXPECT_EQ(m.conLog, "^C\r\n");
}

TEST_F(ChannelTest, StartUpSwitchesGraphicsModesToText) {
  int mode = 0x13;
  m.setByte(0x40, 0x87, 0x61);
  m.onInt(0x10, 0x0F, [&](Regs& r) {
    r.al = static_cast<uint8_t>(mode);
    r.ah = 40;
  });
  m.onInt(0x10, 0x00, [&](Regs& r) { mode = r.al; });
  rt.start();
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(m.byte(0x40, 0x87), 0x60);

  for (int textMode : {0, 1, 2, 3, 7}) {
    mode = textMode;
    // Bit 0 is set again for each mode, so that a start() which wrongly took the graphics path
    // would be seen clearing it.
    m.setByte(0x40, 0x87, 0x61);
    rt.start();
    EXPECT_EQ(mode, textMode);
    EXPECT_EQ(m.byte(0x40, 0x87), 0x61);
  }
}

}  // namespace

}  // namespace kestrix
