#include <algorithm>

#include "platform/sim/machine.h"

namespace {

// Flag bits that every processor keeps as loaded (CF PF AF ZF SF TF IF DF
// OF); bit 1 always reads 1.
constexpr uint16_t kPlainFlags = 0x0FD5;
constexpr uint16_t kErrInvalidHandle = 6;

bool isBad(const SimMachine& m, uint8_t handle) {
  return handle > 4 ||
         std::find(m.badHandles.begin(), m.badHandles.end(), handle) != m.badHandles.end();
}

void blankRow(SimMachine& m, int row) {
  for (auto& cell : m.screen[row]) cell = ScreenCell{' ', m.attr};
}

// Rows from+1 .. bottom move up one; the bottom row is cleared.
void moveUp(SimMachine& m, int from) {
  for (int r = from; r < SimMachine::kRows - 1; ++r)
    std::copy(std::begin(m.screen[r + 1]), std::end(m.screen[r + 1]), std::begin(m.screen[r]));
  blankRow(m, SimMachine::kRows - 1);
}

void lineFeed(SimMachine& m) {
  if (m.curRow < SimMachine::kRows - 1)
    ++m.curRow;
  else
    moveUp(m, 0);
}

}  // namespace

uint8_t SimPlatform::peekb(uint16_t seg, uint16_t ofs) { return m_.byte(seg, ofs); }
uint16_t SimPlatform::peekw(uint16_t seg, uint16_t ofs) { return m_.word(seg, ofs); }
void SimPlatform::pokeb(uint16_t seg, uint16_t ofs, uint8_t value) { m_.setByte(seg, ofs, value); }

void SimPlatform::readBlock(uint16_t seg, uint16_t ofs, void* dst, uint16_t n) {
  auto* d = static_cast<uint8_t*>(dst);
  for (uint16_t i = 0; i < n; ++i) d[i] = m_.byte(seg, static_cast<uint16_t>(ofs + i));
}

void SimPlatform::writeBlock(uint16_t seg, uint16_t ofs, const void* src, uint16_t n) {
  const auto* s = static_cast<const uint8_t*>(src);
  for (uint16_t i = 0; i < n; ++i) m_.setByte(seg, static_cast<uint16_t>(ofs + i), s[i]);
}

uint8_t SimPlatform::inp(uint16_t port) {
  auto it = m_.ports.find(port);
  return it != m_.ports.end() && it->second.in ? it->second.in() : 0xFF;
}

void SimPlatform::outp(uint16_t port, uint8_t value) {
  auto it = m_.ports.find(port);
  if (it != m_.ports.end() && it->second.out) it->second.out(value);
}

void SimPlatform::intr(uint8_t vector, Regs& r) {
  r.ds = m_.psp;  // a tiny-model program: DS is its PSP segment
  m_.callInt(vector, r);
}

// Bits 12-15 read 1 on the 8086 and 80186, 0 on the 80286 in real mode;
// the 80386 keeps bits 12-14 as loaded. Bit 15 is 0 from the 80286 on.
uint16_t SimPlatform::flagsProbe(uint16_t value) {
  const uint16_t plain = static_cast<uint16_t>((value & kPlainFlags) | 0x0002);
  switch (m_.cpuClass) {
    case 0:
    case 1: return static_cast<uint16_t>(plain | 0xF000);
    case 2: return plain;
    default: return static_cast<uint16_t>(plain | (value & 0x7000));
  }
}

// The 8086 shifts by the whole count; the 80186 and later use its low five
// bits only.
uint16_t SimPlatform::shiftProbe(uint16_t value, uint8_t count) {
  unsigned n = m_.cpuClass == 0 ? count : (count & 31u);
  return n >= 16 ? 0 : static_cast<uint16_t>(value << n);
}

uint16_t SimPlatform::pspSegment() { return m_.psp; }

uint16_t SimPlatform::dosWrite(uint8_t handle, const char* p, uint16_t n, uint16_t& written) {
  written = 0;
  if (isBad(m_, handle)) return kErrInvalidHandle;
  if (handle == 1) {
    size_t take = n;
    if (m_.writeLimit >= 0) {
      size_t room = m_.stdoutText.size() >= static_cast<size_t>(m_.writeLimit)
                        ? 0
                        : static_cast<size_t>(m_.writeLimit) - m_.stdoutText.size();
      take = std::min(take, room);
    }
    m_.stdoutText.append(p, take);
    written = static_cast<uint16_t>(take);
  } else {
    if (handle == 2) m_.stderrText.append(p, n);
    written = n;
  }
  return 0;
}

uint16_t SimPlatform::dosCheckHandle(uint8_t handle) {
  return isBad(m_, handle) ? kErrInvalidHandle : 0;
}

void SimPlatform::conWrite(const char* p, uint16_t n) {
  m_.conLog.append(p, n);
  for (uint16_t i = 0; i < n; ++i) {
    char c = p[i];
    switch (c) {
      case '\r': m_.curCol = 0; break;
      case '\n': lineFeed(m_); break;
      case '\b':
        if (m_.curCol > 0) --m_.curCol;
        break;
      case '\a': break;
      default:
        m_.screen[m_.curRow][m_.curCol] = ScreenCell{c, m_.attr};
        if (++m_.curCol == SimMachine::kCols) {
          m_.curCol = 0;
          lineFeed(m_);
        }
    }
  }
}

uint8_t SimPlatform::conAttr() { return m_.attr; }
void SimPlatform::setConAttr(uint8_t attr) { m_.attr = attr; }
uint8_t SimPlatform::conRow() { return static_cast<uint8_t>(m_.curRow); }

void SimPlatform::conGoto(uint8_t col, uint8_t row) {
  m_.curCol = std::min<int>(col, SimMachine::kCols - 1);
  m_.curRow = std::min<int>(row, SimMachine::kRows - 1);
}

void SimPlatform::conDeleteRow() { moveUp(m_, m_.curRow); }

bool SimPlatform::keyPressed() { return !m_.keys.empty(); }

int SimPlatform::readKey() {
  if (m_.keys.empty()) throw SimKeysExhausted{};
  int k = m_.keys.front();
  m_.keys.pop_front();
  ++m_.keyReads;
  return k;
}

void SimPlatform::flushKeys() { m_.keys.clear(); }

void SimPlatform::terminate(uint8_t code) { throw SimExit{code}; }
