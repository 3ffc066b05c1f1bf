#include "simcom/differences.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <sstream>

#include "platform/memory.h"
#include "platform/pc.h"
#include "platform/sim/builder.h"
#include "platform/sim/processor.h"

namespace kestrix {

namespace {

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
    out +=
        k == SimMachine::kCtrlBreak ? std::string("{BREAK}") : printable(std::string(1, char(k)));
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

// The first byte at which the memory outside the program's own block (at
// most 64 KiB) differs, or -1. The program's three interrupt vectors are
// left out of a run that did not end, since only the end gives them back.
long firstDifference(const SimMachine& a, const SimMachine& b, bool ended) {
  const uint32_t own = SimMachine::linear(a.psp, 0);
  const uint32_t block = a.programBlock();
  for (uint32_t i = 0; i < a.mem.size(); ++i) {
    if (i >= own && i < own + block) continue;
    const bool vector = i < 0x400 && (i / 4 == Ivt::kCtrlBreak || i / 4 == Ivt::kCtrlC ||
                                      i / 4 == Ivt::kCriticalError);
    if (!ended && vector) continue;
    if (a.mem[i] != b.mem[i]) return long(i);
  }
  return -1;
}

std::string shown(const SimMachine::IntCall& c) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "INT %02Xh AX=%04Xh BX=%04Xh", c.vector, c.ax, c.bx);
  return buf;
}
std::string shown(const SimMachine::PortRead& r) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "IN %03Xh gave %02Xh", r.port, r.value);
  return buf;
}

// The first entry at which two logs differ, as a line; empty when they agree.
template <typename T>
std::string firstDifferent(const char* what, std::span<const T> host, std::span<const T> com) {
  const auto [h, c] = std::mismatch(host.begin(), host.end(), com.begin(), com.end());
  if (h == host.end() && c == com.end()) return "";
  std::ostringstream line;
  line << "  " << what << " " << (h - host.begin()) + 1 << " (of " << host.size() << " and "
       << com.size() << "): host build " << (h != host.end() ? shown(*h) : "none")
       << ", KESTRIX.COM " << (c != com.end() ? shown(*c) : "none") << "\n";
  return line.str();
}

// KESTRIX.COM's platform asks DOS for its version (INT 21h 30h) before the
// program starts and ends it with INT 21h 4Ch; the host build's platform
// makes neither call (the vectors 1Bh, 23h and 24h are taken over and given
// back in memory, by no call). The interrupt calls of both builds are
// compared less those two; a run that stopped for a key has no end call.
std::string callDifferences(const SimMachine& host, const SimMachine& twin, bool ended) {
  const std::vector<SimMachine::IntCall>& com = twin.intLog;
  size_t first = 0, end = com.size();
  std::string out;
  if (end > first && com[first].vector == 0x21 && (com[first].ax >> 8) == 0x30)
    ++first;
  else
    out += "  KESTRIX.COM's start: no INT 21h 30h first\n";
  if (ended) {
    if (end > first && com[end - 1].vector == 0x21 && (com[end - 1].ax >> 8) == 0x4C)
      --end;
    else
      out += "  KESTRIX.COM's end: no INT 21h 4Ch last\n";
  }
  return out + firstDifferent("interrupt call", std::span(host.intLog),
                              std::span(com).subspan(first, end - first));
}

// One line for each of `what` that differs.
struct Lines {
  std::ostringstream out;
  template <typename T>
  void same(const char* what, const T& host, const T& com) {
    if (!(host == com))
      out << "  " << what << ": host build " << show(host) << ", KESTRIX.COM " << show(com) << "\n";
  }
  static std::string show(const std::string& s) { return "\"" + printable(s) + "\""; }
  static std::string show(const std::deque<int>& k) { return "\"" + keyText(k) + "\""; }
  template <typename T>
  static std::string show(const T& v) {
    return std::to_string(v);
  }
};

}  // namespace

std::string differences(const SimMachine& host, const SimMachine& twin, const BothRuns& b) {
  const SimRun &h = b.host, &c = b.com;
  if (!c.fault.empty()) return "  KESTRIX.COM ran wild: " + c.fault + "\n";
  Lines d;
  d.same("exit code", h.exitCode, c.exitCode);
  d.same("keys exhausted", int(h.keysExhausted), int(c.keysExhausted));
  d.same("standard output", h.out, c.out);
  d.same("screen", h.screen, c.screen);
  d.same("console text", h.conLog, c.conLog);
  d.same("keys left", host.keys, twin.keys);
  d.out << callDifferences(host, twin, !c.keysExhausted);
  d.out << firstDifferent("port read", std::span(host.portLog), std::span(twin.portLog));
  if (c.costs.stackBytes > kStackBytes)
    d.out << "  stack: KESTRIX.COM used " << c.costs.stackBytes << " bytes, more than its room of "
          << kStackBytes << "\n";
  if (envBlock(twin) != envBlock(host))
    d.out << "  master environment block: host build " << strings(host) << ", KESTRIX.COM "
          << strings(twin) << "\n";
  const long at = firstDifference(host, twin, !h.keysExhausted);
  if (at >= 0) {
    char buf[80];
    std::snprintf(buf, sizeof buf,
                  "  memory at linear address %05lXh: host build %02X, KESTRIX.COM %02X\n", at,
                  host.mem[size_t(at)], twin.mem[size_t(at)]);
    d.out << buf;
  }
  return d.out.str();
}

std::string caseName(const std::string& machine, const std::string& tail,
                     const std::deque<int>& keys) {
  return "machine " + machine + ", tail \"" + printable(tail) + "\", keys \"" + keyText(keys) +
         "\"";
}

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

const std::vector<uint8_t>& comImage() {
  static const std::vector<uint8_t> image = readComFile(KESTRIX_COM_FILE);
  return image;
}

}  // namespace kestrix
