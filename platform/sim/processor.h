// A processor for the simulated PC: runs a real .COM program, such as
// KESTRIX.COM, in 16-bit real mode on the CPU emulator unicorn, in the
// machine's own memory. Its INT instructions are answered by the machine's
// services, IN and OUT by its ports, and the flags register, shifts by CL
// and PUSH SP behave as the machine's processor class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/harness.h"

namespace kestrix {

// Instructions after which a program that has not ended is stopped. The
// whole help written with NP takes about 2 million.
inline constexpr uint64_t kComInstructionBound = 50'000'000;

// Loads the .COM `image` at offset 0100h of the program's PSP in `m` (built
// by buildMachine), puts `commandTail` in the PSP and runs it to its end,
// as DOS starts a .COM: CS = DS = ES = SS = PSP, SP at the top of its block
// (FFFEh in a block of 64 KiB or more) with a zero word on the stack; a
// block too small for the file, the PSP and 256 bytes throws
// std::runtime_error, as DOS would not load it. A program that runs wild (an
// unknown opcode, a processor exception, execution outside its block, no end
// within `maxInstructions`) is stopped; run.fault then says why and the exit
// code is -1. run.costs counts instructions (a REP string instruction once),
// their clocks on the 8088 (clocks.h), interrupt calls and port reads.
// A call or port access the machine does not model throws SimUnmodelled once
// the processor has stopped, as it does from the host build.
SimRun runCom(SimMachine& m, const std::vector<uint8_t>& image, const std::string& commandTail,
              uint64_t maxInstructions = kComInstructionBound);

// Calls the routine at offset `entry` of the program `image`, loaded as
// runCom loads it, with the general registers of `in` (in the translated
// core's convention: arguments in AX, DX, CX, SI), until it returns, and
// gives back the registers then. `fault` says why it did not return, or is
// empty. For tests that compare single routines of both builds.
Regs callCom(SimMachine& m, const std::vector<uint8_t>& image, uint16_t entry, const Regs& in,
             std::string& fault);

// The bytes of a .COM file: at most 65,280, so that it fits behind its PSP.
// Throws std::runtime_error naming the file and the problem.
std::vector<uint8_t> readComFile(const std::string& path);

}  // namespace kestrix
