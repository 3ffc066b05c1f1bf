// The end-to-end tests once more, with the real KESTRIX.COM beside the host
// build: every run they make is made by both (runBoth), and the two must
// agree (differences.h). A run on the default machine as built, with an
// environment of the case's own or not, is also made on every machine of
// the library, with that environment.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"
#include "simcom/differences.h"

namespace kestrix {

namespace {

using nlohmann::json;

void expectSame(const std::string& what, const SimMachine& host, const SimMachine& twin,
                const BothRuns& b) {
  const std::string d = differences(host, twin, b);
  if (!d.empty()) ADD_FAILURE() << what << ":\n" << d;
}

// Whether the run started on the default machine (its environment aside)
// exactly as built, keys aside.
bool onTheDefaultMachine(const SimMachine& start, const json& desc) {
  json rest = desc, defaultRest = defaultMachine();
  rest.erase("environment");
  defaultRest.erase("environment");
  if (rest != defaultRest) return false;
  SimMachine fresh;
  buildMachine(fresh, desc);
  return fresh.mem == start.mem && fresh.writeLimit == start.writeLimit &&
         fresh.badHandles == start.badHandles && start.stdoutText.empty();
}

// The case once more on every library machine, with the case's environment
// where it has its own. A machine whose memory cannot hold that environment
// is left out.
void acrossTheLibrary(const json& desc, const std::string& tail, const std::deque<int>& keys) {
  static std::set<std::string> done;
  const std::string id = desc.value("environment", json()).dump() + caseName("", tail, keys);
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
  if (onTheDefaultMachine(*b.start, desc)) acrossTheLibrary(desc, tail, b.start->keys);
}

class SecondBuild : public testing::Environment {
 public:
  void SetUp() override { setSecondBuild(&comImage(), observe); }
  void TearDown() override { setSecondBuild(nullptr, nullptr); }
};

const auto* const kRegistered = testing::AddGlobalTestEnvironment(new SecondBuild);

}  // namespace

}  // namespace kestrix
