/*
 * Keeps the state of the simulated PC and routes the program's port accesses and interrupt calls
 * to the handlers registered for them. With no handler they throw SimUnmodelled; otherwise the
 * handler changes the registers, supplies the value or takes it. Words and strings go through byte
 * and setByte, so their addresses wrap alike. The screen's size is read afresh from the BIOS data
 * area in that memory, so it follows what the program writes there.
 */
#include "platform/sim/machine.h"

#include <algorithm>
#include <cstdio>

#include "platform/pc.h"

namespace kestrix {

SimMachine::SimMachine() : mem(0x100000, 0) { installBasicServices(*this); }

uint16_t SimMachine::word(uint16_t seg, uint16_t ofs) const {
  // The offset wraps within the segment: a word at FFFFh takes its high byte from offset 0.
  return static_cast<uint16_t>(byte(seg, ofs) | byte(seg, static_cast<uint16_t>(ofs + 1)) << 8);
}

void SimMachine::setWord(uint16_t seg, uint16_t ofs, uint16_t v) {
  setByte(seg, ofs, static_cast<uint8_t>(v));
  setByte(seg, static_cast<uint16_t>(ofs + 1), static_cast<uint8_t>(v >> 8));
}

void SimMachine::setBytes(uint16_t seg, uint16_t ofs, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    setByte(seg, static_cast<uint16_t>(ofs + i), static_cast<uint8_t>(bytes[i]));
}

uint32_t SimMachine::programBlock() const {
  // The top is a segment, so the difference is in paragraphs: PSP 1000h and top 1800h give 800h,
  // or 32 KiB.
  const uint16_t paras = static_cast<uint16_t>(word(psp, Psp::kMemoryTop) - psp);
  return std::min<uint32_t>(0x10000, uint32_t(paras) * 16);
}

namespace {

std::string hex(unsigned v, int digits) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

}  // namespace

uint8_t SimMachine::portIn(uint16_t port) {
  auto it = ports.find(port);
  if (it == ports.end() || !it->second.in)
    throw SimUnmodelled("IN from port " + hex(port, 3) + "h: the machine does not model it");
  const uint8_t value = it->second.in();
  portLog.push_back({port, value});
  return value;
}

void SimMachine::portOut(uint16_t port, uint8_t value) {
  auto it = ports.find(port);
  if (it == ports.end() || !it->second.out)
    throw SimUnmodelled("OUT " + hex(value, 2) + "h to port " + hex(port, 3) +
                        "h: the machine does not model it");
  it->second.out(value);
}

SimMachine::Port SimMachine::openBus() {
  return Port{[] { return uint8_t{0xFF}; }, [](uint8_t) {}};
}

void SimMachine::leaveUnanswered(uint8_t vector, uint8_t ah) {
  onInt(vector, ah, [](Regs&) {});
}

void SimMachine::leaveUnansweredAx(uint8_t vector, uint16_t ax) {
  unansweredAx.insert({vector, ax});
}

void SimMachine::notModelled(uint8_t vector, const Regs& r) {
  throw SimUnmodelled("INT " + hex(vector, 2) + "h AX=" + hex(r.ax, 4) + "h (BX=" + hex(r.bx, 4) +
                      "h): the machine does not model it");
}

void SimMachine::callInt(uint8_t vector, Regs& r, const void* buffer) {
  // Logged first, so that calls which go unanswered or throw are in the log too.
  intLog.push_back({vector, r.ax, r.bx});
  // Checked before the services, so that one AX can go unanswered while the service for its AH
  // still takes the other values of AL.
  if (unansweredAx.count({vector, r.ax}) != 0) return;
  dsdxBuffer_ = buffer;  // set by every call (no service makes one in turn)
  auto it = services.find({vector, r.ah});
  if (it == services.end()) notModelled(vector, r);
  it->second(r);
}

std::string SimMachine::bytesAtDsDx(const Regs& r, uint16_t n) const {
  // With a buffer, DS:DX is not looked at; without one, the bytes come from simulated memory, the
  // offset wrapping within DS.
  if (dsdxBuffer_ != nullptr) return std::string(static_cast<const char*>(dsdxBuffer_), n);
  std::string bytes;
  for (uint16_t i = 0; i < n; ++i)
    bytes += static_cast<char>(byte(r.ds, static_cast<uint16_t>(r.dx + i)));
  return bytes;
}

// DOS keeps at most 126 characters and the CR that ends them (offsets 81h
// to FFh); the length byte does not count the CR.
void SimMachine::setCommandTail(const std::string& tail) {
  std::string t = tail.substr(0, 126);
  setByte(psp, 0x80, static_cast<uint8_t>(t.size()));
  setBytes(psp, 0x81, t);
  setByte(psp, static_cast<uint16_t>(0x81 + t.size()), 0x0D);
}

// Copies field by field, so new run state needs a line here or the twin starts out different. The
// two logs, unansweredAx and the description are not copied.
void SimMachine::copyStateTo(SimMachine& o) const {
  o.costs = costs;
  o.mem = mem;
  o.cpuClass = cpuClass;
  o.psp = psp;
  o.firstMcb = firstMcb;
  o.shellPsp = shellPsp;
  o.shellEnvSeg = shellEnvSeg;
  o.shellEnvParas = shellEnvParas;
  o.programEnvSeg = programEnvSeg;
  o.dosMajor = dosMajor;
  o.dosMinor = dosMinor;
  std::copy(&screen[0][0], &screen[0][0] + kMaxRows * kMaxCols, &o.screen[0][0]);
  o.curRow = curRow;
  o.curCol = curCol;
  o.conLog = conLog;
  o.keys = keys;
  o.keyReads = keyReads;
  o.stdoutText = stdoutText;
  o.writeLimit = writeLimit;
  o.badHandles = badHandles;
  o.stderrText = stderrText;
  o.conTrace = conTrace;
}

int SimMachine::cols() const {
  // Capped because the byte in memory can exceed what the screen array holds; rows() does the
  // same.
  return std::min<int>(Bda::columnsOf(byte(Bda::kSegment, Bda::kColumns)), kMaxCols);
}

int SimMachine::rows() const {
  return std::min<int>(Bda::lastRowOf(byte(Bda::kSegment, Bda::kRowsLess1)) + 1, kMaxRows);
}

void SimMachine::clearScreen() {
  for (auto& row : screen)
    for (auto& cell : row) cell = ScreenCell{};
  curRow = curCol = 0;
}

std::string SimMachine::rowText(int row) const {
  std::string line;
  for (int c = 0; c < cols(); ++c) line += screen[row][c].ch;
  return line;
}

std::string SimMachine::screenText() const {
  std::string out;
  size_t keep = 0;  // length of `out` up to the last non-empty row
  for (int r = 0; r < rows(); ++r) {
    std::string line = rowText(r);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    if (r > 0) out += '\n';
    out += line;
    if (!line.empty()) keep = out.size();
  }
  // Drops the line feeds after the last row with text but keeps empty rows between: rows "A", "",
  // "B", "" come out as four characters, A, two line feeds and B.
  out.resize(keep);
  return out;
}

}  // namespace kestrix
