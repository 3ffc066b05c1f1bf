/*
 * Runs the program to its end on a simulated machine and gathers what it left there into a SimRun.
 * runProgram goes to runHost directly, or through runBoth when a second image is set; runBoth
 * copies the start state to a snapshot and to the twin before the host run changes the machine.
 * parseKeys makes the key queue that a run consumes, and masterEnvironment decodes the environment
 * from memory once the run is over.
 */
#include "platform/sim/harness.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "platform/pc.h"
#include "platform/sim/builder.h"
#include "platform/sim/processor.h"

namespace kestrix {

namespace {

// Not owned: the caller keeps the image alive for as long as it is set. The observer has to be
// callable during that time, since calling an empty std::function throws.
const std::vector<uint8_t>* secondImage = nullptr;
BothObserver secondObserver;

SimRun runHost(SimMachine& m, const std::string& commandTail) {
  m.setCommandTail(commandTail);
  m.beginRun();
  SimPlatform pc(m);
  SimRun run;
  try {
    // terminate() leaves the program from any depth by throwing SimExit. SimUnmodelled is not
    // caught here, so it passes to the caller and no SimRun comes back.
    kestrixMain(pc);
  } catch (const SimExit& e) {
    run.exitCode = e.code;
  } catch (const SimKeysExhausted&) {
    run.keysExhausted = true;
    run.exitCode = -1;
  }
  finishRun(m, run);
  return run;
}

}  // namespace

SimRun runProgram(SimMachine& m, const std::string& commandTail) {
  // Without a description there is nothing to build the twin from, so such a machine runs the host
  // build alone.
  if (secondImage == nullptr || m.description.empty()) return runHost(m, commandTail);
  BothRuns both = runBoth(m, *secondImage, commandTail);
  secondObserver(m, commandTail, both);
  return both.host;
}

BothRuns runBoth(SimMachine& m, const std::vector<uint8_t>& image, const std::string& commandTail) {
  // The twin is built once and reused; copyStateTo below overwrites what an earlier run left in
  // its memory, screen and keys.
  if (!m.twin) {
    m.twin = std::make_unique<SimMachine>();
    buildMachine(*m.twin, nlohmann::json::parse(m.description));
  }
  BothRuns both;
  both.start = std::make_unique<SimMachine>();
  m.copyStateTo(*both.start);
  m.copyStateTo(*m.twin);
  both.host = runHost(m, commandTail);
  both.com = runCom(*m.twin, image, commandTail);
  return both;
}

void setSecondBuild(const std::vector<uint8_t>* image, BothObserver observer) {
  secondImage = image;
  secondObserver = std::move(observer);
}

void finishRun(const SimMachine& m, SimRun& run) {
  run.out = m.stdoutText;
  run.screen = m.screenText();
  run.conLog = m.conLog;
  run.env = masterEnvironment(m);
  run.costs = m.costs;
}

std::string joinArgs(const std::vector<std::string>& args) {
  std::string tail;
  for (const auto& a : args) tail += " " + a;
  return tail;
}

SimRun runProgram(SimMachine& m, const std::vector<std::string>& args) {
  return runProgram(m, joinArgs(args));
}

SimRun runOn(const nlohmann::json& desc, const std::vector<std::string>& args,
             const std::deque<int>& keys) {
  SimMachine m;
  buildMachine(m, desc);
  m.keys = keys;
  return runProgram(m, args);
}

// Bounded by the size in the block's control block as it stands now (that
// is what the program sees), and never more than 32 KiB.
std::vector<std::string> masterEnvironment(const SimMachine& m) {
  std::vector<std::string> env;
  if (m.shellEnvSeg == 0) return env;
  const uint16_t seg = m.shellEnvSeg;
  // The control block lies one paragraph below and gives the size in paragraphs: 16 there means
  // 256 bytes to scan.
  const uint32_t size = std::min<uint32_t>(uint32_t(m.word(seg - 1, Mcb::kParas)) * 16, 0x8000);
  std::string cur;
  for (uint32_t i = 0; i < size; ++i) {
    char c = static_cast<char>(m.byte(seg, static_cast<uint16_t>(i)));
    if (c != 0) {
      cur += c;
      continue;
    }
    // A zero byte right after another, or at the very start of the block, ends the list.
    if (cur.empty()) return env;
    env.push_back(std::move(cur));
    cur.clear();
  }
  if (!cur.empty()) env.push_back(cur);  // no final empty string inside the block
  return env;
}

namespace {

struct KeyName {
  const char* name;
  int code;  // character, or the scan code of an extended key
  bool extended;
};

constexpr KeyName kKeyNames[] = {
    {"ESC", 27, false},   {"ENTER", 13, false}, {"TAB", 9, false},  {"BS", 8, false},
    {"SPACE", 32, false}, {"UP", 72, true},     {"DOWN", 80, true}, {"LEFT", 75, true},
    {"RIGHT", 77, true},  {"PGUP", 73, true},   {"PGDN", 81, true}, {"HOME", 71, true},
    {"END", 79, true},    {"INS", 82, true},    {"DEL", 83, true},  {"F1", 59, true},
    {"F2", 60, true},     {"F3", 61, true},     {"F4", 62, true},   {"F5", 63, true},
    {"F6", 64, true},     {"F7", 65, true},     {"F8", 66, true},   {"F9", 67, true},
    {"F10", 68, true},
};

}  // namespace

// "a{up}" gives 97, 0, 72: names in braces match in either case, and an extended key takes two
// entries.
std::deque<int> parseKeys(const std::string& script) {
  std::deque<int> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c != '{') {
      // Converted through unsigned char so that a character FFh queues 255 and not -1, which is
      // kCtrlBreak.
      keys.push_back(static_cast<unsigned char>(c));
      continue;
    }
    // {{} and {}} stand for the braces themselves.
    if (script.compare(i, 3, "{{}") == 0 || script.compare(i, 3, "{}}") == 0) {
      // Handled before the search for a closing brace, which would read {{} as a key named "{" and
      // {}} as one with no name.
      keys.push_back(static_cast<unsigned char>(script[i + 1]));
      i += 2;
      continue;
    }
    size_t close = script.find('}', i);
    if (close == std::string::npos)
      throw std::invalid_argument("key script: '{' at position " + std::to_string(i + 1) +
                                  " is not closed");
    std::string name = script.substr(i + 1, close - i - 1);
    for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    i = close;
    if (name == "BREAK") {
      keys.push_back(SimMachine::kCtrlBreak);
      continue;
    }
    bool found = false;
    for (const auto& k : kKeyNames) {
      if (name != k.name) continue;
      if (k.extended) keys.push_back(0);
      keys.push_back(k.code);
      found = true;
      break;
    }
    if (!found) throw std::invalid_argument("key script: unknown key {" + name + "}");
  }
  return keys;
}

}  // namespace kestrix
