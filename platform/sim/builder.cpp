// Machine descriptions.
//
// A description is one JSON object (comments // and /* */ allowed in files).
// Every section but "comment" may be left out; every key in a section may be
// left out and then takes the default given here. Byte and word values are
// JSON integers or hex strings ("FCh" or "0xFC").
//
// {
//   "comment": "IBM PC AT with EGA",      required: which real machine this models
//   "system": {
//     "model": "FCh",                      ROM model byte at F000:FFFE (default FCh)
//     "config_table": {                    INT 15h function C0h; absent or null: the
//       "model": "FCh",                    BIOS has no table (carry set, AH = 86h)
//       "submodel": 1,                     (default: absent)
//       "revision": 0,                     default 0
//       "features": "70h"                  feature byte 1, default 0
//     },
//     "cpu": "80386",                      0-3 or "8086", "80186", "80286", "80386"
//                                          (default 3); answers the processor probes
//     "dos": "5.0",                        INT 21h function 30h, "major.minor" with the
//                                          minor as the number it is: "3.30", "3.5"
//                                          (default "5.0")
//     "keyboard_flags": "10h",             BIOS byte 0040:0096 (default 10h: enhanced)
//     "unanswered": ["2F/16", "15/4F00"]   calls that come back with the registers as
//                                          they went in, as from a BIOS or DOS that
//                                          lacks them: "VV/AA" (hex) the vector and a
//                                          whole function AH, "VV/AAAA" one AX; only
//                                          functions that no section answers (default
//                                          none)
//   },
//   "memory": {
//     "kb": 640,                           conventional memory, 64-640 (default 640):
//                                          0040:0013 and the end of the last block
//     "first_mcb": "0200h",                segment of the first control block
//                                          (0100h-8000h, default 0200h)
//     "dos_paras": 256,                    DOS's own block (default 256 paragraphs)
//     "shell_paras": 160,                  the command interpreter's block, its PSP at
//                                          the start (16-4096, default 160)
//     "program_paras": "0C80h"             the program's block from its PSP (at least
//                                          20h; default: up to the top of memory); a
//                                          smaller one is followed by a block of DOS's
//                                          own up to the top, filled with a pattern
//   },
//   "environment": {
//     "strings": ["COMSPEC=C:\\COMMAND.COM"], the master environment, in block order
//                                          (default: COMSPEC, PATH=C:\DOS, PROMPT=$P$G)
//     "paras": 10,                         its block's size in paragraphs, 1-2048
//                                          (default 10 = 160 bytes, as DOS gives it)
//     "in_psp": true,                      true: the interpreter's PSP names the block
//                                          at 2Ch; false: 2Ch holds 0 (the block still
//                                          directly follows the interpreter's block)
//     "int2e": "bios",                     INT 2Eh vector: "bios" points into F000h (as
//                                          DOSBox does), "shell" at the interpreter's
//                                          PSP segment (as COMMAND.COM does)
//     "program": "C:\\KESTRIX.COM"         the program's path, after its own
//                                          environment's strings (DOS 3 and later)
//   },
//   "video": {...},                        installVideo (video.cpp)
//   "drives": {...}                        installDisks (disks.cpp)
// }
//
// Memory layout: the interrupt vectors (BIOS vectors into F000h, DOS
// vectors into 0070h, every other one at an IRET in the ROM), the BIOS data
// area basics, the ROM (reset jump, date, model byte, configuration table at
// F000:E6F5), the list of lists at 0060:0026 (INT 21h function 52h). From
// first_mcb the control block chain: DOS's block (owner 0008h), the
// interpreter's block (its PSP, owned by itself, its own parent), the master
// environment (owned by the interpreter), the program's environment and the
// program's block with its PSP, the last block ('Z', up to the top of
// memory) unless program_paras makes it smaller. DOS 4 and later name the
// program blocks in their control blocks.
//
// The machine is strict: a call or port access that it does not model fails
// the run (SimUnmodelled). What goes unanswered on the machine is said by
// the sections (a video function that is absent there, a port where nothing
// answers) or by "unanswered".
#include "platform/sim/builder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/pc.h"
#include "platform/sim/describe.h"

namespace kestrix {

namespace {

using nlohmann::json;

constexpr uint16_t kBiosSeg = Rom::kSegment;
constexpr uint16_t kIretOfs = 0xFF53;
constexpr uint16_t kConfigTableOfs = 0xE6F5;
constexpr uint16_t kDosCodeSeg = 0x0070;
constexpr uint16_t kDosDataSeg = 0x0060;
constexpr uint16_t kListOfListsOfs = 0x0026;
constexpr uint16_t kBiosInt2eOfs = 0x10A0;
constexpr uint16_t kShellInt2eOfs = 0x0150;

using describe::checkKeys;
using describe::fail;
using describe::flagAt;
using describe::section;
using describe::show;

constexpr describe::Numbers kNum{"FCh", 6};

// The least block a program is given: its PSP and 256 bytes.
constexpr uint32_t kLeastProgramParas = 0x20;

struct System {
  uint8_t model = 0xFC;
  bool hasTable = false;
  uint8_t tableModel = 0, tableSubmodel = 0, tableRevision = 0, tableFeatures = 0;
  uint8_t cpu = 3;
  uint8_t dosMajor = 5, dosMinor = 0;
  uint8_t kbdFlags = 0x10;
  struct Call {
    uint8_t vector, ah;
    int al;  // -1: every AL
  };
  std::vector<Call> unanswered;
};

// "VV/AA" or "VV/AAAA", hex.
System::Call readCall(const json& v, const std::string& path) {
  const std::string s = v.is_string() ? v.get<std::string>() : "";
  bool ok = (s.size() == 5 || s.size() == 7) && s[2] == '/';
  for (size_t i = 0; ok && i < s.size(); ++i)
    ok = i == 2 || std::isxdigit(static_cast<unsigned char>(s[i]));
  if (!ok)
    fail(path,
         "expected \"VV/AA\" (vector/function) or \"VV/AAAA\" (vector/AX) in hex, got " + show(v));
  const auto byteAt = [&s](size_t at) {
    return static_cast<uint8_t>(std::stoi(s.substr(at, 2), nullptr, 16));
  };
  return {byteAt(0), byteAt(3), s.size() == 7 ? byteAt(5) : -1};
}

System readSystem(const json& desc) {
  System s;
  const json& sys = section(desc, "system");
  checkKeys(sys, "system", {"model", "config_table", "cpu", "dos", "keyboard_flags", "unanswered"});
  s.model = static_cast<uint8_t>(kNum.at(sys, "model", "system", 0, 255, 0xFC));
  if (auto it = sys.find("config_table"); it != sys.end() && !it->is_null()) {
    const std::string p = "system.config_table";
    checkKeys(*it, p, {"model", "submodel", "revision", "features"});
    if (!it->contains("model") || !it->contains("submodel"))
      fail(p, "needs \"model\" and \"submodel\" (null or no table: the BIOS lacks it)");
    s.hasTable = true;
    s.tableModel = static_cast<uint8_t>(kNum.at(*it, "model", p, 0, 255, 0));
    s.tableSubmodel = static_cast<uint8_t>(kNum.at(*it, "submodel", p, 0, 255, 0));
    s.tableRevision = static_cast<uint8_t>(kNum.at(*it, "revision", p, 0, 255, 0));
    s.tableFeatures = static_cast<uint8_t>(kNum.at(*it, "features", p, 0, 255, 0));
  }
  if (auto it = sys.find("cpu"); it != sys.end()) {
    static const char* const kNames[] = {"8086", "80186", "80286", "80386"};
    bool found = false;
    if (it->is_string()) {
      for (uint8_t i = 0; i < 4; ++i) {
        if (*it != kNames[i]) continue;
        s.cpu = i;
        found = true;
      }
    } else if (it->is_number_integer() && *it >= 0 && *it <= 3) {
      s.cpu = it->get<uint8_t>();
      found = true;
    }
    if (!found)
      fail("system.cpu",
           "expected 0-3 or \"8086\", \"80186\", \"80286\", \"80386\", got " + show(*it));
  }
  if (auto it = sys.find("dos"); it != sys.end()) {
    const char* bad = "expected \"major.minor\" such as \"5.0\" or \"3.30\" (each 0-255), got ";
    if (!it->is_string()) fail("system.dos", bad + show(*it));
    std::string v = it->get<std::string>();
    size_t dot = v.find('.');
    auto part = [&](const std::string& t) {
      if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos)
        fail("system.dos", bad + show(*it));
      int n = std::stoi(t);
      if (n > 255) fail("system.dos", bad + show(*it));
      return static_cast<uint8_t>(n);
    };
    if (dot == std::string::npos) fail("system.dos", bad + show(*it));
    s.dosMajor = part(v.substr(0, dot));
    s.dosMinor = part(v.substr(dot + 1));
  }
  s.kbdFlags = static_cast<uint8_t>(kNum.at(sys, "keyboard_flags", "system", 0, 255, 0x10));
  if (auto it = sys.find("unanswered"); it != sys.end()) {
    if (!it->is_array()) fail("system.unanswered", "expected an array of calls, got " + show(*it));
    for (size_t i = 0; i < it->size(); ++i)
      s.unanswered.push_back(readCall((*it)[i], "system.unanswered[" + std::to_string(i) + "]"));
  }
  return s;
}

struct Layout {
  uint16_t kb = 640;
  uint16_t firstMcb = 0x0200, dosParas = 256, shellParas = 160;
  uint32_t programParas = 0;  // 0: up to the top of memory
  std::vector<std::string> strings = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PROMPT=$P$G"};
  uint16_t envParas = 10;
  bool inPsp = true;
  bool int2eShell = false;
  std::string program = "C:\\KESTRIX.COM";
};

Layout readLayout(const json& desc) {
  Layout l;
  const json& mem = section(desc, "memory");
  checkKeys(mem, "memory", {"kb", "first_mcb", "dos_paras", "shell_paras", "program_paras"});
  l.kb = static_cast<uint16_t>(kNum.at(mem, "kb", "memory", 64, 640, 640));
  l.firstMcb = static_cast<uint16_t>(kNum.at(mem, "first_mcb", "memory", 0x100, 0x8000, 0x200));
  l.dosParas = static_cast<uint16_t>(kNum.at(mem, "dos_paras", "memory", 1, 0x8000, 256));
  l.shellParas = static_cast<uint16_t>(kNum.at(mem, "shell_paras", "memory", 16, 4096, 160));
  l.programParas =
      static_cast<uint32_t>(kNum.at(mem, "program_paras", "memory", kLeastProgramParas, 0xA000, 0));

  const json& env = section(desc, "environment");
  const std::string p = "environment";
  checkKeys(env, p, {"strings", "paras", "in_psp", "int2e", "program"});
  l.envParas = static_cast<uint16_t>(kNum.at(env, "paras", p, 1, 2048, 10));
  if (auto it = env.find("strings"); it != env.end()) {
    if (!it->is_array()) fail(p + ".strings", "expected an array of strings, got " + show(*it));
    l.strings.clear();
    for (size_t i = 0; i < it->size(); ++i) {
      const json& s = (*it)[i];
      const std::string sp = p + ".strings[" + std::to_string(i) + "]";
      if (!s.is_string()) fail(sp, "expected a string, got " + show(s));
      std::string t = s.get<std::string>();
      if (t.empty()) fail(sp, "an empty string would end the block");
      if (t.find('\0') != std::string::npos) fail(sp, "holds a zero byte");
      l.strings.push_back(t);
    }
  }
  size_t used = 1;  // the final empty string
  for (const auto& s : l.strings) used += s.size() + 1;
  if (used > size_t(l.envParas) * 16)
    fail(p, "the strings need " + std::to_string(used) + " bytes, the block of " +
                std::to_string(l.envParas) + " paragraphs holds " +
                std::to_string(l.envParas * 16));
  l.inPsp = flagAt(env, "in_psp", p, true);
  if (auto it = env.find("int2e"); it != env.end()) {
    if (*it != "bios" && *it != "shell")
      fail(p + ".int2e", "expected \"bios\" or \"shell\", got " + show(*it));
    l.int2eShell = *it == "shell";
  }
  if (auto it = env.find("program"); it != env.end()) {
    if (!it->is_string() || it->get<std::string>().empty() || it->get<std::string>().size() > 127 ||
        it->get<std::string>().find('\0') != std::string::npos)
      fail(p + ".program", "expected a path of 1-127 characters, got " + show(*it));
    l.program = it->get<std::string>();
  }
  return l;
}

void setMcb(SimMachine& m, uint16_t seg, uint8_t type, uint16_t owner, uint16_t paras,
            const std::string& name) {
  m.setByte(seg, Mcb::kType, type);
  m.setWord(seg, Mcb::kOwner, owner);
  m.setWord(seg, Mcb::kParas, paras);
  if (!name.empty()) m.setBytes(seg, Mcb::kName, name.substr(0, 8));
}

void setPsp(SimMachine& m, uint16_t psp, uint16_t top, uint16_t parent, uint16_t env) {
  m.setBytes(psp, Psp::kExit, "\xCD\x20");
  m.setWord(psp, Psp::kMemoryTop, top);
  m.setWord(psp, Psp::kParent, parent);
  m.setWord(psp, Psp::kEnvSegment, env);
  m.setBytes(psp, Psp::kDosCall, "\xCD\x21\xCB");
  m.setByte(psp, Psp::kTailLength, 0);
  m.setByte(psp, Psp::kTail, 0x0D);
}

void setVector(SimMachine& m, uint8_t v, uint16_t seg, uint16_t ofs) {
  m.setWord(0, Ivt::offsetSlot(v), ofs);
  m.setWord(0, Ivt::segmentSlot(v), seg);
}

void layOut(SimMachine& m, const System& s, const Layout& l) {
  const bool names = s.dosMajor >= 4;

  // Interrupt vectors and the ROM.
  m.setByte(kBiosSeg, kIretOfs, 0xCF);
  for (int v = 0; v < 256; ++v) setVector(m, static_cast<uint8_t>(v), kBiosSeg, kIretOfs);
  static const std::pair<uint8_t, uint16_t> kBios[] = {
      {0x08, 0xFEA5}, {0x09, 0xE987}, {0x0E, 0xEF57}, {0x10, 0xF065}, {0x11, 0xF84D},
      {0x12, 0xF841}, {0x13, 0xEC59}, {0x14, 0xE739}, {0x15, 0xF859}, {0x16, 0xE82E},
      {0x17, 0xEFD2}, {0x19, 0xE6F2}, {0x1A, 0xFE6E}};
  for (auto [v, ofs] : kBios) {
    setVector(m, v, kBiosSeg, ofs);
    m.setByte(kBiosSeg, ofs, 0xCF);
  }
  for (uint8_t v = 0x20; v <= 0x2F; ++v) {
    uint16_t ofs = static_cast<uint16_t>(0x0100 + (v - 0x20) * 4);
    setVector(m, v, kDosCodeSeg, ofs);
    m.setByte(kDosCodeSeg, ofs, 0xCF);
  }
  m.setBytes(kBiosSeg, Rom::kResetJump, "\xEA\x5B\xE0\x00\xF0");  // JMP F000:E05B
  m.setBytes(kBiosSeg, Rom::kDate, "01/10/92");
  m.setByte(kBiosSeg, Rom::kModelByte, s.model);
  if (s.hasTable) {
    m.setWord(kBiosSeg, kConfigTableOfs + SysConfig::kLength, 8);
    m.setByte(kBiosSeg, kConfigTableOfs + SysConfig::kModel, s.tableModel);
    m.setByte(kBiosSeg, kConfigTableOfs + SysConfig::kSubmodel, s.tableSubmodel);
    m.setByte(kBiosSeg, kConfigTableOfs + SysConfig::kRevision, s.tableRevision);
    m.setByte(kBiosSeg, kConfigTableOfs + SysConfig::kFeatures, s.tableFeatures);
  }

  // BIOS data area basics: memory size, an empty keyboard buffer, the
  // keyboard flags.
  const uint16_t bda = Bda::kSegment;
  m.setWord(bda, Bda::kMemoryKb, l.kb);
  m.setWord(bda, Bda::kKbdHead, 0x1E);
  m.setWord(bda, Bda::kKbdTail, 0x1E);
  m.setWord(bda, Bda::kKbdBufStart, 0x1E);
  m.setWord(bda, Bda::kKbdBufEnd, 0x3E);
  m.setByte(bda, Bda::kKbdFlags3, s.kbdFlags);

  // The program's own environment: the master strings, the empty string,
  // and from DOS 3 on a count of 1 and the program's path.
  std::string progEnv;
  for (const auto& str : l.strings) progEnv += str + '\0';
  progEnv += '\0';
  if (s.dosMajor >= 3) progEnv += std::string("\x01\x00", 2) + l.program + '\0';
  const uint32_t progEnvParas = (progEnv.size() + 15) / 16;

  // The control block chain.
  const uint32_t top = uint32_t(l.kb) * 64;
  const uint32_t shellMcb = l.firstMcb + 1u + l.dosParas;
  const uint32_t shellPsp = shellMcb + 1;
  const uint32_t envMcb = shellPsp + l.shellParas;
  const uint32_t envSeg = envMcb + 1;
  const uint32_t progEnvMcb = envSeg + l.envParas;
  const uint32_t progEnvSeg = progEnvMcb + 1;
  const uint32_t progMcb = progEnvSeg + progEnvParas;
  const uint32_t psp = progMcb + 1;
  const uint32_t programParas = l.programParas != 0 ? l.programParas : top - std::min(top, psp);
  if (programParas < kLeastProgramParas || psp + programParas > top) {
    std::ostringstream msg;
    msg << std::hex << std::uppercase << "the blocks reach segment " << psp
        << "h, leaving no block of " << std::max(programParas, kLeastProgramParas)
        << "h paragraphs for the program below the top of memory (" << top << "h)";
    fail("memory", msg.str());
  }
  const uint32_t progTop = psp + programParas;
  setMcb(m, l.firstMcb, Mcb::kMiddle, 0x0008, l.dosParas, names ? "SD" : "");
  setMcb(m, static_cast<uint16_t>(shellMcb), Mcb::kMiddle, static_cast<uint16_t>(shellPsp),
         l.shellParas, names ? "COMMAND" : "");
  setMcb(m, static_cast<uint16_t>(envMcb), Mcb::kMiddle, static_cast<uint16_t>(shellPsp),
         l.envParas, "");
  setMcb(m, static_cast<uint16_t>(progEnvMcb), Mcb::kMiddle, static_cast<uint16_t>(psp),
         static_cast<uint16_t>(progEnvParas), "");
  setMcb(m, static_cast<uint16_t>(progMcb), progTop < top ? Mcb::kMiddle : Mcb::kLast,
         static_cast<uint16_t>(psp), static_cast<uint16_t>(programParas), names ? "KESTRIX" : "");
  if (progTop < top) {
    // Memory that DOS keeps, above a program that got less than all: a
    // pattern, so that a write past the program's block shows.
    setMcb(m, static_cast<uint16_t>(progTop), Mcb::kLast, 0x0008,
           static_cast<uint16_t>(top - progTop - 1), names ? "SC" : "");
    for (uint32_t a = (progTop + 1) * 16; a < top * 16; ++a)
      m.mem[a] = static_cast<uint8_t>(0xA5 ^ a);
  }

  setPsp(m, static_cast<uint16_t>(shellPsp), static_cast<uint16_t>(top),
         static_cast<uint16_t>(shellPsp), l.inPsp ? static_cast<uint16_t>(envSeg) : 0);
  std::string master;
  for (const auto& str : l.strings) master += str + '\0';
  m.setBytes(static_cast<uint16_t>(envSeg), 0, master);
  m.setBytes(static_cast<uint16_t>(progEnvSeg), 0, progEnv);
  setPsp(m, static_cast<uint16_t>(psp), static_cast<uint16_t>(progTop),
         static_cast<uint16_t>(shellPsp), static_cast<uint16_t>(progEnvSeg));

  if (l.int2eShell) {
    setVector(m, Ivt::kShellExecute, static_cast<uint16_t>(shellPsp), kShellInt2eOfs);
  } else {
    setVector(m, Ivt::kShellExecute, kBiosSeg, kBiosInt2eOfs);
    m.setByte(kBiosSeg, kBiosInt2eOfs, 0xCF);
  }
  m.setWord(kDosDataSeg, kListOfListsOfs - 2, l.firstMcb);

  m.firstMcb = l.firstMcb;
  m.shellPsp = static_cast<uint16_t>(shellPsp);
  m.shellEnvSeg = static_cast<uint16_t>(envSeg);
  m.shellEnvParas = l.envParas;
  m.programEnvSeg = static_cast<uint16_t>(progEnvSeg);
  m.psp = static_cast<uint16_t>(psp);
}

void installServices(SimMachine& m, const System& s) {
  SimMachine* pm = &m;
  if (s.hasTable) {
    m.onInt(0x15, 0xC0, [](Regs& r) {
      r.es = kBiosSeg;
      r.bx = kConfigTableOfs;
      r.ah = 0;
      r.flags &= static_cast<uint16_t>(~kCarryFlag);
    });
  } else {
    m.onInt(0x15, 0xC0, [](Regs& r) {
      r.ah = 0x86;
      r.flags |= kCarryFlag;
    });
  }
  m.onInt(0x21, 0x30, [pm](Regs& r) {
    r.al = pm->dosMajor;
    r.ah = pm->dosMinor;
    r.bx = 0xFF00;  // OEM: Microsoft, no serial number
    r.cx = 0;
  });
  m.onInt(0x21, 0x4C, [](Regs& r) { throw SimExit{r.al}; });
  // The old ways out, with exit code 0: INT 21h function 00h, and INT 20h
  // (whatever AH holds), which a .COM reaches by a RET to its PSP.
  m.onInt(0x21, 0x00, [](Regs&) { throw SimExit{0}; });
  for (int ah = 0; ah < 256; ++ah)
    m.onInt(0x20, static_cast<uint8_t>(ah), [](Regs&) { throw SimExit{0}; });
  m.onInt(0x21, 0x51, [pm](Regs& r) { r.bx = pm->psp; });
  m.onInt(0x21, 0x62, [pm](Regs& r) { r.bx = pm->psp; });
  m.onInt(0x21, 0x52, [](Regs& r) {
    r.es = kDosDataSeg;
    r.bx = kListOfListsOfs;
  });
}

// "line L, column C: ..." from nlohmann's message, without its prefix.
std::string parseMessage(const nlohmann::json::parse_error& e) {
  std::string w = e.what();
  size_t at = w.find("] ");
  return at == std::string::npos ? w : w.substr(at + 2);
}

// The default machine, from default.json at build time.
const char kDefaultMachine[] =
#include "default_machine.inc"
    ;

}  // namespace

void buildMachine(SimMachine& m, const nlohmann::json& desc) {
  checkKeys(desc, "", {"comment", "system", "memory", "environment", "video", "drives"});
  auto c = desc.find("comment");
  if (c == desc.end() || !c->is_string() || c->get<std::string>().empty())
    fail("comment", "required: a string naming the machine this models");
  const System s = readSystem(desc);
  const Layout l = readLayout(desc);

  std::fill(m.mem.begin(), m.mem.end(), 0);
  m.description = desc.dump();
  m.twin.reset();
  m.cpuClass = s.cpu;
  m.dosMajor = s.dosMajor;
  m.dosMinor = s.dosMinor;
  layOut(m, s, l);
  installServices(m, s);
  // The installers read their own sections; a value of the wrong type there
  // surfaces as a json exception.
  try {
    installVideo(m, desc);
  } catch (const json::exception& e) {
    fail("video", e.what());
  }
  try {
    installDisks(m, desc);
  } catch (const json::exception& e) {
    fail("drives", e.what());
  }
  for (size_t i = 0; i < s.unanswered.size(); ++i) {
    const System::Call& c = s.unanswered[i];
    if (m.services.count({c.vector, c.ah}) != 0)
      fail("system.unanswered[" + std::to_string(i) + "]",
           "a section of the description, or every PC, already models that function");
    if (c.al < 0)
      m.leaveUnanswered(c.vector, c.ah);
    else
      m.leaveUnansweredAx(c.vector, static_cast<uint16_t>(c.ah << 8 | c.al));
  }
}

nlohmann::json loadMachine(const std::string& nameOrPath) {
  std::string path = nameOrPath;
  const bool isPath = nameOrPath.find('/') != std::string::npos ||
                      (nameOrPath.size() > 5 && nameOrPath.ends_with(".json"));
  if (!isPath) path = std::string(KESTRIX_MACHINE_DIR) + "/" + nameOrPath + ".json";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (isPath) throw MachineError(path + ": cannot open the file");
    throw MachineError(nameOrPath + ": no such machine in the library (" + path + ")");
  }
  std::stringstream text;
  text << in.rdbuf();
  json desc;
  try {
    desc = json::parse(text.str(), nullptr, true, true);
  } catch (const json::parse_error& e) {
    throw MachineError(path + ": bad JSON: " + parseMessage(e));
  }
  try {
    SimMachine scratch;
    buildMachine(scratch, desc);
  } catch (const MachineError& e) {
    throw MachineError(path + ": " + e.what());
  } catch (const std::exception& e) {
    // A section installer that met a value of the wrong type.
    throw MachineError(path + ": " + e.what());
  }
  return desc;
}

nlohmann::json defaultMachine() { return json::parse(kDefaultMachine, nullptr, true, true); }

}  // namespace kestrix
