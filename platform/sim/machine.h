// A simulated PC: 1 MiB of memory, I/O ports, the BIOS and DOS services the
// program calls, a text screen whose size follows the BIOS data area, a
// scripted keyboard and captured standard output. Services are answered by
// handlers: every machine has the text screen, the keyboard and the DOS
// handles (bios.cpp); the rest is installed from the machine description
// (see builder.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kestrix {

// Thrown by terminate() to end a simulated run; the harness catches it.
struct SimExit {
  uint8_t code;
};
// Thrown when the program waits for a key and the script has none left.
struct SimKeysExhausted {};
// Thrown by a call or a port access that the machine does not model; what()
// names the vector and AX, or the port. The run that made it fails.
struct SimUnmodelled : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScreenCell {
  char ch = ' ';
  uint8_t attr = 0x07;
};

class SimMachine {
 public:
  SimMachine();
  // The services hold on to the machine.
  SimMachine(const SimMachine&) = delete;
  SimMachine& operator=(const SimMachine&) = delete;

  // What the program spends on the machine, counted by SimPlatform: the
  // same on every host, so a measure of cost that tests can hold to bounds.
  struct Costs {
    uint64_t bytesRead = 0;     // far memory read (peeks and block reads)
    uint64_t bytesWritten = 0;  // far memory written
    uint64_t intCalls = 0;      // interrupt calls
    uint64_t portReads = 0;     // I/O port reads
    uint64_t instructions = 0;  // instructions a real program ran (processor.h)
    // Their price on a 4.77 MHz 8088 (clocks.h), BIOS and DOS left out: the
    // instruction tables' clocks, those with the waits for the 8-bit bus and
    // the prefetch queue, and the instructions the 8086 lacks (priced as 0).
    uint64_t clocks = 0;
    uint64_t busClocks = 0;
    uint64_t unpriced = 0;
    // The deepest a real program's stack went below where it started.
    uint16_t stackBytes = 0;
  } costs;

  // Memory: real-mode addresses wrap at 1 MiB.
  std::vector<uint8_t> mem;
  static uint32_t linear(uint16_t seg, uint16_t ofs) {
    return ((uint32_t(seg) << 4) + ofs) & 0xFFFFF;
  }
  uint8_t byte(uint16_t seg, uint16_t ofs) const { return mem[linear(seg, ofs)]; }
  uint16_t word(uint16_t seg, uint16_t ofs) const;
  void setByte(uint16_t seg, uint16_t ofs, uint8_t v) { mem[linear(seg, ofs)] = v; }
  void setWord(uint16_t seg, uint16_t ofs, uint16_t v);
  void setBytes(uint16_t seg, uint16_t ofs, const std::string& bytes);

  // I/O ports. A read or write that no handler takes is not modelled
  // (SimUnmodelled); a port where nothing answers is one of openBus. Every
  // read is logged (port and value), so that tests can see what was read.
  struct Port {
    std::function<uint8_t()> in;
    std::function<void(uint8_t)> out;
  };
  std::map<uint16_t, Port> ports;
  struct PortRead {
    uint16_t port;
    uint8_t value;
    bool operator==(const PortRead&) const = default;
  };
  std::vector<PortRead> portLog;
  uint8_t portIn(uint16_t port);
  void portOut(uint16_t port, uint8_t value);
  static Port openBus();  // reads FFh, writes are lost

  // Interrupt services keyed by vector and AH. A call that no service takes
  // is not modelled (SimUnmodelled), and so is one that a service does not
  // model (notModelled). A function that the machine's BIOS or DOS lacks,
  // where the call comes back with the registers as they went in, is said
  // so: leaveUnanswered. Every call is logged (vector, AX and BX on entry)
  // so that tests can see what was asked. A run of the program starts this
  // log and portLog afresh (beginRun).
  using Service = std::function<void(Regs&)>;
  std::map<std::pair<uint8_t, uint8_t>, Service> services;
  void onInt(uint8_t vector, uint8_t ah, Service s) { services[{vector, ah}] = std::move(s); }
  void leaveUnanswered(uint8_t vector, uint8_t ah);  // every AL
  void leaveUnansweredAx(uint8_t vector, uint16_t ax);
  [[noreturn]] static void notModelled(uint8_t vector, const Regs& r);
  struct IntCall {
    uint8_t vector;
    uint16_t ax, bx;
    bool operator==(const IntCall&) const = default;
  };
  std::vector<IntCall> intLog;
  // A run of the program begins: the costs and the two logs start afresh.
  void beginRun() {
    costs = {};
    intLog.clear();
    portLog.clear();
  }
  // `buffer`: the program's own memory that DS:DX names, when the program
  // is the host build, whose memory is not in the machine (intrDsDx).
  void callInt(uint8_t vector, Regs& r, const void* buffer = nullptr);
  // The n bytes at DS:DX of the call being answered.
  std::string bytesAtDsDx(const Regs& r, uint16_t n) const;
  // Calls by vector and AX that go unanswered (leaveUnansweredAx).
  std::set<std::pair<uint8_t, uint16_t>> unansweredAx;

  // Processor class answered by the flags and shift probes (0 = 8086 ... 3 = 386+).
  uint8_t cpuClass = 3;

  // Program segment prefix of the program itself.
  uint16_t psp = 0;
  // The bytes of its block from the PSP, as PSP:0002h gives it, at most 64 KiB.
  uint32_t programBlock() const;
  void setCommandTail(const std::string& tail);  // at most 127 bytes kept

  // The layout the builder chose (segments; an MCB lies one paragraph
  // below its block). All 0 until buildMachine has run.
  uint16_t firstMcb = 0;       // first memory control block (INT 21h 52h, ES:BX-2)
  uint16_t shellPsp = 0;       // the command interpreter's PSP (its own parent)
  uint16_t shellEnvSeg = 0;    // the master environment block
  uint16_t shellEnvParas = 0;  // its size in paragraphs (from its MCB)
  uint16_t programEnvSeg = 0;  // the program's own environment block

  // DOS version answered by INT 21h function 30h.
  uint8_t dosMajor = 5, dosMinor = 0;

  // The text screen of page 0 and its cursor. Its width is the column
  // count at 0040:004Ah, its height the row count less one at 0040:0084h
  // plus one (0 there: 25 rows), each up to the largest below.
  static constexpr int kMaxCols = 132, kMaxRows = 60;
  ScreenCell screen[kMaxRows][kMaxCols];
  int curRow = 0, curCol = 0;
  int cols() const;
  int rows() const;
  void clearScreen();              // blank in attribute 07h, the cursor at the top left
  std::string screenText() const;  // rows joined by '\n', trailing blanks cut
                                   // (and empty rows at the bottom dropped)
  std::string rowText(int row) const;
  // The console's text as the video services saw it: each character
  // written (INT 10h 09h and teletype, BEL included) and each cursor move
  // as the control characters that make it: CR LF for each row down (a line
  // end on the bottom row scrolls), CR back to column 0, BS one column back.
  // A row that fills up and wraps adds nothing.
  std::string conLog;

  // Scripted keyboard (INT 16h): characters; 0 and then the scan code for an
  // extended key; kCtrlBreak for Ctrl-Break (the key 0000h); above FFh a
  // whole BIOS key word (scan code in the high byte).
  static constexpr int kCtrlBreak = -1;
  std::deque<int> keys;
  int keyReads = 0;  // keys taken by INT 16h function 00h

  // Captured DOS standard output (handle 1). writeLimit >= 0 makes the
  // "disk" full after that many bytes; badHandles fail the handle check.
  std::string stdoutText;
  long writeLimit = -1;
  std::vector<uint8_t> badHandles;
  std::string stderrText;  // what went to handle 2

  // Where the console's text stands for conLog (bios.cpp).
  struct ConTrace {
    int col = 0, row = 0;     // where the next character goes
    int lineFeeds = 0;        // scrolls of the whole screen not yet shown as line ends
    bool wrapScroll = false;  // the next such scroll is that of a wrapped row
  } conTrace;

  // The description buildMachine built it from, as JSON text.
  std::string description;
  // A machine built from the same description, on which a second build of
  // the program runs beside this one (harness.h, compareWithCom).
  std::unique_ptr<SimMachine> twin;
  // Gives `other` this machine's state: memory, layout, processor class,
  // DOS version, screen, keys and the handles' output and limits. Services
  // and ports stay `other`'s own.
  void copyStateTo(SimMachine& other) const;

 private:
  const void* dsdxBuffer_ = nullptr;  // the buffer of the last call (callInt)
};

// The services that every simulated PC answers: the text screen (INT 10h
// 02h, 03h, 06h, 09h, 0Eh), the keyboard (INT 16h 00h, 01h) and the DOS
// handles (INT 21h 40h, 4400h). SimMachine's constructor installs them.
void installBasicServices(SimMachine& m);

// The platform interface on a simulated machine. A test may derive from it
// to watch or answer interrupt calls.
class SimPlatform : public Platform {
 public:
  explicit SimPlatform(SimMachine& m) : m_(m) {}

  uint8_t peekb(uint16_t seg, uint16_t ofs) override;
  uint16_t peekw(uint16_t seg, uint16_t ofs) override;
  void pokeb(uint16_t seg, uint16_t ofs, uint8_t value) override;
  void readBlock(uint16_t seg, uint16_t ofs, void* dst, uint16_t n) override;
  void writeBlock(uint16_t seg, uint16_t ofs, const void* src, uint16_t n) override;
  uint16_t nonZeroEnd(uint16_t seg, uint16_t ofs, uint16_t n) override;
  uint8_t inp(uint16_t port) override;
  void outp(uint16_t port, uint8_t value) override;
  uint16_t inpWhile(uint16_t port, uint8_t mask, uint8_t value, uint16_t n) override;
  void intr(uint8_t vector, Regs& r) override;
  void intrDsDx(uint8_t vector, Regs& r, const void* buffer) override;
  uint16_t flagsProbe(uint16_t value) override;
  uint16_t shiftProbe(uint16_t value, uint8_t count) override;
  uint16_t pspSegment() override;
  [[noreturn]] void terminate(uint8_t code) override;

 private:
  SimMachine& m_;
};

}  // namespace kestrix
