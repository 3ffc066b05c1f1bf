// The host build and the real KESTRIX.COM on random cases: a machine of the
// library, a command tail, keys, and a master environment block of random
// size, holding random strings or random bytes. The fuzzer stops at the
// first case on which the two runs differ, and names it.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/harness.h"
#include "tests/fuzz/tail_words.h"
#include "tests/simcom/differences.h"

namespace kestrix {

namespace {

// The keys of the pager, the monitor question and a few others.
const char* const kKeys[] = {"{ESC}",   "{PGDN}", "{PGUP}", "{HOME}", "{END}", "{UP}",    "{DOWN}",
                             "{BREAK}", "m",      "s",      "x",      "{F1}",  "{ENTER}", " "};

// Printable ASCII only: the description is JSON text.
std::string printableText(FuzzedDataProvider& in, size_t most) {
  std::string s = in.ConsumeRandomLengthString(most);
  for (char& c : s) c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const LibraryMachine& lm = library()[in.ConsumeIntegralInRange<size_t>(0, library().size() - 1)];
  nlohmann::json desc = lm.desc;

  const uint16_t paras = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint16_t>(1, 16)
                                          : in.ConsumeIntegralInRange<uint16_t>(1, 2048);
  desc["environment"]["paras"] = paras;
  const bool rawBlock = in.ConsumeBool();
  std::vector<std::string> strings;
  size_t used = 1;
  for (int n = in.ConsumeIntegralInRange(0, 8); n > 0 && !rawBlock; --n) {
    std::string name = printableText(in, 12);
    name.erase(std::remove(name.begin(), name.end(), '='), name.end());
    const std::string s = (name.empty() ? "X" : name) + "=" + printableText(in, 60);
    if (used + s.size() + 1 > paras * 16u) break;
    used += s.size() + 1;
    strings.push_back(s);
  }
  desc["environment"]["strings"] = strings;

  std::string script;
  for (int n = in.ConsumeIntegralInRange(0, 12); n > 0; --n)
    script += kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)];

  SimMachine m;
  try {
    buildMachine(m, desc);
  } catch (const MachineError&) {
    return 0;  // a block too large for this machine's memory
  }
  if (rawBlock) {
    const std::vector<uint8_t> bytes =
        in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, paras * 16u));
    for (size_t i = 0; i < bytes.size(); ++i)
      m.setByte(m.shellEnvSeg, static_cast<uint16_t>(i), bytes[i]);
  }
  m.keys = parseKeys(script);
  const std::vector<uint8_t> rest = in.ConsumeRemainingBytes<uint8_t>();
  const std::string tail = tailFrom(rest.data(), std::min<size_t>(rest.size(), 127));

  const BothRuns b = runBoth(m, comImage(), tail);
  const std::string d = differences(m, *m.twin, b);
  if (!d.empty()) {
    std::fprintf(stderr, "%s (%s block of %u paragraphs):\n%s",
                 caseName(lm.name, tail, b.start->keys).c_str(), rawBlock ? "raw" : "string",
                 unsigned(paras), d.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace kestrix
