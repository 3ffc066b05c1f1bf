// Runs the whole program on a simulated machine and hands back what it did:
// exit code, standard output, the console screen and the master environment
// afterwards.
#pragma once

#include <deque>
#include <functional>
#include <memory>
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
  std::string fault;             // why a real program that ran wild was stopped (processor.h)
  SimMachine::Costs costs;       // what the run spent on the machine
};

// Puts `commandTail` into the program's PSP exactly as given (DOS gives the
// blank before the first word too) and runs the program on `m` to its end.
// The machine must have been built (buildMachine).
SimRun runProgram(SimMachine& m, const std::string& commandTail);
// Fills `run` with what the program left on `m`: standard output, the
// screen, the console's text, the master environment and the costs.
void finishRun(const SimMachine& m, SimRun& run);

// The same with argument words, joined by single blanks after a leading blank.
SimRun runProgram(SimMachine& m, const std::vector<std::string>& args);
// The command tail of those words, as DOS gives it.
std::string joinArgs(const std::vector<std::string>& args);

// One run made by both builds: the host build on the machine, the real
// program on its twin (SimMachine::twin, made from the machine's
// description at its first such run), which starts in the machine's state.
struct BothRuns {
  SimRun host, com;
  std::unique_ptr<SimMachine> start;  // the state both started from
};
BothRuns runBoth(SimMachine& m, const std::vector<uint8_t>& image, const std::string& commandTail);

// While an image is set, every runProgram on a machine that buildMachine
// built runs both builds (runBoth) and hands them to `observer`; its result
// is the host build's. nullptr ends it.
using BothObserver = std::function<void(SimMachine& m, const std::string& tail, const BothRuns&)>;
void setSecondBuild(const std::vector<uint8_t>* image, BothObserver observer);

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
// the scan code; {BREAK} is SimMachine::kCtrlBreak. Throws std::invalid_argument on an
// unknown token.
std::deque<int> parseKeys(const std::string& script);

}  // namespace kestrix
