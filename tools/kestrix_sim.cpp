// kestrix-sim: runs the whole program on a simulated PC.
//
//   kestrix-sim [--com FILE] [--machine NAME|FILE] [--keys KEYS] [--env-size BYTES]
//               [--costs] [--list] [--] ARGS...
//
// Standard output carries exactly what the program wrote to its standard
// output. Standard error carries the console screen afterwards and the
// master environment afterwards, each under a label (the screen's code page
// 437 characters shown as UTF-8). The exit code is the program's. With
// --com the program is that .COM file, run on the simulated processor
// instead of the host build. The tool's own failures (bad usage, a bad
// machine file or key script, a program that waits for a key the script
// does not have, a .COM that runs wild, a call or port access the machine
// does not model) are told in one line on standard error with exit code 2.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/builder.h"
#include "platform/sim/clocks.h"
#include "platform/sim/harness.h"
#include "platform/sim/processor.h"

namespace kestrix {
namespace {

constexpr int kToolError = 2;

const char kUsage[] =
    "usage: kestrix-sim [--com FILE] [--machine NAME|FILE] [--keys KEYS] [--env-size BYTES]\n"
    "                   [--costs] [--list] [--] ARGS...\n"
    "  --com      run this .COM program (KESTRIX.COM) on the simulated processor\n"
    "             instead of the host build\n"
    "  --machine  a machine from the library (see --list) or a .json file;\n"
    "             default: the built-in machine\n"
    "  --keys     the keys the program reads, e.g. \"{DOWN}{PGDN}{ESC}\" or \"y\"\n"
    "             (tokens: {ESC} {ENTER} {TAB} {BS} {SPACE} {UP} {DOWN} {LEFT} {RIGHT}\n"
    "             {PGUP} {PGDN} {HOME} {END} {INS} {DEL} {F1}..{F10} {BREAK} {{} {}})\n"
    "  --env-size the master environment block's size (rounded up to paragraphs)\n"
    "  --costs    also prints what the run cost: far-memory bytes read and written,\n"
    "             interrupt calls and port reads; with --com the instructions run, their\n"
    "             clocks on a 4.77 MHz 8088 (the instruction tables' figure, and one with\n"
    "             the waits for the 8-bit bus and the prefetch queue; BIOS and DOS left\n"
    "             out), interrupt calls and port reads\n"
    "  --list     lists the machine library\n";

// The screen as a terminal shows it: its bytes are code page 437.
std::string screenForTerminal(const std::string& s) {
  static const char* const kHigh[128] = {
      "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ", "Æ",
      "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ",
      "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕",
      "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦",
      "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐",
      "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±",
      "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
  };
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x80)
      out += kHigh[c - 0x80];
    else if (c < 0x20 && c != '\n')
      out += '.';
    else
      out += static_cast<char>(c);
  }
  return out;
}

int listMachines() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(KESTRIX_MACHINE_DIR, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  if (ec) {
    std::cerr << "kestrix-sim: " << KESTRIX_MACHINE_DIR << ": " << ec.message() << "\n";
    return kToolError;
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::string name = f.stem().string();
    std::string comment;
    try {
      comment = loadMachine(f.string()).at("comment").get<std::string>();
    } catch (const std::exception& e) {
      comment = std::string("(unusable: ") + e.what() + ")";
    }
    std::printf("%-16s %s\n", name.c_str(), comment.c_str());
  }
  return 0;
}

}  // namespace

int simMain(int argc, char** argv) {
  std::string com;
  std::string machine;
  std::string keys;
  std::string envSize;
  bool costs = false;
  std::vector<std::string> args;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--list") return listMachines();
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--costs") {
      costs = true;
      continue;
    }
    if (a == "--com" || a == "--machine" || a == "--keys" || a == "--env-size") {
      if (i + 1 >= argc) {
        std::cerr << "kestrix-sim: " << a << " needs a value\n" << kUsage;
        return kToolError;
      }
      (a == "--com"       ? com
       : a == "--machine" ? machine
       : a == "--keys"    ? keys
                          : envSize) = argv[++i];
      continue;
    }
    if (a.starts_with("--")) {
      std::cerr << "kestrix-sim: unknown option " << a << "\n" << kUsage;
      return kToolError;
    }
    break;  // the program's arguments begin
  }
  for (; i < argc; ++i) args.push_back(argv[i]);

  SimMachine m;
  std::vector<uint8_t> image;
  try {
    if (!com.empty()) image = readComFile(com);
    nlohmann::json desc = machine.empty() ? defaultMachine() : loadMachine(machine);
    if (!envSize.empty()) {
      size_t end = 0;
      unsigned long bytes = std::stoul(envSize, &end);
      if (end != envSize.size() || bytes == 0 || bytes > 0x8000)
        throw std::invalid_argument("--env-size: 1 to 32768 bytes");
      desc["environment"]["paras"] = (bytes + 15) / 16;
    }
    buildMachine(m, desc);
    m.keys = parseKeys(keys);
  } catch (const std::exception& e) {
    std::cerr << "kestrix-sim: " << e.what() << "\n";
    return kToolError;
  }

  SimRun run;
  try {
    run = com.empty() ? runProgram(m, args) : runCom(m, image, joinArgs(args));
  } catch (const SimUnmodelled& e) {
    std::cerr << "kestrix-sim: " << e.what() << "\n";
    return kToolError;
  }
  std::cout.write(run.out.data(), static_cast<std::streamsize>(run.out.size()));
  std::cout.flush();
  std::cerr << "--- console screen ---\n"
            << screenForTerminal(run.screen) << (run.screen.empty() ? "" : "\n");
  std::cerr << "--- master environment ---\n";
  for (const auto& s : run.env) std::cerr << s << "\n";
  if (!run.fault.empty()) {
    std::cerr << "kestrix-sim: " << com << " ran wild: " << run.fault << "\n";
    return kToolError;
  }
  if (run.keysExhausted) {
    std::cerr << "kestrix-sim: the program waited for a key and the key script has none left"
                 " (give more with --keys)\n";
    return kToolError;
  }
  std::cerr << "--- exit code " << run.exitCode << " ---\n";
  if (costs && !com.empty()) {
    const SimMachine::Costs& k = run.costs;
    char ms[64];
    std::snprintf(ms, sizeof ms, "%.1f to %.1f ms", double(k.clocks) / kXtClocksPerMs,
                  double(k.busClocks) / kXtClocksPerMs);
    std::cerr << "--- costs: " << k.instructions << " instructions, " << k.clocks << " clocks, "
              << k.busClocks << " bus-aware clocks on a 4.77 MHz 8088 (" << ms << "), "
              << k.intCalls << " interrupt calls, " << k.portReads << " port reads";
    if (k.unpriced != 0) std::cerr << ", " << k.unpriced << " instructions the 8086 lacks";
    std::cerr << " ---\n";
  } else if (costs)
    std::cerr << "--- costs: " << run.costs.bytesRead << " bytes read, " << run.costs.bytesWritten
              << " bytes written, " << run.costs.intCalls << " interrupt calls, "
              << run.costs.portReads << " port reads ---\n";
  return run.exitCode;
}

}  // namespace kestrix

int main(int argc, char** argv) { return kestrix::simMain(argc, argv); }
