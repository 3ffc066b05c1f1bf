// What an instruction costs on a 4.77 MHz 8088: its price in clocks from the
// 8088's instruction tables, and a figure that adds the waits of its 8-bit
// bus and 4-byte prefetch queue (clocks.cpp states the model).
#pragma once

#include <cstdint>

namespace kestrix {

// Clocks of a 4.77 MHz PC/XT in one millisecond.
inline constexpr double kXtClocksPerMs = 4772.727;

// The bytes an instruction may take at most, prefixes included: a caller
// hands price8088 at least this many bytes from the instruction's start.
inline constexpr int kMaxInsnBytes = 16;

// What the instruction did, where its price depends on it.
struct InsnOutcome {
  bool taken = false;        // a conditional jump, LOOP, JCXZ or INTO took its branch
  uint32_t repetitions = 0;  // a REP string instruction: the repetitions it made
  uint8_t cl = 0;            // a shift or rotate by CL: CL as it stood before
};

// The price of one instruction on the 8088.
struct InsnPrice {
  uint8_t length = 1;        // bytes, prefixes included
  uint32_t clocks = 0;       // execution-unit clocks: the table's figure, effective-address
                             // clocks and the 8-bit bus's 4 clocks for each word moved
  uint32_t dataBytes = 0;    // bytes moved to or from memory or a port
  bool flushes = false;      // empties the prefetch queue: a jump taken, a call, a return, INT
  bool conditional = false;  // the price depends on InsnOutcome::taken
  bool priced = true;        // false: not an 8086 instruction, priced as 0
};

// Decodes the instruction at `code` (at least kMaxInsnBytes bytes) and
// prices it as the 8088 runs it.
InsnPrice price8088(const uint8_t* code, const InsnOutcome& outcome = {});

// The two figures of a run, instruction by instruction: the table's clocks,
// and those with the waits for the bus and the prefetch queue.
class Clocks8088 {
 public:
  void add(const InsnPrice& p);
  uint64_t clocks() const { return clocks_; }
  uint64_t busClocks() const { return busClocks_; }
  uint64_t unpriced() const { return unpriced_; }
  int queued() const { return queued_; }  // instruction bytes fetched ahead

 private:
  uint64_t clocks_ = 0, busClocks_ = 0, unpriced_ = 0;
  int queued_ = 0;
};

}  // namespace kestrix
