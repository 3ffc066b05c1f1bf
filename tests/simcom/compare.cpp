// The end-to-end tests once more, with the real KESTRIX.COM beside the host
// build: every run they make is made by both (runBoth), and the two must
// leave the same standard output, screen, console text, master environment
// block (every byte), memory outside the program, keys and exit code. A run
// on a library machine as built, such as the default machine with an
// environment of the case's own, is also made on every machine of the
// library, with that environment. On a processor older than the one
// KESTRIX.COM needs, the real program must refuse: its message on the
// screen, exit code 255, nothing written.
#include "simcom/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/sim/builder.h"
#include "platform/sim/harness.h"
#include "platform/sim/processor.h"

namespace kestrix {

namespace {

using nlohmann::json;

std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char ch : s) {
    if (ch >= 0x20 && ch < 0x7F && ch != '\\') {
      out += static_cast<char>(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      out += buf;
    }
  }
  return out;
}

std::string keyText(const std::deque<int>& keys) {
  std::string out;
  for (int k : keys)
    out += k == kKeyBreak ? std::string("{BREAK}") : printable(std::string(1, char(k)));
  return out;
}

std::vector<uint8_t> envBlock(const SimMachine& m) {
  const auto begin = m.mem.begin() + SimMachine::linear(m.shellEnvSeg, 0);
  return std::vector<uint8_t>(begin, begin + m.shellEnvParas * 16);
}

std::string strings(const SimMachine& m) {
  std::string out;
  for (const std::string& s : masterEnvironment(m)) out += "\"" + printable(s) + "\" ";
  return out;
}

// The first byte at which the memory outside the program's own segment
// differs, or -1. The program's three interrupt vectors are left out of a
// run that did not end, since only the end gives them back.
long firstDifference(const SimMachine& a, const SimMachine& b, bool ended) {
  const uint32_t own = SimMachine::linear(a.psp, 0);
  for (uint32_t i = 0; i < a.mem.size(); ++i) {
    if (i >= own && i < own + 0x10000) continue;
    const bool vector = i < 0x400 && (i / 4 == Ivt::kCtrlBreak || i / 4 == Ivt::kCtrlC ||
                                      i / 4 == Ivt::kCriticalError);
    if (!ended && vector) continue;
    if (a.mem[i] != b.mem[i]) return long(i);
  }
  return -1;
}

const char kRefusal[] = "KESTRIX needs an 80386 or later.\r\n";

void expectRefusal(const std::string& what, const SimMachine& start, const SimMachine& twin,
                   const SimRun& com) {
  EXPECT_EQ(com.exitCode, 255) << what;
  EXPECT_EQ(com.out, start.stdoutText) << what << ": nothing on standard output";
  EXPECT_EQ(com.conLog, start.conLog + kRefusal) << what;
  EXPECT_TRUE(envBlock(twin) == envBlock(start)) << what << ": written: " << strings(twin);
  EXPECT_EQ(twin.keys, start.keys) << what << ": no key read";
}

void expectSame(const std::string& what, const SimMachine& host, const SimMachine& twin,
                const BothRuns& b) {
  const SimRun &h = b.host, &c = b.com;
  if (!c.fault.empty()) {
    ADD_FAILURE() << what << ": KESTRIX.COM ran wild: " << c.fault;
    return;
  }
  if (twin.cpuClass < KESTRIX_COM_MIN_CPU) return expectRefusal(what, *b.start, twin, c);
  EXPECT_EQ(c.exitCode, h.exitCode) << what;
  EXPECT_EQ(c.keysExhausted, h.keysExhausted) << what;
  EXPECT_EQ(c.out, h.out) << what << ": standard output";
  EXPECT_EQ(c.screen, h.screen) << what << ": screen";
  EXPECT_EQ(c.conLog, h.conLog) << what << ": console text";
  EXPECT_EQ(twin.keys, host.keys) << what << ": keys left";
  EXPECT_EQ(c.costs.portReads, h.costs.portReads) << what << ": port reads";
  if (envBlock(twin) != envBlock(host))
    ADD_FAILURE() << what
                  << ": the master environment blocks differ\n  host build: " << strings(host)
                  << "\n  KESTRIX.COM: " << strings(twin);
  const long at = firstDifference(host, twin, !h.keysExhausted);
  EXPECT_EQ(at, -1) << what << ": memory differs at linear address " << std::hex << at;
}

std::string caseName(const std::string& machine, const std::string& tail,
                     const std::deque<int>& keys) {
  return "machine " + machine + ", tail \"" + printable(tail) + "\", keys \"" + keyText(keys) +
         "\"";
}

struct LibraryMachine {
  std::string name;
  json desc;
};

const std::vector<LibraryMachine>& library() {
  static const std::vector<LibraryMachine> machines = [] {
    std::vector<LibraryMachine> all;
    for (const auto& f : std::filesystem::directory_iterator(KESTRIX_MACHINE_DIR))
      if (f.path().extension() == ".json")
        all.push_back({f.path().stem().string(), loadMachine(f.path().string())});
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return all;
  }();
  return machines;
}

// The description without its environment when the run started on the
// machine exactly as built (keys aside), else null.
json plainCase(const SimMachine& start, const json& desc) {
  SimMachine fresh;
  buildMachine(fresh, desc);
  if (fresh.mem != start.mem || fresh.writeLimit != start.writeLimit ||
      fresh.badHandles != start.badHandles || !start.stdoutText.empty())
    return nullptr;
  json rest = desc;
  rest.erase("environment");
  return rest;
}

// The case once more on every library machine, with the case's environment
// where it has its own. A machine whose memory cannot hold that environment
// is left out.
void acrossTheLibrary(const json& desc, const std::string& tail, const std::deque<int>& keys) {
  static std::set<std::string> done;
  const std::string id =
      desc.value("environment", json()).dump() + '\n' + tail + '\n' + keyText(keys);
  if (!done.insert(id).second) return;
  for (const LibraryMachine& lm : library()) {
    json d = lm.desc;
    if (desc.contains("environment")) d["environment"] = desc["environment"];
    SimMachine m;
    try {
      buildMachine(m, d);
    } catch (const MachineError&) {
      continue;
    }
    m.keys = keys;
    const BothRuns b = runBoth(m, comImage(), tail);
    expectSame(caseName(lm.name, tail, keys), m, *m.twin, b);
  }
}

void observe(SimMachine& m, const std::string& tail, const BothRuns& b) {
  const json desc = json::parse(m.description);
  expectSame(caseName(desc.value("comment", "?"), tail, b.start->keys), m, *m.twin, b);
  json rest = plainCase(*b.start, desc);
  if (rest.is_null()) return;
  json defaultRest = defaultMachine();
  defaultRest.erase("environment");
  if (rest == defaultRest) acrossTheLibrary(desc, tail, b.start->keys);
}

class SecondBuild : public testing::Environment {
 public:
  void SetUp() override { setSecondBuild(&comImage(), observe); }
  void TearDown() override { setSecondBuild(nullptr, nullptr); }
};

const auto* const kRegistered = testing::AddGlobalTestEnvironment(new SecondBuild);

}  // namespace

const std::vector<uint8_t>& comImage() {
  static const std::vector<uint8_t> image = readComFile(KESTRIX_COM_FILE);
  return image;
}

}  // namespace kestrix
