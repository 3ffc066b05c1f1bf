// kestrix-m430to86: turns clang's MSP430 assembly of the core into 8086
// assembly (GNU as, AT&T syntax, .code16 and .arch i8086). The file is parsed
// into a list of MSP430 instructions; each goes through one table of forms
// (kForms: the mnemonic and its operands -> the 8086 code and what it leaves
// in the flags), each jump through one table of jumps (kJumps: the jump and
// what the flags mean -> the 8086 jump). The result is a list of 8086
// instructions that a peephole shortens before it is printed. Anything the
// tables do not know stops it with the file, the line and the instruction: it
// never guesses.
//
//   kestrix-m430to86 IN.s OUT.s
//
// Registers (RegMap, the one place that names them): r12 AX, r13 DX, r14 CX,
// r15 SI, r10 DI and r1 SP; r4-r9 and r11 are words of the function's frame,
// which BP points at (SS = DS in a .COM): one byte of displacement each. A
// function that keeps a register in memory or words on the stack calls
// kx_enter of platform/dos/runtime.S in place of its pushes (the caller's BP
// and DI saved, 14 bytes for the words, BP at them) and jumps to kx_leave in
// place of each epilogue; its locals lie below BP, so that N(r1) is a word
// from BP too. BX is the translator's scratch register: a base or a value; a
// second base goes through SI or DI, saved around the instruction. The
// MSP430 calling convention stays as it is: arguments in r12-r15, results in
// r12 (r12:r13), r4-r10 kept by the callee. Within a function's body r10 may
// trade places with another register the function saves, so that the one
// whose trade gives the shortest code lives in DI.
//
// Flags: Z and N are the 8086's ZF and SF after every form. Two facts follow
// the rest: what MSP430's C is on the 8086 (the carry; the inverse of the
// borrow, after a subtraction, compare or test; "not zero", after AND, BIT,
// XOR and SXT; or unknown) and whether V is the 8086's OF (not after XOR,
// INV and RRC). Jumps and reads of r2 as data (the status routines of
// runtime.S) that need a fact that does not hold are refused.
#include "tools/m430to86.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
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

// Where each MSP430 register lives on the 8086: a word register (with its
// byte halves where it has them) or a memory word. Every operand goes
// through it.
class RegMap {
 public:
  RegMap() {
    inRegister(12, "%ax", "%al", "%ah");
    inRegister(13, "%dx", "%dl", "%dh");
    inRegister(14, "%cx", "%cl", "%ch");
    inRegister(15, "%si");
    inRegister(10, "%di");
    inRegister(kSp, "%sp");
    int at = 0;  // the words' offsets from BP in a frame
    for (int r : {4, 5, 6, 7, 8, 9, 11}) {
      mem_[r] = std::to_string(at) + "(%bp)";
      memHigh_[r] = std::to_string(at + 1) + "(%bp)";
      at += 2;
    }
  }

  bool inMemory(int r) const { return !mem_[r].empty(); }
  // An 8086 register holds it.
  bool inRegister(int r) const { return !word_[r].empty(); }
  // The 8086 register or the memory word.
  const std::string& word(int r) const { return inMemory(r) ? mem_[r] : word_[r]; }
  // Its low byte: a byte register or the memory word's first byte; "" where
  // the register has no byte halves (SI, DI, SP).
  const std::string& low(int r) const { return inMemory(r) ? mem_[r] : low_[r]; }
  // Its high byte, for clearing it after a byte write.
  const std::string& high(int r) const { return inMemory(r) ? memHigh_[r] : high_[r]; }
  // An 8086 register that can be a base as it stands (SI or DI).
  bool isBase(int r) const { return word_[r] == "%si" || word_[r] == "%di"; }
  // The register whose memory word `operand` is (or, with `orHigh`, whose
  // high byte it is), or -1.
  int memoryOf(const std::string& operand, bool orHigh = false) const {
    for (int r = 0; r < 16; ++r)
      if (inMemory(r) && (operand == mem_[r] || (orHigh && operand == high(r)))) return r;
    return -1;
  }

 private:
  void inRegister(int r, const char* word, const char* low = "", const char* high = "") {
    word_[r] = word;
    low_[r] = low;
    high_[r] = high;
  }
  std::string word_[16], low_[16], high_[16], mem_[16], memHigh_[16];
};

// ---------------------------------------------------------------- the flags

// What MSP430's C is on the 8086.
enum class Carry {
  kUnknown,
  kCarry,      // CF: add, rra, clrc, rrc
  kNotBorrow,  // not CF: sub, cmp, tst
  kNotZero,    // not ZF: and, bit, xor, sxt
  kAsItWas,    // (what a form leaves: C unchanged)
};
// Whether V is the 8086's OF.
enum class Over { kUnknown, kOf, kAsItWas };

// ------------------------------------------------------ the 8086 list

// One line of the 8086 output.
struct X86 {
  enum Kind { kInsn, kLabel, kDirective, kComment } kind = kInsn;
  std::string op;                 // the operation, or a label's, directive's or comment's text
  char size = 0;                  // 'b' or 'w' as a suffix of op; 0: none
  std::vector<std::string> args;  // the operands, in AT&T order

  static X86 line(Kind kind, std::string text) {
    X86 x;
    x.kind = kind;
    x.op = std::move(text);
    return x;
  }
  bool is(const char* o) const { return kind == kInsn && op == o; }
  bool startsWith(const char* o) const { return kind == kInsn && op.rfind(o, 0) == 0; }
  bool operator==(const X86&) const = default;
};

std::string print(const std::vector<X86>& code) {
  std::string out;
  for (const X86& x : code) {
    switch (x.kind) {
      case X86::kLabel: out += x.op + ":\n"; break;
      case X86::kDirective: out += "\t" + x.op + "\n"; break;
      case X86::kComment: out += "\t# " + x.op + "\n"; break;
      case X86::kInsn:
        out += "\t" + x.op;
        if (x.size) out += x.size;
        for (size_t i = 0; i < x.args.size(); ++i) out += (i ? ", " : " ") + x.args[i];
        out += "\n";
        break;
    }
  }
  return out;
}

struct Insn {
  int line = 0;
  std::string label;  // a label on this line
  std::string mnem;   // without ".b"/".w"
  bool byte = false;
  std::vector<Operand> ops;
  std::string text;       // the source line, for messages
  std::string directive;  // a directive line, as it stands
};

// Whether `m` is one of the space-separated words of `list`.
bool among(const std::string& m, const char* list) {
  const std::string l = std::string(" ") + list + " ";
  return l.find(" " + m + " ") != std::string::npos;
}

char sizeOf(bool byte) { return byte ? 'b' : 'w'; }

// ---------------------------------------------- DI for a saved register

// r4 to r10 are kept by the callee: a function saves the ones it uses in
// its prologue and restores them before each `ret`. Within the body they
// may trade places, as long as the saved set stays the same: the prologue
// and the epilogues save and restore the same words and DI whatever the
// body keeps in them. So each function's body may trade r10 (DI) for any
// other register it saves; translate() keeps the trade that gives the
// shortest code.
bool isKept(int r) { return r >= 4 && r <= 10; }

bool isKeptPushOrPop(const Insn& in, const char* mnem) {
  return in.mnem == mnem && !in.byte && in.ops.size() == 1 && in.ops[0].kind == Operand::kReg &&
         isKept(in.ops[0].reg);
}

// One function: its instructions [from, to), the body from `body` on, the
// registers its prologue saves and the lines of its epilogues.
struct Function {
  std::string name;
  size_t from = 0, body = 0, to = 0;
  bool saved[11] = {};
  std::vector<bool> epilogue;  // by line from `from`

  // Whether r10 may trade places with r: both saved, and every pop of a
  // kept register in an epilogue, a run of pops that restores the saved
  // registers in turn up to `ret` (labels may lead into it).
  bool mayTrade(int r) const { return r != 10 && saved[10] && saved[r] && tradable; }
  bool tradable = true;

  // A function that keeps registers in memory or words on the stack has a
  // frame: kx_enter (runtime.S) saves BP and DI, makes room below them for
  // its own words of r4 to r9 and r11 and points BP at these; its locals
  // lie below BP, and kx_leave undoes it all. Its pushes and pops of r4 to
  // r10, and the epilogues' `add #N, r1`, go.
  bool framed = false;
  bool needsFrame = false;  // it keeps a register in memory
  long locals = 0;          // the bytes of the prologue's `sub #N, r1`
  long saves = 0;           // the bytes its pushes save
};

// Registers that live in memory, in a function's frame.
bool inFrame(int r) { return (r >= 4 && r <= 9) || r == 11; }

// Whether `expr` is a number as a whole; `v` gets its value.
bool numberIn(const std::string& expr, long& v) {
  char* end = nullptr;
  v = std::strtol(expr.c_str(), &end, 0);
  return end != expr.c_str() && *end == 0;
}

// A word operand #N with N a number, or -1.
long constantOf(const Operand& o) {
  long v = -1;
  return o.kind == Operand::kImm && numberIn(o.expr, v) && v >= 0 ? v : -1;
}

// Whether r1 is the word written by `in` (its last operand).
bool writesSp(const Insn& in) {
  return !in.ops.empty() && in.ops.back().kind == Operand::kReg && in.ops.back().reg == kSp &&
         !among(in.mnem, "cmp bit tst push call br");
}

// Which functions get a frame, and its layout: the stack pointer moves
// only in the prologue's pushes and `sub #N, r1` and in the epilogues,
// each an `add #N, r1` (if any) and the pops before `ret`.
void frame(Function& f, const std::vector<Insn>& code) {
  bool stack = false;
  for (size_t i = f.from; i < f.to; ++i)
    for (const Operand& o : code[i].ops) {
      f.needsFrame = f.needsFrame || inFrame(o.reg);
      stack = stack || (o.kind != Operand::kReg && o.reg == kSp);
    }
  for (int r = 4; r <= 9; ++r) f.needsFrame = f.needsFrame || f.saved[r];
  for (int r = 4; r <= 10; ++r) f.saves += f.saved[r] ? 2 : 0;
  size_t i = f.body;
  if (i < f.to && code[i].label.empty() && code[i].mnem == "sub" && !code[i].byte &&
      code[i].ops.size() == 2 && writesSp(code[i]) && constantOf(code[i].ops[0]) > 0)
    f.locals = constantOf(code[i++].ops[0]);
  bool framable = f.tradable;
  for (; i < f.to && framable; ++i) {
    const Insn& in = code[i];
    if (f.epilogue[i - f.from] || in.mnem.empty()) continue;
    if (among(in.mnem, "push pop")) framable = false;
    if (!writesSp(in)) continue;
    // An epilogue's add: the pops or the ret follow.
    const bool last = i + 1 < f.to && (f.epilogue[i + 1 - f.from] || code[i + 1].mnem == "ret");
    framable = in.mnem == "add" && !in.byte && constantOf(in.ops[0]) == f.locals && last;
  }
  f.framed = framable && (f.needsFrame || stack || f.locals != 0);
}

// Functions begin at a label that is not local (".L...").
std::vector<Function> functionsOf(const std::vector<Insn>& code) {
  std::vector<Function> all;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i].label.empty() || code[i].label[0] == '.') continue;
    if (!all.empty()) all.back().to = i;
    Function f;
    f.name = code[i].label;
    f.from = i;
    all.push_back(f);
  }
  if (!all.empty()) all.back().to = code.size();
  for (Function& f : all) {
    f.body = code[f.from].mnem.empty() ? f.from + 1 : f.from;
    std::vector<int> pushed;
    while (f.body < f.to && (f.body == f.from || code[f.body].label.empty()) &&
           isKeptPushOrPop(code[f.body], "push")) {
      pushed.insert(pushed.begin(), code[f.body].ops[0].reg);
      f.saved[code[f.body++].ops[0].reg] = true;
    }
    f.epilogue.assign(f.to - f.from, false);
    for (size_t i = f.body; i < f.to; ++i) {
      if (!isKeptPushOrPop(code[i], "pop")) continue;
      std::vector<int> popped;
      size_t j = i;
      for (; j < f.to && isKeptPushOrPop(code[j], "pop"); ++j) popped.push_back(code[j].ops[0].reg);
      if (popped != pushed || j == f.to || code[j].mnem != "ret" || !code[j].label.empty())
        f.tradable = false;
      for (; i < j; ++i) f.epilogue[i - f.from] = true;
    }
    frame(f, code);
  }
  return all;
}

// The body of `f` with r10 and r trading places.
void trade(std::vector<Insn>& code, const Function& f, int r) {
  for (size_t i = f.body; i < f.to; ++i) {
    if (f.epilogue[i - f.from]) continue;
    for (Operand& o : code[i].ops)
      if (o.reg == r || o.reg == 10) o.reg = o.reg == r ? 10 : r;
  }
}

// ----------------------------------------------------------- translation

class Translator {
 public:
  Translator(std::vector<Insn> code, const RegMap& map, const std::vector<Function>& functions)
      : code_(std::move(code)), map_(map), functions_(functions) {
    for (size_t j = 0; j < code_.size(); ++j)
      if (!code_[j].label.empty()) labelAt_.emplace(code_[j].label, j);
  }

  std::vector<X86> run() {
    out_ = {X86::line(X86::kDirective, ".code16"), X86::line(X86::kDirective, ".arch i8086")};
    size_t next = 0;  // the next function to begin
    for (i_ = 0; i_ < code_.size(); ++i_) {
      const Insn& in = code_[i_];
      if (next < functions_.size() && functions_[next].from == i_) {
        const Function& f = functions_[next++];
        frame_ = f.framed ? &f : nullptr;
        entered_ = false;
        if (f.needsFrame && !f.framed)
          throw Refusal(f.name + ": registers in memory where the stack pointer moves in the body");
      }
      try {
        if (!in.label.empty()) {
          out_.push_back(X86::line(X86::kLabel, in.label));
          carry_ = Carry::kUnknown;
          vIsOf_ = false;
          carryClear_ = false;
        }
        if (frame_ && !entered_ && !in.mnem.empty()) {
          // The prologue's pushes go: the frame holds the registers.
          entered_ = true;
          comment("the frame: BP, DI and the words of r4 to r11");
          emit("call", {"kx_enter"});
          if (frame_->body > i_) {
            i_ = frame_->body - 1;
            continue;
          }
        }
        if (!in.directive.empty()) {
          directive(in.directive);
        } else if (frame_ && leavesFrame(in)) {
          if (in.mnem == "ret") {
            comment("pop r4 ... r10; ret");
            emit("jmp", {"kx_leave"});
          }
        } else if (const std::string at = localAddress(); !at.empty()) {
          comment(trim(in.text) + "; " + trim(code_[i_ + 1].text));
          emit("lea", {at, map_.word(in.ops[1].reg)});
          carry_ = Carry::kUnknown;
          vIsOf_ = false;
          ++i_;
        } else if (auto [n, lowest] = clearedRun(); n != 0) {
          comment("clr of " + std::to_string(n) + " words from " + lowest + "(r1)");
          if (frame_) {
            emit("lea", {inFrameAt(lowest), "%bx"});
          } else {
            emit("mov", {map_.word(kSp), "%bx"});
            if (lowest != "0") emit("lea", {lowest + "(%bx)", "%bx"});
          }
          emit("call", {"kx_zero_w" + std::to_string(n)});
          i_ += n - 1;
        } else if (!in.mnem.empty()) {
          comment(trim(in.text));
          const bool keepsCarry = keepsFlags(in.mnem);
          const bool wasClear = carryClear_;
          instruction(in);
          for (X86& x : restore_) out_.push_back(std::move(x));
          restore_.clear();
          if (in.mnem != "clrc") carryClear_ = wasClear && keepsCarry;
        }
      } catch (const Refusal& r) {
        throw Refusal("line " + std::to_string(in.line) + ": " + trim(in.text) + ": " + r.what());
      }
    }
    return std::move(out_);
  }

 private:
  // A row of kForms: `mnem` (one or more, space-separated) with `ops`
  // operands, where `when` holds (always, if null), becomes what `how`
  // emits, with `x86` and `arg` as its parameters, or is refused with
  // `refusal`; it leaves C and V as `c` and `v` say.
  struct Form {
    const char* mnem;
    size_t ops;
    bool (Translator::*when)(const Insn&) const;
    void (Translator::*how)(const Insn&, const Form&);
    const char* x86;
    const char* arg;
    Carry c;
    Over v;
    const char* refusal;
  };
  static const Form kForms[];

  // A row of kJumps: the MSP430 jump (one or more, space-separated) becomes
  // the 8086 jump `x86` where C means `c` (any, for kAsItWas) and, with
  // `needsOf`, V is OF.
  struct Jump {
    const char* msp;
    Carry c;
    bool needsOf;
    const char* x86;
  };
  static const Jump kJumps[];

  struct Loc {
    std::string text;
    enum Kind { kImm, kReg, kMem } kind = kReg;
    bool usesBx = false;  // BX holds its base or its value
    bool noByte = false;  // SI or DI in a byte operation: no byte half
  };

  void emit(const std::string& op, char size, std::vector<std::string> args = {}) {
    X86 x = X86::line(X86::kInsn, op);
    x.size = size;
    x.args = std::move(args);
    out_.push_back(std::move(x));
  }
  void emit(const std::string& op, std::vector<std::string> args = {}) {
    emit(op, 0, std::move(args));
  }
  void comment(const std::string& text) { out_.push_back(X86::line(X86::kComment, text)); }

  void directive(const std::string& d) {
    static const char* const kDropped[] = {".addrsig", ".addrsig_sym", ".file", ".ident"};
    for (const char* x : kDropped)
      if (d.rfind(x, 0) == 0 &&
          (d.size() == std::string(x).size() ||
           std::isspace(static_cast<unsigned char>(d[std::string(x).size()]))))
        return;
    if (d.find("llvm_linker_options") != std::string::npos) return;
    // Code needs no alignment on the 8088's byte-wide bus, and the 8086
    // gains little from it: functions are packed.
    if (d == ".text" || d.rfind(".section", 0) == 0)
      inCode_ =
          d == ".text" || d.rfind(".section\t.text", 0) == 0 || d.rfind(".section .text", 0) == 0;
    if (inCode_ && d.rfind(".p2align", 0) == 0) return;
    out_.push_back(X86::line(X86::kDirective, d));
  }

  // The 8086 jump for the MSP430 jump `m` as the flags stand; "" where the
  // flags do not mean what it reads. Throws for a jump kJumps does not know.
  std::string jumpFor(const std::string& m) const;
  void jump(const Insn& in);
  // The form of kForms that `in` takes, emitted, and the flags it leaves.
  void instruction(const Insn& in);

  // ------------------------------------------------ the forms' conditions

  bool isByte(const Insn& in) const { return in.byte; }
  // One word operand in an 8086 register other than SP.
  bool onWordRegister(const Insn& in) const {
    const Operand& o = in.ops.back();
    return !in.byte && o.kind == Operand::kReg && map_.inRegister(o.reg) && o.reg != kSp;
  }
  // One word operand in an 8086 register other than SP or in the register
  // file, whose carry nothing reads: INC and DEC, which keep CF, fit.
  bool carryDead(const Insn& in) const {
    const Operand& o = in.ops.back();
    const bool inFile = !in.byte && o.kind == Operand::kReg && map_.inMemory(o.reg);
    return (onWordRegister(in) || inFile) && !flagsLive(true);
  }
  bool flagsDead(const Insn& in) const { return onWordRegister(in) && !flagsLive(); }
  // add or sub of 1 or -1 to a word register.
  bool plusMinusOne(const Insn& in) const {
    return in.ops[0].kind == Operand::kImm && (in.ops[0].expr == "1" || in.ops[0].expr == "-1") &&
           carryDead(in);
  }
  // A byte written to a register clears its high byte: a constant byte into
  // a register is a word.
  bool byteIntoRegister(const Insn& in) const {
    const Operand& d = in.ops.back();
    return in.byte && d.kind == Operand::kReg && d.reg != kSp && d.reg != kSr;
  }
  bool byteConstantIntoRegister(const Insn& in) const {
    return byteIntoRegister(in) && in.ops[0].kind == Operand::kImm && isNumber(in.ops[0].expr);
  }
  bool immediateSource(const Insn& in) const { return in.ops[0].kind == Operand::kImm; }
  bool immediateOrSp(const Insn& in) const {
    const Operand& o = in.ops[0];
    return o.kind == Operand::kImm || (o.kind == Operand::kReg && o.reg == kSp);
  }
  bool hasHalves(const Insn& in) const {
    const Operand& o = in.ops[0];
    return o.kind == Operand::kReg && map_.inRegister(o.reg) && !map_.low(o.reg).empty();
  }
  bool inAx(const Insn& in) const {
    const Operand& o = in.ops[0];
    return o.kind == Operand::kReg && map_.inRegister(o.reg) && map_.word(o.reg) == "%ax";
  }
  bool carryCleared(const Insn&) const { return carryClear_; }
  bool doneByStatusBit(const Insn&) const { return i_ == skipRra_; }
  // bic r2, R right after mov #1, R (R in a register or in memory): R is
  // then 1 where C is clear, else 0, for a meaning of C that is known.
  bool clearsToNotCarry(const Insn& in) const {
    const Operand& src = in.ops[0];
    const Operand& r = in.ops[1];
    if (in.byte || i_ == 0 || !in.label.empty() || src.kind != Operand::kReg || src.reg != kSr ||
        r.kind != Operand::kReg || r.reg == kSp || r.reg == kSr)
      return false;
    const Insn& p = code_[i_ - 1];
    return p.mnem == "mov" && !p.byte && p.ops.size() == 2 && p.ops[0].kind == Operand::kImm &&
           p.ops[0].expr == "1" && p.ops[1].kind == Operand::kReg && p.ops[1].reg == r.reg &&
           !jumpFor("jlo").empty();
  }
  bool takesStatusBit(const Insn& in) const {
    return !in.byte && in.ops[0].kind == Operand::kReg && in.ops[0].reg == kSr &&
           statusBit(in).taken;
  }

  static bool isNumber(const std::string& expr) {
    long v;
    return numberIn(expr, v);
  }

  // ---------------------------------------------------- the forms' code

  // The same instruction as a word (its constant cut to a byte).
  void asWord(const Insn& in, const Form&) {
    Insn word = in;
    word.byte = false;
    if (in.mnem == "mov")
      word.ops[0].expr = std::to_string(std::strtol(in.ops[0].expr.c_str(), nullptr, 0) & 0xFF);
    instruction(word);
  }
  // An emulated one-operand form as the two-operand one it stands for.
  void emulated(const Insn& in, const Form& f) {
    Insn two = in;
    two.mnem = f.x86;
    Operand src;
    src.kind = Operand::kImm;
    src.expr = f.arg;
    two.ops = {src, in.ops[0]};
    instruction(two);
  }
  // INC and DEC keep the carry: only where it is not read.
  void incDec(const Insn& in, const Form&) {
    const bool up =
        in.ops.size() == 1 ? in.mnem == "inc" : (in.mnem == "add") == (in.ops[0].expr == "1");
    const int r = in.ops.back().reg;
    emit(up ? "inc" : "dec", map_.inMemory(r) ? 'w' : 0, {map_.word(r)});
  }
  // XOR sets the flags: only where none is read.
  void xorSelf(const Insn& in, const Form&) {
    const std::string& r = map_.word(in.ops[0].reg);
    emit("xor", {r, r});
  }
  void testSelf(const Insn& in, const Form&) {
    const std::string& r = map_.word(in.ops[0].reg);
    emit("test", {r, r});
  }
  void note(const Insn&, const Form& f) { comment(f.arg); }
  void alu(const Insn& in, const Form& f) {
    const bool keep = in.mnem == "bis" && flagsLive();
    if (keep) emit("pushf");
    binary(f.x86, in.ops[0], in.ops[1], in.byte, !among(f.x86, "cmp test"));
    if (keep) emit("popf");
  }
  void bicImmediate(const Insn& in, const Form&) {
    const bool keep = flagsLive();
    if (keep) emit("pushf");
    Operand src = in.ops[0];
    src.expr = complement(src.expr, in.byte);
    binary("and", src, in.ops[1], in.byte, true);
    if (keep) emit("popf");
  }
  // BX := ~src, then dst &= BX (on SI or DI as words, the high byte cleared
  // after).
  void bic(const Insn& in, const Form&) {
    const bool keep = flagsLive();
    const bool b = in.byte;
    if (keep) emit("pushf");
    const Operand& src = in.ops[0];
    if (src.kind == Operand::kReg && src.reg == kSr) {
      statusIntoBx();
    } else {
      Loc s = locate(src, b, false);
      if (s.noByte)
        emit("mov", {s.text, "%bx"});
      else
        emit("mov", sizeOf(b), {s.text, b ? "%bl" : "%bx"});
    }
    Loc d = locate(in.ops[1], b, true);
    const bool wide = !b || d.noByte;
    emit("not", sizeOf(!wide), {wide ? "%bx" : "%bl"});
    emit("and", sizeOf(!wide), {wide ? "%bx" : "%bl", d.text});
    if (d.noByte) {
      emit("and", 'w', {"$255", d.text});
    } else if (b) {
      clearHighByte(in.ops[1]);
    }
    if (keep) emit("popf");
  }
  void shift(const Insn& in, const Form& f) { unary(f.x86, in.ops[0], in.byte); }
  void plain(const Insn&, const Form& f) { emit(f.x86); }
  void clrc(const Insn&, const Form&) {
    emit("clc");
    carryClear_ = true;
  }
  void swapHalves(const Insn& in, const Form&) {
    const int r = in.ops[0].reg;
    emit("xchg", {map_.high(r), map_.low(r)});
  }
  void swapInBx(const Insn& in, const Form&) {
    Loc d = locate(in.ops[0], false, true);
    emit("mov", {d.text, "%bx"});
    emit("xchg", {"%bh", "%bl"});
    emit("mov", {"%bx", d.text});
  }
  void cbw(const Insn&, const Form&) {
    emit("cbw");
    emit("test", {"%ax", "%ax"});
  }
  void cbwInBx(const Insn& in, const Form&) {
    Loc d = locate(in.ops[0], false, true);
    emit("mov", {d.text, "%bx"});
    emit("xchg", {"%ax", "%bx"});
    emit("cbw");
    emit("xchg", {"%ax", "%bx"});
    emit("mov", {"%bx", d.text});
    emit("test", {"%bx", "%bx"});
  }
  // The 8086 has no push of an immediate, and its PUSH SP pushes SP after
  // the push on the 8086 (before it, as MSP430 does, on later processors).
  void pushInBx(const Insn& in, const Form&) {
    Loc s = locate(in.ops[0], false, false);
    emit("mov", {s.text, "%bx"});
    emit("push", {"%bx"});
  }
  void push(const Insn& in, const Form&) {
    emit("push", 'w', {locate(in.ops[0], false, false).text});
  }
  void pop(const Insn& in, const Form&) {
    emit("pop", 'w', {locate(in.ops[0], false, false).text});
  }
  void callOrBranch(const Insn& in, const Form& f) {
    const Operand& o = in.ops[0];
    if (o.kind == Operand::kImm)
      emit(f.x86, {o.expr});
    else
      emit(f.x86, {"*" + locate(o, false, false).text});
  }
  // R holds 1 (clearsToNotCarry): it stays so where C is clear.
  void notCarryCode(const Insn& in, const Form&) {
    const std::string skip = ".Lkx_sr" + std::to_string(labels_++);
    emit(jumpFor("jlo"), {skip});
    emit("mov", 'w', {"$0", map_.word(in.ops[1].reg)});
    out_.push_back(X86::line(X86::kLabel, skip));
  }

  void statusBitCode(const Insn& in, const Form&) {
    const StatusBit s = statusBit(in);
    const std::string& dst = map_.word(in.ops[1].reg);
    const std::string skip = ".Lkx_sr" + std::to_string(labels_++);
    emit("mov", 'w', {"$0", dst});
    emit(s.whenClear, {skip});
    emit("mov", 'w', {"$1", dst});
    out_.push_back(X86::line(X86::kLabel, skip));
    if (s.rra != SIZE_MAX) skipRra_ = s.rra;
  }

  // ------------------------------------------------------------- helpers

  // Loads the status register's MSP430 image into BX for the flags as they
  // stand: C, Z, N and V in bits 0, 1, 2 and 8 (the routines of runtime.S,
  // each for one meaning of C, with V the 8086's OF).
  void statusIntoBx() {
    struct Routine {
      Carry c;
      const char* name;
    };
    static const Routine kRoutines[] = {{Carry::kNotBorrow, "kx_sr_sub"},
                                        {Carry::kCarry, "kx_sr_add"},
                                        {Carry::kNotZero, "kx_sr_logic"}};
    for (const Routine& r : kRoutines) {
      if (r.c != carry_ || !vIsOf_) continue;
      emit("call", {r.name});
      return;
    }
    throw Refusal("the status register read where the flags' meaning is not known");
  }

  // An operand as the 8086 sees it. A base other than SI and DI is copied
  // into BX (the stack pointer too, for operands N(r1): a peephole drops
  // the copies that BX holds already), or, when `bxTaken` (the other
  // operand holds BX), into SI or DI, whichever the instruction does not
  // name, saved around it. @Rn+ moves Rn on at once, without touching the
  // flags, and names the old address.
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
        if (!map_.inMemory(o.reg) && !map_.inRegister(o.reg))
          throw Refusal("register r" + std::to_string(o.reg));
        if (map_.inMemory(o.reg)) {
          l.kind = Loc::kMem;
          l.text = map_.word(o.reg);
          return l;
        }
        if (byte && map_.low(o.reg).empty()) {
          if (o.reg == kSp) throw Refusal("a byte operation on the stack pointer");
          l.noByte = true;
          l.text = map_.word(o.reg);
          return l;
        }
        l.text = byte ? map_.low(o.reg) : map_.word(o.reg);
        return l;
      case Operand::kIdx:
      case Operand::kInd:
      case Operand::kIndInc: {
        l.kind = Loc::kMem;
        const int r = o.reg;
        if (!map_.inMemory(r) && !map_.inRegister(r))
          throw Refusal("an address based on r" + std::to_string(r));
        if (o.kind == Operand::kIndInc && r == kSp) throw Refusal("@r1+ outside pop");
        if (r == kSp && frame_) {
          l.text = inFrameAt(o.expr);
          return l;
        }
        std::string b, disp = o.expr == "0" ? "" : o.expr;
        if (map_.isBase(r) && o.kind != Operand::kIndInc) {
          b = map_.word(r);
        } else if (!bxTaken) {
          b = "%bx";
          emit("mov", {map_.word(r), b});
          l.usesBx = true;
          if (r == kSp && spBias_ != 0) disp = std::to_string(spBias_) + "+" + o.expr;
        } else {
          b = secondBase();
          emit("push", {b});
          restore_.insert(restore_.begin(), X86{X86::kInsn, "pop", 0, {b}});
          emit("mov", {map_.word(r), b});
          if (r == kSp) disp = "2+" + o.expr;  // past the word saved
        }
        if (o.kind == Operand::kIndInc) {
          const std::string step = byte ? "1" : "2";
          if (map_.inMemory(r)) {
            if (b != "%bx") throw Refusal("@Rn+ of a register in memory as a second operand");
            emit("push", {"%bx"});
            emit("lea", {step + "(%bx)", "%bx"});
            emit("mov", {"%bx", map_.word(r)});
            emit("pop", {"%bx"});
          } else {
            emit("lea", {step + "(" + b + ")", map_.word(r)});
          }
        }
        l.text = disp + "(" + b + ")";
        return l;
      }
    }
    throw Refusal("an unknown operand");
  }

  // SI or DI, whichever the current instruction does not name, for a
  // second base.
  std::string secondBase() const {
    bool si = false, di = false;
    for (const Operand& o : code_[i_].ops) {
      if (o.reg < 0) continue;
      si = si || map_.word(o.reg) == "%si";
      di = di || map_.word(o.reg) == "%di";
    }
    if (!si) return "%si";
    if (!di) return "%di";
    throw Refusal("no register left for a second base");
  }

  // The operand of N(r1) where `mov r1, R; add #N, R` starts here in a
  // frame, R in an 8086 register and nothing reading the add's flags: one
  // LEA makes R the address of that local. Else "".
  std::string localAddress() {
    if (!frame_ || i_ + 1 >= code_.size()) return "";
    const Insn& mov = code_[i_];
    const Insn& add = code_[i_ + 1];
    if (mov.mnem != "mov" || mov.byte || mov.ops.size() != 2 || mov.ops[0].kind != Operand::kReg ||
        mov.ops[0].reg != kSp || mov.ops[1].kind != Operand::kReg ||
        !map_.inRegister(mov.ops[1].reg) || mov.ops[1].reg == kSp)
      return "";
    if (add.mnem != "add" || add.byte || !add.label.empty() || add.ops.size() != 2 ||
        constantOf(add.ops[0]) < 0 || constantOf(add.ops[0]) >= frame_->locals ||
        add.ops[1].kind != Operand::kReg || add.ops[1].reg != mov.ops[1].reg)
      return "";
    ++i_;
    const bool read = flagsLive();
    --i_;
    return read ? "" : inFrameAt(add.ops[0].expr);
  }

  // How many words on the stack a run of `clr N(r1)` starting here clears,
  // if four to twelve that lie side by side, and the lowest N. They go to
  // the chain kx_zero_wN of runtime.S (N words from BX up), which keeps the
  // flags as clr does: six to eight bytes instead of five for each word.
  std::pair<size_t, std::string> clearedRun() const {
    std::vector<long> at;
    for (size_t j = i_; j < code_.size() && at.size() < 12; ++j) {
      const Insn& x = code_[j];
      if (x.mnem != "clr" || x.byte || x.ops.size() != 1 || x.ops[0].kind != Operand::kIdx ||
          x.ops[0].reg != kSp || !isNumber(x.ops[0].expr) || (j != i_ && !x.label.empty()))
        break;
      at.push_back(std::strtol(x.ops[0].expr.c_str(), nullptr, 0));
    }
    // The longest start of the run whose words lie side by side.
    for (size_t n = at.size(); n >= 4; --n) {
      std::vector<long> words(at.begin(), at.begin() + static_cast<long>(n));
      std::sort(words.begin(), words.end());
      bool packed = true;
      for (size_t k = 1; k < n; ++k) packed = packed && words[k] == words[0] + 2 * long(k);
      if (packed) return {n, std::to_string(words[0])};
    }
    return {0, ""};
  }

  // MSP430 instructions that leave the status register alone.
  static bool keepsFlags(const std::string& m) {
    return among(m, "mov clr push pop swpb bic bis nop");
  }
  // Those that set all four flags.
  static bool setsFlags(const std::string& m) {
    return among(m, "add sub cmp and bit xor tst inc incd dec decd rra sxt inv");
  }
  // Whether `in` reads C or V: a carry or signed jump, rrc, addc, subc, or r2
  // as data.
  static bool readsCarryOrOverflow(const Insn& in) {
    if (in.mnem[0] == 'j' && !among(in.mnem, "jmp jeq jz jne jnz jn")) return true;
    if (among(in.mnem, "rrc addc subc")) return true;
    for (const Operand& o : in.ops)
      if (o.kind == Operand::kReg && o.reg == kSr) return true;
    return false;
  }

  // Whether an instruction after the current one reads the flags (only the
  // carry, with `carryOnly`) before something sets them again; the search
  // follows jmp to its label, and a return, a call or br ends it.
  bool flagsLive(bool carryOnly = false) const {
    size_t steps = 0;
    for (size_t j = i_ + 1; j < code_.size() && ++steps < 10000; ++j) {
      const Insn& in = code_[j];
      if (in.mnem == "jmp" && in.ops.size() == 1) {
        const size_t to = labelAt(in.ops[0].expr);
        if (to == SIZE_MAX) return true;  // not in the file: assume the worst
        j = to - 1;
        continue;
      }
      if (!in.directive.empty() || in.mnem.empty()) continue;
      const std::string& m = in.mnem;
      bool reads = m == "rrc" || (!carryOnly && m[0] == 'j' && m != "jmp");
      reads = reads || (carryOnly && among(m, "jc jhs jnc jlo addc subc"));
      for (const Operand& o : in.ops) reads = reads || (o.kind == Operand::kReg && o.reg == kSr);
      if (reads) return true;
      if (carryOnly && m == "clrc") return false;
      if (setsFlags(m)) return false;
      if (among(m, "br ret call")) return false;
    }
    return steps >= 10000;
  }

  // The index of the instruction that carries `label`, or SIZE_MAX.
  size_t labelAt(const std::string& label) const {
    const auto at = labelAt_.find(label);
    return at == labelAt_.end() ? SIZE_MAX : at->second;
  }

  // Whether `tst` of the current instruction's operand may go: the one
  // before set Z and N from the same word, and a jump on Z or N follows.
  // C and V would differ (tst leaves V clear and C set), so nothing may
  // read them, on the way through, until something sets the flags or
  // control leaves.
  bool redundantTest(const Insn& in) const {
    if (i_ == 0 || !in.label.empty() || in.byte) return false;
    const Insn& prev = code_[i_ - 1];
    if (!among(prev.mnem, "add sub and xor inc incd dec decd inv") || prev.byte ||
        prev.ops.empty() || !prev.directive.empty())
      return false;
    const Operand& a = prev.ops.back();
    const Operand& b = in.ops[0];
    if (a.kind != Operand::kReg || b.kind != Operand::kReg || a.reg != b.reg) return false;
    if (!map_.inRegister(b.reg) || b.reg == kSp) return false;
    if (i_ + 1 >= code_.size()) return false;
    const Insn& next = code_[i_ + 1];
    if (!next.label.empty() || !among(next.mnem, "jeq jz jne jnz jn")) return false;
    for (size_t j = i_ + 2; j < code_.size(); ++j) {
      const Insn& x = code_[j];
      if (!x.directive.empty() || x.mnem.empty()) continue;
      if (readsCarryOrOverflow(x)) return false;
      if (keepsFlags(x.mnem) || among(x.mnem, "clrc jeq jz jne jnz jn")) continue;
      return true;  // it sets the flags, or control leaves
    }
    return true;
  }

  // mov r2, X ... and #1, X leaves in X the carry of the moment of the mov,
  // as 0 or 1; mov r2, X ... rra X; and #1, X the Z flag. With nothing
  // between that touches X (and the flags of rra unread), X is set at the
  // mov with jumps, which keep the flags, and rra goes.
  struct StatusBit {
    bool taken = false;
    std::string whenClear;  // the 8086 jump taken when the bit is 0
    size_t rra = SIZE_MAX;  // the rra that goes
  };
  StatusBit statusBit(const Insn& in) const {
    StatusBit s;
    const Operand& x = in.ops[1];
    if (x.kind != Operand::kReg || x.reg == kSp || x.reg == kSr) return s;
    auto isAndOne = [&x](const Insn& n) {
      return n.mnem == "and" && !n.byte && n.label.empty() && n.ops.size() == 2 &&
             n.ops[0].kind == Operand::kImm && n.ops[0].expr == "1" &&
             n.ops[1].kind == Operand::kReg && n.ops[1].reg == x.reg;
    };
    size_t j = i_ + 1;
    for (; j < code_.size(); ++j) {
      const Insn& n = code_[j];
      if (!n.label.empty() || !n.directive.empty()) return s;
      if (n.mnem[0] == 'j' || among(n.mnem, "call br ret")) return s;
      bool touches = false;
      for (const Operand& o : n.ops) touches = touches || o.reg == x.reg;
      if (touches) break;
    }
    if (j >= code_.size()) return s;
    const Insn& n = code_[j];
    if (n.mnem == "rra" && !n.byte && n.ops.size() == 1 && n.ops[0].kind == Operand::kReg &&
        j + 1 < code_.size() && isAndOne(code_[j + 1])) {
      s.whenClear = "jnz";  // Z clear
      s.rra = j;
    } else if (isAndOne(n)) {
      s.whenClear = jumpFor("jlo");  // C clear
      if (s.whenClear.empty()) return s;
    } else {
      return s;
    }
    s.taken = true;
    return s;
  }

  // A byte written to a register clears its high byte on MSP430; where
  // nothing reads that byte before a byte write clears it again or a word
  // write replaces it, the clearing goes.
  void clearHighByte(const Operand& dst) {
    if (dst.kind == Operand::kReg && !highByteDead(dst.reg))
      emit("mov", 'b', {"$0", map_.high(dst.reg)});
  }

  // Whether every way on from the current instruction writes register r
  // again (as a byte, or as a whole word without reading it) before
  // anything reads its high byte. The search follows the jumps; a call, a
  // return, br, or a search too long ends it with "read".
  bool highByteDead(int r) const {
    std::vector<size_t> todo = {i_ + 1};
    std::vector<bool> seen(code_.size() + 1, false);
    size_t steps = 0;
    while (!todo.empty()) {
      size_t j = todo.back();
      todo.pop_back();
      for (; j < code_.size() && !seen[j]; ++j) {
        seen[j] = true;
        if (++steps > 4000) return false;
        const Insn& x = code_[j];
        if (!x.directive.empty() || x.mnem.empty()) continue;
        if (among(x.mnem, "call br ret")) return false;
        if (x.mnem[0] == 'j') {
          const size_t to = labelAt(x.ops.empty() ? "" : x.ops[0].expr);
          if (to == SIZE_MAX) return false;
          todo.push_back(to);
          if (x.mnem == "jmp") break;
          continue;
        }
        bool asBase = false, asSource = false;
        for (const Operand& o : x.ops) asBase = asBase || (o.reg == r && o.kind != Operand::kReg);
        for (size_t k = 0; k + 1 < x.ops.size(); ++k)
          asSource = asSource || (x.ops[k].kind == Operand::kReg && x.ops[k].reg == r);
        const bool asDest =
            !x.ops.empty() && x.ops.back().kind == Operand::kReg && x.ops.back().reg == r;
        if (asBase || (!x.byte && (asSource || (asDest && !among(x.mnem, "mov clr")))))
          return false;
        // A byte form reads only the low byte, and one that writes r clears
        // the high byte again (cmp, bit and tst write nothing); a word mov
        // or clr replaces it.
        if (asDest && !among(x.mnem, "cmp bit tst")) break;
      }
      if (j >= code_.size()) return false;
    }
    return true;
  }

  // dst := dst OP src for an 8086 two-operand instruction `op`
  // (mov, add, sub, cmp, and, or, xor, test). `writes`: the result goes
  // back into dst.
  void binary(const std::string& op, const Operand& src, const Operand& dst, bool byte,
              bool writes) {
    const char size = sizeOf(byte);
    if (dst.kind == Operand::kReg && dst.reg == kSr) {
      // BIT #N, r2: a test of the status register's image.
      if (writes || src.kind != Operand::kImm) throw Refusal("a write to the status register");
      statusIntoBx();
      emit(op, size, {"$" + src.expr, byte ? "%bl" : "%bx"});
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
    const bool dstMem = dst.kind != Operand::kReg || map_.inMemory(dst.reg);
    // A word from memory into memory at a base that SI or DI is not: PUSH
    // and POP, which leave BX to that base (past the word pushed, for the
    // stack pointer), instead of a second base saved around the move.
    const bool based =
        (dst.kind == Operand::kIdx || dst.kind == Operand::kInd) && !(dst.reg == kSp && frame_);
    if (op == "mov" && !byte && s.kind == Loc::kMem && based && !map_.isBase(dst.reg)) {
      emit("push", 'w', {s.text});
      spBias_ = 2;
      const Loc d = locate(dst, false, false);
      spBias_ = 0;
      emit("pop", 'w', {d.text});
      return;
    }
    if (s.noByte) {
      emit("mov", {s.text, "%bx"});
    } else if (s.kind == Loc::kMem && dstMem) {
      emit("mov", size, {s.text, byte ? "%bl" : "%bx"});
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
        if (src.kind == Operand::kReg && map_.inRegister(src.reg) && map_.word(src.reg) == "%ax")
          throw Refusal("AL both source and scratch");
        emit("push", {"%ax"});
      }
      if (op == "mov") {
        emit("mov", 'b', {s.text, b8});
      } else {
        emit("mov", {d.text, b16});
        emit(op, 'b', {s.text, b8});
      }
      if (writes) {
        emit("mov", 'b', {"$0", lend ? "%ah" : "%bh"});
        emit("mov", {b16, d.text});
      }
      if (lend) emit("pop", {"%ax"});
      return;
    }
    // A byte in BL moved into a register in memory whose high byte is read:
    // BX zero-extended and stored as a word, two bytes shorter than storing
    // the byte and clearing the high one in memory.
    if (op == "mov" && byte && s.text == "%bl" && dst.kind == Operand::kReg &&
        map_.inMemory(dst.reg) && !highByteDead(dst.reg)) {
      emit("mov", 'b', {"$0", "%bh"});
      emit("mov", 'w', {"%bx", d.text});
      return;
    }
    // A word of memory set to 0 where the flags are not read: AND with a
    // sign-extended byte is a byte shorter than MOV.
    if (op == "mov" && !byte && s.text == "$0" && d.kind == Loc::kMem && !flagsLive())
      emit("and", size, {"$0", d.text});
    else
      emit(op, size, {s.text, d.text});
    if (byte && writes) clearHighByte(dst);
  }

  // A one-operand shift on dst in place (sar, shr): through BL where dst
  // is SI or DI as a byte.
  void unary(const std::string& op, const Operand& dst, bool byte) {
    Loc d = locate(dst, byte, false);
    if (d.kind == Loc::kImm) throw Refusal("an immediate destination");
    if (d.noByte) {
      emit("mov", {d.text, "%bx"});
      emit(op, 'b', {"$1", "%bl"});
      emit("mov", 'b', {"$0", "%bh"});
      emit("mov", {"%bx", d.text});
      return;
    }
    emit(op, sizeOf(byte), {"$1", d.text});
    if (byte) clearHighByte(dst);
  }

  static std::string complement(const std::string& expr, bool byte) {
    long v;
    if (!numberIn(expr, v)) throw Refusal("BIC of a symbolic value");
    return std::to_string(~v & (byte ? 0xFF : 0xFFFF));
  }

  // An epilogue's add #N, r1, pop of r4 ... r10 or ret: kx_leave undoes
  // the frame, whatever SP is.
  bool leavesFrame(const Insn& in) const {
    return in.mnem == "ret" || frame_->epilogue[i_ - frame_->from] ||
           (in.mnem == "add" && writesSp(in));
  }

  // The 8086 operand of N(r1) in a frame: the locals below BP, the
  // arguments on the stack above the return address, past the words of the
  // frame (14 of the registers, DI and BP).
  std::string inFrameAt(const std::string& expr) const {
    long n;
    if (!numberIn(expr, n)) throw Refusal("a symbolic offset from the stack pointer");
    const long locals = frame_->locals, above = locals + frame_->saves + 2;
    if (n >= 0 && n < locals) return std::to_string(n - locals) + "(%bp)";
    if (n >= above) return std::to_string(n - above + 20) + "(%bp)";
    throw Refusal("a saved register or the return address as an operand");
  }

  std::vector<Insn> code_;
  std::unordered_map<std::string, size_t> labelAt_;  // each label's instruction
  const RegMap& map_;
  const std::vector<Function>& functions_;
  const Function* frame_ = nullptr;  // the current function's, if it has one
  bool entered_ = false;             // its kx_enter is emitted
  size_t i_ = 0;
  Carry carry_ = Carry::kUnknown;  // what MSP430's C is on the 8086
  bool vIsOf_ = false;             // V is the 8086's OF
  bool carryClear_ = false;        // clrc, and nothing since that sets the flags
  std::vector<X86> restore_;       // what ends the current instruction
  int spBias_ = 0;                 // bytes pushed since the stack pointer's value
  bool inCode_ = false;            // the section is one of code
  size_t skipRra_ = SIZE_MAX;      // the rra that a status-bit idiom made needless
  int labels_ = 0;                 // the translator's own local labels
  std::vector<X86> out_;
};

using T = Translator;
constexpr Carry kC = Carry::kCarry, kNb = Carry::kNotBorrow, kNz = Carry::kNotZero,
                kCu = Carry::kUnknown, kCk = Carry::kAsItWas;
constexpr Over kOf = Over::kOf, kVu = Over::kUnknown, kVk = Over::kAsItWas;

// The forms, tried in order; the first whose mnemonic, operand count and
// condition fit is taken.
// clang-format off
const Translator::Form Translator::kForms[] = {
  // mnemonic    ops  when                          how             x86     arg  C    V    refusal
  // A constant byte into a register is a word.
  {"mov",        2,   &T::byteConstantIntoRegister, &T::asWord,     "",     "",  kCk, kVk, nullptr},
  {"clr",        1,   &T::byteIntoRegister,         &T::asWord,     "",     "",  kCk, kVk, nullptr},
  // Shorter 8086 forms where the flags they differ in are not read: INC
  // and DEC keep the carry, XOR sets the flags, TEST is CMP with 0.
  {"inc dec",    1,   &T::carryDead,                &T::incDec,     "",     "",  kCu, kOf, nullptr},
  {"add sub",    2,   &T::plusMinusOne,             &T::incDec,     "",     "",  kCu, kOf, nullptr},
  {"clr",        1,   &T::flagsDead,                &T::xorSelf,    "",     "",  kCu, kVu, nullptr},
  {"tst",        1,   &T::redundantTest,            &T::note,       "", "(the flags stand already)",
                                                                                 kCu, kVu, nullptr},
  {"tst",        1,   &T::onWordRegister,           &T::testSelf,   "",     "",  kNb, kOf, nullptr},
  // Emulated one-operand forms, as the two-operand ones they stand for.
  {"inc",        1,   nullptr,                      &T::emulated,   "add",  "1", kCk, kVk, nullptr},
  {"incd",       1,   nullptr,                      &T::emulated,   "add",  "2", kCk, kVk, nullptr},
  {"dec",        1,   nullptr,                      &T::emulated,   "sub",  "1", kCk, kVk, nullptr},
  {"decd",       1,   nullptr,                      &T::emulated,   "sub",  "2", kCk, kVk, nullptr},
  {"tst",        1,   nullptr,                      &T::emulated,   "cmp",  "0", kCk, kVk, nullptr},
  {"inv",        1,   nullptr,                      &T::emulated,   "xor", "-1", kCk, kVk, nullptr},
  {"clr",        1,   nullptr,                      &T::emulated,   "mov",  "0", kCk, kVk, nullptr},
  // A status bit taken as 0 or 1, set with jumps.
  {"mov",        2,   &T::takesStatusBit,           &T::statusBitCode, "",  "",  kCk, kVk, nullptr},
  // Two-operand arithmetic and logic.
  {"mov",        2,   nullptr,                      &T::alu,        "mov",  "",  kCk, kVk, nullptr},
  {"add",        2,   nullptr,                      &T::alu,        "add",  "",  kC,  kOf, nullptr},
  {"sub",        2,   nullptr,                      &T::alu,        "sub",  "",  kNb, kOf, nullptr},
  {"cmp",        2,   nullptr,                      &T::alu,        "cmp",  "",  kNb, kOf, nullptr},
  {"and",        2,   nullptr,                      &T::alu,        "and",  "",  kNz, kOf, nullptr},
  {"bit",        2,   nullptr,                      &T::alu,        "test", "",  kNz, kOf, nullptr},
  {"xor",        2,   nullptr,                      &T::alu,        "xor",  "",  kNz, kVu, nullptr},
  {"bis",        2,   nullptr,                      &T::alu,        "or",   "",  kCk, kVk, nullptr},
  {"bic",        2,   &T::immediateSource,          &T::bicImmediate, "",   "",  kCk, kVk, nullptr},
  {"bic",        2,   &T::clearsToNotCarry,         &T::notCarryCode, "",   "",  kCk, kVk, nullptr},
  {"bic",        2,   nullptr,                      &T::bic,        "",     "",  kCk, kVk, nullptr},
  // Shifts: rrc only after clrc, as a logical shift right.
  {"rra",        1,   &T::doneByStatusBit,          &T::note,       "", "(done by the status-bit idiom)",
                                                                                 kCk, kVk, nullptr},
  {"rra",        1,   nullptr,                      &T::shift,      "sar",  "",  kC,  kOf, nullptr},
  {"clrc",       0,   nullptr,                      &T::clrc,       "",     "",  kC,  kVk, nullptr},
  {"rrc",        1,   &T::carryCleared,             &T::shift,      "shr",  "",  kC,  kVu, nullptr},
  {"rrc",        1,   nullptr,                      nullptr,        "",     "",  kCk, kVk,
                                                    "rrc with a carry that is not cleared first"},
  {"swpb",       1,   &T::hasHalves,                &T::swapHalves, "",     "",  kCk, kVk, nullptr},
  {"swpb",       1,   nullptr,                      &T::swapInBx,   "",     "",  kCk, kVk, nullptr},
  {"sxt",        1,   &T::inAx,                     &T::cbw,        "",     "",  kNz, kOf, nullptr},
  {"sxt",        1,   nullptr,                      &T::cbwInBx,    "",     "",  kNz, kOf, nullptr},
  // The stack, calls and the rest.
  {"push",       1,   &T::isByte,                   nullptr,        "",     "",  kCk, kVk, "push.b"},
  {"push",       1,   &T::immediateOrSp,            &T::pushInBx,   "",     "",  kCk, kVk, nullptr},
  {"push",       1,   nullptr,                      &T::push,       "",     "",  kCk, kVk, nullptr},
  {"pop",        1,   &T::isByte,                   nullptr,        "",     "",  kCk, kVk, "pop.b"},
  {"pop",        1,   nullptr,                      &T::pop,        "",     "",  kCk, kVk, nullptr},
  {"call",       1,   nullptr,                      &T::callOrBranch, "call", "", kCu, kVu, nullptr},
  {"br",         1,   nullptr,                      &T::callOrBranch, "jmp", "",  kCk, kVk, nullptr},
  {"ret",        0,   nullptr,                      &T::plain,      "ret",  "",  kCk, kVk, nullptr},
  {"nop",        0,   nullptr,                      &T::plain,      "nop",  "",  kCk, kVk, nullptr},
};

// The jumps: Z and N are always the 8086's, C has its meaning, V must be OF.
const Translator::Jump Translator::kJumps[] = {
  // MSP430      C means  V is OF  8086
  {"jmp",        kCk,     false,   "jmp"},
  {"jeq jz",     kCk,     false,   "je"},
  {"jne jnz",    kCk,     false,   "jne"},
  {"jn",         kCk,     false,   "js"},
  {"jhs jc",     kC,      false,   "jc"},
  {"jhs jc",     kNb,     false,   "jae"},
  {"jhs jc",     kNz,     false,   "jnz"},
  {"jlo jnc",    kC,      false,   "jnc"},
  {"jlo jnc",    kNb,     false,   "jb"},
  {"jlo jnc",    kNz,     false,   "jz"},
  {"jge",        kCk,     true,    "jge"},
  {"jl",         kCk,     true,    "jl"},
};
// clang-format on

std::string Translator::jumpFor(const std::string& m) const {
  bool known = false;
  for (const Jump& j : kJumps) {
    if (!among(m, j.msp)) continue;
    known = true;
    if ((j.c == Carry::kAsItWas || j.c == carry_) && (!j.needsOf || vIsOf_)) return j.x86;
  }
  if (!known) throw Refusal("an unknown jump");
  return "";
}

void Translator::jump(const Insn& in) {
  if (in.ops.size() != 1 || in.ops[0].kind != Operand::kSym)
    throw Refusal("a jump without a label");
  const std::string j = jumpFor(in.mnem);
  if (j.empty()) {
    if (among(in.mnem, "jge jl"))
      throw Refusal("a signed jump where the overflow's meaning is not known");
    throw Refusal("a carry jump where the carry's meaning is not known");
  }
  emit(j, {in.ops[0].expr});
}

void Translator::instruction(const Insn& in) {
  if (in.mnem[0] == 'j') return jump(in);
  const Form* count = nullptr;
  for (const Form& f : kForms) {
    if (!among(in.mnem, f.mnem)) continue;
    if (in.ops.size() != f.ops) {
      count = &f;
      continue;
    }
    if (f.when && !(this->*f.when)(in)) continue;
    if (f.refusal) throw Refusal(f.refusal);
    (this->*f.how)(in, f);
    if (f.c != Carry::kAsItWas) carry_ = f.c;
    if (f.v != Over::kAsItWas) vIsOf_ = f.v == Over::kOf;
    return;
  }
  if (count) throw Refusal("expected " + std::to_string(count->ops) + " operands");
  throw Refusal("an instruction the translator does not know");
}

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

// About how many bytes the 8086 takes for `x`: the opcode, a ModR/M byte,
// a displacement and an immediate, with the one-byte forms of PUSH, POP,
// INC and DEC of a register. Only used to compare two codes of one body.
size_t bytesOf(const X86& x) {
  if (x.kind != X86::kInsn) return 0;
  const auto isReg = [](const std::string& a) { return a.size() == 3 && a[0] == '%'; };
  const auto number = [](const std::string& e, long& v) {
    if (e.empty()) return false;
    v = 0;
    size_t i = 0;
    while (i < e.size()) {
      const int sign = e[i] == '-' ? -1 : 1;
      if (e[i] == '+' || e[i] == '-') ++i;
      size_t j = i;
      while (j < e.size() && std::isdigit(static_cast<unsigned char>(e[j]))) ++j;
      if (j == i) return false;
      v += sign * std::stol(e.substr(i, j - i));
      i = j;
    }
    return true;
  };
  const std::vector<std::string>& a = x.args;
  if (x.op[0] == 'j' && x.op != "jmp") return 2;
  if (x.op == "jmp" || x.op == "call") return a.size() == 1 && a[0][0] == '*' ? 2 : 3;
  if (a.empty()) return 1;
  if (a.size() == 1 && isReg(a[0]) && x.size != 'b' && among(x.op, "push pop inc dec")) return 1;
  size_t n = 1;
  bool modrm = false;
  for (const std::string& arg : a) {
    long v = 0;
    if (isReg(arg)) {
      modrm = modrm || a.size() == 1 || !x.is("xchg");
    } else if (arg[0] == '$') {
      const bool small = number(arg.substr(1), v) && v >= -128 && v <= 127;
      n += x.size == 'b' || (small && !x.is("mov")) ? 1 : 2;
    } else {
      modrm = true;
      const size_t open = arg.find('(');
      if (open == std::string::npos)
        n += 2;  // a direct address
      else if (open == 0)
        n += arg == "(%bp)" ? 1 : 0;
      else
        n += number(arg.substr(0, open), v) && v >= -128 && v <= 127 ? 1 : 2;
    }
  }
  // MOV of an immediate into a register has no ModR/M byte.
  if (x.is("mov") && a[0][0] == '$' && isReg(a[1])) modrm = false;
  return n + (modrm ? 1 : 0);
}

// The estimated bytes of each function's code in `out`.
std::vector<size_t> bytesByFunction(const std::vector<X86>& out,
                                    const std::vector<Function>& functions) {
  std::vector<size_t> bytes(functions.size(), 0);
  size_t f = functions.size();
  for (const X86& x : out) {
    if (x.kind == X86::kLabel)
      for (size_t g = 0; g < functions.size(); ++g)
        if (functions[g].name == x.op) f = g;
    if (f < functions.size()) bytes[f] += bytesOf(x);
  }
  return bytes;
}

// ------------------------------------------------------------- peepholes

// Whether `x` may change what the operand `what` (a word register, or a
// word of the frame) holds: an instruction not known here may.
bool mayWrite(const X86& x, const std::string& what, const RegMap& map) {
  const std::vector<std::string>& a = x.args;
  auto names = [&](const std::string& arg) {
    if (arg == what) return true;
    if (what.size() == 3 && what[0] == '%' && what[2] == 'x')  // its byte halves
      return arg == what.substr(0, 2) + "l" || arg == what.substr(0, 2) + "h";
    return map.memoryOf(what) >= 0 && map.memoryOf(arg, true) == map.memoryOf(what);
  };
  if (x.op[0] == 'j' && !x.startsWith("jmp")) return false;
  if (among(x.op, "cmp test")) return false;
  if (among(x.op, "push pushf")) return what == "%sp";
  if (among(x.op, "pop popf")) return what == "%sp" || (!a.empty() && names(a.back()));
  if (among(x.op, "mul imul div idiv")) return what == "%ax" || what == "%dx";
  if (x.op == "cbw") return what == "%ax";
  if (x.op == "xchg") return names(a[0]) || names(a[1]);
  if (among(x.op, "clc nop")) return false;
  if (among(x.op, "mov add sub and or xor adc sbb inc dec neg not lea shl shr sar rol ror rcl rcr"))
    return !a.empty() && names(a.back());
  return true;
}

// Drops a load of BX with what BX holds already: a copy of a register or of
// the stack pointer ("mov %ax, %bx", or "mov %bx, %si" the other way), or of
// a word of the frame, as after "movw %bx, 10(%bp)" or an earlier
// "mov 10(%bp), %bx", when nothing between writes BX or what it holds and
// no label lets control in from elsewhere.
void dropBaseReloads(std::vector<X86>& code, const RegMap& map) {
  auto isCopy = [&map](const std::string& a) {
    return among(a, "%ax %cx %dx %si %di %sp") || map.memoryOf(a) >= 0;
  };
  std::string held;  // what BX holds a copy of; empty for nothing known
  size_t kept = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    const X86& x = code[i];
    const std::vector<std::string>& a = x.args;
    const bool move = x.is("mov") && x.size != 'b' && a.size() == 2;
    if (x.kind == X86::kLabel || x.kind == X86::kDirective) {
      held.clear();
    } else if (move && a[1] == "%bx" && isCopy(a[0])) {
      if (held == a[0]) continue;
      held = a[0];
    } else if (move && a[0] == "%bx" && isCopy(a[1])) {
      held = a[1];
    } else if (x.kind == X86::kInsn && !held.empty()) {
      if (mayWrite(x, "%bx", map) || mayWrite(x, held, map)) held.clear();
    }
    if (kept++ != i) code[kept - 1] = std::move(code[i]);
  }
  code.resize(kept);
}

}  // namespace

std::string translate(const std::string& msp430) {
  const RegMap map;
  const std::vector<Insn> in = parse(msp430);
  const std::vector<Function> functions = functionsOf(in);
  auto translated = [&](const std::vector<int>& traded) {
    std::vector<Insn> code = in;
    for (size_t f = 0; f < functions.size(); ++f)
      if (traded[f] != 10) trade(code, functions[f], traded[f]);
    std::vector<X86> out = Translator(std::move(code), map, functions).run();
    dropBaseReloads(out, map);
    return out;
  };
  // Each register in turn trades places with r10 in every function that
  // saves both; each function keeps the shortest of its bodies.
  std::vector<int> best(functions.size(), 10);
  std::vector<size_t> shortest(functions.size(), SIZE_MAX);
  for (int r = 10; r >= 4; --r) {
    std::vector<int> traded(functions.size(), 10);
    bool any = r == 10;
    for (size_t f = 0; f < functions.size(); ++f)
      if (functions[f].mayTrade(r)) traded[f] = r, any = true;
    if (!any) continue;
    std::vector<X86> out;
    try {
      out = translated(traded);
    } catch (const Refusal&) {
      if (r == 10) throw;
      continue;  // a body the tables refuse with the trade keeps r10 in DI
    }
    const std::vector<size_t> bytes = bytesByFunction(out, functions);
    for (size_t f = 0; f < functions.size(); ++f)
      if (bytes[f] < shortest[f] && (traded[f] == r || r == 10))
        shortest[f] = bytes[f], best[f] = r;
  }
  std::vector<X86> out = translated(best);
  for (size_t i = 0, f = 0; i < out.size() && f < functions.size(); ++i) {
    if (out[i].kind != X86::kLabel || out[i].op != functions[f].name) continue;
    if (best[f] != 10) {
      const std::string r = "r" + std::to_string(best[f]);
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(++i),
                 X86::line(X86::kComment, "the body's " + r + " is r10 (DI), its r10 " + r));
    }
    ++f;
  }
  return print(out);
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
