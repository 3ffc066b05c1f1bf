#include "platform/sim/processor.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/platform.h"
#include "platform/sim/clocks.h"

namespace kestrix {

namespace {

constexpr uint16_t kLoadOffset = 0x0100;
constexpr size_t kMaxComSize = 0x10000 - kLoadOffset;

std::string hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// What the processor does about the instruction it has just run: the
// emulated processor is a modern one, so a PUSHF, a PUSH SP and a shift by CL
// are put right afterwards, as the machine's class would have done them.
enum class Mend { kNone, kPushedFlags, kPushedSp, kShiftCount, kRotatedItself };

// The last instruction begun, priced on the 8088 once the next one shows
// where it went and, for a REP string instruction, how often it repeated.
struct Begun {
  bool active = false;
  bool repString = false;  // the code hook comes again for each repetition
  uint32_t address = 0;    // linear
  uint16_t cs = 0, cx = 0;
  uint8_t code[kMaxInsnBytes] = {};
};

struct Cpu {
  SimMachine& m;
  SimRun& run;
  uc_engine* uc = nullptr;
  uint32_t segBegin = 0, segEnd = 0;  // linear bounds of the program's block
  uint64_t bound = 0;
  uint16_t spStart = 0;  // SP as the program started
  Mend mend = Mend::kNone;
  uint8_t savedCl = 0;
  uint16_t rotated = 0;  // kRotatedItself: CL or CX as the 8086 leaves it, and CF and OF
  bool rotatedWide = false, rotatedCf = false, rotatedOf = false;
  Begun begun;
  Clocks8088 clocks;
  bool ended = false;      // the program ended, ran out of keys or was stopped
  std::string unmodelled;  // a call or port the machine does not model, thrown after the run

  Cpu(SimMachine& machine, SimRun& r) : m(machine), run(r) {}

  uint16_t reg(int id) {
    uint16_t v = 0;
    uc_reg_read(uc, id, &v);
    return v;
  }
  void setReg(int id, uint16_t v) { uc_reg_write(uc, id, &v); }

  // The registers of an interrupt call from the processor, and back (the
  // segments and the flags only when `all`).
  Regs regs() {
    Regs r;
    r.ax = reg(UC_X86_REG_AX);
    r.bx = reg(UC_X86_REG_BX);
    r.cx = reg(UC_X86_REG_CX);
    r.dx = reg(UC_X86_REG_DX);
    r.bp = reg(UC_X86_REG_BP);
    r.si = reg(UC_X86_REG_SI);
    r.di = reg(UC_X86_REG_DI);
    r.ds = reg(UC_X86_REG_DS);
    r.es = reg(UC_X86_REG_ES);
    r.flags = reg(UC_X86_REG_FLAGS);
    return r;
  }
  void setRegs(const Regs& r, bool all) {
    setReg(UC_X86_REG_AX, r.ax);
    setReg(UC_X86_REG_BX, r.bx);
    setReg(UC_X86_REG_CX, r.cx);
    setReg(UC_X86_REG_DX, r.dx);
    setReg(UC_X86_REG_BP, r.bp);
    setReg(UC_X86_REG_SI, r.si);
    setReg(UC_X86_REG_DI, r.di);
    if (!all) return;
    setReg(UC_X86_REG_DS, r.ds);
    setReg(UC_X86_REG_ES, r.es);
    setReg(UC_X86_REG_FLAGS, r.flags);
  }
  uint8_t at(uint32_t linear) const { return m.mem[linear & 0xFFFFF]; }
  // The word at SS:SP, where a push just put it.
  uint32_t stackTop() { return SimMachine::linear(reg(UC_X86_REG_SS), reg(UC_X86_REG_SP)); }
  void setStackWord(uint16_t w) {
    const uint32_t top = stackTop();
    m.mem[top & 0xFFFFF] = static_cast<uint8_t>(w);
    m.mem[(top + 1) & 0xFFFFF] = static_cast<uint8_t>(w >> 8);
  }

  void stop(const std::string& why) {
    if (!ended) run.fault = why;
    ended = true;
    uc_emu_stop(uc);
  }
  // SimUnmodelled must not cross unicorn's frames: it is kept until the
  // processor has stopped.
  void stopUnmodelled(const SimUnmodelled& e) {
    if (!ended) unmodelled = e.what();
    ended = true;
    uc_emu_stop(uc);
  }
  std::string where() { return hex(reg(UC_X86_REG_CS), 4) + ":" + hex(reg(UC_X86_REG_IP), 4); }

  // Prices the instruction begun last, now that the processor stands at
  // `next` (`nextKnown` false: the run has ended there), and adds it to the
  // costs. A branch is taken when `next` is not the instruction behind it
  // (a jump to the next instruction counts as not taken).
  void priceBegun(uint32_t next, bool nextKnown) {
    if (!begun.active) return;
    begun.active = false;
    InsnOutcome o;
    o.cl = static_cast<uint8_t>(begun.cx);
    if (begun.repString) o.repetitions = static_cast<uint16_t>(begun.cx - reg(UC_X86_REG_CX));
    InsnPrice p = price8088(begun.code, o);
    if (p.conditional && nextKnown) {
      const uint32_t base = uint32_t(begun.cs) << 4;
      const uint16_t ip = static_cast<uint16_t>(begun.address - base);
      o.taken = next != ((base + static_cast<uint16_t>(ip + p.length)) & 0xFFFFF);
      if (o.taken) p = price8088(begun.code, o);
    }
    clocks.add(p);
  }
};

// Flag bits 12 to 15 as the class's PUSHF stores them: all set on the 8086
// and 80186, all clear on the 80286 in real mode; the 80386 keeps 12 to 14.
uint16_t classFlags(uint8_t cpuClass, uint16_t pushed) {
  if (cpuClass <= 1) return static_cast<uint16_t>(pushed | 0xF000);
  if (cpuClass == 2) return static_cast<uint16_t>(pushed & 0x0FFF);
  return pushed;
}

// The count a modern processor needs to shift by CL as the 8086 does with
// the whole count `n` (it masks nothing): for an operand of `bits`.
uint8_t eightySixCount(uint8_t op, uint8_t n, unsigned bits) {
  switch (op) {
    case 0:  // ROL, ROR: the same after every whole turn
    case 1: return static_cast<uint8_t>(n % bits == 0 ? bits : n % bits);
    case 2:  // RCL, RCR: a turn takes one step more, through the carry
    case 3: return static_cast<uint8_t>(n % (bits + 1));
    default: return 31;  // shifts: everything shifted out, as with any count >= bits + 1
  }
}

// ROL, ROR, RCL or RCR (`op` 0 to 3) of `value`, `bits` wide, by `n`, one
// bit at a time as the 8086 does it: the value, CF and OF afterwards.
struct Rotation {
  uint16_t value;
  bool cf, of;
};
Rotation rotate8086(uint8_t op, uint16_t value, unsigned n, unsigned bits, bool cf) {
  const uint16_t top = static_cast<uint16_t>(1u << (bits - 1));
  const uint16_t mask = static_cast<uint16_t>((1u << bits) - 1);
  uint16_t v = value;
  for (unsigned i = 0; i < n; ++i) {
    const bool high = v & top, low = v & 1;
    const bool in = op == 0 ? high : op == 1 ? low : cf;
    if (op == 0 || op == 2)
      v = static_cast<uint16_t>(((v << 1) | in) & mask);
    else
      v = static_cast<uint16_t>((v >> 1) | (in ? top : 0));
    cf = op == 0 || op == 2 ? high : low;
  }
  // OF as the last step sets it: the top bit against CF (left) or against
  // the bit below it (right).
  const bool msb = v & top;
  const bool of = op == 0 || op == 2 ? msb != cf : msb != bool(v & (top >> 1));
  return {v, cf, of};
}

void onCode(uc_engine*, uint64_t address, uint32_t, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  if (c.ended) return;
  switch (c.mend) {
    case Mend::kNone: break;
    case Mend::kPushedFlags: {
      const uint32_t top = c.stackTop();
      c.setStackWord(
          classFlags(c.m.cpuClass, static_cast<uint16_t>(c.at(top) | c.at(top + 1) << 8)));
      break;
    }
    case Mend::kPushedSp:  // the 8086 and 80186 push SP as it stands after the push
      c.setStackWord(c.reg(UC_X86_REG_SP));
      break;
    case Mend::kShiftCount: c.setReg(UC_X86_REG_CL, c.savedCl); break;
    case Mend::kRotatedItself: {
      c.setReg(c.rotatedWide ? UC_X86_REG_CX : UC_X86_REG_CL, c.rotated);
      const uint16_t f = c.reg(UC_X86_REG_FLAGS);
      c.setReg(UC_X86_REG_FLAGS, static_cast<uint16_t>((f & ~0x0801) | (c.rotatedCf ? 0x0001 : 0) |
                                                       (c.rotatedOf ? 0x0800 : 0)));
      break;
    }
  }
  c.mend = Mend::kNone;

  const uint32_t here = static_cast<uint32_t>(address);
  // A REP string instruction: the hook again for each repetition (and once
  // more at its end), one instruction all the same.
  if (c.begun.active && c.begun.repString && here == c.begun.address) return;
  c.priceBegun(here, true);

  if (++c.m.costs.instructions > c.bound) {
    c.stop("no end after " + std::to_string(c.bound) + " instructions");
    return;
  }
  // The code hook reads IP back wrongly; `address` is the true linear one.
  if (address < c.segBegin || address >= c.segEnd) {
    c.stop("execution left the program's memory at linear address " + hex(uint32_t(address), 5) +
           "h");
    return;
  }

  const uint16_t sp = c.reg(UC_X86_REG_SP);
  if (static_cast<uint16_t>(c.spStart - sp) > c.m.costs.stackBytes && sp <= c.spStart)
    c.m.costs.stackBytes = static_cast<uint16_t>(c.spStart - sp);

  Begun& now = c.begun;
  now.active = true;
  now.address = here;
  now.cs = c.reg(UC_X86_REG_CS);
  now.cx = c.reg(UC_X86_REG_CX);
  for (int i = 0; i < kMaxInsnBytes; ++i) now.code[i] = c.at(here + i);

  uint32_t p = here;
  bool wide = false;  // operand-size prefix: a 32-bit operand
  bool rep = false;
  for (int i = 0; i < 14; ++i, ++p) {
    const uint8_t b = c.at(p);
    if (b == 0x66) wide = true;
    if (b == 0xF2 || b == 0xF3) rep = true;
    if (b != 0x26 && b != 0x2E && b != 0x36 && b != 0x3E && b != 0x64 && b != 0x65 && b != 0x66 &&
        b != 0x67 && b != 0xF0 && b != 0xF2 && b != 0xF3)
      break;
  }
  const uint8_t op = c.at(p);
  now.repString = rep && ((op >= 0xA4 && op <= 0xA7) || (op >= 0xAA && op <= 0xAF));
  if (op == 0x9C && !wide) {
    c.mend = Mend::kPushedFlags;
  } else if (op == 0x54 && !wide && c.m.cpuClass <= 1) {
    c.mend = Mend::kPushedSp;
  } else if ((op == 0xD2 || op == 0xD3) && c.m.cpuClass == 0 && !wide) {
    const uint8_t modrm = c.at(p + 1);
    const uint8_t kind = (modrm >> 3) & 7;
    const unsigned bits = op == 0xD2 ? 8 : 16;
    const uint8_t n = static_cast<uint8_t>(now.cx);
    if (n < 32) return;  // the count a modern processor masks to 5 bits is the whole one
    if ((modrm & 0xC7) != 0xC1) {
      // Another operand than CL or CX: shifted by a count that does the same,
      // CL put back afterwards.
      c.savedCl = n;
      c.setReg(UC_X86_REG_CL, eightySixCount(kind, n, bits));
      c.mend = Mend::kShiftCount;
    } else if (kind >= 4) {
      // CL or CX shifted by itself: every bit goes out (SAR leaves the sign
      // everywhere), whatever CL's low bits, so 31 with CL's sign does it.
      c.setReg(UC_X86_REG_CL, static_cast<uint16_t>(bits == 8 ? (n & 0x80) | 0x1F : 0x1F));
    } else if (kind >= 2) {
      // RCL or RCR of CL or CX by itself: the 8086's result, put in afterwards.
      const uint16_t value = bits == 8 ? n : now.cx;
      const Rotation r = rotate8086(kind, value, n, bits, c.reg(UC_X86_REG_FLAGS) & 0x0001);
      c.rotated = r.value;
      c.rotatedWide = bits == 16;
      c.rotatedCf = r.cf;
      c.rotatedOf = r.of;
      c.mend = Mend::kRotatedItself;
    } else {
      // ROL or ROR of CL or CX by itself: the masked count turns it as far
      // (by a multiple of 32 the flags stay as they were, where the 8086
      // sets CF and OF).
    }
  }
}

void onInterrupt(uc_engine*, uint32_t intno, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  if (c.ended) return;
  const uint16_t cs = c.reg(UC_X86_REG_CS), ip = c.reg(UC_X86_REG_IP);
  // CS:IP stands behind the instruction: INT n (CDh n) or INT3 (CCh).
  const bool software =
      (c.at(SimMachine::linear(cs, static_cast<uint16_t>(ip - 2))) == 0xCD &&
       c.at(SimMachine::linear(cs, static_cast<uint16_t>(ip - 1))) == intno) ||
      (intno == 3 && c.at(SimMachine::linear(cs, static_cast<uint16_t>(ip - 1))) == 0xCC);
  if (!software) {
    c.stop("processor exception " + std::to_string(intno) + " at " + c.where());
    return;
  }
  Regs r = c.regs();
  ++c.m.costs.intCalls;
  try {
    c.m.callInt(static_cast<uint8_t>(intno), r);
  } catch (const SimExit& e) {
    c.run.exitCode = e.code;
    c.ended = true;
    uc_emu_stop(c.uc);
    return;
  } catch (const SimKeysExhausted&) {
    c.run.keysExhausted = true;
    c.ended = true;
    uc_emu_stop(c.uc);
    return;
  } catch (const SimUnmodelled& e) {
    c.stopUnmodelled(e);
    return;
  } catch (const std::exception& e) {
    c.stop(std::string("INT ") + hex(intno, 2) + "h at " + c.where() + ": " + e.what());
    return;
  }
  c.setRegs(r, true);
}

// IN and OUT of a byte, a word or a double word: the machine's byte ports
// one after the other, as on the PC's 8-bit bus.
uint32_t onIn(uc_engine*, uint32_t port, int size, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  uint32_t v = 0;
  try {
    for (int i = 0; i < size; ++i) {
      ++c.m.costs.portReads;
      v |= uint32_t(c.m.portIn(static_cast<uint16_t>(port + i))) << (8 * i);
    }
  } catch (const SimUnmodelled& e) {
    c.stopUnmodelled(e);
  }
  return v;
}

void onOut(uc_engine*, uint32_t port, int size, uint32_t value, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  try {
    for (int i = 0; i < size; ++i)
      c.m.portOut(static_cast<uint16_t>(port + i), static_cast<uint8_t>(value >> (8 * i)));
  } catch (const SimUnmodelled& e) {
    c.stopUnmodelled(e);
  }
}

bool onInvalid(uc_engine*, void* user) {
  Cpu& c = *static_cast<Cpu*>(user);
  c.stop("unknown opcode at linear address " +
         hex(SimMachine::linear(c.reg(UC_X86_REG_CS), c.reg(UC_X86_REG_IP)), 5) + "h");
  return false;
}

void check(uc_err err, const char* what) {
  if (err != UC_ERR_OK)
    throw std::runtime_error(std::string("unicorn: ") + what + ": " + uc_strerror(err));
}

}  // namespace

namespace {

// Loads `image` behind the PSP of `m` and runs it from `entry` with the
// general registers of `in` (the segments are the PSP's, SP at the top of
// its block, at most FFFEh, with a zero word on the stack, so that a RET
// ends the run at PSP:0000) until it ends. Fills `run` and gives back the
// registers as they stood at the end.
Regs execute(SimMachine& m, const std::vector<uint8_t>& image, uint16_t entry, const Regs& in,
             uint64_t maxInstructions, SimRun& run) {
  if (image.size() > kMaxComSize)
    throw std::runtime_error("the program is larger than 65,280 bytes");
  m.beginRun();
  const uint16_t psp = m.psp;
  // DOS loads a .COM when the file, its PSP and 256 bytes fit in the block,
  // and sets SP to the block's top, at most FFFEh, with a zero word there.
  const uint32_t block = m.programBlock();
  if (kLoadOffset + image.size() + 0x100 > block)
    throw std::runtime_error("the program does not fit in its block of " + std::to_string(block) +
                             " bytes (DOS would not load it)");
  const uint16_t sp = static_cast<uint16_t>(block - 2);
  for (size_t i = 0; i < image.size(); ++i)
    m.setByte(psp, static_cast<uint16_t>(kLoadOffset + i), image[i]);
  m.setWord(psp, sp, 0);

  Cpu c(m, run);
  c.segBegin = SimMachine::linear(psp, 0);
  c.segEnd = c.segBegin + block;
  c.bound = maxInstructions;

  check(uc_open(UC_ARCH_X86, UC_MODE_16, &c.uc), "open");
  struct Close {
    uc_engine* uc;
    ~Close() { uc_close(uc); }
  } closer{c.uc};
  // The machine's own megabyte, and the 64 KiB above it once more, so that
  // an address past FFFFFh wraps to the bottom as on the 8088.
  check(uc_mem_map_ptr(c.uc, 0, m.mem.size(), UC_PROT_ALL, m.mem.data()), "map memory");
  check(uc_mem_map_ptr(c.uc, 0x100000, 0x10000, UC_PROT_ALL, m.mem.data()), "map the wrap");

  uc_hook code, intr, inp, outp, invalid;
  check(uc_hook_add(c.uc, &code, UC_HOOK_CODE, reinterpret_cast<void*>(onCode), &c, 1, 0),
        "code hook");
  check(uc_hook_add(c.uc, &intr, UC_HOOK_INTR, reinterpret_cast<void*>(onInterrupt), &c, 1, 0),
        "interrupt hook");
  check(
      uc_hook_add(c.uc, &inp, UC_HOOK_INSN, reinterpret_cast<void*>(onIn), &c, 1, 0, UC_X86_INS_IN),
      "IN hook");
  check(uc_hook_add(c.uc, &outp, UC_HOOK_INSN, reinterpret_cast<void*>(onOut), &c, 1, 0,
                    UC_X86_INS_OUT),
        "OUT hook");
  check(uc_hook_add(c.uc, &invalid, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(onInvalid), &c, 1,
                    0),
        "invalid-opcode hook");

  for (int id : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) c.setReg(id, psp);
  c.setReg(UC_X86_REG_SP, sp);
  c.spStart = sp;
  c.setReg(UC_X86_REG_IP, entry);
  c.setReg(UC_X86_REG_FLAGS, 0x0202);  // interrupts on
  c.setRegs(in, false);

  const uc_err err = uc_emu_start(c.uc, c.segBegin + entry, 0xFFFFFFFF, 0, 0);
  c.priceBegun(0, false);
  m.costs.clocks = c.clocks.clocks();
  m.costs.busClocks = c.clocks.busClocks();
  m.costs.unpriced = c.clocks.unpriced();
  if (!c.ended) {
    if (err == UC_ERR_INSN_INVALID)
      onInvalid(c.uc, &c);
    else if (err != UC_ERR_OK)
      c.stop(std::string("the processor stopped at ") + c.where() + ": " + uc_strerror(err));
    else
      c.stop("the processor stopped at " + c.where() + " without an end of the program");
  }
  if (!c.unmodelled.empty()) throw SimUnmodelled(c.unmodelled);
  if (!run.fault.empty()) run.exitCode = -1;
  return c.regs();
}

}  // namespace

SimRun runCom(SimMachine& m, const std::vector<uint8_t>& image, const std::string& commandTail,
              uint64_t maxInstructions) {
  m.setCommandTail(commandTail);
  SimRun run;
  execute(m, image, kLoadOffset, Regs(), maxInstructions, run);
  finishRun(m, run);
  return run;
}

Regs callCom(SimMachine& m, const std::vector<uint8_t>& image, uint16_t entry, const Regs& in,
             std::string& fault) {
  SimRun run;
  const Regs out = execute(m, image, entry, in, kComInstructionBound, run);
  fault = run.fault;
  if (fault.empty() && run.exitCode != 0) fault = "the routine did not return";
  return out;
}

std::vector<uint8_t> readComFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (bytes.empty()) throw std::runtime_error(path + ": the file is empty");
  if (bytes.size() > kMaxComSize)
    throw std::runtime_error(path + ": " + std::to_string(bytes.size()) +
                             " bytes, more than a .COM program can have (65,280)");
  return bytes;
}

}  // namespace kestrix
