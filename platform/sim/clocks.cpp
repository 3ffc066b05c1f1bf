// The 8088's instruction prices, and its bus and prefetch queue.
//
// Figures: the execution-unit clocks of the 8086 instruction tables of the
// iAPX 86/88 User's Manual (the register form, the memory form before its
// effective address, the memory or I/O transfers it makes), and its
// effective-address clocks (eaClocks). The 8088 takes 4 clocks more for each
// word it transfers, since its bus moves a byte at a time (so INT is 51 + 5
// words = 71, IRET 24 + 3 words = 36, PUSH reg 11 + 4 = 15); a prefix takes
// 2 clocks. From the same tables: the string instructions alone and under
// REP (9 + each repetition), shifts and rotates by CL (+ 4 a bit, the whole
// count), the conditional jumps, LOOPs and JCXZ taken and not. Where the
// tables give a range (MUL, IMUL, DIV, IDIV) the middle is taken; WAIT
// is priced as if the coprocessor were ready.
//
// The bus-aware figure models the 8088's bus interface unit, instruction by
// instruction, with `queued` instruction bytes fetched ahead (0 to 4):
//   stall  = 4 * max(0, length - queued)         the bytes still to fetch
//   idle   = max(0, clocks - 4 * data bytes)     the bus free of the data
//   queued = min(4, max(0, queued - length) + idle / 4), or 0 after an
//            instruction that empties the queue (a jump taken, a call, a
//            return, INT, IRET)
//   bus-aware clocks = stall + clocks
// It leaves out wait states, DRAM refresh and the slower video memory.
#include "platform/sim/clocks.h"

#include <algorithm>
#include <array>

namespace kestrix {

namespace {

enum class Form : uint8_t {
  kNot86,   // not an instruction of the 8086
  kPrefix,  // a segment override, LOCK or REP
  kPlain,   // the opcode, then `imm` bytes
  kModrm,   // the opcode, a ModRM byte and its displacement, then `imm` bytes
  kGroup,   // the same, the ModRM byte's reg field choosing the row of a group
};

enum class Kind : uint8_t {
  kPlain,
  kBranch,   // conditional: `reg` clocks when taken (and then it empties the queue), `alt` not
  kJump,     // empties the queue: a jump, a call, a return, INT or IRET
  kString,   // `reg` clocks alone; under REP 9 + `alt` a repetition, the transfers each time
  kShiftCl,  // + 4 clocks for each bit shifted
  kIntO,     // INTO: `reg` clocks and the transfers when it interrupts, `alt` when not
};

constexpr uint16_t kNoRegForm = 0xFFFF;  // the register form is not an 8086 instruction

struct Row {
  Form form = Form::kNot86;
  Kind kind = Kind::kPlain;
  uint8_t imm = 0;       // immediate, displacement or address bytes
  uint8_t width = 0;     // of a transfer: 0 by the opcode's w bit, 1 a byte, 2 a word
  uint16_t reg = 0;      // clocks of the register form, or of an instruction without ModRM
  uint16_t mem = 0;      // clocks of the memory form, before its effective address
  uint8_t regXfers = 0;  // transfers of the register form (the stack, a port)
  uint8_t memXfers = 0;  // transfers of the memory form
  uint8_t alt = 0;       // see Kind
};

constexpr Row plain(uint16_t clocks, uint8_t imm = 0, uint8_t xfers = 0, uint8_t width = 0) {
  return {Form::kPlain, Kind::kPlain, imm, width, clocks, 0, xfers, 0, 0};
}
constexpr Row modrm(uint16_t reg, uint16_t mem, uint8_t memXfers, uint8_t imm = 0,
                    uint8_t width = 0) {
  return {Form::kModrm, Kind::kPlain, imm, width, reg, mem, 0, memXfers, 0};
}
constexpr Row jump(uint16_t clocks, uint8_t imm, uint8_t xfers = 0) {
  return {Form::kPlain, Kind::kJump, imm, 2, clocks, 0, xfers, 0, 0};
}
constexpr Row branch(uint8_t taken, uint8_t notTaken) {
  return {Form::kPlain, Kind::kBranch, 1, 0, taken, 0, 0, 0, notTaken};
}
constexpr Row string(uint16_t alone, uint8_t perRep, uint8_t xfers) {
  return {Form::kPlain, Kind::kString, 0, 0, alone, 0, xfers, 0, perRep};
}
constexpr Row group(uint8_t imm = 0) { return {Form::kGroup, Kind::kPlain, imm}; }
constexpr Row prefix() { return {Form::kPrefix}; }

// The 8086 instruction table, by opcode.
constexpr std::array<Row, 256> makeTable() {
  std::array<Row, 256> t{};
  for (int k = 0; k < 8; ++k) {  // ADD OR ADC SBB AND SUB XOR CMP
    const int op = k * 8;
    const bool cmp = k == 7;
    t[op] = t[op + 1] = modrm(3, cmp ? 9 : 16, cmp ? 1 : 2);  // r/m, reg
    t[op + 2] = t[op + 3] = modrm(3, 9, 1);                   // reg, r/m
    t[op + 4] = plain(4, 1);                                  // AL, imm8
    t[op + 5] = plain(4, 2);                                  // AX, imm16
    if (k < 4) {
      t[op + 6] = plain(10, 0, 1, 2);  // PUSH ES/CS/SS/DS
      t[op + 7] = plain(8, 0, 1, 2);   // POP ES/SS/DS (0Fh is not the 8086's POP CS here)
    } else {
      t[op + 6] = prefix();  // ES: CS: SS: DS:
      t[op + 7] = plain(4);  // DAA DAS AAA AAS
    }
  }
  t[0x0F] = {};
  for (int r = 0; r < 8; ++r) {
    t[0x40 + r] = t[0x48 + r] = plain(2);  // INC, DEC reg16
    t[0x50 + r] = plain(11, 0, 1, 2);      // PUSH reg16
    t[0x58 + r] = plain(8, 0, 1, 2);       // POP reg16
    t[0x90 + r] = plain(3);                // NOP (XCHG AX,AX), XCHG AX,reg16
    t[0xB0 + r] = plain(4, 1);             // MOV reg8, imm8
    t[0xB8 + r] = plain(4, 2);             // MOV reg16, imm16
    t[0xD8 + r] = modrm(2, 8, 1, 0, 2);    // ESC
  }
  for (int c = 0x70; c <= 0x7F; ++c) t[c] = branch(16, 4);  // Jcc
  t[0x80] = group(1);
  t[0x81] = group(2);
  t[0x82] = group(1);
  t[0x83] = group(1);
  t[0x84] = t[0x85] = modrm(3, 9, 1);   // TEST r/m, reg
  t[0x86] = t[0x87] = modrm(4, 17, 2);  // XCHG r/m, reg
  t[0x88] = t[0x89] = modrm(2, 9, 1);   // MOV r/m, reg
  t[0x8A] = t[0x8B] = modrm(2, 8, 1);   // MOV reg, r/m
  t[0x8C] = modrm(2, 9, 1, 0, 2);       // MOV r/m16, sreg
  t[0x8D] = modrm(kNoRegForm, 2, 0);    // LEA
  t[0x8E] = modrm(2, 8, 1, 0, 2);       // MOV sreg, r/m16
  t[0x8F] = modrm(8, 17, 2, 0, 2);      // POP r/m16
  t[0x8F].regXfers = 1;
  t[0x98] = plain(2);                                         // CBW
  t[0x99] = plain(5);                                         // CWD
  t[0x9A] = jump(28, 4, 2);                                   // CALL far
  t[0x9B] = plain(3);                                         // WAIT
  t[0x9C] = plain(10, 0, 1, 2);                               // PUSHF
  t[0x9D] = plain(8, 0, 1, 2);                                // POPF
  t[0x9E] = t[0x9F] = plain(4);                               // SAHF, LAHF
  for (int c = 0xA0; c <= 0xA3; ++c) t[c] = plain(10, 2, 1);  // MOV AL/AX <-> [addr]
  t[0xA4] = t[0xA5] = string(18, 17, 2);                      // MOVS
  t[0xA6] = t[0xA7] = string(22, 22, 2);                      // CMPS
  t[0xA8] = plain(4, 1);                                      // TEST AL, imm8
  t[0xA9] = plain(4, 2);                                      // TEST AX, imm16
  t[0xAA] = t[0xAB] = string(11, 10, 1);                      // STOS
  t[0xAC] = t[0xAD] = string(12, 13, 1);                      // LODS
  t[0xAE] = t[0xAF] = string(15, 15, 1);                      // SCAS
  t[0xC2] = jump(12, 2, 1);                                   // RET imm16
  t[0xC3] = jump(8, 0, 1);                                    // RET
  t[0xC4] = t[0xC5] = modrm(kNoRegForm, 16, 2, 0, 2);         // LES, LDS
  t[0xC6] = modrm(4, 10, 1, 1);                               // MOV r/m8, imm8
  t[0xC7] = modrm(4, 10, 1, 2);                               // MOV r/m16, imm16
  t[0xCA] = jump(17, 2, 2);                                   // RETF imm16
  t[0xCB] = jump(18, 0, 2);                                   // RETF
  t[0xCC] = jump(52, 0, 5);                                   // INT 3
  t[0xCD] = jump(51, 1, 5);                                   // INT n
  t[0xCE] = {Form::kPlain, Kind::kIntO, 0, 2, 53, 0, 5, 0, 4};
  t[0xCF] = jump(24, 0, 3);                                   // IRET
  for (int c = 0xD0; c <= 0xD3; ++c) t[c] = group();          // shifts and rotates
  t[0xD4] = plain(83, 1);                                     // AAM
  t[0xD5] = plain(60, 1);                                     // AAD
  t[0xD7] = plain(11, 0, 1, 1);                               // XLAT
  t[0xE0] = branch(19, 5);                                    // LOOPNE
  t[0xE1] = branch(18, 6);                                    // LOOPE
  t[0xE2] = branch(17, 5);                                    // LOOP
  t[0xE3] = branch(18, 6);                                    // JCXZ
  for (int c = 0xE4; c <= 0xE7; ++c) t[c] = plain(10, 1, 1);  // IN, OUT port
  t[0xE8] = jump(19, 2, 1);                                   // CALL near
  t[0xE9] = jump(15, 2);                                      // JMP near
  t[0xEA] = jump(15, 4);                                      // JMP far
  t[0xEB] = jump(15, 1);                                      // JMP short
  for (int c = 0xEC; c <= 0xEF; ++c) t[c] = plain(8, 0, 1);   // IN, OUT DX
  t[0xF0] = t[0xF2] = t[0xF3] = prefix();                     // LOCK, REPNE, REP
  t[0xF4] = t[0xF5] = plain(2);                               // HLT, CMC
  t[0xF6] = t[0xF7] = group();
  for (int c = 0xF8; c <= 0xFD; ++c) t[c] = plain(2);  // CLC STC CLI STI CLD STD
  t[0xFE] = t[0xFF] = group();
  return t;
}

constexpr std::array<Row, 256> kTable = makeTable();

using Group = std::array<Row, 8>;

// 80h-83h: ADD OR ADC SBB AND SUB XOR CMP r/m, imm.
constexpr Group kImmediate = {
    modrm(4, 17, 2), modrm(4, 17, 2), modrm(4, 17, 2), modrm(4, 17, 2),
    modrm(4, 17, 2), modrm(4, 17, 2), modrm(4, 17, 2), modrm(4, 10, 1),
};
// D0h, D1h: ROL ROR RCL RCR SHL SHR - SAR by 1.
constexpr Group kShiftOne = {
    modrm(2, 15, 2), modrm(2, 15, 2), modrm(2, 15, 2), modrm(2, 15, 2),
    modrm(2, 15, 2), modrm(2, 15, 2), Row{},           modrm(2, 15, 2),
};
// D2h, D3h: the same by CL.
constexpr Row shiftCl() { return {Form::kModrm, Kind::kShiftCl, 0, 0, 8, 20, 0, 2, 0}; }
constexpr Group kShiftCl = {
    shiftCl(), shiftCl(), shiftCl(), shiftCl(), shiftCl(), shiftCl(), Row{}, shiftCl(),
};
// F6h: TEST imm8, -, NOT, NEG, MUL, IMUL, DIV, IDIV r/m8.
constexpr Group kUnaryByte = {
    modrm(5, 11, 1, 1), Row{},
    modrm(3, 16, 2),    modrm(3, 16, 2),
    modrm(74, 80, 1),   modrm(89, 95, 1),
    modrm(85, 91, 1),   modrm(107, 113, 1),
};
// F7h: the same on r/m16.
constexpr Group kUnaryWord = {
    modrm(5, 11, 1, 2), Row{},
    modrm(3, 16, 2),    modrm(3, 16, 2),
    modrm(126, 132, 1), modrm(141, 147, 1),
    modrm(153, 159, 1), modrm(175, 181, 1),
};
// FEh: INC, DEC r/m8.
constexpr Group kIncByte = {modrm(3, 15, 2), modrm(3, 15, 2)};
// FFh: INC, DEC, CALL, CALL far, JMP, JMP far, PUSH r/m16.
constexpr Row far(Kind kind, uint16_t mem, uint8_t xfers) {
  return {Form::kModrm, kind, 0, 0, kNoRegForm, mem, 0, xfers, 0};
}
constexpr Group kWordOps = {
    modrm(2, 15, 2),
    modrm(2, 15, 2),
    {Form::kModrm, Kind::kJump, 0, 0, 16, 21, 1, 2, 0},
    far(Kind::kJump, 37, 4),
    {Form::kModrm, Kind::kJump, 0, 0, 11, 18, 0, 1, 0},
    far(Kind::kJump, 24, 2),
    {Form::kModrm, Kind::kPlain, 0, 0, 11, 16, 1, 2, 0},
    Row{},
};

const Row& groupRow(uint8_t op, int reg) {
  switch (op) {
    case 0xD0:
    case 0xD1: return kShiftOne[reg];
    case 0xD2:
    case 0xD3: return kShiftCl[reg];
    case 0xF6: return kUnaryByte[reg];
    case 0xF7: return kUnaryWord[reg];
    case 0xFE: return kIncByte[reg];
    case 0xFF: return kWordOps[reg];
    default: return kImmediate[reg];
  }
}

// Effective-address clocks of a memory operand: 6 direct; 5 base or index;
// 7 BX+SI or BP+DI, 8 BX+DI or BP+SI; 4 more with a displacement.
int eaClocks(int mod, int rm) {
  if (mod == 0 && rm == 6) return 6;
  static constexpr uint8_t kBaseIndex[8] = {7, 8, 8, 7, 5, 5, 5, 5};
  return kBaseIndex[rm] + (mod == 0 ? 0 : 4);
}

int displacement(int mod, int rm) {
  if (mod == 1) return 1;
  if (mod == 2 || (mod == 0 && rm == 6)) return 2;
  return 0;
}

// More prefixes than this, and the instruction is not priced.
constexpr int kMaxPrefixes = 8;

}  // namespace

InsnPrice price8088(const uint8_t* code, const InsnOutcome& outcome) {
  InsnPrice p;
  int n = 0;
  uint32_t prefixClocks = 0;
  bool rep = false;
  for (; kTable[code[n]].form == Form::kPrefix; ++n) {
    if (n == kMaxPrefixes) {
      p.length = static_cast<uint8_t>(n);
      p.priced = false;
      return p;
    }
    if (code[n] == 0xF2 || code[n] == 0xF3)
      rep = true;
    else
      prefixClocks += 2;
  }
  const uint8_t op = code[n++];
  const Row* row = &kTable[op];
  const bool wBit = op & 1;
  int ea = -1;  // the effective address's clocks: a memory form
  if (row->form == Form::kModrm || row->form == Form::kGroup) {
    const uint8_t m = code[n++];
    const int mod = m >> 6, rm = m & 7;
    if (row->form == Form::kGroup) {
      const uint8_t imm = row->imm;
      row = &groupRow(op, (m >> 3) & 7);
      n += imm;
    }
    if (mod != 3) {
      ea = eaClocks(mod, rm);
      n += displacement(mod, rm);
    }
  }
  n += row->imm;
  p.length = static_cast<uint8_t>(n);
  if (row->form == Form::kNot86 || (ea < 0 && row->reg == kNoRegForm)) {
    p.priced = false;
    return p;
  }

  const bool word = row->width == 2 || (row->width == 0 && wBit);
  uint32_t clocks = ea < 0 ? row->reg : row->mem + static_cast<uint32_t>(ea);
  uint32_t xfers = ea < 0 ? row->regXfers : row->memXfers;
  switch (row->kind) {
    case Kind::kPlain: break;
    case Kind::kBranch:
      p.conditional = true;
      p.flushes = outcome.taken;
      if (!outcome.taken) clocks = row->alt;
      break;
    case Kind::kJump: p.flushes = true; break;
    case Kind::kString:
      if (rep) {
        clocks = 9 + outcome.repetitions * row->alt;
        xfers *= outcome.repetitions;
        rep = false;  // the REP prefix is in the 9
      }
      break;
    case Kind::kShiftCl: clocks += 4u * outcome.cl; break;
    case Kind::kIntO:
      p.conditional = true;
      p.flushes = outcome.taken;
      if (!outcome.taken) {
        clocks = row->alt;
        xfers = 0;
      }
      break;
  }
  if (rep) prefixClocks += 2;
  p.clocks = clocks + prefixClocks + (word ? 4 * xfers : 0);
  p.dataBytes = xfers * (word ? 2 : 1);
  return p;
}

void Clocks8088::add(const InsnPrice& p) {
  if (!p.priced) ++unpriced_;
  const int missing = std::max(0, p.length - queued_);
  const int left = std::max(0, queued_ - p.length);
  const uint32_t busy = 4 * p.dataBytes;
  const uint32_t idle = p.clocks > busy ? p.clocks - busy : 0;
  queued_ = p.flushes ? 0 : static_cast<int>(std::min<uint32_t>(4, left + idle / 4));
  clocks_ += p.clocks;
  busClocks_ += 4u * static_cast<uint32_t>(missing) + p.clocks;
}

}  // namespace kestrix
