// The services that every simulated PC answers: the text screen of page 0
// through INT 10h, the scripted keyboard through INT 16h, and the DOS
// handles through INT 21h (standard output captured, standard error on the
// screen and captured, a "disk" that may fill up, handles that fail).
#include <algorithm>
#include <string>

#include "platform/pc.h"
#include "platform/sim/machine.h"

namespace kestrix {

namespace {

void setZero(Regs& r, bool on) {
  r.flags = static_cast<uint16_t>(on ? (r.flags | kZeroFlag) : (r.flags & ~kZeroFlag));
}

void setCarry(Regs& r, bool on) {
  r.flags = static_cast<uint16_t>(on ? (r.flags | kCarryFlag) : (r.flags & ~kCarryFlag));
}

// Scrolls the window of rows top..bottom, columns left..right up by `lines`
// (0: clears it); the rows that come in are blank in `attr`.
void scrollUp(SimMachine& m, int lines, uint8_t attr, int top, int left, int bottom, int right) {
  bottom = std::min(bottom, m.rows() - 1);
  right = std::min(right, m.cols() - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      m.screen[r][c] = r + lines <= bottom ? m.screen[r + lines][c] : ScreenCell{' ', attr};
}

// The trace of the console's text (SimMachine::conLog): `count` copies of
// `ch` from the cursor on, within its row.
void traceChars(SimMachine& m, char ch, int count) {
  SimMachine::ConTrace& t = m.conTrace;
  count = std::max(1, std::min(count, m.cols() - m.curCol));
  m.conLog += std::string(size_t(count), ch);
  t.col = m.curCol + count;
  t.row = m.curRow;
  if (t.col >= m.cols()) {
    t.col = 0;
    if (t.row < m.rows() - 1)
      ++t.row;
    else
      t.wrapScroll = true;
  }
}

void traceMove(SimMachine& m, int col, int row) {
  SimMachine::ConTrace& t = m.conTrace;
  const int down = row - t.row + t.lineFeeds;
  if (down > 0) {
    for (int i = 0; i < down; ++i) m.conLog += col == 0 ? "\r\n" : "\n";
  } else if (down == 0 && col < t.col) {
    m.conLog += col == 0 ? std::string("\r") : std::string(size_t(t.col - col), '\b');
  }
  t = SimMachine::ConTrace{col, row, 0, false};
}

// A scroll of the whole screen by one row is a line end on the bottom row,
// unless it is that of a row that wrapped.
void traceScroll(SimMachine& m, const Regs& r) {
  SimMachine::ConTrace& t = m.conTrace;
  const bool whole =
      r.al == 1 && r.ch == 0 && r.cl == 0 && r.dh >= m.rows() - 1 && r.dl >= m.cols() - 1;
  if (!whole || t.row != m.rows() - 1) return;
  if (t.wrapScroll)
    t.wrapScroll = false;
  else
    ++t.lineFeeds;
}

// Teletype output: the character in the attribute already on the screen.
void teletype(SimMachine& m, char ch) {
  auto lineFeed = [&m] {
    if (m.curRow < m.rows() - 1)
      ++m.curRow;
    else
      scrollUp(m, 1, m.screen[m.curRow][m.curCol].attr, 0, 0, m.rows() - 1, m.cols() - 1);
  };
  switch (ch) {
    case '\a': break;
    case '\r': m.curCol = 0; break;
    case '\n': lineFeed(); break;
    case '\b':
      if (m.curCol > 0) --m.curCol;
      break;
    default:
      m.screen[m.curRow][m.curCol].ch = ch;
      if (++m.curCol >= m.cols()) {
        m.curCol = 0;
        lineFeed();
      }
  }
}

// A character through the BIOS teletype, as INT 10h 0Eh writes it.
void teletypeService(SimMachine& m, char ch) {
  teletype(m, ch);
  m.conLog += ch;
  m.conTrace = SimMachine::ConTrace{m.curCol, m.curRow, 0, false};
}

void installVideoText(SimMachine& m) {
  m.onInt(0x10, 0x02, [&m](Regs& r) {
    m.curCol = std::min<int>(r.dl, m.cols() - 1);
    m.curRow = std::min<int>(r.dh, m.rows() - 1);
    traceMove(m, m.curCol, m.curRow);
  });
  m.onInt(0x10, 0x03, [&m](Regs& r) {
    m.curCol = std::min(m.curCol, m.cols() - 1);
    m.curRow = std::min(m.curRow, m.rows() - 1);
    r.dl = static_cast<uint8_t>(m.curCol);
    r.dh = static_cast<uint8_t>(m.curRow);
    r.cx = m.word(Bda::kSegment, Bda::kCursorShape);
    m.conTrace = SimMachine::ConTrace{m.curCol, m.curRow, 0, false};
  });
  m.onInt(0x10, 0x06, [&m](Regs& r) {
    traceScroll(m, r);
    scrollUp(m, r.al, r.bh, r.ch, r.cl, r.dh, r.dl);
  });
  m.onInt(0x10, 0x09, [&m](Regs& r) {
    int cell = m.curCol;
    for (uint16_t i = 0; i < r.cx && m.curRow * m.cols() + cell < m.rows() * m.cols(); ++i) {
      m.screen[m.curRow + cell / m.cols()][cell % m.cols()] =
          ScreenCell{static_cast<char>(r.al), r.bl};
      ++cell;
    }
    traceChars(m, static_cast<char>(r.al), r.cx);
  });
  m.onInt(0x10, 0x0E, [&m](Regs& r) { teletypeService(m, static_cast<char>(r.al)); });
}

// The BIOS key word of the next scripted key; `take` removes it.
uint16_t nextKey(SimMachine& m, bool take) {
  const int k = m.keys.front();
  uint16_t word;
  size_t used = 1;
  if (k == SimMachine::kCtrlBreak) {
    word = 0;
  } else if (k == 0 && m.keys.size() > 1) {
    word = static_cast<uint16_t>((m.keys[1] & 0xFF) << 8);
    used = 2;
  } else {
    word = static_cast<uint16_t>(k);
  }
  if (take) m.keys.erase(m.keys.begin(), m.keys.begin() + static_cast<long>(used));
  return word;
}

void installKeyboard(SimMachine& m) {
  m.onInt(0x16, 0x00, [&m](Regs& r) {
    if (m.keys.empty()) throw SimKeysExhausted{};
    ++m.keyReads;
    r.ax = nextKey(m, true);
  });
  m.onInt(0x16, 0x01, [&m](Regs& r) {
    setZero(r, m.keys.empty());
    if (!m.keys.empty()) r.ax = nextKey(m, false);
  });
}

bool isBad(const SimMachine& m, uint16_t handle) {
  return handle > 4 ||
         std::find(m.badHandles.begin(), m.badHandles.end(), handle) != m.badHandles.end();
}

void installHandles(SimMachine& m) {
  // Function 40h: CX bytes from DS:DX.
  m.onInt(0x21, 0x40, [&m](Regs& r) {
    if (isBad(m, r.bx)) {
      r.ax = DosError::kInvalidHandle;
      setCarry(r, true);
      return;
    }
    const std::string text = m.bytesAtDsDx(r, r.cx);
    size_t take = text.size();
    if (r.bx == 1) {
      if (m.writeLimit >= 0) {
        const size_t limit = static_cast<size_t>(m.writeLimit);
        take = std::min(take, m.stdoutText.size() >= limit ? 0 : limit - m.stdoutText.size());
      }
      m.stdoutText.append(text, 0, take);
    } else if (r.bx == 2) {
      // Standard error is the console device, which writes through the
      // BIOS teletype.
      m.stderrText += text;
      for (char ch : text) teletypeService(m, ch);
    }
    r.ax = static_cast<uint16_t>(take);
    setCarry(r, false);
  });
  // Function 4400h: device information; handles 0 to 4 are character
  // devices.
  m.onInt(0x21, 0x44, [&m](Regs& r) {
    if (r.al != 0x00) SimMachine::notModelled(0x21, r);
    if (isBad(m, r.bx)) {
      r.ax = DosError::kInvalidHandle;
      setCarry(r, true);
      return;
    }
    r.dx = 0x80D3;
    setCarry(r, false);
  });
}

}  // namespace

void installBasicServices(SimMachine& m) {
  installVideoText(m);
  installKeyboard(m);
  installHandles(m);
}

}  // namespace kestrix
