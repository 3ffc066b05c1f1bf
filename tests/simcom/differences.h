// What tells a run of the real KESTRIX.COM from the host build's run of the
// same case (runBoth), for the comparison suite and the random comparison.
#pragma once

#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sim/harness.h"

namespace kestrix {

// The real KESTRIX.COM, as the build made it.
const std::vector<uint8_t>& comImage();

// Every way in which the two runs differ, a line each; empty when they
// agree. Compared: exit code, standard output, screen, console text, keys
// left, the interrupt calls in order (vector, AX and BX; KESTRIX.COM's own
// start and end calls left out), the port reads in order (port and value),
// every byte of the master environment block and the memory outside the
// program. A line about the calls or the reads names the first that differs.
std::string differences(const SimMachine& host, const SimMachine& twin, const BothRuns& b);

// The machine library, by file name, in name order.
struct LibraryMachine {
  std::string name;
  nlohmann::json desc;
};
const std::vector<LibraryMachine>& library();

// "machine M, tail "...", keys "..."", control bytes shown as \xNN.
std::string caseName(const std::string& machine, const std::string& tail,
                     const std::deque<int>& keys);

}  // namespace kestrix
