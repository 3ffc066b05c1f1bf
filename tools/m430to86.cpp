// kestrix-m430to86: turns clang's MSP430 assembly of the core into 8086
// assembly (GNU as, AT&T syntax, .code16 and .arch i8086), instruction by
// instruction from the tables below. Anything it does not know stops it
// with the file, the line and the instruction: it never guesses.
//
//   kestrix-m430to86 IN.s OUT.s
//
// Registers: r12 AX, r13 DX, r14 SI, r15 CX, r10 DI and r1 SP; r4-r9 and
// r11 are near words kx_r4 ... kx_r11 (platform/dos/regs.S). BX and BP are
// the translator's scratch registers: a base or a value in BX, a second
// base in BP (SS = DS in a .COM), and BP = SP for operands N(r1). The
// MSP430 calling convention stays as it is: arguments in r12-r15, results
// in r12 (r12:r13), r4-r10 kept by the callee.
//
// Flags: MSP430's carry after a subtraction, compare or test is the
// inverse of the 8086 borrow; after AND, BIT and SXT it is "not zero". The
// translator remembers which kind of instruction set the flags last and
// picks the 8086 jump (or the status-register image, for reads of r2 as
// data) that means what clang meant. Where it does not know, it stops.
#include "tools/m430to86.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrix::m430 {

namespace {

// ---------------------------------------------------------------- parsing

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The line without its comment (";" outside a string).
std::string stripComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && quoted) {
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) return line.substr(0, i);
  }
  return line;
}

std::vector<std::string> splitOperands(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : s) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!trim(cur).empty()) out.push_back(trim(cur));
  return out;
}

int regNumber(const std::string& s) {
  if (s == "sp") return 1;
  if (s == "sr") return 2;
  if (s == "pc") return 0;
  if (s.size() < 2 || s[0] != 'r') return -1;
  for (size_t i = 1; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
  const int n = std::stoi(s.substr(1));
  if (n > 15) throw Refusal("an unknown register in \"" + s + "\"");
  return n;
}

}  // namespace

Operand parseOperand(const std::string& text) {
  Operand o;
  const std::string s = trim(text);
  if (s.empty()) throw Refusal("an empty operand");
  if (s[0] == '#') {
    o.kind = Operand::kImm;
    o.expr = s.substr(1);
  } else if (s[0] == '&') {
    o.kind = Operand::kAbs;
    o.expr = s.substr(1);
  } else if (s[0] == '@') {
    const bool inc = s.back() == '+';
    o.reg = regNumber(s.substr(1, s.size() - 1 - (inc ? 1 : 0)));
    o.kind = inc ? Operand::kIndInc : Operand::kInd;
    o.expr = "0";
  } else if (int r = regNumber(s); r >= 0) {
    o.kind = Operand::kReg;
    o.reg = r;
  } else if (s.back() == ')' && s.find('(') != std::string::npos) {
    const size_t open = s.rfind('(');
    o.kind = Operand::kIdx;
    o.reg = regNumber(s.substr(open + 1, s.size() - open - 2));
    o.expr = s.substr(0, open);
    if (o.expr.empty()) o.expr = "0";
  } else {
    o.kind = Operand::kSym;
    o.expr = s;
  }
  if ((o.kind == Operand::kReg || o.kind == Operand::kIdx || o.kind == Operand::kInd ||
       o.kind == Operand::kIndInc) &&
      o.reg < 0)
    throw Refusal("an unknown register in \"" + s + "\"");
  return o;
}

namespace {

// ------------------------------------------------------------ the mapping

constexpr int kSp = 1, kSr = 2;

// The 8086 register of an MSP430 register, or "" where it lives in memory.
const char* reg16(int r) {
  switch (r) {
    case 12: return "%ax";
    case 13: return "%dx";
    case 14: return "%si";
    case 15: return "%cx";
    case 10: return "%di";
    case 1: return "%sp";
    default: return "";
  }
}

// Its low byte, where the 8086 register has one.
const char* reg8(int r) {
  switch (r) {
    case 12: return "%al";
    case 13: return "%dl";
    case 15: return "%cl";
    default: return "";
  }
}
// Its high byte, for clearing it after a byte write.
const char* reg8High(int r) {
  switch (r) {
    case 12: return "%ah";
    case 13: return "%dh";
    case 15: return "%ch";
    default: return "";
  }
}

bool inMemory(int r) { return (r >= 4 && r <= 9) || r == 11; }
std::string memReg(int r) { return "kx_r" + std::to_string(r); }

// Which kind of instruction set the flags last, for the meaning of C and V.
enum class Flags {
  kUnknown,
  kSub,    // sub, cmp, tst, dec: C = not borrow
  kAdd,    // add, inc, rra, clrc: C = carry
  kLogic,  // and, bit, sxt: C = not Z, V = 0
  kXor,    // xor, inv: C = not Z, V unlike the 8086's
  kShift,  // clrc; rrc (8086 shr): C = carry, V unlike the 8086's
};

struct Insn {
  int line = 0;
  std::string label;  // a label on this line
  std::string mnem;   // without ".b"/".w"
  bool byte = false;
  std::vector<Operand> ops;
  std::string text;       // the source line, for messages
  std::string directive;  // a directive line, as it stands
};

// ----------------------------------------------------------- translation

class Translator {
 public:
  explicit Translator(std::vector<Insn> code) : code_(std::move(code)) {}

  std::string run() {
    out_ << "\t.code16\n\t.arch i8086\n";
    for (i_ = 0; i_ < code_.size(); ++i_) {
      const Insn& in = code_[i_];
      try {
        if (!in.label.empty()) {
          out_ << in.label << ":\n";
          flags_ = Flags::kUnknown;
          bpIsSp_ = false;
        }
        if (!in.directive.empty()) {
          directive(in.directive);
        } else if (!in.mnem.empty()) {
          out_ << "\t# " << trim(in.text) << "\n";
          const bool keepsCarry = in.label.empty() && keepsFlags(in.mnem);
          const bool wasClear = carryClear_;
          instruction(in);
          if (in.mnem != "clrc") carryClear_ = wasClear && keepsCarry;
          if (movesSp(in)) bpIsSp_ = false;
        }
      } catch (const Refusal& r) {
        throw Refusal("line " + std::to_string(in.line) + ": " + trim(in.text) + ": " + r.what());
      }
    }
    return out_.str();
  }

 private:
  struct Loc {
    std::string text;
    enum Kind { kImm, kReg, kMem } kind = kReg;
    bool usesBx = false;  // BX holds its base or its value
    bool noByte = false;  // SI or DI in a byte operation: no byte half
  };

  void emit(const std::string& s) { out_ << "\t" << s << "\n"; }

  static std::string sized(const std::string& m, bool byte) { return m + (byte ? "b" : "w"); }

  void directive(const std::string& d) {
    static const char* const kDropped[] = {".addrsig", ".addrsig_sym", ".file", ".ident"};
    for (const char* x : kDropped)
      if (d.rfind(x, 0) == 0 &&
          (d.size() == std::string(x).size() ||
           std::isspace(static_cast<unsigned char>(d[std::string(x).size()]))))
        return;
    if (d.find("llvm_linker_options") != std::string::npos) return;
    out_ << "\t" << d << "\n";
  }

  // Loads the status register's MSP430 image into BX for the flags as they
  // stand: C, Z, N and V in bits 0, 1, 2 and 8.
  void statusIntoBx() {
    switch (flags_) {
      case Flags::kSub: emit("call kx_sr_sub"); break;
      case Flags::kAdd: emit("call kx_sr_add"); break;
      case Flags::kLogic: emit("call kx_sr_logic"); break;
      default: throw Refusal("the status register read where the flags' meaning is not known");
    }
  }

  // An operand as the 8086 sees it. A base other than SI and DI is copied
  // into BX, or into BP when `bxTaken` (the other operand holds BX); the
  // stack pointer's operands N(r1) go through BP = SP, which stays valid
  // until the stack pointer or BP changes. @Rn+ moves Rn on at once,
  // without touching the flags, and names the old address.
  Loc locate(const Operand& o, bool byte, bool bxTaken) {
    Loc l;
    switch (o.kind) {
      case Operand::kImm:
        l.kind = Loc::kImm;
        l.text = "$" + o.expr;
        return l;
      case Operand::kAbs:
      case Operand::kSym:
        l.kind = Loc::kMem;
        l.text = o.expr;
        return l;
      case Operand::kReg:
        if (o.reg == kSr) throw Refusal("the status register as an operand here");
        if (o.reg == 0 || o.reg == 3) throw Refusal("register r" + std::to_string(o.reg));
        if (inMemory(o.reg)) {
          l.kind = Loc::kMem;
          l.text = memReg(o.reg);
          return l;
        }
        if (byte && *reg8(o.reg) == 0) {
          if (o.reg == kSp) throw Refusal("a byte operation on the stack pointer");
          l.noByte = true;
          l.text = reg16(o.reg);
          return l;
        }
        l.text = byte ? reg8(o.reg) : reg16(o.reg);
        return l;
      case Operand::kIdx:
      case Operand::kInd:
      case Operand::kIndInc: {
        l.kind = Loc::kMem;
        const int r = o.reg;
        if (r == 0 || r == kSr || r == 3)
          throw Refusal("an address based on r" + std::to_string(r));
        std::string b;
        if (r == kSp && o.kind != Operand::kIndInc) {
          if (!bpIsSp_) emit("mov %sp, %bp");
          bpIsSp_ = true;
          b = "%bp";
        } else if ((r == 14 || r == 10) && o.kind != Operand::kIndInc) {
          b = reg16(r);
        } else {
          b = bxTaken ? "%bp" : "%bx";
          emit(std::string("mov ") + (inMemory(r) ? memReg(r) : reg16(r)) + ", " + b);
          if (bxTaken) bpIsSp_ = false;
          l.usesBx = !bxTaken;
        }
        if (o.kind == Operand::kIndInc) {
          const std::string step = byte ? "1" : "2";
          if (r == kSp) throw Refusal("@r1+ outside pop");
          if (inMemory(r)) {
            if (bxTaken) throw Refusal("@Rn+ of a register in memory as a second operand");
            emit("lea " + step + "(" + b + "), %bp");
            bpIsSp_ = false;
            emit("mov %bp, " + memReg(r));
          } else {
            emit("lea " + step + "(" + b + "), " + reg16(r));
          }
        }
        l.text = (o.expr == "0" ? "" : o.expr) + "(" + b + ")";
        return l;
      }
    }
    throw Refusal("an unknown operand");
  }

  // Whether the instruction changes the stack pointer.
  static bool movesSp(const Insn& in) {
    static const char* const kMovers[] = {"push", "pop", "call", "ret", "br"};
    for (const char* k : kMovers)
      if (in.mnem == k) return true;
    return !in.ops.empty() && in.ops.back().kind == Operand::kReg && in.ops.back().reg == kSp;
  }

  // MSP430 instructions that leave the status register alone.
  static bool keepsFlags(const std::string& m) {
    static const char* const kKeep[] = {"mov", "clr", "push", "pop", "swpb", "bic", "bis", "nop"};
    for (const char* k : kKeep)
      if (m == k) return true;
    return false;
  }

  // Whether an instruction after the current one reads the flags (only the
  // carry, with `carryOnly`) before something sets them again; a jump, a
  // return or a call ends the search.
  bool flagsLive(bool carryOnly = false) const {
    static const char* const kSetters[] = {"add", "sub",  "cmp", "and",  "bit", "xor", "tst",
                                           "inc", "incd", "dec", "decd", "rra", "sxt", "inv"};
    static const char* const kCarryReaders[] = {"jc", "jhs", "jnc", "jlo", "addc", "subc"};
    for (size_t j = i_ + 1; j < code_.size(); ++j) {
      const Insn& in = code_[j];
      if (!in.directive.empty() || in.mnem.empty()) continue;
      const std::string& m = in.mnem;
      bool reads = m == "rrc" || (!carryOnly && m[0] == 'j' && m != "jmp");
      for (const char* r : kCarryReaders) reads = reads || (carryOnly && m == r);
      for (const Operand& o : in.ops) reads = reads || (o.kind == Operand::kReg && o.reg == kSr);
      if (reads) return true;
      if (carryOnly && m == "clrc") return false;
      for (const char* x : kSetters)
        if (m == x) return false;
      if (m == "jmp" || m == "br" || m == "ret" || m == "call") return false;
    }
    return false;
  }

  // Whether `tst` of the current instruction's operand may go: the one
  // before set Z and N from the same word, and only a jump on Z or N reads
  // them before they are set again (C and V would differ).
  bool redundantTest(const Insn& in) const {
    if (i_ == 0 || !in.label.empty() || in.ops.size() != 1 || in.byte) return false;
    const Insn& prev = code_[i_ - 1];
    static const char* const kResultFlags[] = {"add",  "sub", "and",  "xor", "inc",
                                               "incd", "dec", "decd", "inv"};
    bool sets = false;
    for (const char* x : kResultFlags) sets = sets || prev.mnem == x;
    if (!sets || prev.byte || prev.ops.empty() || !prev.directive.empty()) return false;
    const Operand& a = prev.ops.back();
    const Operand& b = in.ops[0];
    if (a.kind != Operand::kReg || b.kind != Operand::kReg || a.reg != b.reg) return false;
    if (i_ + 1 >= code_.size()) return false;
    const Insn& next = code_[i_ + 1];
    if (!next.label.empty()) return false;
    if (next.mnem != "jeq" && next.mnem != "jz" && next.mnem != "jne" && next.mnem != "jnz" &&
        next.mnem != "jn")
      return false;
    // After the jump, on the way through, nothing may read C or V.
    for (size_t j = i_ + 2; j < code_.size(); ++j) {
      const Insn& x = code_[j];
      if (!x.directive.empty() || x.mnem.empty()) continue;
      const std::string& m = x.mnem;
      if (m == "jeq" || m == "jz" || m == "jne" || m == "jnz" || m == "jn") continue;
      if (m[0] == 'j' && m != "jmp") return false;
      for (const Operand& o : x.ops)
        if (o.kind == Operand::kReg && o.reg == kSr) return false;
      if (m == "rrc" || m == "addc" || m == "subc") return false;
      return true;
    }
    return true;
  }

  // mov r2, X ... and #1, X leaves in X the carry of the moment of the mov,
  // as 0 or 1; mov r2, X ... rra X; and #1, X the Z flag. With nothing
  // between that touches X (and the flags of rra unread), X is set at the
  // mov with jumps, which keep the flags, and rra goes. Returns whether it
  // took such an idiom.
  bool statusBitIdiom(const Insn& in) {
    const Operand& x = in.ops[1];
    if (x.kind != Operand::kReg || x.reg == kSp || x.reg == kSr) return false;
    auto isAndOne = [&x](const Insn& n) {
      return n.mnem == "and" && !n.byte && n.label.empty() && n.ops.size() == 2 &&
             n.ops[0].kind == Operand::kImm && n.ops[0].expr == "1" &&
             n.ops[1].kind == Operand::kReg && n.ops[1].reg == x.reg;
    };
    size_t j = i_ + 1;
    for (; j < code_.size(); ++j) {
      const Insn& n = code_[j];
      if (!n.label.empty() || !n.directive.empty()) return false;
      if (n.mnem[0] == 'j' || n.mnem == "call" || n.mnem == "br" || n.mnem == "ret") return false;
      bool touches = false;
      for (const Operand& o : n.ops) touches = touches || o.reg == x.reg;
      if (touches) break;
    }
    if (j >= code_.size()) return false;
    const Insn& n = code_[j];
    bool zero = false;
    if (n.mnem == "rra" && !n.byte && n.ops.size() == 1 && n.ops[0].kind == Operand::kReg &&
        j + 1 < code_.size() && isAndOne(code_[j + 1])) {
      zero = true;
    } else if (!isAndOne(n)) {
      return false;
    }
    // The jump taken when the bit is 0.
    std::string whenClear;
    if (zero) {
      whenClear = "jnz";
    } else {
      switch (flags_) {
        case Flags::kSub: whenClear = "jc"; break;  // C = no borrow
        case Flags::kAdd:
        case Flags::kShift: whenClear = "jnc"; break;  // C = carry
        case Flags::kLogic:
        case Flags::kXor: whenClear = "jz"; break;  // C = not Z
        default: return false;
      }
    }
    const std::string dst = inMemory(x.reg) ? memReg(x.reg) : reg16(x.reg);
    const std::string skip = ".Lkx_sr" + std::to_string(labels_++);
    emit("movw $0, " + dst);
    emit(whenClear + " " + skip);
    emit("movw $1, " + dst);
    out_ << skip << ":\n";
    if (zero) skipRra_ = j;
    return true;
  }

  // A byte written to a register clears its high byte on MSP430.
  void clearHighByte(const Operand& dst) {
    if (dst.kind != Operand::kReg) return;
    if (inMemory(dst.reg))
      emit("movb $0, " + memReg(dst.reg) + "+1");
    else
      emit(std::string("movb $0, ") + reg8High(dst.reg));
  }

  // dst := dst OP src for an 8086 two-operand instruction `op`
  // (mov, add, sub, cmp, and, or, xor, test). `writes`: the result goes
  // back into dst.
  void binary(const std::string& op, const Operand& src, const Operand& dst, bool byte,
              bool writes) {
    if (dst.kind == Operand::kReg && dst.reg == kSr) {
      // BIT #N, r2: a test of the status register's image.
      if (writes || src.kind != Operand::kImm) throw Refusal("a write to the status register");
      statusIntoBx();
      emit(sized(op, byte) + " $" + src.expr + ", " + (byte ? "%bl" : "%bx"));
      return;
    }
    Loc s;
    if (src.kind == Operand::kReg && src.reg == kSr) {
      statusIntoBx();
      s.text = byte ? "%bl" : "%bx";
      s.usesBx = true;
    } else {
      s = locate(src, byte, false);
    }
    const bool dstMem = dst.kind != Operand::kReg || inMemory(dst.reg);
    if (s.noByte) {
      emit("mov " + s.text + ", %bx");
    } else if (s.kind == Loc::kMem && dstMem) {
      emit(sized("mov", byte) + " " + s.text + ", " + (byte ? "%bl" : "%bx"));
    }
    if (s.noByte || (s.kind == Loc::kMem && dstMem)) {
      s.text = byte ? "%bl" : "%bx";
      s.kind = Loc::kReg;
      s.usesBx = true;
      s.noByte = false;
    }
    Loc d = locate(dst, byte, s.usesBx);
    if (d.kind == Loc::kImm) throw Refusal("an immediate destination");
    if (d.noByte) {
      // SI or DI as a byte destination: the byte goes through BL (or AL,
      // lent for the moment, when BX is taken by the source).
      const bool lend = s.usesBx;
      const std::string b8 = lend ? "%al" : "%bl", b16 = lend ? "%ax" : "%bx";
      if (lend) {
        if (src.kind == Operand::kReg && src.reg == 12) throw Refusal("AL both source and scratch");
        emit("push %ax");
      }
      if (op == "mov") {
        emit("movb " + s.text + ", " + b8);
      } else {
        emit("mov " + d.text + ", " + b16);
        emit(sized(op, true) + " " + s.text + ", " + b8);
      }
      if (writes) {
        emit("movb $0, " + std::string(lend ? "%ah" : "%bh"));
        emit("mov " + b16 + ", " + d.text);
      }
      if (lend) emit("pop %ax");
      return;
    }
    emit(sized(op, byte) + " " + s.text + ", " + d.text);
    if (byte && writes) clearHighByte(dst);
  }

  // A one-operand instruction on dst in place (sar, shr, not-free forms):
  // the operand loaded, changed and stored back where the 8086 cannot
  // reach it directly.
  void unary(const std::string& op, const Operand& dst, bool byte) {
    Loc d = locate(dst, byte, false);
    if (d.kind == Loc::kImm) throw Refusal("an immediate destination");
    if (d.noByte) {
      emit("mov " + d.text + ", %bx");
      emit(sized(op, true) + " $1, %bl");
      emit("movb $0, %bh");
      emit("mov %bx, " + d.text);
      return;
    }
    emit(sized(op, byte) + " $1, " + d.text);
    if (byte) clearHighByte(dst);
  }

  static std::string complement(const std::string& expr, bool byte) {
    char* end = nullptr;
    const long v = std::strtol(expr.c_str(), &end, 0);
    if (end == expr.c_str() || *end != 0) throw Refusal("BIC of a symbolic value");
    return "$" + std::to_string(~v & (byte ? 0xFF : 0xFFFF));
  }

  void jump(const Insn& in) {
    const std::string& m = in.mnem;
    if (in.ops.size() != 1 || in.ops[0].kind != Operand::kSym)
      throw Refusal("a jump without a label");
    const std::string& to = in.ops[0].expr;
    std::string j;
    if (m == "jmp")
      j = "jmp";
    else if (m == "jeq" || m == "jz")
      j = "je";
    else if (m == "jne" || m == "jnz")
      j = "jne";
    else if (m == "jn")
      j = "js";
    else if (m == "jc" || m == "jhs" || m == "jnc" || m == "jlo") {
      const bool set = m == "jc" || m == "jhs";
      switch (flags_) {
        case Flags::kSub: j = set ? "jae" : "jb"; break;
        case Flags::kAdd:
        case Flags::kShift: j = set ? "jc" : "jnc"; break;
        case Flags::kLogic:
        case Flags::kXor: j = set ? "jnz" : "jz"; break;
        default: throw Refusal("a carry jump where the carry's meaning is not known");
      }
    } else if (m == "jge" || m == "jl") {
      switch (flags_) {
        case Flags::kSub:
        case Flags::kAdd:
        case Flags::kLogic: j = m; break;
        default: throw Refusal("a signed jump where the overflow's meaning is not known");
      }
    } else {
      throw Refusal("an unknown jump");
    }
    emit(j + " " + to);
  }

  void instruction(const Insn& in) {
    const std::string& m = in.mnem;
    const bool b = in.byte;
    auto need = [&](size_t n) {
      if (in.ops.size() != n) throw Refusal("expected " + std::to_string(n) + " operands");
    };
    auto imm = [](const char* v) {
      Operand o;
      o.kind = Operand::kImm;
      o.expr = v;
      return o;
    };

    if (m[0] == 'j') return jump(in);

    struct Alu {
      const char* msp;
      const char* x86;
      bool writes;
      Flags sets;  // kUnknown: leaves them
    };
    // clang-format off
    static const Alu kAlu[] = {
        {"mov", "mov",  true,  Flags::kUnknown},
        {"add", "add",  true,  Flags::kAdd},
        {"sub", "sub",  true,  Flags::kSub},
        {"cmp", "cmp",  false, Flags::kSub},
        {"and", "and",  true,  Flags::kLogic},
        {"bit", "test", false, Flags::kLogic},
        {"xor", "xor",  true,  Flags::kXor},
        {"bis", "or",   true,  Flags::kUnknown},
    };
    // Emulated one-operand forms, as the two-operand ones they stand for.
    struct Emulated {
      const char* msp;
      const char* alu;
      const char* src;
    };
    static const Emulated kEmulated[] = {
        {"inc", "add", "1"}, {"incd", "add", "2"}, {"dec", "sub", "1"}, {"decd", "sub", "2"},
        {"tst", "cmp", "0"}, {"inv", "xor", "-1"}, {"clr", "mov", "0"},
    };
    // clang-format on
    // A byte written to a register clears its high byte: a constant byte
    // into a register is a word.
    if (b && (m == "clr" || m == "mov") && !in.ops.empty() && in.ops.back().kind == Operand::kReg &&
        in.ops.back().reg != kSp && in.ops.back().reg != kSr) {
      long v = 0;
      char* end = nullptr;
      if (m == "mov") {
        const Operand& src = in.ops[0];
        if (src.kind == Operand::kImm) v = std::strtol(src.expr.c_str(), &end, 0);
      }
      if (m == "clr" || (end != nullptr && end != in.ops[0].expr.c_str() && *end == 0)) {
        Insn word = in;
        word.byte = false;
        if (m == "mov") word.ops[0].expr = std::to_string(v & 0xFF);
        return instruction(word);
      }
    }
    // Shorter 8086 forms where the flags they differ in are not read:
    // INC and DEC keep the carry, XOR sets the flags, TEST is CMP with 0.
    if (in.ops.size() == 1 && in.ops[0].kind == Operand::kReg && *reg16(in.ops[0].reg) &&
        in.ops[0].reg != kSp && !b) {
      const std::string r = reg16(in.ops[0].reg);
      if ((m == "inc" || m == "dec") && !flagsLive(true)) {
        emit(m + " " + r);
        flags_ = m == "inc" ? Flags::kAdd : Flags::kSub;
        return;
      }
      if (m == "clr" && !flagsLive()) {
        emit("xor " + r + ", " + r);
        return;
      }
      if (m == "tst") {
        if (redundantTest(in)) {
          out_ << "\t# (the flags stand already)\n";
        } else {
          emit("test " + r + ", " + r);
        }
        flags_ = Flags::kSub;
        return;
      }
    }
    if (in.ops.size() == 2 && in.ops[0].kind == Operand::kImm && in.ops[1].kind == Operand::kReg &&
        *reg16(in.ops[1].reg) && in.ops[1].reg != kSp && !b && (m == "add" || m == "sub") &&
        (in.ops[0].expr == "1" || in.ops[0].expr == "-1") && !flagsLive(true)) {
      const bool up = (m == "add") == (in.ops[0].expr == "1");
      emit(std::string(up ? "inc " : "dec ") + reg16(in.ops[1].reg));
      flags_ = m == "add" ? Flags::kAdd : Flags::kSub;
      return;
    }
    for (const Emulated& e : kEmulated) {
      if (m != e.msp) continue;
      need(1);
      Insn two = in;
      two.mnem = e.alu;
      two.ops = {imm(e.src), in.ops[0]};
      return instruction(two);
    }
    if (m == "mov" && !b && in.ops.size() == 2 && in.ops[0].kind == Operand::kReg &&
        in.ops[0].reg == kSr && statusBitIdiom(in))
      return;
    for (const Alu& a : kAlu) {
      if (m != a.msp) continue;
      need(2);
      const bool keepFlags = m == "bis" && flagsLive();
      if (keepFlags) emit("pushf");
      binary(a.x86, in.ops[0], in.ops[1], b, a.writes);
      if (keepFlags) emit("popf");
      if (a.sets != Flags::kUnknown) flags_ = a.sets;
      return;
    }
    if (m == "bic") {
      need(2);
      const bool keepFlags = flagsLive();
      if (keepFlags) emit("pushf");
      Operand src = in.ops[0];
      if (src.kind == Operand::kImm) {
        src.expr = complement(src.expr, b).substr(1);
        binary("and", src, in.ops[1], b, true);
      } else {
        // BX := ~src, then dst &= BX (on SI or DI as words, the high byte
        // cleared after).
        if (src.kind == Operand::kReg && src.reg == kSr) {
          statusIntoBx();
        } else {
          Loc s = locate(src, b, false);
          if (s.noByte)
            emit("mov " + s.text + ", %bx");
          else
            emit(sized("mov", b) + " " + s.text + ", " + (b ? "%bl" : "%bx"));
        }
        Loc d = locate(in.ops[1], b, true);
        const bool wide = !b || d.noByte;
        emit(sized("not", !wide) + " " + (wide ? "%bx" : "%bl"));
        emit(sized("and", !wide) + " " + (wide ? "%bx" : "%bl") + ", " + d.text);
        if (d.noByte) {
          emit("andw $255, " + d.text);
        } else if (b) {
          clearHighByte(in.ops[1]);
        }
      }
      if (keepFlags) emit("popf");
      return;
    }
    if (m == "rra" && i_ == skipRra_) {
      out_ << "\t# (done by the status-bit idiom)\n";
      return;
    }
    if (m == "rra") {
      need(1);
      unary("sar", in.ops[0], b);
      flags_ = Flags::kAdd;
      return;
    }
    if (m == "clrc") {
      need(0);
      emit("clc");
      flags_ = Flags::kAdd;
      carryClear_ = true;
      return;
    }
    if (m == "rrc") {
      // Only after clrc (with nothing between that sets the flags): a
      // logical shift right, which sets Z and N as rrc does.
      need(1);
      if (!carryClear_) throw Refusal("rrc with a carry that is not cleared first");
      unary("shr", in.ops[0], b);
      flags_ = Flags::kShift;
      return;
    }
    if (m == "swpb") {
      need(1);
      const Operand& o = in.ops[0];
      if (o.kind == Operand::kReg && *reg8(o.reg)) {
        const std::string r = reg8(o.reg);
        emit(std::string("xchg ") + reg8High(o.reg) + ", " + r);
        return;
      }
      Loc d = locate(o, false, true);
      emit("mov " + d.text + ", %bx");
      emit("xchg %bh, %bl");
      emit("mov %bx, " + d.text);
      return;
    }
    if (m == "sxt") {
      need(1);
      const Operand& o = in.ops[0];
      if (o.kind == Operand::kReg && o.reg == 12) {
        emit("cbw");
        emit("test %ax, %ax");
      } else {
        Loc d = locate(o, false, true);
        emit("mov " + d.text + ", %bx");
        emit("xchg %ax, %bx");
        emit("cbw");
        emit("xchg %ax, %bx");
        emit("mov %bx, " + d.text);
        emit("test %bx, %bx");
      }
      flags_ = Flags::kLogic;
      return;
    }
    if (m == "push") {
      need(1);
      if (b) throw Refusal("push.b");
      Loc s = locate(in.ops[0], false, false);
      if (s.kind == Loc::kImm) {
        emit("mov " + s.text + ", %bx");
        emit("push %bx");
      } else {
        emit("pushw " + s.text);
      }
      return;
    }
    if (m == "pop") {
      need(1);
      if (b) throw Refusal("pop.b");
      Loc d = locate(in.ops[0], false, false);
      emit("popw " + d.text);
      return;
    }
    if (m == "call" || m == "br") {
      need(1);
      const std::string x = m == "call" ? "call" : "jmp";
      const Operand& o = in.ops[0];
      if (o.kind == Operand::kImm) {
        emit(x + " " + o.expr);
      } else {
        Loc t = locate(o, false, false);
        emit(x + " *" + t.text);
      }
      if (m == "call") flags_ = Flags::kUnknown;
      return;
    }
    if (m == "ret") {
      need(0);
      emit("ret");
      return;
    }
    if (m == "nop") {
      emit("nop");
      return;
    }
    throw Refusal("an instruction the translator does not know");
  }

  std::vector<Insn> code_;
  size_t i_ = 0;
  Flags flags_ = Flags::kUnknown;
  bool carryClear_ = false;    // clrc, and nothing since that sets the flags
  bool bpIsSp_ = false;        // BP holds the stack pointer
  size_t skipRra_ = SIZE_MAX;  // the rra that a status-bit idiom made needless
  int labels_ = 0;             // the translator's own local labels
  std::ostringstream out_;
};

std::vector<Insn> parse(const std::string& text) {
  std::vector<Insn> code;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    Insn insn;
    insn.line = line;
    insn.text = raw;
    std::string s = trim(stripComment(raw));
    if (s.empty()) continue;
    // A label: a name ending in ':' at the start.
    const size_t colon = s.find(':');
    if (colon != std::string::npos && s.find_first_of(" \t\"") > colon) {
      insn.label = s.substr(0, colon);
      s = trim(s.substr(colon + 1));
    }
    if (!s.empty() && s[0] == '.') {
      insn.directive = s;
    } else if (!s.empty()) {
      const size_t sp = s.find_first_of(" \t");
      std::string mnem = s.substr(0, sp);
      const std::string rest = sp == std::string::npos ? "" : trim(s.substr(sp));
      if (mnem.size() > 2 && (mnem.ends_with(".b") || mnem.ends_with(".w"))) {
        insn.byte = mnem.ends_with(".b");
        mnem.resize(mnem.size() - 2);
      }
      insn.mnem = mnem;
      try {
        for (const std::string& op : splitOperands(rest)) insn.ops.push_back(parseOperand(op));
      } catch (const Refusal& r) {
        throw Refusal("line " + std::to_string(line) + ": " + trim(raw) + ": " + r.what());
      }
    }
    code.push_back(insn);
  }
  return code;
}

}  // namespace

namespace {

// Drops a clearing of a high byte that a second one follows, when only the
// low byte is used between them: "movb $0, %ah; sarb $1, %al; movb $0, %ah".
std::string dropRepeatedClears(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  static const char* const kRegs[][3] = {
      {"%ah", "%al", "%ax"}, {"%dh", "%dl", "%dx"}, {"%ch", "%cl", "%cx"}, {"%bh", "%bl", "%bx"}};
  std::vector<bool> drop(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const auto& r : kRegs) {
      if (lines[i] != std::string("\tmovb $0, ") + r[0]) continue;
      size_t j = i + 1;
      while (j < lines.size() && lines[j].rfind("\t#", 0) == 0) ++j;
      if (j >= lines.size()) break;
      const std::string& mid = lines[j];
      const bool lowOnly = mid.rfind("\t", 0) == 0 && mid.find(r[1]) != std::string::npos &&
                           mid.find(r[0]) == std::string::npos &&
                           mid.find(r[2]) == std::string::npos && mid[1] != 'j' &&
                           mid.find("call") == std::string::npos &&
                           mid.find('(') == std::string::npos;
      size_t k = j + 1;
      while (k < lines.size() && lines[k].rfind("\t#", 0) == 0) ++k;
      if (lowOnly && k < lines.size() && lines[k] == lines[i]) drop[i] = true;
    }
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!drop[i]) out += lines[i] + "\n";
  return out;
}

bool isMemReg(const std::string& op) {
  if (op.rfind("kx_r", 0) != 0 || op.size() == 4) return false;
  for (size_t i = 4; i < op.size(); ++i)
    if (op[i] < '0' || op[i] > '9') return false;
  return true;
}

bool isBx(const std::string& op) { return op == "%bx" || op == "%bl" || op == "%bh"; }

// Drops a load of BX from a memory register that BX holds already, as after
// "movw %bx, kx_r7" or an earlier "mov kx_r7, %bx", when nothing between
// writes BX or that register and no label lets control in from elsewhere.
std::string dropBaseReloads(const std::string& text) {
  std::istringstream in(text);
  std::string out, held;  // the memory register BX holds; empty for none
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("\t#", 0) == 0) {
      out += l + "\n";
      continue;
    }
    if (l.empty() || l[0] != '\t' || l[1] == '.') {  // a label or a directive
      held.clear();
      out += l + "\n";
      continue;
    }
    const std::string insn = l.substr(1);
    const size_t sp = insn.find(' ');
    const std::string op = insn.substr(0, sp);
    const std::vector<std::string> ops =
        sp == std::string::npos ? std::vector<std::string>{} : splitOperands(insn.substr(sp + 1));
    const bool mov = op == "mov" || op == "movw";
    if (mov && ops.size() == 2 && ops[1] == "%bx" && isMemReg(ops[0])) {
      if (held == ops[0]) continue;
      held = ops[0];
    } else if (mov && ops.size() == 2 && ops[0] == "%bx" && isMemReg(ops[1])) {
      held = ops[1];
    } else if (!held.empty()) {
      const bool reads = op.rfind("cmp", 0) == 0 || op.rfind("test", 0) == 0 ||
                         op.rfind("push", 0) == 0 || op.rfind("mul", 0) == 0 ||
                         op.rfind("div", 0) == 0 || op.rfind("imul", 0) == 0 ||
                         op.rfind("idiv", 0) == 0 || op[0] == 'j';
      bool writes = op.rfind("call", 0) == 0 || op.rfind("ret", 0) == 0 ||
                    op.rfind("int", 0) == 0 || op.rfind("xchg", 0) == 0;
      if (!reads && !ops.empty()) {
        const std::string& dst = ops.back();
        writes = writes || isBx(dst) || dst == held || dst.rfind(held + "+", 0) == 0;
      }
      if (writes) held.clear();
    }
    out += l + "\n";
  }
  return out;
}

}  // namespace

std::string translate(const std::string& msp430) {
  return dropBaseReloads(dropRepeatedClears(Translator(parse(msp430)).run()));
}

}  // namespace kestrix::m430

#ifndef KESTRIX_M430_NO_MAIN
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kestrix-m430to86 IN.s OUT.s\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot open the file\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string out;
  try {
    out = kestrix::m430::translate(text.str());
  } catch (const kestrix::m430::Refusal& r) {
    std::cerr << argv[1] << ": " << r.what() << "\n";
    return 1;
  }
  std::ofstream o(argv[2], std::ios::binary);
  o << out;
  if (!o) {
    std::cerr << argv[2] << ": cannot write the file\n";
    return 1;
  }
  return 0;
}
#endif
