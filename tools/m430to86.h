// The MSP430-to-8086 translator's interface, for the tool and its tests.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrix::m430 {

// An instruction or operand the translator does not know; what() names
// the line, the instruction and the reason.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An MSP430 operand: Rn, N(Rn), @Rn, @Rn+, #N, &ADDR or a bare symbol.
struct Operand {
  enum Kind { kReg, kIdx, kInd, kIndInc, kImm, kAbs, kSym } kind = kReg;
  int reg = -1;      // the register of kReg, kIdx, kInd and kIndInc
  std::string expr;  // the displacement, the value or the address
};
Operand parseOperand(const std::string& text);

// The 8086 assembly of a whole MSP430 assembly file. Throws Refusal.
std::string translate(const std::string& msp430);

}  // namespace kestrix::m430
