// The MSP430-to-8086 translator: each form it knows gives its 8086 text,
// the flags' meaning picks the jump, and what it does not know is refused
// with the line and the instruction.
#include "tools/m430to86.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrix::m430 {

namespace {

// The 8086 lines of `code` (a function body), without the comments that
// repeat the MSP430 lines.
std::string body(const std::string& code) {
  const std::string all = translate(code);
  std::string out;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    std::string line = all.substr(start, end - start);
    start = end == std::string::npos ? all.size() : end + 1;
    if (line.rfind("\t#", 0) == 0 || line == "\t.code16" || line == "\t.arch i8086") continue;
    out += line.substr(line.find_first_not_of('\t')) + "\n";
  }
  return out;
}

struct Form {
  const char* msp430;
  const char* i8086;
};

// clang-format off
const Form kForms[] = {
    // Registers in registers and in memory; immediates; byte writes clear
    // the high byte of a register.
    {"mov r13, r12",          "movw %dx, %ax\n"},
    {"mov r9, r12",           "movw 10(%bp), %ax\n"},
    {"mov #5, r9",            "movw $5, 10(%bp)\n"},
    {"mov.b r14, r12",        "movb %cl, %al\nmovb $0, %ah\n"},
    {"mov.b #-1, r10",        "movw $255, %di\n"},
    {"mov.b 1(r15), r10",     "movb 1(%si), %bl\nmovb $0, %bh\nmov %bx, %di\n"},
    {"add r15, r12",          "addw %si, %ax\n"},
    {"sub.b #1, r9",          "subb $1, 10(%bp)\nmovb $0, 11(%bp)\n"},
    // Bases: SI and DI directly, others (the stack pointer too) through BX.
    {"mov 2(r15), r14",       "movw 2(%si), %cx\n"},
    {"mov 4(r12), r13",       "mov %ax, %bx\nmovw 4(%bx), %dx\n"},
    {"mov 6(r1), r12",        "mov %sp, %bx\nmovw 6(%bx), %ax\n"},
    {"mov &sym+2, r12",       "movw sym+2, %ax\n"},
    {"mov #sym, r12",         "movw $sym, %ax\n"},
    // Memory to memory goes through BX, the second base then through SI
    // or DI, saved around it; the stack pointer is read after the save. A
    // word moved goes through the stack instead, which leaves BX to the
    // second base.
    {"mov 2(r12), 4(r13)",    "mov %ax, %bx\npushw 2(%bx)\nmov %dx, %bx\npopw 4(%bx)\n"},
    {"mov r9, 4(r1)",         "pushw 10(%bp)\nmov %sp, %bx\npopw 2+4(%bx)\n"},
    {"mov.b 2(r12), 4(r13)",  "mov %ax, %bx\nmovb 2(%bx), %bl\npush %si\nmov %dx, %si\nmovb %bl, 4(%si)\npop %si\n"},
    {"add 2(r15), 4(r1)",     "movw 2(%si), %bx\npush %di\nmov %sp, %di\naddw %bx, 2+4(%di)\npop %di\n"},
    {"mov.b @r9+, 2(r12)",    "mov 10(%bp), %bx\npush %bx\nlea 1(%bx), %bx\nmov %bx, 10(%bp)\npop %bx\nmovb (%bx), %bl\npush %si\nmov %ax, %si\nmovb %bl, 2(%si)\npop %si\n"},
    // @Rn+ moves Rn on before the use, without touching the flags.
    {"mov.b @r12+, r13",      "mov %ax, %bx\nlea 1(%bx), %ax\nmovb (%bx), %dl\nmovb $0, %dh\n"},
    // Emulated forms, shifts, swaps, sign extension, calls.
    {"clr r9",                "andw $0, 10(%bp)\n"},  // a byte shorter; the flags are not read
    {"rra r12",               "sarw $1, %ax\n"},
    {"clrc\nrrc r13",         "clc\nshrw $1, %dx\n"},
    {"swpb r12",              "xchg %ah, %al\n"},
    {"sxt r12",               "cbw\ntest %ax, %ax\n"},
    {"push #3",               "mov $3, %bx\npush %bx\n"},
    {"pop r9",                "popw 10(%bp)\n"},
    {"call #f",               "call f\n"},
    {"call r11",              "call *12(%bp)\n"},
    {"bic #1, r12",           "andw $65534, %ax\n"},
    {"ret",                   "ret\n"},
    {"nop",                   "nop\n"},
    // Emulated forms on a register in memory: DEC where the carry is not
    // read, else SUB, whose borrow the jump reads.
    {"dec r9",                "decw 10(%bp)\n"},
    {"dec r9\njhs .L1",       "subw $1, 10(%bp)\njae .L1\n"},
    // A byte through BL into a register in memory: BX zero-extended.
    {"mov.b @r14+, r9",       "mov %cx, %bx\nlea 1(%bx), %cx\nmovb (%bx), %bl\nmovb $0, %bh\nmovw %bx, 10(%bp)\n"},
    {"decd r12",              "subw $2, %ax\n"},
    // BIC of a register: its complement in BX (SI and DI as words, the high
    // byte cleared after).
    {"bic r13, r12",          "movw %dx, %bx\nnotw %bx\nandw %bx, %ax\n"},
    {"bic.b r13, r15",        "movb %dl, %bl\nnotw %bx\nandw %bx, %si\nandw $255, %si\n"},
    // A byte into SI or DI while BX holds the source's base goes through AL,
    // lent for the moment.
    {"add.b 2(r13), r15",     "mov %dx, %bx\npush %ax\nmov %si, %ax\naddb 2(%bx), %al\n"
                              "movb $0, %ah\nmov %ax, %si\npop %ax\n"},
    // MSP430 pushes SP as it was before the push; the 8086 PUSH SP does not.
    {"push r1",               "mov %sp, %bx\npush %bx\n"},
};
// clang-format on

TEST(Translator, EachFormGivesItsCode) {
  for (const Form& f : kForms) EXPECT_EQ(body(f.msp430), f.i8086) << f.msp430;
}

// BX is loaded from a memory register or the stack pointer once while it
// holds it; a label, a call, or a write to BX or to what it holds ends that.
TEST(Translator, BaseLoadsAreNotRepeated) {
  struct Case {
    const char* between;
    int loads;
  };
  // clang-format off
  const Case kCases[] = {
      {"",                   1},
      {"mov r13, r15\n",     1},
      {".LBB0_1:\n",         2},
      {"call #f\n",          2},
      {"inc r9\n",           2},
      {"mov.b 1(r15), r10\n", 2},  // BX carries the byte
      {"mov @r12, r9\n",     1},  // BX is stored into r9: it holds the new r9
      {"mov.b r12, r9\n",   2},  // the high byte of r9 is cleared
  };
  // clang-format on
  for (const Case& c : kCases) {
    const std::string out = body(std::string("mov 2(r9), r12\n") + c.between + "mov 4(r9), r13\n");
    int loads = 0;
    for (size_t at = 0; (at = out.find("mov 10(%bp), %bx", at)) != std::string::npos; ++at) ++loads;
    EXPECT_EQ(loads, c.loads) << c.between << out;
  }
  // A copy of a register in BX serves until the register or BX changes.
  const Case kCopies[] = {{"", 1},
                          {"add r13, r15\n", 1},
                          {"mov r13, r12\n", 2},
                          {"mov.b r14, r12\n", 2},
                          {"call #f\n", 2}};
  for (const Case& c : kCopies) {
    const std::string out =
        body(std::string("mov 2(r12), r13\n") + c.between + "mov 4(r12), r15\n");
    int loads = 0;
    for (size_t at = 0; (at = out.find("mov %ax, %bx", at)) != std::string::npos; ++at) ++loads;
    EXPECT_EQ(loads, c.loads) << c.between << out;
  }
  // A byte written to SI through BX leaves BX a copy of SI.
  EXPECT_EQ(body("mov.b r14, r15\nadd.b #-97, r15\ncmp.b #26, r15"),
            "movb %cl, %bl\nmovb $0, %bh\nmov %bx, %si\naddb $-97, %bl\nmovb $0, %bh\n"
            "mov %bx, %si\ncmpb $26, %bl\n");
  const Case kStack[] = {
      {"", 1}, {"push r12\n", 2}, {"mov r12, 0(r15)\n", 1}, {"mov r12, r13\n", 1}};
  for (const Case& c : kStack) {
    const std::string out = body(std::string("mov 2(r1), r12\n") + c.between + "mov 4(r1), r13\n");
    int loads = 0;
    for (size_t at = 0; (at = out.find("mov %sp, %bx", at)) != std::string::npos; ++at) ++loads;
    EXPECT_EQ(loads, c.loads) << c.between << out;
  }
}

// A function that keeps registers in memory or words on the stack gets a
// frame: kx_enter in place of its pushes, kx_leave in place of each
// epilogue (the add to r1, the pops and the return), its registers in
// memory at their words from BP, its locals below BP and its arguments on
// the stack above the frame's 20 bytes. One without either keeps its pushes.
TEST(Translator, AFunctionKeepsItsRegistersInItsFrame) {
  // clang-format off
  const Form kFunctions[] = {
      {"f:\npush r9\nsub #4, r1\nmov r9, 2(r1)\nmov 8(r1), r12\nadd #4, r1\npop r9\nret",
       "f:\ncall kx_enter\nsubw $4, %sp\nmovw 10(%bp), %bx\nmovw %bx, -2(%bp)\n"
       "movw 20(%bp), %ax\njmp kx_leave\n"},
      // Labels may lead into the epilogue.
      {"f:\npush r9\nmov r12, r9\njeq .L1\nclr r9\n.L1:\npop r9\nret",
       "f:\ncall kx_enter\nmovw %ax, 10(%bp)\nje .L1\nandw $0, 10(%bp)\n.L1:\njmp kx_leave\n"},
      {"f:\nsub #2, r1\nmov r12, 0(r1)\nadd #2, r1\nret",
       "f:\ncall kx_enter\nsubw $2, %sp\nmovw %ax, -2(%bp)\njmp kx_leave\n"},
      // The address of a local in one LEA, where the add's flags are not read.
      {"f:\nsub #6, r1\nmov r1, r12\nadd #2, r12\ncall #g\nadd #6, r1\nret",
       "f:\ncall kx_enter\nsubw $6, %sp\nlea -4(%bp), %ax\ncall g\njmp kx_leave\n"},
      {"f:\nsub #6, r1\nmov r1, r12\nadd #2, r12\njeq .L1\n.L1:\nadd #6, r1\nret",
       "f:\ncall kx_enter\nsubw $6, %sp\nmovw %sp, %ax\naddw $2, %ax\nje .L1\n.L1:\n"
       "jmp kx_leave\n"},
      {"f:\npush r10\nmov r12, r10\ncall #g\nmov r10, r12\npop r10\nret",
       "f:\npushw %di\nmovw %ax, %di\ncall g\nmovw %di, %ax\npopw %di\nret\n"},
  };
  // clang-format on
  for (const Form& f : kFunctions) EXPECT_EQ(body(f.msp430), f.i8086) << f.msp430;
}

// A function's body may keep another register it saves in DI, in place of
// r10, where that is shorter: the prologue and the epilogue stay as they
// are. Not where a saved register is popped outside an epilogue, nor for a
// register the function does not save.
TEST(Translator, TheBusiestSavedRegisterLivesInDi) {
  const std::string prologue = "f:\npush r10\npush r9\n";
  const std::string saved = "f:\ncall kx_enter\n";
  // clang-format off
  const Form kBodies[] = {
      {"mov 2(r9), r12\nmov 4(r9), r13\nmov r10, r15\npop r9\npop r10\nret",
       "movw 2(%di), %ax\nmovw 4(%di), %dx\nmovw 10(%bp), %si\njmp kx_leave\n"},
      {"mov 2(r10), r12\nmov r9, r15\npop r9\npop r10\nret",
       "movw 2(%di), %ax\nmovw 10(%bp), %si\njmp kx_leave\n"},
      {"mov 2(r8), r12\nmov 4(r8), r13\npop r9\npop r10\nret",
       "mov 8(%bp), %bx\nmovw 2(%bx), %ax\nmovw 4(%bx), %dx\njmp kx_leave\n"},
  };
  // clang-format on
  for (const Form& f : kBodies) EXPECT_EQ(body(prologue + f.msp430), saved + f.i8086) << f.msp430;
}

// Code is packed; data keeps its alignment.
TEST(Translator, OnlyDataIsAligned) {
  EXPECT_EQ(body(".section\t.text.f,\"ax\",@progbits\n.p2align 1\nf:\nret\n"
                 ".section\t.rodata.t,\"a\",@progbits\n.p2align 1\nt:\n.short 1"),
            ".section\t.text.f,\"ax\",@progbits\nf:\nret\n"
            ".section\t.rodata.t,\"a\",@progbits\n.p2align 1\nt:\n.short 1\n");
}

TEST(Translator, TheCarryJumpFollowsWhatSetTheFlags) {
  struct Case {
    const char* setter;
    const char* jhs;  // MSP430 jhs: carry set
  };
  // clang-format off
  const Case cases[] = {
      {"cmp r13, r12", "jae"},   // after a compare the carry is "no borrow"
      {"add r13, r12", "jc"},    // after an addition it is the carry
      {"bit #1, r12",  "jnz"},   // after BIT and AND it is "not zero"
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string out = body(std::string(c.setter) + "\njhs .L1\n.L1:\nret");
    EXPECT_NE(out.find(std::string(c.jhs) + " .L1\n"), std::string::npos) << c.setter << "\n"
                                                                          << out;
  }
}

// Shorter 8086 forms where the flags they differ in are not read, and the
// full forms where they are; a high byte cleared twice is cleared once.
TEST(Translator, ShortFormsWhereNothingReadsWhatTheyChange) {
  // clang-format off
  const Form kCases[] = {
      // INC and DEC keep the 8086 carry.
      {"inc r12\nret",                   "inc %ax\nret\n"},
      {"dec r13\nret",                   "dec %dx\nret\n"},
      {"add #-1, r12\nret",              "dec %ax\nret\n"},
      {"inc r12\njhs .L1",               "addw $1, %ax\njc .L1\n"},
      // XOR sets the flags that clr leaves.
      {"clr r12\nret",                   "xor %ax, %ax\nret\n"},
      {"cmp r13, r12\nclr r12\njeq .L1", "cmpw %dx, %ax\nmovw $0, %ax\nje .L1\n"},
      // tst is TEST of the register, and goes where the flags stand for a Z
      // or N jump and nothing reads C or V (here a jl after a mov) before
      // they are set again.
      {"tst r13\njeq .L1",               "test %dx, %dx\nje .L1\n"},
      {"tst r9\njeq .L1",                "cmpw $0, 10(%bp)\nje .L1\n"},
      {"add r13, r12\ntst r12\njeq .L1\nmov r12, r15\nret",
                                         "addw %dx, %ax\nje .L1\nmovw %ax, %si\nret\n"},
      {"add r13, r12\ntst r12\njeq .L1\nmov r12, r15\njl .L2",
                                         "addw %dx, %ax\ntest %ax, %ax\nje .L1\nmovw %ax, %si\n"
                                         "jl .L2\n"},
      // The first of two clearings of AH goes when only AL is used between.
      {"mov.b r14, r12\nrra.b r12",      "movb %cl, %al\nsarb $1, %al\nmovb $0, %ah\n"},
      {"mov.b r14, r12\nswpb r12\nmov.b r12, r12",
                                         "movb %cl, %al\nmovb $0, %ah\nxchg %ah, %al\n"
                                         "movb %al, %al\nmovb $0, %ah\n"},
  };
  // clang-format on
  for (const Form& f : kCases) EXPECT_EQ(body(f.msp430), f.i8086) << f.msp430;
}

// The jumps that read C for each meaning it has on the 8086, and N.
TEST(Translator, EachJumpForWhatTheFlagsMean) {
  // clang-format off
  const Form kCases[] = {
      {"add r13, r12\njlo .L1", "addw %dx, %ax\njnc .L1\n"},
      {"cmp r13, r12\njlo .L1", "cmpw %dx, %ax\njb .L1\n"},
      {"bit #1, r12\njlo .L1",  "testw $1, %ax\njz .L1\n"},
      {"xor r13, r12\njhs .L1", "xorw %dx, %ax\njnz .L1\n"},
      {"rra r12\njc .L1",       "sarw $1, %ax\njc .L1\n"},
      {"xor r13, r12\nclrc\njnc .L1", "xorw %dx, %ax\nclc\njnc .L1\n"},
      {"cmp r13, r12\nclrc\njge .L1", "cmpw %dx, %ax\nclc\njge .L1\n"},
      {"tst r12\njn .L1",       "test %ax, %ax\njs .L1\n"},
  };
  // clang-format on
  for (const Form& f : kCases) EXPECT_EQ(body(f.msp430), f.i8086) << f.msp430;
}

TEST(Translator, TheStatusRegisterIsReadForTheFlagsThatStand) {
  EXPECT_EQ(body("cmp r13, r12\nmov r2, r15"), "cmpw %dx, %ax\ncall kx_sr_sub\nmovw %bx, %si\n");
  EXPECT_EQ(body("bit #1, r12\nmov r2, r15"), "testw $1, %ax\ncall kx_sr_logic\nmovw %bx, %si\n");
}

TEST(Translator, AStatusBitTakenAsZeroOrOneIsSetWithJumps) {
  // The carry after BIT is "not zero"; Z after rra is bit 1 of r2.
  EXPECT_EQ(body("bit.b r13, r12\nmov r2, r15\nand #1, r15"),
            "testb %dl, %al\nmovw $0, %si\njz .Lkx_sr0\nmovw $1, %si\n.Lkx_sr0:\n"
            "andw $1, %si\n");
  EXPECT_EQ(body("cmp r13, r12\nmov r2, r15\nmov r14, r12\nrra r15\nand #1, r15"),
            "cmpw %dx, %ax\nmovw $0, %si\njnz .Lkx_sr0\nmovw $1, %si\n.Lkx_sr0:\n"
            "movw %cx, %ax\nandw $1, %si\n");
  // 1 with the status register's bits cleared in it is "C clear" (set
  // with MOV, which keeps the flags); with a label between them, where the
  // carry's meaning is not known, it is refused.
  EXPECT_EQ(body("cmp r13, r12\nmov #1, r9\nbic r2, r9"),
            "cmpw %dx, %ax\nmovw $1, 10(%bp)\njb .Lkx_sr0\nmovw $0, 10(%bp)\n.Lkx_sr0:\n");
  EXPECT_THROW(translate("cmp r13, r12\nmov #1, r15\n.L1:\nbic r2, r15"), Refusal);
}

TEST(Translator, FlagsThatAreReadLaterAreKept) {
  // BIS leaves the flags on MSP430; the 8086 OR does not. The search for a
  // reader follows jmp.
  EXPECT_EQ(body("cmp r13, r12\nbis #1, r15\njeq .L1\n.L1:\nret"),
            "cmpw %dx, %ax\npushf\norw $1, %si\npopf\nje .L1\n.L1:\nret\n");
  EXPECT_EQ(body("cmp r13, r12\nbis #1, r15\njmp .L2\n.L1:\nret\n.L2:\njeq .L1"),
            "cmpw %dx, %ax\npushf\norw $1, %si\npopf\njmp .L2\n.L1:\nret\n.L2:\nje .L1\n");
  // CLR keeps them too: a word of memory is then cleared with MOV, not AND.
  EXPECT_EQ(body("cmp r13, r12\nclr r9\njeq .L1\n.L1:\nret"),
            "cmpw %dx, %ax\nmovw $0, 10(%bp)\nje .L1\n.L1:\nret\n");
}

// A high byte that a byte write clears is left alone where every way on
// writes the register again before its high byte is read.
TEST(Translator, AHighByteIsClearedWhereItIsRead) {
  struct Case {
    const char* after;
    bool cleared;
  };
  // clang-format off
  const Case kCases[] = {
      {"",                                           true},   // the end of the file
      {"mov.b r13, r12\nret",                        false},  // a byte write clears it again
      {"cmp.b #5, r12\nmov r15, r12\nret",           false},  // a byte read, then a word write
      {"jeq .L1\nclr r12\nret\n.L1:\nmov.b r13, r12\nret", false},  // on both ways
      {"jeq .L1\nclr r12\nret\n.L1:\nret",            true},   // read by the caller
      {"add r12, r13",                                true},   // a word read
      {"mov 2(r12), r13",                             true},   // a base
      {"call #f",                                     true},
  };
  // clang-format on
  for (const Case& c : kCases) {
    const std::string out = body(std::string("mov.b r14, r12\n") + c.after);
    EXPECT_EQ(out.rfind("movb %cl, %al\nmovb $0, %ah\n", 0) == 0, c.cleared) << c.after << "\n"
                                                                             << out;
  }
}

// Four to twelve words side by side on the stack cleared one after the
// other go to the chain kx_zero_wN.
TEST(Translator, StackWordsSideBySideAreClearedByTheChain) {
  // clang-format off
  const Form kRuns[] = {
      {"clr 2(r1)\nclr 4(r1)\nclr 6(r1)\nclr 8(r1)", "mov %sp, %bx\nlea 2(%bx), %bx\ncall kx_zero_w4\n"},
      {"clr 6(r1)\nclr 4(r1)\nclr 2(r1)\nclr 0(r1)\nclr 10(r1)",
                                                   "mov %sp, %bx\ncall kx_zero_w4\nmov %sp, %bx\nandw $0, 10(%bx)\n"},
      {"clr 2(r1)\nclr 4(r1)\nclr 6(r1)",           "mov %sp, %bx\nandw $0, 2(%bx)\nandw $0, 4(%bx)\nandw $0, 6(%bx)\n"},
      {"clr 0(r1)\nclr 2(r1)\nclr 4(r1)\nclr 8(r1)", "mov %sp, %bx\nandw $0, (%bx)\nandw $0, 2(%bx)\nandw $0, 4(%bx)\nandw $0, 8(%bx)\n"},
      {"clr 0(r1)\nclr 2(r1)\n.L1:\nclr 4(r1)\nclr 6(r1)",
                                                   "mov %sp, %bx\nandw $0, (%bx)\nandw $0, 2(%bx)\n.L1:\nmov %sp, %bx\nandw $0, 4(%bx)\nandw $0, 6(%bx)\n"},
      {"f:\nsub #10, r1\nclr 2(r1)\nclr 4(r1)\nclr 6(r1)\nclr 8(r1)\nadd #10, r1\nret",
                                                   "f:\ncall kx_enter\nsubw $10, %sp\nlea -8(%bp), %bx\ncall kx_zero_w4\njmp kx_leave\n"},
  };
  // clang-format on
  for (const Form& f : kRuns) EXPECT_EQ(body(f.msp430), f.i8086) << f.msp430;
}

TEST(Translator, WhatItDoesNotKnowIsRefusedWithLineAndInstruction) {
  struct Case {
    const char* code;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"nop\naddc r13, r12",        "line 2: addc r13, r12: an instruction the translator does not know"},
      {"rrc r12",                   "line 1: rrc r12: rrc with a carry that is not cleared first"},
      {".L0:\njhs .L1",             "line 2: jhs .L1: a carry jump where the carry's meaning is not known"},
      {"xor r13, r12\njge .L1",     "line 2: jge .L1: a signed jump where the overflow's meaning is not known"},
      {"mov r13, r2",               "line 1: mov r13, r2: a write to the status register"},
      {"mov 2(r0), r12",            "line 1: mov 2(r0), r12: an address based on r0"},
      {"mov r16, r12",              "line 1: mov r16, r12: an unknown register in \"r16\""},
      {"push.b r12",                "line 1: push.b r12: push.b"},
      {"pop.b r12",                 "line 1: pop.b r12: pop.b"},
      // clrc leaves V as it was: after XOR it is not the 8086's OF.
      {"xor r13, r12\nclrc\njge .L1", "line 3: jge .L1: a signed jump where the overflow's meaning is not known"},
      {"xor r13, r12\nclrc\nmov r2, r15",
                                    "line 3: mov r2, r15: the status register read where the flags' meaning is not known"},
      {".L0:\nmov r2, r12",         "line 2: mov r2, r12: the status register read where the flags' meaning is not known"},
      {"jmp r12",                   "line 1: jmp r12: a jump without a label"},
      {"jxx .L1",                   "line 1: jxx .L1: an unknown jump"},
      {"ret r12",                   "line 1: ret r12: expected 0 operands"},
      {"push r2",                   "line 1: push r2: the status register as an operand here"},
      {"mov r3, r12",               "line 1: mov r3, r12: register r3"},
      {"mov.b r1, r12",             "line 1: mov.b r1, r12: a byte operation on the stack pointer"},
      {"mov @r1+, r12",             "line 1: mov @r1+, r12: @r1+ outside pop"},
      {"mov @r12, @r9+",            "line 1: mov @r12, @r9+: @Rn+ of a register in memory as a second operand"},
      {"mov r12, #1",               "line 1: mov r12, #1: an immediate destination"},
      {"bic #sym, r12",             "line 1: bic #sym, r12: BIC of a symbolic value"},
      {"mov , r12",                 "line 1: mov , r12: an empty operand"},
      // A frame needs a stack pointer that moves only in the prologue and
      // the epilogues, and its saved words are not operands.
      {"f:\npush r9\npush r12\npop r12\npop r9\nret",
                                    "f: registers in memory where the stack pointer moves in the body"},
      {"f:\npush r10\nmov 2(r1), r12\npop r10\nret",
                                    "line 3: mov 2(r1), r12: a saved register or the return address as an operand"},
  };
  // clang-format on
  for (const Case& c : cases) {
    try {
      translate(c.code);
      ADD_FAILURE() << c.code << ": not refused";
    } catch (const Refusal& r) {
      EXPECT_EQ(std::string(r.what()), c.message);
    }
  }
}

}  // namespace

}  // namespace kestrix::m430
