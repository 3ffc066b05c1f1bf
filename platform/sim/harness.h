// Runs the whole program on a simulated machine and hands back what it did:
// exit code, standard output, the console screen and the master environment
// afterwards.
#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace kestrix {

struct SimRun {
  int exitCode = -1;             // the program's exit code; -1 when the keys ran out
  std::string out;               // what went to standard output (handle 1)
  std::string screen;            // the console screen (SimMachine::screenText)
  std::string conLog;            // every byte written to the console, in order
  std::vector<std::string> env;  // the master environment's strings afterwards
  bool keysExhausted = false;    // the program waited for a key the script did not have
  SimMachine::Costs costs;       // what the run spent on the machine
};

// Puts `commandTail` into the program's PSP exactly as given (DOS gives the
// blank before the first word too) and runs the program on `m` to its end.
// The machine must have been built (buildMachine).
SimRun runProgram(SimMachine& m, const std::string& commandTail);
// The same with argument words, joined by single blanks after a leading blank.
SimRun runProgram(SimMachine& m, const std::vector<std::string>& args);

// Builds a machine from `desc`, queues `keys` and runs the program with `args`.
SimRun runOn(const nlohmann::json& desc, const std::vector<std::string>& args,
             const std::deque<int>& keys = {});

// The strings of the master environment block of `m` (the command
// interpreter's), read up to the empty string and never past the block.
std::vector<std::string> masterEnvironment(const SimMachine& m);

// Parses a key script: plain characters stand for themselves; tokens in
// braces name keys: {ESC} {ENTER} {TAB} {BS} {SPACE} {UP} {DOWN} {LEFT}
// {RIGHT} {PGUP} {PGDN} {HOME} {END} {INS} {DEL} {F1}..{F10} {BREAK}, and
// {{} and {}} for the braces themselves. Extended keys become 0 followed by
// the scan code; {BREAK} is kKeyBreak. Throws std::invalid_argument on an
// unknown token.
std::deque<int> parseKeys(const std::string& script);

}  // namespace kestrix
