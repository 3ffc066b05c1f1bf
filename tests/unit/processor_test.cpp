// The simulated processor on small programs of a few bytes: the processor
// classes' flags and shifts, the machine's ports, the ways out, and the
// programs that run wild.
#include "platform/sim/processor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/builder.h"

namespace kestrix {

namespace {

SimRun runBytes(const std::vector<uint8_t>& code, uint8_t cpuClass = 3,
                uint64_t bound = kComInstructionBound) {
  SimMachine m;
  buildMachine(m, defaultMachine());
  m.cpuClass = cpuClass;
  return runCom(m, code, "", bound);
}

// Flags loaded with 0 and with 7000h, read back with PUSHF: the high byte
// of the first ORed into that of the second is the exit code.
const std::vector<uint8_t> kFlagsProbe = {
    0x31, 0xC0,              // xor ax,ax
    0x50, 0x9D, 0x9C, 0x5B,  // push ax; popf; pushf; pop bx
    0xB8, 0x00, 0x70,        // mov ax,7000h
    0x50, 0x9D, 0x9C, 0x58,  // push ax; popf; pushf; pop ax
    0x08, 0xFC,              // or ah,bh
    0x88, 0xE0,              // mov al,ah
    0xB4, 0x4C, 0xCD, 0x21,  // exit with AL
};

// 1 shifted left by CL = 33, plus CL afterwards.
const std::vector<uint8_t> kShiftProbe = {
    0xB8, 0x01, 0x00,        // mov ax,1
    0xB1, 0x21,              // mov cl,33
    0xD3, 0xE0,              // shl ax,cl
    0x00, 0xC8,              // add al,cl
    0xB4, 0x4C, 0xCD, 0x21,  // exit with AL
};

TEST(Processor, FlagsAndShiftsAsTheMachinesClass) {
  struct Case {
    uint8_t cpuClass;
    int flags, shift;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0xF0, 33},  // 8086: bits 12-15 stuck at 1; the whole count shifts 1 out
      {1, 0xF0, 35},  // 80186: the count masked to 5 bits, 1 << 1
      {2, 0x00, 35},  // 80286: bits 12-15 stuck at 0
      {3, 0x70, 35},  // 80386: IOPL and NT kept as loaded
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(runBytes(kFlagsProbe, c.cpuClass).exitCode, c.flags) << int(c.cpuClass);
    EXPECT_EQ(runBytes(kShiftProbe, c.cpuClass).exitCode, c.shift) << int(c.cpuClass);
  }
}

// Where the 8086 differs beyond the probes: a shift of CL or CX by itself
// (the 8086 by the whole count, the later ones by its low five bits), and
// PUSH SP (the value after the push up to the 80186, before it from the
// 80286 on). Each program exits with AL.
TEST(Processor, ShiftsOfTheCountAndPushSpAsTheMachinesClass) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;
    int exitCode[4];  // by class: 8086, 80186, 80286, 80386
  };
  const std::vector<uint8_t> exitCl = {0x88, 0xC8, 0xB4, 0x4C, 0xCD, 0x21};  // mov al,cl; exit
  auto then = [](std::vector<uint8_t> code, const std::vector<uint8_t>& tail) {
    code.insert(code.end(), tail.begin(), tail.end());
    return code;
  };
  // clang-format off
  const Case cases[] = {
      {"mov cx,0121h; shl cx,cl", then({0xB9, 0x21, 0x01, 0xD3, 0xE1}, exitCl), {0, 0x42, 0x42, 0x42}},
      {"mov cl,21h; shl cl,cl",   then({0xB1, 0x21, 0xD2, 0xE1}, exitCl),       {0, 0x42, 0x42, 0x42}},
      {"mov cl,0A1h; sar cl,cl",  then({0xB1, 0xA1, 0xD2, 0xF9}, exitCl),       {0xFF, 0xD0, 0xD0, 0xD0}},
      // 35 turns through the carry are 8 of 9 on the 8086, 3 on the others;
      // the carry afterwards is added in.
      {"clc; mov cl,23h; rcl cl,cl; adc cl,0",
       then({0xF8, 0xB1, 0x23, 0xD2, 0xD1, 0x80, 0xD1, 0x00}, exitCl),      {0x12, 0x19, 0x19, 0x19}},
      {"push sp; pop ax; mov bx,sp; sub ax,bx",
       {0x54, 0x58, 0x89, 0xE3, 0x29, 0xD8, 0xB4, 0x4C, 0xCD, 0x21},        {0xFE, 0xFE, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases)
    for (uint8_t cls = 0; cls < 4; ++cls)
      EXPECT_EQ(runBytes(c.code, cls).exitCode, c.exitCode[cls])
          << c.what << ", class " << int(cls);
}

TEST(Processor, InAndOutReachTheMachinesPorts) {
  SimMachine m;
  buildMachine(m, defaultMachine());
  std::vector<uint8_t> written;
  m.ports[0x300] = SimMachine::Port{[] { return uint8_t{0x42}; },
                                    [&written](uint8_t v) { written.push_back(v); }};
  const std::vector<uint8_t> code = {
      0xBA, 0x00, 0x03,        // mov dx,300h
      0xB0, 0x5A, 0xEE,        // mov al,5Ah; out dx,al
      0xEC,                    // in al,dx
      0xB4, 0x4C, 0xCD, 0x21,  // exit with AL
  };
  SimRun r = runCom(m, code, "");
  EXPECT_EQ(r.exitCode, 0x42);
  EXPECT_EQ(written, std::vector<uint8_t>{0x5A});
  EXPECT_EQ(r.costs.portReads, 1u);
  EXPECT_EQ(r.costs.instructions, 6u);
  EXPECT_EQ(r.costs.intCalls, 1u);
}

TEST(Processor, TheOldWaysOutEndWithZero) {
  EXPECT_EQ(runBytes({0xC3}).exitCode, 0);                    // RET to INT 20h
  EXPECT_EQ(runBytes({0xB4, 0x00, 0xCD, 0x21}).exitCode, 0);  // INT 21h 00h
  EXPECT_EQ(runBytes({0xB0, 0x07, 0xB4, 0x4C, 0xCD, 0x21}).exitCode, 7);
}

// The real program meets the same strict machine as the host build: a call
// or port it does not model ends the run with the same message, one that
// goes unanswered lets it go on.
TEST(Processor, UnmodelledCallsAndPortsFailAsOnTheHost) {
  struct Case {
    std::vector<uint8_t> code;
    const char* fails;  // nullptr: the program ends with exit code 7
  };
  const std::vector<uint8_t> exit7 = {0xB8, 0x07, 0x4C, 0xCD, 0x21};  // mov ax,4C07h; int 21h
  auto then = [&exit7](std::vector<uint8_t> code) {
    code.insert(code.end(), exit7.begin(), exit7.end());
    return code;
  };
  const Case cases[] = {
      {then({0xB8, 0x00, 0x1B, 0xCD, 0x10}),  // mov ax,1B00h; int 10h
       "INT 10h AX=1B00h (BX=0000h): the machine does not model it"},
      {then({0xBA, 0x78, 0x03, 0xEC}),  // mov dx,378h; in al,dx
       "IN from port 378h: the machine does not model it"},
      {then({0xB8, 0x00, 0x30, 0xCD, 0x10}), nullptr},  // mov ax,3000h; int 10h: no 3270 table
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(runBytes(c.code).exitCode, 7);
      EXPECT_EQ(c.fails, nullptr) << "ran to its end";
    } catch (const SimUnmodelled& e) {
      ASSERT_NE(c.fails, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.fails);
    }
  }
}

TEST(Processor, AProgramThatRunsWildIsStoppedWithAReason) {
  struct Case {
    std::vector<uint8_t> code;
    const char* reason;
  };
  const Case cases[] = {
      {{0xEB, 0xFE}, "no end after 1000 instructions"},    // jmp $
      {{0x0F, 0x0B}, "unknown opcode at linear address"},  // ud2
      {{0xEA, 0x00, 0x00, 0x00, 0xF0}, "left the program's memory at linear address F0000h"},
      {{0x31, 0xC9, 0xF7, 0xF1}, "processor exception 0"},  // divide by zero
  };
  for (const Case& c : cases) {
    SimRun r = runBytes(c.code, 3, 1000);
    EXPECT_EQ(r.exitCode, -1) << c.reason;
    EXPECT_NE(r.fault.find(c.reason), std::string::npos) << r.fault;
  }
}

}  // namespace

}  // namespace kestrix
