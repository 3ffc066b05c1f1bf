#include "runtime/runtime.h"

#include "common/numtext.h"
#include "platform/pc.h"
#include "runtime/dosapi.h"

namespace kestrix {

namespace {

const char* errorText(uint8_t code) {
  switch (code) {
    case kErrDiskWrite: return "disk write error";
    case kErrNotOpen: return "file not open";
    case DosError::kInvalidHandle: return "invalid file handle";
    default: return "I/O error";
  }
}

void show(Console& con, const char* text) {
  uint16_t n = 0;
  while (text[n] != 0) ++n;
  con.write(text, n);
}

}  // namespace

void runtimeError(Console& con, uint8_t code) {
  char digits[12];
  show(con, "\r\nRuntime error ");
  con.write(digits, static_cast<uint16_t>(formatUnsigned(code, digits)));
  show(con, ": ");
  show(con, errorText(code));
  show(con, ".\r\n");
  con.pc.terminate(code);
  __builtin_unreachable();  // GCC does not carry [[noreturn]] through a virtual call
}

void TextChannel::assignConsole() {
  console_ = true;
  open_ = false;
  used_ = 0;
}

void TextChannel::assignHandle(uint8_t handle) {
  console_ = false;
  handle_ = handle;
  open_ = false;
  used_ = 0;
}

void TextChannel::rewrite() {
  if (!console_) {
    uint16_t err = dosCheckHandle(con_.pc, handle_);
    if (err != 0) runtimeError(con_, static_cast<uint8_t>(err));
  }
  used_ = 0;
  open_ = true;
}

void TextChannel::close() {
  if (!open_) runtimeError(con_, kErrNotOpen);
  bool ok = flushBuffer();
  open_ = false;
  if (!ok) runtimeError(con_, kErrDiskWrite);
}

bool TextChannel::flushBuffer() {
  unsigned n = used_;
  used_ = 0;
  return send(buf_, n);
}

bool TextChannel::send(const char* p, unsigned n) {
  if (n == 0) return true;
  // A failed write reports 0 bytes written.
  uint16_t written;
  dosWrite(con_.pc, handle_, p, static_cast<uint16_t>(n), written);
  return written == n;
}

// The console shows text at once, so nothing of it is ever buffered. A
// DOS handle gets whole lines: its buffer is written out at a line end and
// when it is full; a piece as large as the buffer goes out whole, behind
// what is buffered.
void TextChannel::write(const char* p, unsigned n) {
  if (!open_) runtimeError(con_, kErrNotOpen);
  if (console_) {
    con_.write(p, static_cast<uint16_t>(n));
    return;
  }
  bool ok;
  if (n >= sizeof buf_) {
    ok = flushBuffer() && send(p, n);
  } else {
    char c = 0;
    for (const char* const end = p + n; p != end;) {
      if (used_ == sizeof buf_ && !flushBuffer()) runtimeError(con_, kErrDiskWrite);
      c = *p++;
      buf_[used_++] = c;
    }
    ok = c != '\n' || flushBuffer();
  }
  if (!ok) runtimeError(con_, kErrDiskWrite);
}

void TextChannel::flush() {
  if (open_ && !flushBuffer()) runtimeError(con_, kErrDiskWrite);
}

void TextChannel::write(const char* text) {
  unsigned n = 0;
  while (text[n] != 0) ++n;
  write(text, n);
}

void TextChannel::writeln() { write("\r\n", 2); }

void TextChannel::writeln(const char* text) {
  write(text);
  writeln();
}

void TextChannel::writeUnsigned(uint32_t v) {
  char buf[12];
  write(buf, formatUnsigned(v, buf));
}

void TextChannel::flushQuietly() {
  if (open_) flushBuffer();
}

void Runtime::start() {
  Regs r;
  r.ah = 0x0F;  // get current video mode
  pc.intr(0x10, r);
  const uint8_t mode = r.al & 0x7F;
  if (mode > 3 && mode != 7) {
    const uint8_t info = pc.peekb(Bda::kSegment, Bda::kEgaInfo);
    pc.pokeb(Bda::kSegment, Bda::kEgaInfo,
             static_cast<uint8_t>(info & ~Bda::kEgaNoCursorEmulation));
    r = Regs();
    r.ax = 0x0003;  // set mode 3: 80 x 25 colour text
    pc.intr(0x10, r);
  }
  output.assignConsole();
  output.rewrite();
}

int Runtime::readKey() {
  output.flush();  // a prompt without a line end is shown before the wait
  int k = keyboard.read();
  if (k == kKeyBreak) {
    keyboard.flush();
    console.write("^C\r\n", 4);
    halt(255);
  }
  return k;
}

void Runtime::halt(uint8_t code) {
  output.flushQuietly();
  pc.terminate(code);
  __builtin_unreachable();
}

void REDIRECTION(Runtime& rt, bool open) {
  if (open) {
    rt.output.assignHandle(1);
    rt.output.rewrite();
  } else {
    rt.output.close();
  }
}

}  // namespace kestrix
