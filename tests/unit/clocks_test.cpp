// The 8088 price model: instructions priced as the 8088 tables give them,
// the prefetch queue over short sequences, and a whole program's clocks on
// the simulated processor.
#include "platform/sim/clocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/processor.h"

namespace kestrix {

namespace {

InsnPrice price(std::vector<uint8_t> code, const InsnOutcome& o = {}) {
  code.resize(kMaxInsnBytes, 0x90);
  return price8088(code.data(), o);
}

TEST(Clocks, InstructionsAsThe8088TablesPriceThem) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;
    InsnOutcome outcome;
    int length, clocks, dataBytes;
    bool flushes;
  };
  const InsnOutcome none, taken{true, 0, 0}, cl3{false, 0, 3};
  // Memory forms: the table's figure + EA + 4 for each word moved.
  // clang-format off
  const Case cases[] = {
      {"mov ax,bx",                 {0x89, 0xD8},             none, 2,   2, 0, false},
      {"mov ax,[bx]",               {0x8B, 0x07},             none, 2,  17, 2, false},
      {"mov [bx],al",               {0x88, 0x07},             none, 2,  14, 1, false},
      {"mov ax,[1234h]",            {0xA1, 0x34, 0x12},       none, 3,  14, 2, false},
      {"add [bx+2],ax",             {0x01, 0x47, 0x02},       none, 3,  33, 4, false},
      {"add ax,[bx+si]",            {0x03, 0x00},             none, 2,  20, 2, false},
      {"add ax,[bx+di]",            {0x03, 0x01},             none, 2,  21, 2, false},
      {"add ax,[bp+di+5]",          {0x03, 0x43, 0x05},       none, 3,  24, 2, false},
      {"add ax,[bp+si+1234h]",      {0x03, 0x82, 0x34, 0x12}, none, 4,  25, 2, false},
      {"add ax,[1234h]",            {0x03, 0x06, 0x34, 0x12}, none, 4,  19, 2, false},
      {"mov ax,es:[bx]",            {0x26, 0x8B, 0x07},       none, 3,  19, 2, false},
      {"add ax,1234h",              {0x05, 0x34, 0x12},       none, 3,   4, 0, false},
      {"add bx,1234h",              {0x81, 0xC3, 0x34, 0x12}, none, 4,   4, 0, false},
      {"add bx,1",                  {0x83, 0xC3, 0x01},       none, 3,   4, 0, false},
      {"add byte [bx],1",           {0x80, 0x07, 0x01},       none, 3,  22, 2, false},
      {"cmp word [1234h],5678h",    {0x81, 0x3E, 0x34, 0x12, 0x78, 0x56}, none, 6, 20, 2, false},
      {"mov word [1234h],5678h",    {0xC7, 0x06, 0x34, 0x12, 0x78, 0x56}, none, 6, 20, 2, false},
      {"lea ax,[bx+si+4]",          {0x8D, 0x40, 0x04},       none, 3,  13, 0, false},
      {"les bx,[1234h]",            {0xC4, 0x1E, 0x34, 0x12}, none, 4,  30, 4, false},
      {"inc si",                    {0x46},                   none, 1,   2, 0, false},
      {"in al,dx",                  {0xEC},                   none, 1,   8, 1, false},
      // Jumps: conditional ones empty the queue only when taken.
      {"jz, taken",                 {0x74, 0x05},             taken, 2, 16, 0, true},
      {"jz, not taken",             {0x74, 0x05},             none, 2,   4, 0, false},
      {"loop, taken",               {0xE2, 0xFC},             taken, 2, 17, 0, true},
      {"loop, not taken",           {0xE2, 0xFC},             none, 2,   5, 0, false},
      {"jcxz, taken",               {0xE3, 0x02},             taken, 2, 18, 0, true},
      {"jmp short",                 {0xEB, 0x10},             none, 2,  15, 0, true},
      // Strings: 9 + each repetition under REP.
      {"rep movsb, 10 times",       {0xF3, 0xA4},             {false, 10, 0}, 2, 179, 20, false},
      {"rep stosw, 5 times",        {0xF3, 0xAB},             {false, 5, 0},  2,  79, 10, false},
      {"repe cmpsb, no time",       {0xF3, 0xA6},             none, 2,   9, 0, false},
      {"movsb",                     {0xA4},                   none, 1,  18, 2, false},
      {"lodsw",                     {0xAD},                   none, 1,  16, 2, false},
      {"es: movsb",                 {0x26, 0xA4},             none, 2,  20, 2, false},
      // Shifts: by CL 4 clocks a bit.
      {"shl ax,1",                  {0xD1, 0xE0},             none, 2,   2, 0, false},
      {"shl ax,cl by 3",            {0xD3, 0xE0},             cl3,  2,  20, 0, false},
      {"shl word [bx],cl by 3",     {0xD3, 0x27},             cl3,  2,  45, 4, false},
      // Multiplication and division: the middle of the table's range.
      {"mul bl",                    {0xF6, 0xE3},             none, 2,  74, 0, false},
      {"mul bx",                    {0xF7, 0xE3},             none, 2, 126, 0, false},
      {"div bx",                    {0xF7, 0xF3},             none, 2, 153, 0, false},
      {"div word [bx]",             {0xF7, 0x37},             none, 2, 168, 2, false},
      {"idiv bl",                   {0xF6, 0xFB},             none, 2, 107, 0, false},
      // The stack, calls, returns and interrupts.
      {"push ax",                   {0x50},                   none, 1,  15, 2, false},
      {"pop ax",                    {0x58},                   none, 1,  12, 2, false},
      {"push word [bx]",            {0xFF, 0x37},             none, 2,  29, 4, false},
      {"pushf",                     {0x9C},                   none, 1,  14, 2, false},
      {"call near",                 {0xE8, 0x00, 0x01},       none, 3,  23, 2, true},
      {"call [bx]",                 {0xFF, 0x17},             none, 2,  34, 4, true},
      {"ret",                       {0xC3},                   none, 1,  12, 2, true},
      {"retf",                      {0xCB},                   none, 1,  26, 4, true},
      {"int 21h",                   {0xCD, 0x21},             none, 2,  71, 10, true},
      {"iret",                      {0xCF},                   none, 1,  36, 6, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    const InsnPrice p = price(c.code, c.outcome);
    EXPECT_TRUE(p.priced) << c.what;
    EXPECT_EQ(p.length, c.length) << c.what;
    EXPECT_EQ(p.clocks, uint32_t(c.clocks)) << c.what;
    EXPECT_EQ(p.dataBytes, uint32_t(c.dataBytes)) << c.what;
    EXPECT_EQ(p.flushes, c.flushes) << c.what;
  }
}

TEST(Clocks, WhatThe8086LacksIsCountedUnpriced) {
  const std::vector<std::vector<uint8_t>> cases = {
      {0xC1, 0xE0, 0x03},  // shl ax,3 (80186)
      {0x60},              // pusha
      {0x0F, 0xA2},        // cpuid
      {0x66, 0x40},        // inc eax
      {0xFE, 0xD0},        // FE /2
      {0x8D, 0xC0},        // lea with a register operand
      {0xD1, 0xF0},        // D1 /6
  };
  Clocks8088 run;
  for (const auto& code : cases) {
    const InsnPrice p = price(code);
    EXPECT_FALSE(p.priced) << int(code[0]);
    EXPECT_EQ(p.clocks, 0u) << int(code[0]);
    run.add(p);
  }
  EXPECT_EQ(run.unpriced(), cases.size());
}

TEST(Clocks, ThePrefetchQueue) {
  const InsnPrice jump = price({0xEB, 0x00});  // 15 clocks, empties the queue
  const InsnPrice mov = price({0x89, 0xD8});   // 2 bytes, 2 clocks
  const InsnPrice mul = price({0xF7, 0xE3});   // 2 bytes, 126 clocks
  const InsnPrice push = price({0x50});        // 1 byte, 15 clocks, 2 bytes of data

  // Short register instructions after a taken jump wait for each of their
  // bytes: 4 clocks a byte.
  Clocks8088 a;
  a.add(jump);
  EXPECT_EQ(a.busClocks(), 8u + 15);
  for (int i = 0; i < 4; ++i) a.add(mov);
  EXPECT_EQ(a.clocks(), 15u + 4 * 2);
  EXPECT_EQ(a.busClocks(), 23u + 4 * (8 + 2));

  // A long MUL fills the queue: two such instructions run at their table's
  // price, the third waits again.
  Clocks8088 b;
  b.add(mul);
  EXPECT_EQ(b.queued(), 4);
  b.add(mov);
  b.add(mov);
  EXPECT_EQ(b.busClocks(), 8u + 126 + 2 + 2);
  b.add(mov);
  EXPECT_EQ(b.busClocks(), 8u + 126 + 2 + 2 + 8 + 2);

  // The data a PUSH moves keeps the bus from fetching: 15 clocks, 8 of
  // them the stack's, leave room for one byte.
  Clocks8088 c;
  c.add(jump);
  c.add(push);
  EXPECT_EQ(c.queued(), 1);
}

// A program on the simulated processor: a REP STOSB of 5, a loop of three
// turns, the exit. The time inside DOS is not priced.
TEST(Clocks, AProgramOnTheSimulatedProcessor) {
  const std::vector<uint8_t> code = {
      0xBF, 0x00, 0x02,  // mov di,200h            4
      0xB9, 0x05, 0x00,  // mov cx,5               4
      0xF3, 0xAA,        // rep stosb              9 + 5 * 10
      0xB9, 0x03, 0x00,  // mov cx,3               4
      0xD1, 0xE0,        // shl ax,1               2, three times
      0xE2, 0xFC,        // loop                   17, 17, 5
      0xB8, 0x00, 0x4C,  // mov ax,4C00h           4
      0xCD, 0x21,        // int 21h                71
  };
  SimMachine m;
  buildMachine(m, defaultMachine());
  const SimRun r = runCom(m, code, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.costs.instructions, 12u);  // the REP STOSB is one
  EXPECT_EQ(r.costs.clocks, 191u);
  // With the queue: 16 + 12 + 63 + 4 + 2 + 25 + 10 + 25 + 10 + 13 + 12 + 75.
  EXPECT_EQ(r.costs.busClocks, 267u);
  EXPECT_EQ(r.costs.unpriced, 0u);
}

}  // namespace

}  // namespace kestrix
